#pragma once
// The fixed date and time formats a macro can type through a tag such as <MM/DD/YY{Y}>, and the
// English month tables they use. The rows are listed by the Date and Time dialogs, and the settings
// keep list positions into them, so their order never changes. Nothing here is localised.

#include <QDate>
#include <QTime>

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vx {

// Row r of the dialogs is element r - 1.
extern const std::array<std::string_view, 40> DateFormats;
extern const std::array<std::string_view, 21> TimeFormats;
// Month m is element m - 1.
extern const std::array<std::string_view, 12> MonthAbbrevs;
extern const std::array<std::string_view, 12> MonthNames;

// The text of DateFormats row `row` (1 to 40) for the date; zeros: the day and month get a leading
// zero (the "{Y}" form). Empty for a row outside the table.
std::string formatDateRow(int row, bool zeros, QDate date);
// The text of TimeFormats row `row` (1 to 21) for the time; zeros: the hour gets a leading zero.
// Rows 1 to 6 use the 24-hour clock, rows 7 to 21 the 12-hour clock with a marker.
std::string formatTimeRow(int row, bool zeros, QTime time);

struct DateTimeFormatTag {
    bool isDate = true; // else a time tag
    int row = 0;        // 1-based row of DateFormats or TimeFormats
    bool zeros = false; // "{Y}>"
    std::size_t length = 0;
};
// The date or time format tag that stands at the start of the text, tried in the fixed order: date
// rows with "{N}>", date rows with "{Y}>", time rows with "{N}>", time rows with "{Y}>". Exact,
// case-sensitive; nothing when none matches in full.
std::optional<DateTimeFormatTag> matchDateTimeFormatTag(std::string_view text);

} // namespace vx
