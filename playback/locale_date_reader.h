#pragma once
// Reads back the date and the time that the date/time dialog writes into a <DT:> tag of the "specific
// date and time" kind: the date in the locale's short date format, the time in its long time format.

#include <QDate>
#include <QLocale>
#include <QTime>

#include <optional>
#include <string_view>

namespace vx {

// The date (Windows-1252) in the locale's short date format, else in ISO 8601 (2004-02-29). A year of
// one or two digits is placed in the century that puts it within 50 years of the present year.
// Nothing when neither reads or the date does not exist.
std::optional<QDate> readTagDate(std::string_view text, const QLocale& locale, int presentYear);

// The time (Windows-1252) in the locale's long time format (its time zone name optional), else its
// short time format, else ISO 8601 (15:04:23, 15:04). Nothing when none reads.
std::optional<QTime> readTagTime(std::string_view text, const QLocale& locale);

} // namespace vx
