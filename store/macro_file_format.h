#pragma once
// The rules of the macro file that need no file: telling its version, checking its header, where a
// record lies, and turning the bytes of a file into the macro index. Every count in a header is
// untrusted: a header that claims more categories or macros than a file may hold, or records that
// would run past the real end of the file, fails the check as a corrupt file.

#include "store/macro_record.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vx {

class LockedFile;

constexpr std::uint64_t kHeaderSize = sizeof(MacroFileHeader);
constexpr std::uint64_t kCategorySize = sizeof(CategoryRec);
constexpr std::uint64_t kRecordSize = sizeof(MacroRecord);
constexpr std::uint64_t kOldRecordSize = 5141;

// What GetMacroFileVersion answers.
constexpr int kVersionCurrent = 3001;
constexpr int kVersionOld = 2000;
constexpr int kVersionUnknown = -1;

// Error codes of the header check, and the module's last error.
enum HeaderError : int { HeaderOk = 0, NotMacroFile = 1, WrongFileVersion = 2, FileMayBeCorrupt = 3 };

struct MacroFileError {
    int code = HeaderOk;
    std::string text; // empty when code is 0

    void set(int errorCode);
};

std::string_view headerErrorText(int code);

// The header of a new, empty file: magic, version 3001, size 18, no categories, no macros.
MacroFileHeader emptyMacroFileHeader();

// The error code the header earns against the real size of its file (HeaderOk when it passes).
int checkHeader(const MacroFileHeader& header, std::uint64_t realSize);

// Offset of record i (1-based) behind `categoryCount` categories; 64-bit so no count can wrap it.
constexpr std::uint64_t recordOffset(std::uint64_t categoryCount, std::uint64_t record) {
    return kHeaderSize + categoryCount * kCategorySize + (record - 1) * kRecordSize;
}

// The version of a file from its first bytes (as many as could be read, up to 18) and its size.
int macroFileVersionOf(std::span<const std::uint8_t> firstBytes, std::uint64_t fileSize);

// The version of the named file, or -1 when it is missing, has another extension than ".vxm" or
// ".vx2" (in any case), or cannot be read.
int GetMacroFileVersion(const std::string& fileName);

// Reads the header of an open file and checks it; sets `error` either way (code 0 and empty text on
// success). The header read is stored in `header` when given.
bool CheckMacroFileHeader(const LockedFile& file, MacroFileError& error, MacroFileHeader* header = nullptr);

// One slot of the macro index: the fields of record i that the shared block and the settings hold.
struct MacroIndexEntry {
    std::string nickname;
    ShortString<20> winTitle;
    std::uint16_t hotKey = 0;
    std::uint16_t scope = 0;
    std::uint8_t topMostOnly = 0;
    std::uint8_t enabled = 0;
    std::uint8_t inRecycleBin = 0;
    std::uint8_t deletedForGood = 0;
    std::int32_t category = 0;
    std::int32_t listPosition = 0;
};

struct MacroIndex {
    MacroFileHeader header{};
    std::vector<CategoryRec> categories;
    std::vector<MacroIndexEntry> entries; // entry k is slot k + 1
};

MacroIndexEntry indexEntryOf(const MacroRecord& record);

// Builds the index from the start of a file: `bytes` holds at least the header, the category table
// and the records, `realSize` is the size of the whole file. Returns the header error code; `index`
// is filled only when it is HeaderOk.
int parseMacroIndex(std::span<const std::uint8_t> bytes, std::uint64_t realSize, MacroIndex& index);

// Upper-case extension of a file name with its dot ("" when the last part has none).
std::string upperExtension(std::string_view fileName);

} // namespace vx
