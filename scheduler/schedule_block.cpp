#include "scheduler/schedule_block.h"

#include "scheduler/day_value.h"

namespace vx {

void DefaultTimer(MacroRecord& record, QDate today) {
    record.ScheduleKind = KindDaily;
    DailySchedule daily = kindData<DailySchedule>(record.KindData);
    daily.DailyMode = DailySelectedDays;
    daily.RunTime = timeValue(QTime(12, 0));
    daily.DayInterval = 1;
    daily.WeekdayMask = 0xFF;
    setKindData(record.KindData, daily);
    record.Indefinite = 1;
    record.WindowStartTime = 0.0;
    record.WindowEndTime = timeValue(QTime(23, 59, 59, 59));
    record.WindowStartDate = dayValue(today);
    record.WindowEndDate = dayValue(today) + 365;
    record.StartReference = dayValue(today) + 0.5;
}

} // namespace vx
