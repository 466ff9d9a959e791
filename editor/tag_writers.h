#pragma once
// The writers of the macro language: each command dialog reads its widgets, hands the values to one of
// these and either inserts the tag or shows the refusal. Values come in as the user typed them
// (Windows-1252, not trimmed); each writer trims and checks as its dialog must, and never returns a tag
// that the interpreter would split differently from what the user meant.

#include <array>
#include <string>
#include <string_view>

namespace vx {

// The input a refusal concerns, so the dialog can focus it.
enum class TagField {
    None,
    Value, // the one number or text box of a small dialog
    Top,
    Left,
    Message,
    Title,
    Program,
    Parameters,
    Folder,
    Delay,
    Width,
    Height,
    File,
    Format,
    Days,
    Months,
    Hours,
    Minutes,
    Seconds,
    MaxMinutes,
    MaxSeconds,
    Address,
    Nickname,
    Choice, // none of a group of check boxes is chosen
};

struct TagResult {
    std::string tag;     // the tag's bytes; empty when refused or when nothing was chosen
    std::string refusal; // the text of the "Error" box; empty when accepted
    TagField field = TagField::None;

    bool refused() const { return !refusal.empty(); }
    static TagResult accept(std::string tag) { return {std::move(tag), {}, TagField::None}; }
    static TagResult refuse(TagField field, std::string refusal) { return {{}, std::move(refusal), field}; }
};

// --- Helpers shared by the writers -------------------------------------------------------------------

// The whole number a trimmed text of decimal digits reads as; false for anything else (signs included)
// or a value beyond 9 digits.
bool readWholeNumber(std::string_view text, long long& value);
// The number in decimal, padded on the left with "0" to the width; never cut.
std::string zeroPadded(long long value, int width);
// A refusal when the text holds one of the characters, named in the box: "The <what> cannot hold the
// character ">"." followed by the suffix. A control character below 32 (a pasted chr(1), a tab) is
// refused too, since the interpreter ends fields at some of them. Not refused: an empty result.
TagResult refuseCharacters(std::string_view text, std::string_view characters, TagField field,
                           std::string_view what, std::string_view suffix = "  Please correct.");

// --- Key, timing and flow tags -----------------------------------------------------------------------

// "<DELAY:ss.hh>": seconds above 0 and at most 60, rounded to two decimals as written (12.345 gives
// 12.35). The decimal point may be "." or the locale's separator; the tag always holds ".".
TagResult writeDelay(std::string_view seconds, std::string_view localeDecimal);

// "<ALT:" + 3 digits + ">" or "<ALT4:" + 4 digits + ">" for an Alt + keypad code as typed.
TagResult writeAltKeypad(std::string_view digits);

// "<PAUSE2:" top "," left message chr(2) "T"|"F" chr(1) ">", the coordinates padded to 3 digits.
TagResult writePause(std::string_view top, std::string_view left, std::string_view message, bool keepFocus);

enum class RepeatChoice { Start, End, Counter };
// "<REPEAT:nnnn>", "<ENDREP>", or "<I>" to "<IIII>" for a counter of width 1 to 4.
TagResult writeRepeat(RepeatChoice choice, std::string_view number);

// "<REM:" + comment + ">"; an empty comment is allowed.
TagResult writeRemark(std::string_view comment);

// "<SPKEY:nnnn>": milliseconds between keys, 0 switches the wait off.
TagResult writeSpeed(std::string_view milliseconds);

// The eight key-state tags in the dialog's order: Ctrl down, Ctrl up, Alt down, Alt up, Shift down,
// Shift up, Win down, Win up.
extern const std::array<std::string_view, 8> KeyUpDownTags;

// The symbol of the grid cell in column 0..15, row 0..7: each column holds eight consecutive
// characters from 128.
char symbolOfCell(int column, int row);

} // namespace vx
