#include "store/macro_file_format.h"

#include "platform/text_codec.h"
#include "store/file_access.h"

#include <array>

namespace vx {

void MacroFileError::set(int errorCode) {
    code = errorCode;
    text = std::string(headerErrorText(errorCode));
}

std::string_view headerErrorText(int code) {
    switch (code) {
    case NotMacroFile:
        return "Not a recognized file type";
    case WrongFileVersion:
        return "Wrong file version";
    case FileMayBeCorrupt:
        return "The file may be corrupt";
    default:
        return {};
    }
}

MacroFileHeader emptyMacroFileHeader() {
    MacroFileHeader header{};
    header.Magic = kMacroFileMagic;
    header.Version = kMacroFileVersion;
    header.Reserved = 0;
    header.FileSize = static_cast<std::uint32_t>(kHeaderSize);
    header.CategoryCount = 0;
    header.MacroCount = 0;
    return header;
}

int checkHeader(const MacroFileHeader& header, std::uint64_t realSize) {
    if (header.Magic != kMacroFileMagic)
        return NotMacroFile;
    if (header.Version != kMacroFileVersion)
        return WrongFileVersion;
    if (header.FileSize != realSize)
        return FileMayBeCorrupt;
    const std::uint64_t categories = header.CategoryCount;
    const std::uint64_t macros = header.MacroCount;
    if (categories > kMaxCategories || macros > static_cast<std::uint64_t>(kMaxMacros))
        return FileMayBeCorrupt;
    if (recordOffset(categories, macros + 1) > realSize)
        return FileMayBeCorrupt;
    return HeaderOk;
}

namespace {

// The check of a header whose bytes may be cut short: it fails at the first test that needs a byte
// that is missing.
int checkHeaderBytes(std::span<const std::uint8_t> bytes, std::uint64_t realSize) {
    MacroFileHeader header{};
    std::memcpy(&header, bytes.data(), std::min<std::size_t>(bytes.size(), sizeof header));
    if (bytes.size() < 2 || header.Magic != kMacroFileMagic)
        return NotMacroFile;
    if (bytes.size() < 4 || header.Version != kMacroFileVersion)
        return WrongFileVersion;
    if (bytes.size() < sizeof header)
        return FileMayBeCorrupt;
    return checkHeader(header, realSize);
}

} // namespace

int macroFileVersionOf(std::span<const std::uint8_t> firstBytes, std::uint64_t fileSize) {
    // An empty file has no magic and a size that is a multiple of the older record: the older format.
    if (fileSize == 0)
        return kVersionOld;
    if (firstBytes.size() < kHeaderSize)
        return kVersionUnknown;
    if (firstBytes[0] == 'V' && firstBytes[1] == 'X') {
        const int word = firstBytes[2] | (firstBytes[3] << 8);
        // A headed file is never the headerless format, whatever its version word says.
        return word == kVersionOld ? kVersionUnknown : word;
    }
    return fileSize % kOldRecordSize == 0 ? kVersionOld : kVersionUnknown;
}

std::string upperExtension(std::string_view fileName) {
    const auto dot = fileName.rfind('.');
    if (dot == std::string_view::npos)
        return {};
    const auto slash = fileName.rfind('/');
    if (slash != std::string_view::npos && slash > dot)
        return {};
    return upperCp1252(fileName.substr(dot));
}

int GetMacroFileVersion(const std::string& fileName) {
    if (!fileExists(fileName))
        return kVersionUnknown;
    const std::string ext = upperExtension(fileName);
    if (ext != ".VX2" && ext != ".VXM")
        return kVersionUnknown;
    try {
        const LockedFile file = LockedFile::open(fileName, FileAccess::SharedRead);
        std::array<std::uint8_t, kHeaderSize> first{};
        const std::size_t n = file.readSome(0, first);
        return macroFileVersionOf(std::span(first.data(), n), file.size());
    } catch (const std::system_error&) {
        return kVersionUnknown;
    }
}

bool CheckMacroFileHeader(const LockedFile& file, MacroFileError& error, MacroFileHeader* header) {
    std::array<std::uint8_t, kHeaderSize> bytes{};
    const std::size_t n = file.readSome(0, bytes);
    error.set(checkHeaderBytes(std::span(bytes.data(), n), file.size()));
    if (header)
        std::memcpy(header, bytes.data(), sizeof *header);
    return error.code == HeaderOk;
}

MacroIndexEntry indexEntryOf(const MacroRecord& record) {
    MacroIndexEntry entry;
    entry.nickname = record.Nickname.str();
    entry.winTitle = record.WindowTitle.view();
    entry.hotKey = record.HotKey;
    entry.scope = record.Scope;
    entry.topMostOnly = record.TopMostOnly;
    entry.enabled = record.Enabled;
    entry.inRecycleBin = record.InRecycleBin;
    entry.deletedForGood = record.DeletedForGood;
    entry.category = static_cast<std::int32_t>(static_cast<std::uint32_t>(record.CategoryId));
    entry.listPosition = static_cast<std::int32_t>(static_cast<std::uint32_t>(record.ListPosition));
    return entry;
}

int parseMacroIndex(std::span<const std::uint8_t> bytes, std::uint64_t realSize, MacroIndex& index) {
    const int code =
        checkHeaderBytes(bytes.first(std::min<std::size_t>(bytes.size(), kHeaderSize)), realSize);
    if (code != HeaderOk)
        return code;
    MacroFileHeader header;
    std::memcpy(&header, bytes.data(), sizeof header);
    const std::uint32_t categories = header.CategoryCount;
    const std::uint32_t macros = header.MacroCount;
    if (bytes.size() < recordOffset(categories, macros + 1))
        return FileMayBeCorrupt;

    MacroIndex result;
    result.header = header;
    result.categories.resize(categories);
    if (categories)
        std::memcpy(result.categories.data(), bytes.data() + kHeaderSize, categories * kCategorySize);
    result.entries.reserve(macros);
    MacroRecord record;
    for (std::uint32_t i = 1; i <= macros; ++i) {
        std::memcpy(&record, bytes.data() + recordOffset(categories, i), sizeof record);
        result.entries.push_back(indexEntryOf(record));
    }
    index = std::move(result);
    return HeaderOk;
}

} // namespace vx
