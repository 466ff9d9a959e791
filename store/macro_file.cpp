#include "store/macro_file.h"

#include "platform/atomic_file.h"
#include "store/macro_file_internal.h"
#include "store/message_box.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <memory>
#include <utility>

namespace vx {

using detail::FileOp;
using detail::kLineBreak;
using detail::kProduct;

namespace detail {

std::string fileMessage(const std::string& name, std::string_view state, std::string_view line) {
    std::string text = "The file, \"" + name + "\", ";
    text += state;
    text += kLineBreak;
    text += line;
    return text;
}

std::string ioErrorMessage(std::string_view action, int code, std::string_view message) {
    std::string text = "The following error occurred while attempting to ";
    text += action;
    text += ":";
    text += kLineBreak;
    text += message;
    text += kLineBreak;
    text += "Error Code: " + std::to_string(code);
    return text;
}

std::string ioErrorMessage(std::string_view action, const std::system_error& error) {
    return ioErrorMessage(action, error.code().value(), error.code().message());
}

} // namespace detail

namespace {

constexpr FileOp kReadOp{FileAccess::SharedRead,
                         "Cannot continue loading the macro.",
                         {},
                         {},
                         "Cannot continue loading the specified macro.",
                         "load the macro"};
constexpr FileOp kWriteOp{FileAccess::ExclusiveWrite,
                          "Cannot save the macro.",
                          "is currently marked as read-only.",
                          "The macro cannot be saved.",
                          "Cannot continue saving the specified macro.",
                          "save the macro"};
constexpr FileOp kDeleteOp{FileAccess::ExclusiveWrite,
                           "Cannot delete the macro.",
                           "is marked as read-only.",
                           "The macro cannot be deleted.",
                           "Cannot continue deleting the specified macro.",
                           "delete the macro"};
constexpr FileOp kRestoreOp{
    FileAccess::ExclusiveWrite, {}, {}, {}, "Cannot continue restoring the specified macro.",
    "restore the macro"};
constexpr FileOp kCategoryOp{FileAccess::ExclusiveWrite,
                             "Cannot continue modifying the macro.",
                             {},
                             {},
                             "Cannot continue modifying the specified macro.",
                             "modify the macro"};
constexpr FileOp kDragOrderOp{FileAccess::ExclusiveWrite,
                              "Cannot continue modifying macro.",
                              {},
                              {},
                              "Cannot continue modifying the specified macro.",
                              "modify the macro"};
constexpr FileOp kActiveOp{FileAccess::ExclusiveWrite,
                           "Cannot change the activation status of the macro.",
                           {},
                           {},
                           "Cannot continue modifying the specified macro.",
                           "change the activation status"};
constexpr FileOp kPurgeOp{FileAccess::ExclusiveWrite, {},   {}, {}, "Cannot continue purging the file.",
                          "purge the file",           false};

std::span<std::uint8_t> bytesOf(MacroRecord& record) {
    return {reinterpret_cast<std::uint8_t*>(&record), sizeof record};
}
std::span<const std::uint8_t> bytesOf(const MacroRecord& record) {
    return {reinterpret_cast<const std::uint8_t*>(&record), sizeof record};
}
std::span<const std::uint8_t> bytesOf(const MacroFileHeader& header) {
    return {reinterpret_cast<const std::uint8_t*>(&header), sizeof header};
}

// A record number that names no record of the file is refused as an invalid argument.
void requireRecord(int record, std::uint32_t count) {
    if (record < 1 || static_cast<std::uint32_t>(record) > count || record > kMaxMacros)
        throwErrno(EINVAL);
}

} // namespace

int MacroFile::showError(const std::string& text, std::string_view caption) {
    return ShowMessageBox(m_owner, text, caption, mb::Ok | mb::IconError);
}

std::optional<LockedFile> MacroFile::checkedOpen(const FileOp& op, const std::string& name,
                                                 MacroFileHeader& header) {
    if (!op.missing.empty() && !fileExists(name)) {
        showError(detail::fileMessage(name, "does not exist.", op.missing));
        return std::nullopt;
    }
    if (!op.readOnlyState.empty() && isReadOnlyFile(name)) {
        showError(detail::fileMessage(name, op.readOnlyState, op.readOnlyLine), "Error");
        return std::nullopt;
    }
    LockedFile file = LockedFile::open(name, op.access);
    if (!CheckMacroFileHeader(file, m_error, &header)) {
        // A header that fails is the file's fault, not an error of the system: told as corruption.
        showError(detail::fileMessage(name, "is corrupted.", op.corrupted));
        return std::nullopt;
    }
    return file;
}

bool MacroFile::changeFile(const FileOp& op, bool copyOriginal, const std::function<void(Change&)>& change) {
    if (m_writeGuard && !m_writeGuard())
        return false;
    try {
        MacroFileHeader header;
        const std::optional<LockedFile> file = checkedOpen(op, m_config.CurrentFile, header);
        if (!file)
            return false;
        // Another file at the path would get our records by the slots of the file we loaded, over its own.
        if (op.byLoadedIndex && replacedSinceLoaded(*file)) {
            fileReplaced("The change was not saved; the file will be read again.");
            return false;
        }
        // A link to the macro file stays a link: the new copy takes the place of the file it leads to.
        ReplacementFile copy(resolvedPath(file->path()), &*file);
        if (copyOriginal)
            copy.copyFrom(*file);
        Change ctx{*file, header, copy};
        change(ctx);
        header.FileSize = static_cast<std::uint32_t>(copy.size());
        copy.writeAt(0, bytesOf(header));
        copy.commit();
        m_loaded = copy.placedStamp();
        return true;
    } catch (const std::system_error& error) {
        showError(detail::ioErrorMessage(op.action, error));
        return false;
    }
}

bool MacroFile::replacedSinceLoaded(const LockedFile& file) const {
    return m_loaded.valid && file.stamp() != m_loaded;
}

void MacroFile::fileReplaced(std::string_view outcome) {
    // A pass over many records (a listing, the schedule, a timed tick while the box is up) would tell it
    // once per record.
    if (std::exchange(m_replacedTold, true))
        return;
    std::string text = "The macro file, \"" + m_config.CurrentFile + "\", was replaced since it was opened.";
    text += kLineBreak;
    text += outcome;
    showError(text);
    if (m_replacedHandler)
        m_replacedHandler();
}

bool MacroFile::changeRecords(const FileOp& op, std::span<const int> records,
                              const std::function<void(int record, MacroRecord&)>& edit) {
    return changeFile(op, true, [&](Change& c) {
        const std::uint32_t categories = c.header.CategoryCount;
        MacroRecord record;
        for (const int i : records) {
            requireRecord(i, c.header.MacroCount);
            const std::uint64_t at = recordOffset(categories, static_cast<std::uint64_t>(i));
            c.original.readAt(at, bytesOf(record));
            edit(i, record);
            c.copy.writeAt(at, bytesOf(record));
        }
    });
}

bool MacroFile::CreateMacroFile(const std::string& name) {
    std::string reason;
    const std::filesystem::path folder = std::filesystem::path(name).parent_path();
    std::error_code ec;
    if (!folder.empty())
        std::filesystem::create_directories(folder, ec);
    if (ec) {
        reason = ec.message();
    } else {
        MacroFileHeader header = emptyMacroFileHeader();
        header.FileSize = static_cast<std::uint32_t>(sizeof header);
        const auto bytes = bytesOf(header);
        // A name the user chose, maybe in a folder others write: never through a link standing there.
        if (platform::writeUserFile(name, {reinterpret_cast<const char*>(bytes.data()), bytes.size()},
                                    platform::newFileMode(), &reason))
            return true;
    }
    creationFailed(name, reason);
    return false;
}

void MacroFile::creationFailed(const std::string& name, const std::string& reason) {
    std::string text = "The following error occurred while attempting to create the file, \"" + name + "\":";
    text += kLineBreak;
    text += reason;
    showError(text);
}

bool MacroFile::saveCopy(const std::string& name) {
    std::string reason;
    try {
        const LockedFile file = LockedFile::open(m_config.CurrentFile, FileAccess::SharedRead);
        // The copy is to be of the macros the user was shown, not of whatever stands at the path now.
        if (replacedSinceLoaded(file)) {
            fileReplaced("No copy was made; the file will be read again.");
            return false;
        }
        std::string bytes(file.size(), '\0');
        file.readAt(0, {reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size()});
        // A name the user chose, maybe in a folder others write: never through a link standing there.
        if (platform::writeUserFile(name, bytes, platform::newFileMode(), &reason))
            return true;
    } catch (const std::system_error& error) {
        reason = error.code().message();
    }
    creationFailed(name, reason);
    return false;
}

bool MacroFile::ReadMacro(int record, MacroRecord& macro) {
    try {
        MacroFileHeader header;
        const std::optional<LockedFile> file = checkedOpen(kReadOp, m_config.CurrentFile, header);
        // The record is the loaded index's slot: in another file it is another macro, one the user never
        // saw, with its own text and programs to start.
        if (file && replacedSinceLoaded(*file)) {
            if (!m_sharedChangeCheck || !m_sharedChangeCheck())
                fileReplaced("Nothing was read from it; the file will be read again.");
        } else if (file) {
            requireRecord(record, header.MacroCount);
            MacroRecord read;
            file->readAt(recordOffset(header.CategoryCount, static_cast<std::uint64_t>(record)),
                         bytesOf(read));
            read.Text[kMaxMacroText] = '\0';
            macro = read;
            return true;
        }
    } catch (const std::system_error& error) {
        showError(detail::ioErrorMessage(kReadOp.action, error));
    }
    macro = MacroRecord{};
    return false;
}

bool MacroFile::WriteMacro(int record, const MacroRecord& macro) {
    const bool append = record == -1;
    const int slot = append ? static_cast<int>(m_share.MacroCount) : record;
    const bool written = changeFile(kWriteOp, true, [&](Change& c) {
        const std::uint32_t count = c.header.MacroCount;
        // A slot may be rewritten or added right behind the last record, never leave a gap.
        requireRecord(slot, count + 1);
        c.copy.writeAt(recordOffset(c.header.CategoryCount, static_cast<std::uint64_t>(slot)),
                       bytesOf(macro));
        c.header.MacroCount = std::max<std::uint32_t>(count, static_cast<std::uint32_t>(slot));
    });
    if (!written) {
        // The caller raised the count for the new record; a record that was never written must not
        // leave a slot behind it.
        if (append && m_share.MacroCount > 0)
            m_share.MacroCount = m_share.MacroCount - 1;
        return false;
    }
    m_config.Nickname[static_cast<std::size_t>(slot - 1)] = macro.Nickname.str();
    m_share.Scope[slot] = macro.Scope;
    m_share.WinTitle[slot] = macro.WindowTitle.view();
    m_share.TopMostOnly[slot] = macro.TopMostOnly;
    m_share.HotKey[slot] = macro.HotKey;
    m_share.Enabled[slot] = macro.Enabled;
    // A new or copied macro is listed under its own category and at its own place at once.
    m_share.Category[slot] = static_cast<std::int32_t>(static_cast<std::uint32_t>(macro.CategoryId));
    m_config.ListPosition[static_cast<std::size_t>(slot - 1)] = static_cast<std::int32_t>(macro.ListPosition);
    return true;
}

bool MacroFile::DeleteMacro(int record, bool forGood) {
    return deleteMacros({&record, 1}, forGood);
}

bool MacroFile::deleteMacros(std::span<const int> records, bool forGood) {
    return changeRecords(kDeleteOp, records, [&](int, MacroRecord& r) {
        r.InRecycleBin = forGood ? 0 : 1;
        r.DeletedForGood = forGood ? 1 : 0;
    });
}

bool MacroFile::RestoreMacro(int record) {
    return restoreMacros({&record, 1});
}

bool MacroFile::restoreMacros(std::span<const int> records, std::span<const int> windowSpecific) {
    return changeRecords(kRestoreOp, records, [&](int i, MacroRecord& r) {
        r.InRecycleBin = 0;
        r.DeletedForGood = 0;
        if (std::find(windowSpecific.begin(), windowSpecific.end(), i) != windowSpecific.end())
            r.Scope = ScopeWindow;
    });
}

bool MacroFile::SetMacroCategory(int record, std::int32_t categoryId) {
    return setMacroCategories({&record, 1}, categoryId);
}

bool MacroFile::setMacroCategories(std::span<const int> records, std::int32_t categoryId) {
    if (records.empty())
        return true;
    if (!changeRecords(kCategoryOp, records,
                       [&](int, MacroRecord& r) { r.CategoryId = static_cast<std::uint32_t>(categoryId); }))
        return false;
    for (const int record : records)
        m_share.Category[record] = categoryId;
    return true;
}

bool MacroFile::zeroCategoriesOf(const std::vector<int>& records) {
    return setMacroCategories(records, 0);
}

bool MacroFile::SetMacroDragOrder(int record, std::uint32_t position) {
    const DragPosition one{record, position};
    return setMacroDragOrders({&one, 1});
}

bool MacroFile::setMacroDragOrders(std::span<const DragPosition> positions) {
    std::vector<int> records;
    records.reserve(positions.size());
    for (const DragPosition& p : positions)
        records.push_back(p.record);
    std::size_t next = 0;
    if (!changeRecords(kDragOrderOp, records,
                       [&](int, MacroRecord& r) { r.ListPosition = positions[next++].position; }))
        return false;
    for (const DragPosition& p : positions)
        m_config.ListPosition[static_cast<std::size_t>(p.record - 1)] = static_cast<std::int32_t>(p.position);
    return true;
}

bool MacroFile::SetMacroActive(int record, bool enabled) {
    if (!changeRecords(kActiveOp, {&record, 1}, [&](int, MacroRecord& r) { r.Enabled = enabled ? 1 : 0; }))
        return false;
    m_share.Enabled[record] = enabled ? 1 : 0;
    return true;
}

bool MacroFile::PurgeMacroFile() {
    return changeFile(kPurgeOp, false, [](Change& c) {
        const std::uint32_t categories = c.header.CategoryCount;
        const std::uint32_t count = c.header.MacroCount;
        std::vector<std::uint8_t> table(categories * kCategorySize);
        c.original.readAt(kHeaderSize, table);
        std::vector<std::uint8_t> records(count * kRecordSize);
        c.original.readAt(recordOffset(categories, 1), records);

        std::vector<std::uint8_t> kept(kHeaderSize);
        kept.insert(kept.end(), table.begin(), table.end());
        std::uint32_t keptCount = 0;
        for (std::uint32_t i = 0; i < count; ++i) {
            const auto* record = records.data() + i * kRecordSize;
            if (record[offsetof(MacroRecord, DeletedForGood)] == 0) {
                kept.insert(kept.end(), record, record + kRecordSize);
                ++keptCount;
            }
        }
        c.copy.writeAt(0, kept);
        c.header.MacroCount = keptCount;
    });
}

} // namespace vx

namespace vx {

bool WriteNewMacroFile(const std::string& name, std::span<const MacroRecord> records) {
    const auto share = std::make_unique<HookShare>();
    const auto config = std::make_unique<ConfigRec>();
    MacroFile file(*share, *config);
    if (!file.CreateMacroFile(name) || !file.LoadMacroIndex(name))
        return false;
    for (const MacroRecord& record : records) {
        share->MacroCount = share->MacroCount + 1; // an append goes to the raised count
        if (!file.WriteMacro(-1, record))
            return false;
    }
    return true;
}

} // namespace vx
