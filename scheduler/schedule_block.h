#pragma once
// The schedule block of a macro record (bytes 5100 to 5156) and typed views of its 16 kind bytes.
// Each kind names a run of bytes from the start of KindData; writing a kind writes exactly those bytes
// and leaves the rest as an earlier kind left them, as the stored files expect.

#include "store/macro_record.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace vx {

enum ScheduleKindValue : std::uint8_t {
    KindStartup = 0,
    KindOnce = 1,
    KindHourly = 2,
    KindDaily = 3,
    KindWeekly = 4,
    KindMonthly = 5,
    KindOther = 6,
    KindTimeOut = 7,
    KindLoadFile = 8,
};

using KindBytes = std::array<std::uint8_t, 16>;

// Weekday masks: bit 0 Sunday ... bit 6 Saturday.
constexpr std::uint8_t kAllWeekdays = 0x7F;

// At Startup and Load File: the weekdays.
struct WeekdaysSchedule {
    std::uint8_t WeekdayMask;
};
struct OnceSchedule {
    F64 RunTime;
    F64 RunDate;
};
struct HourlySchedule {
    I32 MinuteOfHour;
    I32 HourInterval;
};
enum DailyModeValue : std::uint8_t { DailyEveryNDays = 0, DailySelectedDays = 1 };
struct DailySchedule {
    std::uint8_t DailyMode;
    F64 RunTime;
    I32 DayInterval;
    std::uint8_t WeekdayMask;
};
struct WeeklySchedule {
    F64 RunTime;
    I32 WeekInterval;
    std::uint8_t Weekday;
};
enum MonthlyModeValue : std::uint8_t { MonthlyDayNumber = 0, MonthlyNthWeekday = 1, MonthlyLastDay = 2 };
constexpr std::uint8_t kLastWeekOfMonth = 5;
struct MonthlySchedule {
    F64 RunTime;
    std::uint8_t MonthlyMode;
    std::uint8_t DayOfMonth;
    std::uint8_t WeekOfMonth;
    I32 MonthInterval;
    std::uint8_t MonthWeekday;
};
struct OtherSchedule {
    I32 IntervalMinutes;
    I32 IntervalSeconds;
};
// Stored second control first: the idle minutes, then the repeat minutes.
struct TimeOutSchedule {
    I32 IdleMinutes;
    I32 RepeatMinutes;
};

static_assert(sizeof(WeekdaysSchedule) == 1);
static_assert(sizeof(OnceSchedule) == 16);
static_assert(offsetof(OnceSchedule, RunDate) == 8);
static_assert(sizeof(HourlySchedule) == 8);
static_assert(offsetof(HourlySchedule, HourInterval) == 4);
static_assert(sizeof(DailySchedule) == 14);
static_assert(offsetof(DailySchedule, RunTime) == 1);
static_assert(offsetof(DailySchedule, DayInterval) == 9);
static_assert(offsetof(DailySchedule, WeekdayMask) == 13);
static_assert(sizeof(WeeklySchedule) == 13);
static_assert(offsetof(WeeklySchedule, WeekInterval) == 8);
static_assert(offsetof(WeeklySchedule, Weekday) == 12);
static_assert(sizeof(MonthlySchedule) == 16);
static_assert(offsetof(MonthlySchedule, MonthlyMode) == 8);
static_assert(offsetof(MonthlySchedule, DayOfMonth) == 9);
static_assert(offsetof(MonthlySchedule, WeekOfMonth) == 10);
static_assert(offsetof(MonthlySchedule, MonthInterval) == 11);
static_assert(offsetof(MonthlySchedule, MonthWeekday) == 15);
static_assert(sizeof(OtherSchedule) == 8);
static_assert(sizeof(TimeOutSchedule) == 8);
static_assert(offsetof(TimeOutSchedule, RepeatMinutes) == 4);

// The kind bytes read as the kind K.
template <typename K>
K kindData(const KindBytes& bytes) {
    static_assert(sizeof(K) <= sizeof(KindBytes));
    K k;
    std::memcpy(&k, bytes.data(), sizeof k);
    return k;
}

// Writes the bytes that the kind K names, and no others.
template <typename K>
void setKindData(KindBytes& bytes, const K& k) {
    static_assert(sizeof(K) <= sizeof(KindBytes));
    std::memcpy(bytes.data(), &k, sizeof k);
}

// The record's bytes 5100 to 5156, in the record's order.
struct ScheduleBlock {
    KindBytes KindData;
    F64 StartReference;
    std::uint8_t Indefinite;
    F64 WindowStartTime;
    F64 WindowEndTime;
    F64 WindowStartDate;
    F64 WindowEndDate;

    friend bool operator==(const ScheduleBlock& a, const ScheduleBlock& b) {
        return std::memcmp(&a, &b, sizeof(ScheduleBlock)) == 0;
    }
};

static_assert(sizeof(ScheduleBlock) == 57);
static_assert(offsetof(ScheduleBlock, StartReference) ==
              offsetof(MacroRecord, StartReference) - offsetof(MacroRecord, KindData));
static_assert(offsetof(ScheduleBlock, Indefinite) == offsetof(MacroRecord, Indefinite) - 5100);
static_assert(offsetof(ScheduleBlock, WindowStartTime) == offsetof(MacroRecord, WindowStartTime) - 5100);
static_assert(offsetof(ScheduleBlock, WindowEndTime) == offsetof(MacroRecord, WindowEndTime) - 5100);
static_assert(offsetof(ScheduleBlock, WindowStartDate) == offsetof(MacroRecord, WindowStartDate) - 5100);
static_assert(offsetof(ScheduleBlock, WindowEndDate) == offsetof(MacroRecord, WindowEndDate) - 5100);
static_assert(offsetof(MacroRecord, KindData) == 5100 &&
              offsetof(MacroRecord, WindowEndDate) + sizeof(F64) == 5100 + sizeof(ScheduleBlock));

inline ScheduleBlock scheduleBlockOf(const MacroRecord& record) {
    ScheduleBlock block;
    std::memcpy(&block, reinterpret_cast<const std::uint8_t*>(&record) + offsetof(MacroRecord, KindData),
                sizeof block);
    return block;
}

} // namespace vx

#include <QDate>

namespace vx {

// The schedule a new timed macro starts with: daily at noon on every weekday, played indefinitely, its
// window the whole day from today to a year from today.
void DefaultTimer(MacroRecord& record, QDate today);

} // namespace vx
