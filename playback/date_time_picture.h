#pragma once
// The free date-time picture of the <DT:> tag, as the date/time dialog writes it: d dd ddd dddd,
// m mm mmm mmmm (m and mm are minutes right after an hour), yy yyyy, h hh, n nn, s ss, z zzz, am/pm and
// a/p (a 12-hour clock for every hour of the picture; the marker is copied in the case written),
// "/" and ":" the regional separators, text between double or single quotes copied. The letters are
// read without regard to case; a run longer than its longest token is read as several tokens (ddddd is
// dddd then d). Any other character is copied. Day and month names and separators come from the
// given locale.

#include <QDate>
#include <QLocale>
#include <QTime>

#include <string>
#include <string_view>

namespace vx {

// The picture (Windows-1252) filled in with the date and time; Windows-1252 text, with "?" for a
// character of a locale name that has no Windows-1252 byte.
std::string FormatDateTimePicture(std::string_view picture, QDate date, QTime time, const QLocale& locale);

// The regional separators: the first character of the locale's short date (time) format that is
// neither a letter, a quote nor a blank; "/" (":") when the format has none.
QString dateSeparator(const QLocale& locale);
QString timeSeparator(const QLocale& locale);

} // namespace vx
