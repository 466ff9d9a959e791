#include "store/macro_transfer.h"

#include "platform/atomic_file.h"
#include "store/macro_file_format.h"
#include "store/old_macro_format.h"

#include <sys/stat.h>

#include <array>
#include <cstring>

namespace vx {
namespace {

// The fields a listing shows lie at the same places in both formats: nickname at 0, window title at 51,
// hot key at 82, scope at 84; a current record also carries its deletion flags.
constexpr std::size_t kListedBytes = 86;

template <typename Record>
std::span<std::uint8_t> bytesOf(Record& record) {
    return {reinterpret_cast<std::uint8_t*>(&record), sizeof record};
}

ImportEntry entryOf(const MacroRecord& record, int number) {
    ImportEntry entry;
    entry.nickname = record.Nickname.str();
    entry.hotKey = record.HotKey;
    entry.scope = record.Scope;
    entry.winTitle = std::string(record.WindowTitle.view().substr(0, 20));
    entry.record = number;
    return entry;
}

std::string tooManyMacros() {
    return "The file holds more than " + std::to_string(kMaxListedMacros) + " macros.";
}

// The version of an open file, and for the current format its checked header; nothing (with the reason)
// for a file neither reader takes.
std::optional<int> versionOf(const LockedFile& file, MacroFileHeader& header, std::string& error) {
    std::array<std::uint8_t, kHeaderSize> first{};
    const std::size_t n = file.readSome(0, first);
    const int version = macroFileVersionOf(std::span(first.data(), n), file.size());
    if (version == kVersionOld)
        return version;
    if (version == kVersionCurrent) {
        MacroFileError check;
        if (CheckMacroFileHeader(file, check, &header))
            return version;
        error = check.text;
        return std::nullopt;
    }
    error = std::string(headerErrorText(version == kVersionUnknown ? NotMacroFile : WrongFileVersion));
    return std::nullopt;
}

} // namespace

ImportListing listMacroFile(const std::string& path) {
    ImportListing listing;
    try {
        const LockedFile file = LockedFile::open(path, FileAccess::SharedRead);
        MacroFileHeader header{};
        std::string error;
        const std::optional<int> version = versionOf(file, header, error);
        if (!version) {
            listing.error = error;
            return listing;
        }
        listing.version = *version;
        const bool old = *version == kVersionOld;
        const std::uint64_t records = old ? file.size() / kOldRecordSize : header.MacroCount;
        MacroRecord record{};
        for (std::uint64_t k = 1; k <= records; ++k) {
            if (old) {
                file.readAt((k - 1) * kOldRecordSize, bytesOf(record).first(kListedBytes));
            } else {
                file.readAt(recordOffset(header.CategoryCount, k), bytesOf(record));
                if (record.InRecycleBin != 0 || record.DeletedForGood != 0)
                    continue;
            }
            if (listing.entries.size() == kMaxListedMacros) {
                listing.error = tooManyMacros();
                break;
            }
            listing.entries.push_back(entryOf(record, static_cast<int>(k)));
        }
    } catch (const std::system_error& e) {
        listing.error = e.code().message();
    }
    return listing;
}

std::optional<ImportSource> ImportSource::open(const std::string& path, int version, std::string& error) {
    try {
        LockedFile file = LockedFile::open(path, FileAccess::SharedRead);
        MacroFileHeader header{};
        const std::optional<int> found = versionOf(file, header, error);
        if (!found)
            return std::nullopt;
        if (*found != version) {
            error = "The file has changed since it was listed.";
            return std::nullopt;
        }
        const bool old = version == kVersionOld;
        const auto records =
            static_cast<std::uint32_t>(old ? file.size() / kOldRecordSize : header.MacroCount);
        return ImportSource(std::move(file), version, old ? 0 : header.CategoryCount, records);
    } catch (const std::system_error& e) {
        error = e.code().message();
        return std::nullopt;
    }
}

std::optional<MacroRecord> ImportSource::read(int record, std::string& error) const {
    if (record < 1 || static_cast<std::uint32_t>(record) > m_records) {
        error = "The file has changed since it was listed.";
        return std::nullopt;
    }
    try {
        const auto k = static_cast<std::uint64_t>(record);
        if (m_version == kVersionOld) {
            OldMacroRecord old;
            m_file.readAt((k - 1) * kOldRecordSize, old.bytes);
            return ConvertOldRecord(old);
        }
        MacroRecord current{};
        m_file.readAt(recordOffset(m_categories, k), bytesOf(current));
        return current;
    } catch (const std::system_error& e) {
        error = e.code().message();
        return std::nullopt;
    }
}

bool sameFile(const std::string& a, const std::string& b) {
    struct stat sa {
    }, sb{};
    return ::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

bool writeExportFile(const std::string& path, std::span<const MacroRecord> records, std::string& error) {
    MacroFileHeader header = emptyMacroFileHeader();
    header.MacroCount = static_cast<std::uint32_t>(records.size());
    header.FileSize = static_cast<std::uint32_t>(sizeof header + records.size_bytes());
    std::string bytes(reinterpret_cast<const char*>(&header), sizeof header);
    bytes.append(reinterpret_cast<const char*>(records.data()), records.size_bytes());
    if (!platform::writeUserFile(path, bytes, platform::newFileMode(), &error))
        return false;
    // Copies of this target that writers killed mid-export left behind: nothing else removes them.
    removeStaleCopies(path);
    return true;
}

} // namespace vx
