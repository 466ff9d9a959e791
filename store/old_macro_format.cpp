#include "store/old_macro_format.h"

#include "platform/text_codec.h"
#include "store/file_dialog.h"
#include "store/macro_file.h"
#include "store/macro_file_internal.h"
#include "store/message_box.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

namespace vx {

using detail::kLineBreak;
using detail::kProduct;

namespace {

// Offsets in the older record.
constexpr std::size_t kOldNickname = 0, kOldTitle = 51, kOldHotKey = 82, kOldScope = 84, kOldEnabled = 86,
                      kOldClipboard = 87, kOldTextLength = 88, kOldText = 90, kOldKind = 5091,
                      kOldDayFlags = 5093, kOldSundayFlag = 5099, kOldHour = 5100, kOldMinute = 5101,
                      kOldMonth = 5102, kOldDay = 5103, kOldInterval = 5104, kOldOtherInterval = 5105,
                      kOldWeekday = 5107, kOldYear = 5108, kOldPm = 5110, kOldTopMost = 5111;
constexpr std::size_t kOldTextSize = 5001;

void put8(MacroRecord& r, std::size_t offset, std::uint8_t v) {
    reinterpret_cast<std::uint8_t*>(&r)[offset] = v;
}
void put32(MacroRecord& r, std::size_t offset, std::uint32_t v) {
    std::memcpy(reinterpret_cast<std::uint8_t*>(&r) + offset, &v, sizeof v);
}
void putReal(MacroRecord& r, std::size_t offset, double v) {
    std::memcpy(reinterpret_cast<std::uint8_t*>(&r) + offset, &v, sizeof v);
}

double timeOfDay(int hour, int minute) {
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59)
        return 0;
    return (hour * 3600.0 + minute * 60.0) / 86400.0;
}

template <std::size_t N>
ShortString<N> shortStringAt(const OldMacroRecord& old, std::size_t offset) {
    ShortString<N> s;
    std::memcpy(&s, old.bytes.data() + offset, sizeof s);
    s.length = static_cast<std::uint8_t>(std::min<std::size_t>(s.length, N));
    return s;
}

} // namespace

double encodeDayNumber(int year, int month, int day) {
    using namespace std::chrono;
    const year_month_day date{std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
                              std::chrono::day(static_cast<unsigned>(day))};
    if (year < 1 || year > 9999 || !date.ok())
        return 0;
    const sys_days epoch = std::chrono::year(1899) / December / 30;
    return static_cast<double>((sys_days(date) - epoch).count());
}

MacroRecord ConvertOldRecord(const OldMacroRecord& old) {
    MacroRecord r{};
    r.Nickname = shortStringAt<50>(old, kOldNickname);
    r.WindowTitle = shortStringAt<30>(old, kOldTitle);
    r.HotKey = old.wordAt(kOldHotKey);
    r.Scope = old.wordAt(kOldScope);
    r.Enabled = old.byteAt(kOldEnabled);
    r.ClipboardMode = old.byteAt(kOldClipboard);
    r.Reserved = old.wordAt(kOldTextLength);
    const auto* text = reinterpret_cast<const char*>(old.bytes.data() + kOldText);
    r.setText(std::string_view(text, strnlen(text, kOldTextSize)));
    r.TopMostOnly = old.byteAt(kOldTopMost);
    // Deletion flags, front-window-only and list position stay 0.

    const std::uint8_t kind = old.byteAt(kOldKind);
    r.ScheduleKind = kind;
    int hour = old.byteAt(kOldHour);
    if (old.byteAt(kOldPm) && hour != 12)
        hour += 12;
    const double time = timeOfDay(hour, old.byteAt(kOldMinute));
    const std::uint8_t day = old.byteAt(kOldDay);
    constexpr std::size_t at = offsetof(MacroRecord, KindData); // 5100
    switch (kind) {
    case 0:
        put8(r, at, 0x4F);
        break;
    case 1:
        putReal(r, at, time);
        putReal(r, at + 8, encodeDayNumber(old.wordAt(kOldYear), old.byteAt(kOldMonth), day));
        break;
    case 2:
        // Stored as a byte: every minute of the hour (0 to 60) fits it.
        put32(r, at, old.byteAt(kOldInterval));
        put32(r, at + 4, 1);
        break;
    case 3: {
        put8(r, at, 1);
        putReal(r, at + 1, time);
        put32(r, at + 9, day);
        std::uint8_t mask = old.byteAt(kOldSundayFlag) ? 1 : 0;
        for (std::size_t i = 0; i < 6; ++i)
            if (old.byteAt(kOldDayFlags + i))
                mask |= static_cast<std::uint8_t>(2u << i);
        put8(r, at + 13, mask);
        break;
    }
    case 4: {
        putReal(r, at, time);
        put32(r, at + 8, 1);
        const std::uint8_t weekday = old.byteAt(kOldWeekday); // 1 = Sunday .. 7 = Saturday
        put8(r, at + 12, weekday >= 1 && weekday <= 7 ? static_cast<std::uint8_t>(weekday - 1) : 0);
        break;
    }
    case 5:
        putReal(r, at, time);
        put8(r, at + 8, 0);
        put8(r, at + 9, day);
        put8(r, at + 10, 0);
        put32(r, at + 11, 1);
        put8(r, at + 15, 0);
        break;
    case 6:
        put32(r, at, old.byteAt(kOldOtherInterval));
        put32(r, at + 4, 0);
        break;
    default:
        break;
    }
    return r;
}

