#pragma once
// A date and time shifted from now by days, months, hours and minutes, for the <DT:> tag of the
// "adjust current date and time" kind.

#include <QDate>
#include <QLocale>
#include <QTime>

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace vx {

// The four offsets in their order: days, months, hours, minutes.
struct DateTimeOffsets {
    std::array<long long, 4> amount{}; // signed: negative goes back
};

// The offset text: four fields "{" sign digits "}", days, months, hours and minutes. The sign letter
// "F" (future) goes forward, any other letter back. Nothing when a field is missing, its sign is not a
// letter, or its number is empty, holds anything but digits or has more than nine of them; text after
// the fourth field is ignored.
std::optional<DateTimeOffsets> parseOffsets(std::string_view text);

struct LocalDateTime {
    QDate date;
    QTime time;
};

// The wall-clock date and time shifted by the offsets, each in its turn: the days; the months keeping
// the day, where a day the month lacks becomes the month's last day going back and the 1st of the
// month after going forward; then the hours and minutes, which carry into the date. The result is held
// within 1 January 1 00:00 and 31 December 9999 23:59:59.999.
LocalDateTime shiftDateTime(QDate date, QTime time, const DateTimeOffsets& offsets);

// The shifted date and time formatted with the date-time picture; nothing when the offsets do not read.
std::optional<std::string> OffsetDate(std::string_view offsets, std::string_view picture, QDate date,
                                      QTime time, const QLocale& locale);

} // namespace vx
