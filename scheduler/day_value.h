#pragma once
// Day values: the 8-byte doubles that macro records store for dates and times, counting days from
// 30 December 1899 00:00. The whole part is the date, the fraction the time of day (one second is
// 1/86400). Below zero the whole part still names the day and the fraction's size is the time, so
// -1.25 is 29 December 1899 06:00. Conversions to Qt are checked: a value that is not finite or lies
// outside the years 1 to 9999 converts to nothing.

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <cstdint>
#include <optional>

namespace vx {

constexpr std::int64_t kMsPerDay = 86'400'000;

// The day 0 of day values.
QDate dayValueEpoch();

// The whole day number of a date.
double dayValue(QDate date);
// The fraction of a day that a time of day is.
double timeValue(QTime time);
// The day value of a wall-clock reading: date and time of day.
double dayValue(QDate date, QTime time);
// The day value of a moment as the local wall clock reads it.
double localDayValue(const QDateTime& moment);

// The date of a day value (its whole part).
std::optional<QDate> dateOfDayValue(double value);
// The time of day of a day value (its fraction), to the millisecond; a fraction that rounds up to a
// whole day stays on 23:59:59.999.
std::optional<QTime> timeOfDayValue(double value);
// The milliseconds since midnight of a day value's time of day.
std::optional<std::int32_t> msOfDayValue(double value);

// The moment (milliseconds since the Unix epoch) at which the local wall clock reads the date and time.
// A reading that the clock skips when daylight-saving time begins is reached as the clock would have
// reached it without the jump: moved forward by the jump. A reading that occurs twice when daylight
// saving ends stands for one of the two moments, always the same one. Nothing for invalid input.
std::optional<qint64> localInstant(QDate date, QTime time);
// The local moment of a day value, by the same rule.
std::optional<QDateTime> localDateTimeOfDayValue(double value);

} // namespace vx
