#include "scheduler/day_value.h"

#include <algorithm>
#include <cmath>

namespace vx {

namespace {

constexpr double kMaxDays = 2958466.0; // past 31 December 9999
constexpr double kMinDays = -693594.0; // 1 January 1

} // namespace

QDate dayValueEpoch() {
    return QDate(1899, 12, 30);
}

double dayValue(QDate date) {
    return static_cast<double>(dayValueEpoch().daysTo(date));
}

double timeValue(QTime time) {
    return static_cast<double>(time.msecsSinceStartOfDay()) / static_cast<double>(kMsPerDay);
}

double dayValue(QDate date, QTime time) {
    const double day = dayValue(date);
    // Before day 0 the time is subtracted, so that the whole part still names the day.
    return day < 0 ? day - timeValue(time) : day + timeValue(time);
}

double localDayValue(const QDateTime& moment) {
    const QDateTime local = moment.toLocalTime();
    return dayValue(local.date(), local.time());
}

std::optional<QDate> dateOfDayValue(double value) {
    if (!std::isfinite(value) || value <= kMinDays - 1 || value >= kMaxDays)
        return std::nullopt;
    const QDate date = dayValueEpoch().addDays(static_cast<qint64>(std::trunc(value)));
    if (!date.isValid() || date.year() < 1 || date.year() > 9999)
        return std::nullopt;
    return date;
}

std::optional<std::int32_t> msOfDayValue(double value) {
    if (!std::isfinite(value))
        return std::nullopt;
    const double fraction = std::fabs(value - std::trunc(value));
    const auto ms = static_cast<std::int64_t>(std::llround(fraction * static_cast<double>(kMsPerDay)));
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(ms, 0, kMsPerDay - 1));
}

std::optional<QTime> timeOfDayValue(double value) {
    const auto ms = msOfDayValue(value);
    if (!ms)
        return std::nullopt;
    return QTime::fromMSecsSinceStartOfDay(*ms);
}

std::optional<qint64> localInstant(QDate date, QTime time) {
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    const QDateTime reading(date, time, Qt::LocalTime);
    if (reading.isValid())
        return reading.toMSecsSinceEpoch();
    // The clock jumped over this reading: count it with the offset in force before the jump, which the
    // same time of day on the day before still has.
    const QDateTime dayBefore(date.addDays(-1), time, Qt::LocalTime);
    if (!dayBefore.isValid())
        return std::nullopt;
    const qint64 asUtc = QDateTime(date, time, Qt::UTC).toMSecsSinceEpoch();
    return asUtc - static_cast<qint64>(dayBefore.offsetFromUtc()) * 1000;
}

std::optional<QDateTime> localDateTimeOfDayValue(double value) {
    const auto date = dateOfDayValue(value);
    const auto time = timeOfDayValue(value);
    if (!date || !time)
        return std::nullopt;
    const auto instant = localInstant(*date, *time);
    if (!instant)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(*instant, Qt::LocalTime);
}

} // namespace vx
