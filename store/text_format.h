#pragma once
// Number formatting and parsing and the short-string helpers the dialogs and reports use.

#include "store/packed.h"

#include <string>
#include <string_view>

namespace vx {

// The value with the given decimals, padded on the left with blanks to the width.
std::string FormatNumber(double value, int width, int decimals);
// As FormatNumber, with "," every three digits left of the decimal point (5000 -> "5,000").
std::string FormatThousands(double value, int width, int decimals);
// The same as short strings: cut to 255 characters.
ShortString<255> FormatNumberShort(double value, int width, int decimals);
ShortString<255> FormatThousandsShort(double value, int width, int decimals);
// Blanks added on the left up to the length; never cut.
std::string PadLeft(std::string_view text, std::size_t length);
// Trailing blanks removed, then leading blanks.
std::string TrimBlanks(std::string_view text);
// The name without its last three characters, followed by the three letters.
std::string ReplaceExtension(std::string_view fileName, std::string_view threeLetters);

struct ParsedNumber {
    double value = 0;
    int errorPosition = 0; // 0 on success, else the 1-based position of the first character not read
};
// A number as the user writes it in the locale: its group separators are dropped and its signs and
// decimal separator understood.
ParsedNumber ParseLocaleNumber(std::string_view text);

// Reads a decimal integer that fills the whole text (no blanks, optional leading "-" when allowed).
// False when the text is empty, holds anything else, or the value does not fit.
bool parseDecimal(std::string_view text, long long& value, bool allowSign = false);

} // namespace vx
