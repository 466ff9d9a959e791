#include "scheduler/due_test.h"

#include "scheduler/day_value.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <optional>
#include <vector>

namespace vx {

namespace {

using std::chrono::milliseconds;

constexpr qint64 kMsPerHour = 3'600'000;
constexpr qint64 kMsPerMinute = 60'000;
// However long a window is, run times are looked for in its last eight days only.
constexpr qint64 kLongestWindowMs = 8 * kMsPerDay;

// 0 = Sunday ... 6 = Saturday.
int weekdayOf(QDate date) {
    return date.dayOfWeek() % 7;
}

// The window of days and times of day in which a macro may run, when "Play Macro Indefinitely" is off.
struct RunLimits {
    bool apply = false;
    std::int32_t startMs = 0, endMs = 0; // times of day, both included
    QDate startDate, endDate;            // both included

    bool allowsTime(std::int32_t msOfDay) const { return !apply || (msOfDay >= startMs && msOfDay <= endMs); }
    bool allowsDate(QDate date) const { return !apply || (date >= startDate && date <= endDate); }
};

// Nothing when the limits apply and one of them is not a usable value: such a macro never runs.
std::optional<RunLimits> runLimitsOf(const ScheduleBlock& block) {
    if (block.Indefinite == 1)
        return RunLimits{};
    const auto startMs = msOfDayValue(block.WindowStartTime);
    const auto endMs = msOfDayValue(block.WindowEndTime);
    const auto startDate = dateOfDayValue(block.WindowStartDate);
    const auto endDate = dateOfDayValue(block.WindowEndDate);
    if (!startMs || !endMs || !startDate || !endDate)
        return std::nullopt;
    return RunLimits{true, *startMs, *endMs, *startDate, *endDate};
}

// The limits that apply to "now" for the kinds without run times of their own.
bool limitsAllowNow(const RunLimits& limits, qint64 nowMs) {
    const QDateTime now = QDateTime::fromMSecsSinceEpoch(nowMs, Qt::LocalTime);
    return limits.allowsDate(now.date()) && limits.allowsTime(now.time().msecsSinceStartOfDay());
}

// True when a run time lies in the window: a day the rule accepts at one of the times of day.
template <typename DayRule>
bool runFallsIn(const DueWindow& window, const std::vector<std::int32_t>& timesOfDay, DayRule&& dayRule) {
    const qint64 from = std::max(window.fromMs, window.nowMs - kLongestWindowMs);
    if (from >= window.nowMs || timesOfDay.empty())
        return false;
    // A reading can stand for a moment a few hours off its own date's local midnight (daylight saving),
    // so a day either side is looked at too.
    const QDate first = QDateTime::fromMSecsSinceEpoch(from, Qt::LocalTime).date().addDays(-1);
    const QDate last = QDateTime::fromMSecsSinceEpoch(window.nowMs, Qt::LocalTime).date().addDays(1);
    for (QDate day = first; day <= last; day = day.addDays(1)) {
        if (!dayRule(day))
            continue;
        for (const std::int32_t ms : timesOfDay) {
            const auto at = localInstant(day, QTime::fromMSecsSinceStartOfDay(ms));
            if (at && *at > from && *at <= window.nowMs)
                return true;
        }
    }
    return false;
}

// The parts every calendar kind shares: one run time, the limits, the start day of the count.
struct CalendarBase {
    std::int32_t runMs = 0;
    RunLimits limits;
    bool indefinite = false;
    QDate startDay; // the start reference's day (only with indefinite)
    QDate base;     // the day intervals count from

