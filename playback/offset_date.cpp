// Date arithmetic on the proleptic Gregorian calendar in 64-bit day numbers, so that offsets of any
// size that the tag can hold compute without overflow before the result is held to years 1 to 9999.

#include "playback/offset_date.h"

#include "playback/date_time_picture.h"
#include "playback/next_field.h"
#include "store/text_format.h"

#include <algorithm>
#include <cstdint>

namespace vx {

namespace {

using i64 = std::int64_t;
constexpr i64 kMsPerDay = 86'400'000;

i64 floorDiv(i64 a, i64 b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

// Days since 1970-01-01 of a civil date.
i64 daysFromCivil(i64 y, i64 m, i64 d) {
    y -= m <= 2 ? 1 : 0;
    const i64 era = floorDiv(y, 400);
    const i64 yoe = y - era * 400;
    const i64 doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const i64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

struct Civil {
    i64 year, month, day;
};

Civil civilFromDays(i64 z) {
    z += 719468;
    const i64 era = floorDiv(z, 146097);
    const i64 doe = z - era * 146097;
    const i64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const i64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const i64 mp = (5 * doy + 2) / 153;
    const i64 d = doy - (153 * mp + 2) / 5 + 1;
    const i64 m = mp < 10 ? mp + 3 : mp - 9;
    return {yoe + era * 400 + (m <= 2 ? 1 : 0), m, d};
}

i64 daysInMonth(i64 y, i64 m) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return m == 2 && leap ? 29 : kDays[m - 1];
}

} // namespace

std::optional<DateTimeOffsets> parseOffsets(std::string_view text) {
    DateTimeOffsets offsets;
    std::size_t pos = 0;
    for (long long& amount : offsets.amount) {
        if (pos + 1 >= text.size() || text[pos] != '{')
            return std::nullopt;
        const char sign = text[pos + 1];
        if (!((sign >= 'A' && sign <= 'Z') || (sign >= 'a' && sign <= 'z')))
            return std::nullopt;
        const std::string_view digits = NextField(text, pos + 2, '}');
        const std::size_t close = pos + 2 + digits.size();
        if (close >= text.size() || digits.size() > 9)
            return std::nullopt;
        long long value = 0;
        if (!parseDecimal(digits, value))
            return std::nullopt;
        amount = sign == 'F' ? value : -value;
        pos = close + 1;
    }
    return offsets;
}

LocalDateTime shiftDateTime(QDate date, QTime time, const DateTimeOffsets& offsets) {
    const auto [days, months, hours, minutes] = offsets.amount;
    i64 day = daysFromCivil(date.year(), date.month(), date.day()) + days;
    if (months != 0) {
        const Civil c = civilFromDays(day);
        const i64 total = c.year * 12 + (c.month - 1) + months;
        i64 year = floorDiv(total, 12);
        i64 month = total - year * 12 + 1;
        i64 dayOfMonth = c.day;
        if (dayOfMonth > daysInMonth(year, month)) {
            if (months > 0) {
                dayOfMonth = 1;
                if (++month > 12) {
                    month = 1;
                    ++year;
                }
            } else {
                dayOfMonth = daysInMonth(year, month);
            }
        }
        day = daysFromCivil(year, month, dayOfMonth);
    }
    i64 ms = day * kMsPerDay + time.msecsSinceStartOfDay() + hours * 3'600'000 + minutes * 60'000;
    const i64 first = daysFromCivil(1, 1, 1) * kMsPerDay;
    const i64 last = daysFromCivil(9999, 12, 31) * kMsPerDay + kMsPerDay - 1;
    ms = std::clamp(ms, first, last);
    const i64 resultDay = floorDiv(ms, kMsPerDay);
    const Civil c = civilFromDays(resultDay);
    return {QDate(static_cast<int>(c.year), static_cast<int>(c.month), static_cast<int>(c.day)),
            QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms - resultDay * kMsPerDay))};
}

std::optional<std::string> OffsetDate(std::string_view offsets, std::string_view picture, QDate date,
                                      QTime time, const QLocale& locale) {
    const auto parsed = parseOffsets(offsets);
    if (!parsed)
        return std::nullopt;
    const LocalDateTime shifted = shiftDateTime(date, time, *parsed);
    return FormatDateTimePicture(picture, shifted.date, shifted.time, locale);
}

} // namespace vx
