/*
 * A Schedule pairs a kind byte with a ScheduleBlock. Each free builder fills the struct for its
 * kind and passes it to data(), which stores it in the block's KindData. startingOn, within and
 * fired then adjust the copy in a chain. entry() turns the result into a ScheduleEntry for the due
 * test. applyTo writes the kind and the whole block into a MacroRecord, starting at the record's
 * KindData field.
 */
#pragma once
// Schedules for tests, built by kind: a table entry for the due test, or the schedule block of a record.

#include "scheduler/day_value.h"
#include "scheduler/due_test.h"

#include <QDate>
#include <QTime>

namespace vx::test {

struct Schedule {
    std::uint8_t kind = 0;
    ScheduleBlock block{};

    // Played indefinitely, counted from Monday 1 January 2024.
    explicit Schedule(std::uint8_t k) : kind(k) {
        block.Indefinite = 1;
        block.StartReference = dayValue(QDate(2024, 1, 1));
    }
    // The struct goes to setKindData for the block's KindData. The tests rely on a later call
    // replacing every value a builder wrote, including fields it left at their defaults.
    template <typename K>
    Schedule& data(const K& k) {
        setKindData(block.KindData, k);
        return *this;
    }
    Schedule& startingOn(QDate day) {
        block.StartReference = dayValue(day);
        return *this;
    }
    // Runs only between the two days and the two times of day.
    Schedule& within(QDate from, QDate to, QTime start = QTime(0, 0), QTime end = QTime(23, 59, 59, 999)) {
        // Clearing Indefinite is what makes the window count. The default times span the whole
        // day, down to its last millisecond.
        block.Indefinite = 0;
        block.WindowStartDate = dayValue(from);
        block.WindowEndDate = dayValue(to);
        block.WindowStartTime = timeValue(start);
        block.WindowEndTime = timeValue(end);
        return *this;
    }
    // The flag reaches entry() only; applyTo leaves it out.
    Schedule& fired() {
        m_fired = 1;
        return *this;
    }
    ScheduleEntry entry() const {
        ScheduleEntry e;
        // Every entry takes slot 1.
        e.Slot = 1;
        e.Kind = kind;
        e.Fired = m_fired;
        e.Schedule = block;
        return e;
    }
    void applyTo(MacroRecord& record) const {
        record.ScheduleKind = kind;
        // The block's bytes land from KindData onward, so the record must lay out the block's
        // fields in the same order from there. The kind byte is written on its own, before the
        // copy.
        std::memcpy(reinterpret_cast<std::uint8_t*>(&record) + offsetof(MacroRecord, KindData), &block,
                    sizeof block);
    }

private:
    std::uint8_t m_fired = 0;
};

inline Schedule weekdays(std::uint8_t kind, std::uint8_t mask) {
    WeekdaysSchedule s{mask};
    return Schedule(kind).data(s);
}
inline Schedule once(QDate date, QTime time) {
    OnceSchedule s;
    s.RunTime = timeValue(time);
    s.RunDate = dayValue(date);
    return Schedule(KindOnce).data(s);
}
inline Schedule hourly(int minute, int interval) {
    HourlySchedule s;
    s.MinuteOfHour = minute;
    s.HourInterval = interval;
    return Schedule(KindHourly).data(s);
}
inline Schedule daily(QTime time, std::uint8_t mode, int interval, std::uint8_t mask) {
    DailySchedule s;
    s.DailyMode = mode;
    s.RunTime = timeValue(time);
    s.DayInterval = interval;
    s.WeekdayMask = mask;
    return Schedule(KindDaily).data(s);
}
inline Schedule dailyAt(QTime time) {
    // Selected-days mode, an interval of 1 and every weekday bit set.
    return daily(time, DailySelectedDays, 1, kAllWeekdays);
}
inline Schedule weekly(QTime time, int weekday, int interval) {
    WeeklySchedule s;
    s.RunTime = timeValue(time);
    s.WeekInterval = interval;
    // The cast keeps out-of-range weekdays such as 7 as they are, for rows that expect them never
    // to run.
    s.Weekday = static_cast<std::uint8_t>(weekday);
    return Schedule(KindWeekly).data(s);
}
inline Schedule monthly(QTime time, std::uint8_t mode, int day, int week, int weekday, int interval) {
    MonthlySchedule s;
    s.RunTime = timeValue(time);
    s.MonthlyMode = mode;
    s.DayOfMonth = static_cast<std::uint8_t>(day);
    s.WeekOfMonth = static_cast<std::uint8_t>(week);
    s.MonthInterval = interval;
    s.MonthWeekday = static_cast<std::uint8_t>(weekday);
    return Schedule(KindMonthly).data(s);
}
inline Schedule other(int minutes, int seconds) {
    OtherSchedule s;
    s.IntervalMinutes = minutes;
    s.IntervalSeconds = seconds;
    return Schedule(KindOther).data(s);
}
inline Schedule timeOut(int idleMinutes, int repeatMinutes) {
    TimeOutSchedule s;
    s.IdleMinutes = idleMinutes;
    s.RepeatMinutes = repeatMinutes;
    return Schedule(KindTimeOut).data(s);
}

} // namespace vx::test