    // The day is inside the limits and not before the start.
    bool allowsDay(QDate day) const {
        if (indefinite && day < startDay)
            return false;
        return limits.allowsDate(day);
    }
};

std::optional<CalendarBase> calendarBaseOf(const ScheduleBlock& block, double runTime) {
    const auto runMs = msOfDayValue(runTime);
    const auto limits = runLimitsOf(block);
    if (!runMs || !limits || !limits->allowsTime(*runMs))
        return std::nullopt;
    CalendarBase base{*runMs, *limits, block.Indefinite == 1, {}, {}};
    if (base.indefinite) {
        const auto start = dateOfDayValue(block.StartReference);
        if (!start)
            return std::nullopt;
        base.startDay = base.base = *start;
    } else {
        base.base = limits->startDate;
    }
    return base;
}

std::int32_t atLeastOne(std::int32_t interval) {
    return std::max<std::int32_t>(interval, 1);
}

bool onceDue(const ScheduleBlock& block, const DueWindow& window) {
    const auto s = kindData<OnceSchedule>(block.KindData);
    const auto date = dateOfDayValue(s.RunDate);
    const auto time = timeOfDayValue(s.RunTime);
    if (!date || !time)
        return false;
    const auto at = localInstant(*date, *time);
    return at && *at > window.fromMs && *at <= window.nowMs;
}

bool hourlyDue(const ScheduleBlock& block, const DueWindow& window) {
    const auto s = kindData<HourlySchedule>(block.KindData);
    const std::int32_t minute = s.MinuteOfHour;
    const auto limits = runLimitsOf(block);
    if (minute < 0 || minute > 59 || !limits)
        return false;
    const std::int32_t interval = atLeastOne(s.HourInterval);
    const bool indefinite = block.Indefinite == 1;
    std::int32_t startMs = limits->startMs;
    if (indefinite) {
        const auto ms = msOfDayValue(block.StartReference);
        if (!ms)
            return false;
        startMs = *ms;
    }
    const qint64 firstHour = startMs / kMsPerHour;
    // Every interval-th hour of the day counted from the start hour; the count starts again each day.
    std::vector<std::int32_t> times;
    for (qint64 hour = 0; hour < 24; ++hour) {
        const auto ms = static_cast<std::int32_t>(hour * kMsPerHour + minute * kMsPerMinute);
        if (indefinite ? ms < startMs : !limits->allowsTime(ms))
            continue;
        const qint64 steps = hour >= firstHour ? hour - firstHour : hour + 24 - firstHour;
        if (steps % interval == 0)
            times.push_back(ms);
    }
    return runFallsIn(window, times, [&](QDate day) { return limits->allowsDate(day); });
}

bool dailyDue(const ScheduleBlock& block, const DueWindow& window) {
    const auto s = kindData<DailySchedule>(block.KindData);
    const auto base = calendarBaseOf(block, s.RunTime);
    if (!base || (s.DailyMode != DailyEveryNDays && s.DailyMode != DailySelectedDays))
        return false;
    const std::int32_t interval = atLeastOne(s.DayInterval);
    return runFallsIn(window, {base->runMs}, [&](QDate day) {
        if (!base->allowsDay(day))
            return false;
        if (s.DailyMode == DailySelectedDays)
            return (s.WeekdayMask >> weekdayOf(day) & 1) != 0;
        const qint64 days = base->base.daysTo(day);
        return days >= 0 && days % interval == 0;
    });
}

bool weeklyDue(const ScheduleBlock& block, const DueWindow& window) {
    const auto s = kindData<WeeklySchedule>(block.KindData);
    const auto base = calendarBaseOf(block, s.RunTime);
    if (!base || s.Weekday > 6)
        return false;
    const std::int32_t interval = atLeastOne(s.WeekInterval);
    // The first chosen weekday on or after the start; when the start is not itself that weekday, that
    // first one already counts as week 1.
    const QDate first = base->base.addDays((s.Weekday - weekdayOf(base->base) + 7) % 7);
    const qint64 offset = first != base->base ? 1 : 0;
    return runFallsIn(window, {base->runMs}, [&](QDate day) {
        if (!base->allowsDay(day) || weekdayOf(day) != s.Weekday || day < first)
            return false;
        return (first.daysTo(day) / 7 + offset) % interval == 0;
    });
}

bool monthlyDayRule(const MonthlySchedule& s, QDate day) {
    switch (s.MonthlyMode) {
    case MonthlyDayNumber:
        return day.day() == s.DayOfMonth; // a day the month lacks never comes
    case MonthlyNthWeekday:
        if (s.MonthWeekday > 6 || weekdayOf(day) != s.MonthWeekday)
            return false;
        if (s.WeekOfMonth == kLastWeekOfMonth)
            return day.addDays(7).month() != day.month();
        return s.WeekOfMonth < kLastWeekOfMonth && (day.day() - 1) / 7 == s.WeekOfMonth;
    case MonthlyLastDay:
        return day.addDays(1).month() != day.month();
    default:
        return false;
    }
}

bool monthlyDue(const ScheduleBlock& block, const DueWindow& window) {
    const auto s = kindData<MonthlySchedule>(block.KindData);
    const auto base = calendarBaseOf(block, s.RunTime);
    if (!base)
        return false;
    const std::int32_t interval = atLeastOne(s.MonthInterval);
    return runFallsIn(window, {base->runMs}, [&](QDate day) {
        if (!base->allowsDay(day) || !monthlyDayRule(s, day))
            return false;
        const qint64 months =
            (qint64(day.year()) - base->base.year()) * 12 + (day.month() - base->base.month());
        return months >= 0 && months % interval == 0;
    });
}

bool otherDue(const ScheduleBlock& block, const ScheduleEntry& entry, const DueWindow& window) {
    const auto s = kindData<OtherSchedule>(block.KindData);
    const qint64 seconds = std::max<qint64>(qint64(s.IntervalMinutes) * 60 + s.IntervalSeconds, 1);
    return window.monotonic - entry.LastRun >= std::chrono::seconds(seconds);
}

} // namespace

DueVerdict isTime(const ScheduleEntry& entry, const DueWindow& window, std::int32_t lastIdleStep) {
    const ScheduleBlock& block = entry.Schedule;
    DueVerdict verdict{false, entry.Fired, lastIdleStep};
    bool due = false;
    switch (entry.Kind) {
    case KindOnce:
        verdict.Fired = 0;
        due = onceDue(block, window);
        break;
    case KindDaily:
        verdict.Fired = 0;
        due = dailyDue(block, window);
        break;
    case KindWeekly:
        verdict.Fired = 0;
        due = weeklyDue(block, window);
        break;
    case KindHourly:
        due = hourlyDue(block, window);
        break;
    case KindMonthly:
        due = monthlyDue(block, window);
        break;
    case KindOther: {
        const auto limits = runLimitsOf(block);
        if (!limits || !limitsAllowNow(*limits, window.nowMs))
            return verdict; // outside its window the flag stays as it is
        verdict.Fired = 0;
        due = otherDue(block, entry, window);
        break;
    }
    case KindTimeOut: {
        const auto limits = runLimitsOf(block);
        if (!limits || !limitsAllowNow(*limits, window.nowMs))
            return verdict;
        const auto s = kindData<TimeOutSchedule>(block.KindData);
        const qint64 idleMinutes = std::max<std::int32_t>(window.idleSeconds, 0) / 60;
        const qint64 step = idleMinutes - s.IdleMinutes;
        if (step < 0) {
            verdict.Fired = 0;
            return verdict;
        }
        if (step != lastIdleStep)
            verdict.Fired = 0;
        const std::int32_t repeat = s.RepeatMinutes;
        due = repeat <= 0 || step % repeat == 0;
        if (due)
            verdict.LastIdleStep =
                static_cast<std::int32_t>(std::min<qint64>(step, std::numeric_limits<std::int32_t>::max()));
        break;
    }
    default:
        break;
    }
    if (!due)
        verdict.Fired = 0;
    verdict.due = due && verdict.Fired == 0;
    return verdict;
}

qint64 passWindowStart(const TickHistory& history, qint64 nowMs, std::chrono::nanoseconds,
                       milliseconds tick) {
    if (nowMs < history.lastPassMs)
        return nowMs; // the wall clock was set back: what ran before runs again only when it comes again
    return std::max(history.lastPassMs, nowMs - (tick + kTickSlack).count());
}

} // namespace vx
