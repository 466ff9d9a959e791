#pragma once
// The older, headerless macro file: a sequence of 5141-byte records. Its records are converted to the
// current record; a file of them is converted when the user opens it, after two questions.

#include "platform/win_types.h"
#include "store/macro_record.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

namespace vx {

// An older record as stored. Some of its fields overlap by kind, so it is read by offset.
struct OldMacroRecord {
    std::array<std::uint8_t, 5141> bytes{};

    std::uint8_t byteAt(std::size_t offset) const { return bytes[offset]; }
    std::uint16_t wordAt(std::size_t offset) const {
        std::uint16_t v;
        std::memcpy(&v, bytes.data() + offset, sizeof v);
        return v;
    }
};
static_assert(sizeof(OldMacroRecord) == 5141);

MacroRecord ConvertOldRecord(const OldMacroRecord& old);

// "Do you want to continue using this file?" before a conversion: IDYES, IDNO or IDCANCEL.
int AskConvertOld(WindowHandle owner);

struct BackupChoice {
    int answer = IDNO;                 // IDYES, IDNO or IDCANCEL
    std::optional<std::string> backup; // the file to copy to; none when the user chose no backup
};
// Asks whether to back the file up first and, on Yes, for the backup's name; the file itself is
// refused as its own backup and the question asked again.
BackupChoice OfferBackup(WindowHandle owner, const std::string& fileName);

// The name a converted file gets: a ".vxm" name (in any case) keeps its name, any other extension is
// replaced by ".VXM".
std::string convertedFileName(const std::string& fileName);

// Days since 30 December 1899 of a calendar date, 0 when there is no such date.
double encodeDayNumber(int year, int month, int day);

} // namespace vx
