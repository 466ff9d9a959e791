#pragma once
// The records of a macro file: the 18-byte header, the 34-byte category record and the 5207-byte macro
// record, byte for byte as stored.

#include "store/packed.h"

#include <cstddef>

namespace vx {

constexpr std::uint16_t kMacroFileMagic = 0x5856; // the bytes "VX"
constexpr std::uint16_t kMacroFileVersion = 3001;
constexpr int kMaxMacros = 500;
constexpr int kMaxCategories = 255;
constexpr std::size_t kMaxMacroText = 5000;
constexpr std::uint16_t kTimedMacroCode = 10000; // a timed macro without a hot key

enum MacroScope : std::uint16_t { ScopeGlobal = 1, ScopeWindow = 2 };

struct MacroFileHeader {
    U16 Magic;
    U16 Version;
    U16 Reserved;
    U32 FileSize;
    U32 CategoryCount;
    U32 MacroCount;
};

struct CategoryRec {
    ShortString<25> Name;
    I32 Id;
    I32 ParentId; // -1 = directly under the root
};

struct MacroRecord {
    ShortString<50> Nickname;
    ShortString<30> WindowTitle;
    U16 HotKey;
    U16 Scope;
    std::uint8_t TopMostOnly;
    std::uint8_t Enabled;
    std::uint8_t ClipboardMode;
    U32 CategoryId;
    U16 Reserved;
    std::array<char, kMaxMacroText + 1> Text; // NUL-terminated
    std::uint8_t InRecycleBin;
    std::uint8_t DeletedForGood;
    std::uint8_t FrontWindowOnly;
    // The schedule of a timed macro; KindData is laid out by kind.
    std::uint8_t ScheduleKind;
    std::array<std::uint8_t, 16> KindData;
    F64 StartReference;
    std::uint8_t Indefinite;
    F64 WindowStartTime;
    F64 WindowEndTime;
    F64 WindowStartDate;
    F64 WindowEndDate;
    U32 ListPosition;
    std::array<std::uint8_t, 46> Reserved2;

    // The text up to its zero byte, never past the 5000th character.
    std::string_view text() const { return fixedText(Text).substr(0, kMaxMacroText); }
    // Stores the text cut to 5000 characters, with its zero byte.
    void setText(std::string_view text) {
        const std::size_t n = std::min(text.size(), kMaxMacroText);
        std::copy_n(text.data(), n, Text.data()); // an empty view may have no data at all
        Text[n] = '\0';
    }
};

static_assert(sizeof(MacroFileHeader) == 18);
static_assert(offsetof(MacroFileHeader, Magic) == 0);
static_assert(offsetof(MacroFileHeader, Version) == 2);
static_assert(offsetof(MacroFileHeader, Reserved) == 4);
static_assert(offsetof(MacroFileHeader, FileSize) == 6);
static_assert(offsetof(MacroFileHeader, CategoryCount) == 10);
static_assert(offsetof(MacroFileHeader, MacroCount) == 14);

static_assert(sizeof(CategoryRec) == 34);
static_assert(offsetof(CategoryRec, Name) == 0);
static_assert(offsetof(CategoryRec, Id) == 26);
static_assert(offsetof(CategoryRec, ParentId) == 30);

static_assert(sizeof(MacroRecord) == 5207);
static_assert(offsetof(MacroRecord, Nickname) == 0);
static_assert(offsetof(MacroRecord, WindowTitle) == 51);
static_assert(offsetof(MacroRecord, HotKey) == 82);
static_assert(offsetof(MacroRecord, Scope) == 84);
static_assert(offsetof(MacroRecord, TopMostOnly) == 86);
static_assert(offsetof(MacroRecord, Enabled) == 87);
static_assert(offsetof(MacroRecord, ClipboardMode) == 88);
static_assert(offsetof(MacroRecord, CategoryId) == 89);
static_assert(offsetof(MacroRecord, Reserved) == 93);
static_assert(offsetof(MacroRecord, Text) == 95);
static_assert(offsetof(MacroRecord, InRecycleBin) == 5096);
static_assert(offsetof(MacroRecord, DeletedForGood) == 5097);
static_assert(offsetof(MacroRecord, FrontWindowOnly) == 5098);
static_assert(offsetof(MacroRecord, ScheduleKind) == 5099);
static_assert(offsetof(MacroRecord, KindData) == 5100);
static_assert(offsetof(MacroRecord, StartReference) == 5116);
static_assert(offsetof(MacroRecord, Indefinite) == 5124);
static_assert(offsetof(MacroRecord, WindowStartTime) == 5125);
static_assert(offsetof(MacroRecord, WindowEndTime) == 5133);
static_assert(offsetof(MacroRecord, WindowStartDate) == 5141);
static_assert(offsetof(MacroRecord, WindowEndDate) == 5149);
static_assert(offsetof(MacroRecord, ListPosition) == 5157);
static_assert(offsetof(MacroRecord, Reserved2) == 5161);

} // namespace vx