int AskConvertOld(WindowHandle owner) {
    std::string text = "The file you are attempting to load is an older version.";
    text += kLineBreak;
    text += "In order to use this file, it will be necessary to convert";
    text += kLineBreak;
    text += "it to the latest format.";
    text += kLineBreak;
    text += kLineBreak;
    text += "Do you want to continue using this file?";
    return ShowMessageBox(owner, text, kProduct, mb::YesNoCancel | mb::IconQuestion);
}

namespace {

bool sameFile(const std::string& a, const std::string& b) {
    if (upperCp1252(a) == upperCp1252(b))
        return true;
    struct stat sa {
    }, sb{};
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

std::string folderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

} // namespace

BackupChoice OfferBackup(WindowHandle owner, const std::string& fileName) {
    for (;;) {
        const int answer = ShowMessageBox(
            owner, "Would you like to backup your file before beginning the conversion process?", kProduct,
            mb::YesNoCancel | mb::IconQuestion);
        if (answer != IDYES)
            return {answer, std::nullopt};
        FileDialogRequest request;
        request.kind = FileDialogRequest::Kind::Save;
        request.title = "Select Backup File";
        request.filter = "Vexaro 2.x Files (*.vx2)|*.vx2|Backup Files (*.bak)|*.bak|All Files (*.*)|*.*";
        request.initialFolder = folderOf(fileName);
        request.overwritePrompt = true;
        std::optional<std::string> chosen = ShowFileDialog(owner, request);
        if (!chosen)
            return {IDYES, std::nullopt};
        // The conversion removes the older file; a backup that is the same file would go with it.
        if (sameFile(*chosen, fileName)) {
            ShowMessageBox(owner, "You cannot back up the file into the same location.", kProduct,
                           mb::Ok | mb::IconError);
            continue;
        }
        return {IDYES, std::move(chosen)};
    }
}

std::string convertedFileName(const std::string& fileName) {
    const std::string ext = upperExtension(fileName);
    if (ext == ".VXM")
        return fileName;
    return fileName.substr(0, fileName.size() - ext.size()) + ".VXM";
}

bool MacroFile::ConvertOldMacroFile(std::string& name) {
    if (!fileExists(name)) {
        showError(detail::fileMessage(name, "does not exist.", "Conversion cannot continue."));
        return false;
    }
    try {
        const LockedFile old = LockedFile::open(name, FileAccess::SharedRead);
        const std::uint64_t size = old.size();
        if (size % sizeof(OldMacroRecord) != 0)
            throwErrno(EIO); // a record cut short
        const std::uint64_t count = size / sizeof(OldMacroRecord);
        if (count > static_cast<std::uint64_t>(kMaxMacros)) {
            showError(detail::fileMessage(name, "holds " + std::to_string(count) + " macros.",
                                          "A macro file holds at most " + std::to_string(kMaxMacros) +
                                              " macros, so it cannot be converted."));
            return false;
        }

        const std::string target = convertedFileName(name);
        ReplacementFile work(resolvedPath(target));
        MacroFileHeader header = emptyMacroFileHeader();
        work.writeAt(0, {reinterpret_cast<const std::uint8_t*>(&header), sizeof header});
        OldMacroRecord record;
        for (std::uint64_t i = 0; i < count; ++i) {
            old.readAt(i * sizeof record, record.bytes);
            const MacroRecord converted = ConvertOldRecord(record);
            work.append({reinterpret_cast<const std::uint8_t*>(&converted), sizeof converted});
        }
        header.FileSize = static_cast<std::uint32_t>(work.size());
        header.MacroCount = static_cast<std::uint32_t>(count);
        work.writeAt(0, {reinterpret_cast<const std::uint8_t*>(&header), sizeof header});

        if (target == name) {
            work.commit(); // the converted file takes the older one's place
        } else {
            // Never replace a file that already has the converted name: the next free "name (n).VXM".
            std::string placed = target;
            const std::string stem = target.substr(0, target.size() - 4);
            for (int n = 2; !work.commitIfAbsent(placed); ++n) {
                if (n > 999)
                    throwErrno(EEXIST);
                placed = stem + " (" + std::to_string(n) + ").VXM";
            }
            // The converted copy is safely on disk; only now may the older file go.
            if (::unlink(name.c_str()) == 0)
                syncFolderOf(name);
            name = placed;
        }
        return true;
    } catch (const std::system_error& error) {
        showError(detail::ioErrorMessage("convert the file", error));
        return false;
    }
}

} // namespace vx
