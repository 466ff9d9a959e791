// The due test of timed macros with a fixed clock, over all kinds; the window a tick tests; and the day
// values of records. Run in a time zone with daylight saving (Europe/Berlin).

#include "scheduler/day_value.h"
#include "scheduler/due_test.h"
#include "tests/scheduler/schedule_builders.h"

#include <QTest>

#include <cmath>
#include <ctime>
#include <limits>

using namespace vx;
using namespace vx::test;
using namespace std::chrono_literals;

namespace {

// Builds a wall-clock reading in local time, which after initTestCase is Berlin time. Seconds and
// milliseconds default to 0.
QDateTime at(int y, int mo, int d, int h, int mi, int s = 0, int ms = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms));
}

// A fixed monotonic reading handed to every window. An "other" case stores its last run as this
// value minus the time since, so the elapsed monotonic time is exactly that span, whatever the
// wall clock shows.
constexpr std::chrono::nanoseconds kMonotonicNow = 1000h;

// One due-test input. With the default 10 s tick, the window checked is the 10000 ms up to now.
// The idle fields matter only to Time Out entries.
struct DueCase {
    ScheduleEntry entry;
    QDateTime now;
    int tickMs = 10000;
    std::int32_t idleSeconds = 0;
    std::int32_t lastIdleStep = 0;
};

// A run of ticks from one wall time to another, both ends included. The tick length here is in
// seconds, not milliseconds.
struct Sweep {
    ScheduleEntry entry;
    QDateTime from, to;
    int tickSeconds = 10;
};

// Adds a row whose idle seconds and last idle step are both 0.
void due(const char* name, const Schedule& s, const QDateTime& now, bool expected, int tickMs = 10000) {
    QTest::addRow("%s", name) << DueCase{s.entry(), now, tickMs} << expected;
}

// An "every" macro that last ran the given time before now.
void dueAfter(const char* name, const Schedule& s, std::chrono::milliseconds sinceLastRun,
              const QDateTime& now, bool expected) {
    ScheduleEntry e = s.entry();
    // Places the last run on the monotonic clock, which leaves the wall-clock now free to sit
    // across midnight or inside or outside a time window.
    e.LastRun = kMonotonicNow - sinceLastRun;
    QTest::addRow("%s", name) << DueCase{e, now} << expected;
}

void dueIdle(const char* name, const Schedule& s, std::int32_t idleSeconds, std::int32_t lastStep,
             bool expected) {
    // Every idle row is checked at noon on Monday 8 January 2024 with a 10 s tick. Only the idle
    // seconds and the step reached so far vary.
    QTest::addRow("%s", name) << DueCase{s.entry(), at(2024, 1, 8, 12, 0), 10000, idleSeconds, lastStep}
                              << expected;
}

DueVerdict verdictOf(const DueCase& c) {
    const qint64 now = c.now.toMSecsSinceEpoch();
    // The window runs from one tick before now up to now. Example: with the leap-day run at
    // 09:05:07 and now at 09:05:16.999, the start is 09:05:06.999, so the run lies inside. At
    // 09:05:17 the start is 09:05:07 itself, which the window leaves out, so the entry is no
    // longer due.
    return isTime(c.entry, DueWindow{now - c.tickMs, now, kMonotonicNow, c.idleSeconds}, c.lastIdleStep);
}

// How many ticks of the sweep find the entry due, each tick testing the window since the one before.
int runsInSweep(const Sweep& s) {
    int runs = 0;
    // The 64-bit literal keeps the step in qint64 arithmetic, like the epoch milliseconds it is
    // added to.
    const qint64 step = s.tickSeconds * 1000LL;
    // Each window starts where the last one ended, so the windows tile the span with no gap or
    // overlap. A run time seen by two ticks, or by none, changes the count. The first window
    // reaches one step back before from. Idle values are 0, since no sweep covers Time Out.
    for (qint64 t = s.from.toMSecsSinceEpoch(); t <= s.to.toMSecsSinceEpoch(); t += step)
        if (isTime(s.entry, DueWindow{t - step, t, kMonotonicNow, 0}, 0).due)
            ++runs;
    return runs;
}

// Day values with no place on the calendar, used by the not-finite cases.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

} // namespace

// QTest columns and QFETCH need these types registered with the meta-type system.
Q_DECLARE_METATYPE(DueCase)
Q_DECLARE_METATYPE(Sweep)
Q_DECLARE_METATYPE(vx::TickHistory)

class TestScheduleDue : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        // Setting TZ and calling tzset makes the C library's local time follow the zone before any
        // local reading is made. The checks that follow end the run early if Qt's local time
        // disagrees.
        qputenv("TZ", "Europe/Berlin");
        tzset();
        // Qt must see the zone: summer and winter offsets differ.
        QCOMPARE(at(2024, 7, 1, 12, 0).offsetFromUtc(), 7200);
        QCOMPARE(at(2024, 1, 1, 12, 0).offsetFromUtc(), 3600);
    }

    void dayValues_data() {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QTime>("time");
        QTest::addColumn<double>("value");
        // Day values count days from 30 December 1899, with the time added on as a fraction of the
        // day. Noon on 1 January 1900 is day 2 plus 0.5, giving 2.5. 06:00 on 29 December 1899 is
        // day -1 plus 0.25, giving -1.25: the fraction is added to the negative day, not taken
        // from it.
        QTest::addRow("day 0") << QDate(1899, 12, 30) << QTime(0, 0) << 0.0;
        QTest::addRow("6 July 2001") << QDate(2001, 7, 6) << QTime(0, 0) << 37078.0;
        QTest::addRow("noon") << QDate(1900, 1, 1) << QTime(12, 0) << 2.5;
        QTest::addRow("before day 0") << QDate(1899, 12, 29) << QTime(6, 0) << -1.25;
        // 31 December 9999 is day 2958465. Its last millisecond adds 86399999 of the day's
        // 86400000 milliseconds.
        QTest::addRow("last moment") << QDate(9999, 12, 31) << QTime(23, 59, 59, 999)
                                     << 2958465.0 + 86399999.0 / 86400000.0;
        // 09:05:07 is 9 × 3600 + 5 × 60 + 7 = 32707 seconds into the day.
        QTest::addRow("leap day") << QDate(2024, 2, 29) << QTime(9, 5, 7) << 45351.0 + 32707.0 / 86400.0;
    }
    void dayValues() {
        QFETCH(QDate, date);
        QFETCH(QTime, time);
        QFETCH(double, value);
        // Each row is checked exactly and in both directions: the value from the date and time,
        // then the date and the time back from the value.
        QCOMPARE(dayValue(date, time), value);
        QCOMPARE(dateOfDayValue(value), std::optional<QDate>(date));
        QCOMPARE(timeOfDayValue(value), std::optional<QTime>(time));
    }

    void unusableDayValues_data() {
        QTest::addColumn<double>("value");
        QTest::addRow("NaN") << kNaN;
        QTest::addRow("infinity") << kInf;
        QTest::addRow("minus infinity") << -kInf;
        QTest::addRow("huge") << 1e300;
        // 2958466 is the day after 31 December 9999, one past the largest value the round trip
        // accepts. -700000 days reaches back before year 1.
        QTest::addRow("after 9999") << 2958466.0;
        QTest::addRow("before year 1") << -700000.0;
    }
    void unusableDayValues() {
        QFETCH(double, value);
        // Both the date alone and the local date-time must be refused for each of these values.
        QVERIFY(!dateOfDayValue(value));
        QVERIFY(!localDateTimeOfDayValue(value));
    }

    void timeFractionNeverRoundsIntoTheNextDay() {
        // 0.99999999999 of a day is 86399999.999136 ms, which rounds to a full 86400000 ms,
        // midnight of the next day. The reading must stop at the day's last millisecond instead.
        QCOMPARE(timeOfDayValue(0.99999999999), std::optional<QTime>(QTime(23, 59, 59, 999)));
        QVERIFY(!timeOfDayValue(kNaN));
    }

    void localMomentsAcrossDaylightSaving_data() {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QDateTime>("moment"); // in UTC
        // Berlin is UTC+1 in winter and UTC+2 in summer. So 09:00 local is 08:00 UTC on 8 January
        // and 07:00 UTC on 8 July.
        QTest::addRow("winter") << QDate(2024, 1, 8) << QTime(9, 0)
                                << QDateTime(QDate(2024, 1, 8), QTime(8, 0), Qt::UTC);
        QTest::addRow("summer") << QDate(2024, 7, 8) << QTime(9, 0)
                                << QDateTime(QDate(2024, 7, 8), QTime(7, 0), Qt::UTC);
        // 02:30 does not exist on 31 March: the clock reaches it an hour late, at 03:30 summer time.
        QTest::addRow("skipped reading")
            << QDate(2024, 3, 31) << QTime(2, 30) << QDateTime(QDate(2024, 3, 31), QTime(1, 30), Qt::UTC);
        // On the day of the jump, 01:59 is still winter time, one hour ahead of UTC.
        QTest::addRow("just before the jump")
            << QDate(2024, 3, 31) << QTime(1, 59) << QDateTime(QDate(2024, 3, 31), QTime(0, 59), Qt::UTC);
    }
    void localMomentsAcrossDaylightSaving() {
        QFETCH(QDate, date);
        QFETCH(QTime, time);
        QFETCH(QDateTime, moment);
        // The instant is checked directly and again through a day value, so both paths must
        // resolve a skipped reading the same way.
        QCOMPARE(localInstant(date, time), std::optional<qint64>(moment.toMSecsSinceEpoch()));
        const auto local = localDateTimeOfDayValue(dayValue(date, time));
        QVERIFY(local);
        QCOMPARE(local->toMSecsSinceEpoch(), moment.toMSecsSinceEpoch());
    }

    void repeatedReadingStandsForOneMoment() {
        // 02:30 comes twice on 27 October; both moments read back as 02:30 that day.
        const auto first = QDateTime(QDate(2024, 10, 27), QTime(0, 30), Qt::UTC);
        // 00:30 UTC is 02:30 summer time and 01:30 UTC is 02:30 winter time, so the two moments
        // share one day value.
        const auto second = first.addSecs(3600);
        QCOMPARE(localDayValue(first), localDayValue(second));
        const auto instant = localInstant(QDate(2024, 10, 27), QTime(2, 30));
        // Either of the two moments is accepted, but the same one must come back when asked again.
        QVERIFY(instant == first.toMSecsSinceEpoch() || instant == second.toMSecsSinceEpoch());
        QCOMPARE(localInstant(QDate(2024, 10, 27), QTime(2, 30)), instant);
    }

    void isTime_data() {
        QTest::addColumn<DueCase>("c");
        QTest::addColumn<bool>("expected");
        const QTime nine(9, 0);

        // Once: 29 February 2024 09:05:07; its window is one tick up to now, the run time excluded at its
        // start and included at its end.
        const auto leapDay = once(QDate(2024, 2, 29), QTime(9, 5, 7));
        due("once: a millisecond before", leapDay, at(2024, 2, 29, 9, 5, 6, 999), false);
        due("once: at the moment", leapDay, at(2024, 2, 29, 9, 5, 7), true);
        due("once: last tick that sees it", leapDay, at(2024, 2, 29, 9, 5, 16, 999), true);
        due("once: a tick later", leapDay, at(2024, 2, 29, 9, 5, 17), false);
        due("once: next day", leapDay, at(2024, 3, 1, 9, 5, 7), false);
        // The 2020 window would rule out any 2024 date, yet the entry is due: a once entry follows
        // only its own date and time.
        due("once: its run window does not apply",
            Schedule(leapDay).within(QDate(2020, 1, 1), QDate(2020, 1, 2)), at(2024, 2, 29, 9, 5, 10), true);
        // data() replaces the kind data the builder set, here with a run date of infinity. Only
        // the date differs from the leap-day entry.
        due("once: date not finite", once(QDate(2024, 2, 29), QTime(9, 5, 7)).data([] {
            OnceSchedule s;
            s.RunTime = timeValue(QTime(9, 5, 7));
            s.RunDate = kInf;
            return s;
        }()),
            at(2024, 2, 29, 9, 5, 10), false);

        // Tick length: the window is as long as the tick.
        due("daily: 30 s late, tick 60 s", dailyAt(nine), at(2024, 1, 8, 9, 0, 30), true, 60000);
        // The run time is 09:00 and now is 09:00:30. A 60 s tick reaches back to 08:59:30 and
        // covers the run; a 10 s tick reaches back only to 09:00:20.
        due("daily: 30 s late, tick 10 s", dailyAt(nine), at(2024, 1, 8, 9, 0, 30), false, 10000);
        // A run time equal to now falls at the window's end, which is included.
        due("daily: tick 1 s, at the moment", dailyAt(nine), at(2024, 1, 8, 9, 0, 0), true, 1000);

        // Daily.
        due("daily: across midnight", dailyAt(QTime(23, 59, 55)), at(2024, 1, 9, 0, 0, 3), true);
        // A run at 23:59:55 found at 00:00:03 lies on the day before now's date, yet the window
        // from 23:59:53 on 8 January still finds it. A 00:00 run is found 5 s into the day.
        due("daily: at midnight", dailyAt(QTime(0, 0)), at(2024, 1, 9, 0, 0, 5), true);
        // Days are counted from the start reference, 1 January 2024 by default. 3 January is 2
        // days on and due; 4 January is 3 days on and not. With an interval of 0 read as 1, 4
        // January is due.
        due("daily: every 2 days, second day", daily(nine, DailyEveryNDays, 2, 0), at(2024, 1, 3, 9, 0, 5),
            true);
        due("daily: every 2 days, third day", daily(nine, DailyEveryNDays, 2, 0), at(2024, 1, 4, 9, 0, 5),
            false);
        due("daily: interval 0 counts as 1", daily(nine, DailyEveryNDays, 0, 0), at(2024, 1, 4, 9, 0, 5),
            true);
        // Weekday bits count from Sunday as bit 0, so Thursday 29 February 2024 is bit 4. 0x7F
        // with that bit cleared selects every other day.
        due("daily: Thursday not selected", daily(nine, DailySelectedDays, 1, 0x7F & ~(1 << 4)),
            at(2024, 2, 29, 9, 0, 5), false);
        due("daily: Thursday selected", daily(nine, DailySelectedDays, 1, 1 << 4), at(2024, 2, 29, 9, 0, 5),
            true);
        // A mode of 2 matches neither daily option these rows use, and it is never due.
        due("daily: unknown mode", daily(nine, 2, 1, kAllWeekdays), at(2024, 1, 8, 9, 0, 5), false);
        // With the start on 9 January, 8 January falls before it.
        due("daily: start is after today", Schedule(dailyAt(nine)).startingOn(QDate(2024, 1, 9)),
            at(2024, 1, 8, 9, 0, 5), false);
        // The window's end date is included: 31 January is due, 1 February is not.
        due("daily: last day of its window",
            Schedule(dailyAt(nine)).within(QDate(2024, 1, 1), QDate(2024, 1, 31)), at(2024, 1, 31, 9, 0, 5),
            true);
        due("daily: past its window", Schedule(dailyAt(nine)).within(QDate(2024, 1, 1), QDate(2024, 1, 31)),
            at(2024, 2, 1, 9, 0, 5), false);
        // The time window 10:00 to 17:00 leaves out a 09:00 run. A 17:00 run, at the window's very
        // end, is kept.
        due("daily: run time outside its time window",
            Schedule(dailyAt(nine)).within(QDate(2024, 1, 1), QDate(2024, 1, 31), QTime(10, 0), QTime(17, 0)),
            at(2024, 1, 8, 9, 0, 5), false);
        due("daily: run time at the end of its time window",
            Schedule(dailyAt(QTime(17, 0))).within(QDate(2024, 1, 1), QDate(2024, 1, 31), nine, QTime(17, 0)),
            at(2024, 1, 8, 17, 0, 5), true);
        // Inside a window, the count starts at the window's first day. 4 January is 2 days after 2
        // January and due, though it is 3 days after the default start reference.
        due("daily: every 2 days counted from its window",
            Schedule(daily(nine, DailyEveryNDays, 2, 0)).within(QDate(2024, 1, 2), QDate(2024, 1, 31)),
            at(2024, 1, 4, 9, 0, 5), true);
        // The replacing kind data has a NaN run time; its other fields match dailyAt.
        due("daily: run time not finite", daily(nine, DailySelectedDays, 1, kAllWeekdays).data([] {
            DailySchedule s{};
            s.DailyMode = DailySelectedDays;
            s.RunTime = kNaN;
            s.WeekdayMask = kAllWeekdays;
            return s;
        }()),
            at(2024, 1, 8, 9, 0, 5), false);
        // An infinite window end date keeps the entry from being due, even on a day inside the
        // window.
        due(
            "daily: window date not finite",
            [&] {
                Schedule s = Schedule(dailyAt(nine)).within(QDate(2024, 1, 1), QDate(2024, 1, 31));
                s.block.WindowEndDate = kInf;
                return s;
            }(),
            at(2024, 1, 8, 9, 0, 5), false);
        // A NaN start reference keeps an entry that plays indefinitely from being due.
        due(
            "daily: start not finite",
            [&] {
                Schedule s = dailyAt(nine);
                s.block.StartReference = kNaN;
                return s;
            }(),
            at(2024, 1, 8, 9, 0, 5), false);
        // A daily entry with its fired flag set is still due. Monthly and hourly entries fired in
        // the window are not.
        due("daily: a flag left set does not hold it", Schedule(dailyAt(nine)).fired(),
            at(2024, 1, 8, 9, 0, 5), true);

        // Weekly on each weekday: the week of Sunday 7 January 2024.
        static const char* const names[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                            "Thursday", "Friday", "Saturday"};
        // Weekday numbers run from 0 for Sunday, and 7 January 2024 is a Sunday. So 7 + day is
        // that weekday and 8 + day is the day after it. Each row name lives in a QByteArray until
        // due() has added the row.
        for (int day = 0; day < 7; ++day) {
            const QByteArray onIt = QByteArray("weekly: on ") + names[day];
            const QByteArray dayAfter = QByteArray("weekly: ") + names[day] + " on the day after";
            due(onIt.constData(), weekly(nine, day, 1), at(2024, 1, 7 + day, 9, 0, 5), true);
            due(dayAfter.constData(), weekly(nine, day, 1), at(2024, 1, 8 + day, 9, 0, 5), false);
        }
        // Every 2 weeks on Monday from Wednesday 3 January: the Monday after the start is week 1.
        const auto fortnightly = Schedule(weekly(nine, 1, 2)).startingOn(QDate(2024, 1, 3));
        due("weekly: first Monday after start", fortnightly, at(2024, 1, 8, 9, 0, 5), false);
        due("weekly: second Monday after start", fortnightly, at(2024, 1, 15, 9, 0, 5), true);
        due("weekly: third Monday after start", fortnightly, at(2024, 1, 22, 9, 0, 5), false);
        // A start on the chosen weekday makes that very day the first to run.
        due("weekly: start on the weekday itself", Schedule(weekly(nine, 1, 2)).startingOn(QDate(2024, 1, 8)),
            at(2024, 1, 8, 9, 0, 5), true);
        // A weekly entry is not due before its start, even on its weekday.
        due("weekly: before its start", Schedule(weekly(nine, 1, 1)).startingOn(QDate(2024, 1, 9)),
            at(2024, 1, 8, 9, 0, 5), false);
        // Weekday 7 is past Saturday and matches no day.
        due("weekly: weekday 7 never", weekly(nine, 7, 1), at(2024, 1, 8, 9, 0, 5), false);
        // A negative interval is read as 1, so the next Monday runs.
        due("weekly: interval -3 counts as 1", weekly(nine, 1, -3), at(2024, 1, 15, 9, 0, 5), true);

        // Monthly: month ends, leap day, year end.
        const auto since2023 = [](Schedule sc) {
            // Moving the start to 2023 keeps the 2023 dates from falling before the default start
            // of 1 January 2024.
            return sc.startingOn(QDate(2023, 1, 1));
        };
        // Day 31 does not move to the last day of a shorter month, nor to the first day of the
        // next one.
        due("monthly: day 31 in April", monthly(nine, MonthlyDayNumber, 31, 0, 0, 1),
            at(2024, 4, 30, 9, 0, 5), false);
        due("monthly: day 31 not on the 1st after", monthly(nine, MonthlyDayNumber, 31, 0, 0, 1),
            at(2024, 5, 1, 9, 0, 5), false);
        due("monthly: day 31 in May", monthly(nine, MonthlyDayNumber, 31, 0, 0, 1), at(2024, 5, 31, 9, 0, 5),
            true);
        due("monthly: day 29 in a leap February", monthly(nine, MonthlyDayNumber, 29, 0, 0, 1),
            at(2024, 2, 29, 9, 0, 5), true);
        due("monthly: day 29 in 2023, on the 28th", since2023(monthly(nine, MonthlyDayNumber, 29, 0, 0, 1)),
            at(2023, 2, 28, 9, 0, 5), false);
        due("monthly: day 29 in 2023, on 1 March", since2023(monthly(nine, MonthlyDayNumber, 29, 0, 0, 1)),
            at(2023, 3, 1, 9, 0, 5), false);
        due("monthly: day 0 never", monthly(nine, MonthlyDayNumber, 0, 0, 0, 1), at(2024, 3, 1, 9, 0, 5),
            false);
        due("monthly: day 32 never", monthly(nine, MonthlyDayNumber, 32, 0, 0, 1), at(2024, 3, 31, 9, 0, 5),
            false);
        // Last-day mode finds 29 February in 2024 and 28 February in 2023, from each month's own
        // length.
        due("monthly: last day of a leap February", monthly(nine, MonthlyLastDay, 1, 0, 0, 1),
            at(2024, 2, 29, 9, 0, 5), true);
        due("monthly: 28 February of a leap year", monthly(nine, MonthlyLastDay, 1, 0, 0, 1),
            at(2024, 2, 28, 9, 0, 5), false);
        due("monthly: last day of February 2023", since2023(monthly(nine, MonthlyLastDay, 1, 0, 0, 1)),
            at(2023, 2, 28, 9, 0, 5), true);
        // The run at 23:59:59 on 31 December 2024 falls inside the tick that reaches from 23:59:55
        // to 00:00:05 on 1 January 2025.
        due("monthly: year end, found after midnight", monthly(QTime(23, 59, 59), MonthlyLastDay, 1, 0, 0, 1),
            at(2025, 1, 1, 0, 0, 5), true);
        // A run on 15 January at 23:59:55 is found at 00:00:02 on the 16th.
        due("monthly: run time just before midnight",
            monthly(QTime(23, 59, 55), MonthlyDayNumber, 15, 0, 0, 1), at(2024, 1, 16, 0, 0, 2), true);
        // The week index counts from 0 for the first week, and the weekday from 0 for Sunday. Week
        // 4 with weekday 5 is the fifth Friday, 29 March 2024. February 2024's Fridays are the
        // 2nd, 9th, 16th and 23rd, so it has no fifth one. Week 1 with weekday 2 is the second
        // Tuesday, 9 January.
        due("monthly: fifth Friday of March 2024", monthly(nine, MonthlyNthWeekday, 1, 4, 5, 1),
            at(2024, 3, 29, 9, 0, 5), true);
        due("monthly: February 2024 has no fifth Friday", monthly(nine, MonthlyNthWeekday, 1, 4, 5, 1),
            at(2024, 2, 23, 9, 0, 5), false);
        due("monthly: second Tuesday", monthly(nine, MonthlyNthWeekday, 1, 1, 2, 1), at(2024, 1, 9, 9, 0, 5),
            true);
        due("monthly: first Tuesday is not the second", monthly(nine, MonthlyNthWeekday, 1, 1, 2, 1),
            at(2024, 1, 2, 9, 0, 5), false);
        // kLastWeekOfMonth picks the last such weekday, whatever its number: 23 February, not 16
        // February.
        due("monthly: last Friday of February", monthly(nine, MonthlyNthWeekday, 1, kLastWeekOfMonth, 5, 1),
            at(2024, 2, 23, 9, 0, 5), true);
        due("monthly: a Friday that is not the last",
            monthly(nine, MonthlyNthWeekday, 1, kLastWeekOfMonth, 5, 1), at(2024, 2, 16, 9, 0, 5), false);
        // Week 6 and weekday 9 lie outside their ranges and never match.
        due("monthly: week 6 never", monthly(nine, MonthlyNthWeekday, 1, 6, 5, 1), at(2024, 2, 23, 9, 0, 5),
            false);
        due("monthly: weekday 9 never", monthly(nine, MonthlyNthWeekday, 1, 0, 9, 1), at(2024, 2, 2, 9, 0, 5),
            false);
        // Mode 3 matches none of the monthly options and is never due.
        due("monthly: unknown mode never", monthly(nine, 3, 8, 0, 0, 1), at(2024, 1, 8, 9, 0, 5), false);
        // Months count from the start on 15 November 2023. February is 3 months on and due;
        // January is 2 months on and not.
        const auto quarterly =
            Schedule(monthly(nine, MonthlyDayNumber, 15, 0, 0, 3)).startingOn(QDate(2023, 11, 15));
        due("monthly: every 3 months from November, February", quarterly, at(2024, 2, 15, 9, 0, 5), true);
        due("monthly: every 3 months from November, January", quarterly, at(2024, 1, 15, 9, 0, 5), false);
        // A monthly entry already fired in this window is held back, unlike the daily one.
        due("monthly: ran already in this window",
            Schedule(monthly(nine, MonthlyDayNumber, 8, 0, 0, 1)).fired(), at(2024, 1, 8, 9, 0, 5), false);

        // Hourly: counted from hour 0 when played indefinitely, from the window's first hour otherwise.
        due("hourly: at minute 15", hourly(15, 1), at(2024, 1, 8, 10, 15, 0), true);
        // Minute 15 is found only by a window that contains it. The window ending 10:15:00 does;
        // the one ending 10:16:00 does not.
        due("hourly: a minute later", hourly(15, 1), at(2024, 1, 8, 10, 16, 0), false);
        // Minute 60 matches no minute of the hour.
        due("hourly: minute 60 never", hourly(60, 1), at(2024, 1, 8, 11, 0, 5), false);
        due("hourly: interval 0 counts as 1", hourly(15, 0), at(2024, 1, 8, 13, 15, 5), true);
        // Played indefinitely, every 5 hours from hour 0 gives hours 0, 5, 10, 15 and 20. So hour
        // 15 runs and hour 16 does not.
        due("hourly: every 5 hours, hour 15", hourly(15, 5), at(2024, 1, 8, 15, 15, 5), true);
        due("hourly: every 5 hours, hour 16", hourly(15, 5), at(2024, 1, 8, 16, 15, 5), false);
        // The window starts at 10:00, so the hours counted are 10, 15 and 20. 03:00 lies before
        // the window.
        const auto fromTen =
            Schedule(hourly(0, 5))
                .within(QDate(2024, 1, 1), QDate(2024, 12, 31), QTime(10, 0), QTime(23, 59, 59));
        due("hourly: every 5 hours from 10, hour 15", fromTen, at(2024, 1, 8, 15, 0, 5), true);
        due("hourly: every 5 hours from 10, hour 20", fromTen, at(2024, 1, 8, 20, 0, 5), true);
        due("hourly: every 5 hours from 10, hour 3", fromTen, at(2024, 1, 8, 3, 0, 5), false);
        // The run at 00:00 on 9 January is found 3 s into the day.
        due("hourly: across midnight", hourly(0, 1), at(2024, 1, 9, 0, 0, 3), true);
        // A fired hourly entry is held back for the window, as the monthly one is.
        due("hourly: ran already in this window", Schedule(hourly(15, 1)).fired(), at(2024, 1, 8, 10, 15, 0),
            false);

        // Other: on the monotonic clock, counted from the last run.
        dueAfter("other: a full interval", other(15, 0), 15min, at(2024, 1, 8, 9, 0), true);
        // The interval is measured as monotonic time since the last run. 15 minutes passed is
        // enough; 15 minutes less 1 s is not.
        dueAfter("other: a second short", other(15, 0), 15min - 1s, at(2024, 1, 8, 9, 0), false);
        dueAfter("other: across midnight", other(10, 0), 10min, at(2024, 1, 9, 0, 0, 5), true);
        // Both fields at 0 are read as 1 s. One second since the last run is due; no time passed
        // is not.
        dueAfter("other: 0 and 0 count as 1 second", other(0, 0), 1s, at(2024, 1, 8, 9, 0), true);
        dueAfter("other: 0 and 0, no time passed", other(0, 0), 0s, at(2024, 1, 8, 9, 0), false);
        // An hour has passed in both rows, so only the wall time decides: 18:00 is outside 08:00
        // to 17:00, and 16:00 is inside.
        dueAfter(
            "other: outside its time window",
            Schedule(other(1, 0)).within(QDate(2024, 1, 1), QDate(2024, 12, 31), QTime(8, 0), QTime(17, 0)),
            1h, at(2024, 1, 8, 18, 0), false);
        dueAfter(
            "other: inside its time window",
            Schedule(other(1, 0)).within(QDate(2024, 1, 1), QDate(2024, 12, 31), QTime(8, 0), QTime(17, 0)),
            1h, at(2024, 1, 8, 16, 0), true);

        // Time Out: idle minutes, one run per idle step.
        dueIdle("time out: 0 idle minutes at start", timeOut(0, 15), 0, 0, true);
        // A zero-idle entry runs on the user's return at step 0, but not again once it has fired
        // at that step.
        dueIdle("time out: 0 idle minutes, ran at this step", Schedule(timeOut(0, 15)).fired(), 0, 0, false);
        // Repeating every 15 minutes, 15 idle minutes reaches a new step and runs. 16 minutes
        // falls between steps.
        dueIdle("time out: 15 idle minutes, every 15", timeOut(0, 15), 15 * 60, 0, true);
        dueIdle("time out: 16 idle minutes, every 15", timeOut(0, 15), 16 * 60, 0, false);
        // Nothing runs one second short of the 5 idle minutes needed.
        dueIdle("time out: not idle long enough", timeOut(5, 0), 4 * 60 + 59, 0, false);
        // With a repeat of 0, 8 idle minutes past a last step of 2 runs again.
        dueIdle("time out: every idle minute after 5", timeOut(5, 0), 8 * 60, 2, true);

        // Never due here.
        due("at startup", weekdays(KindStartup, kAllWeekdays), at(2024, 1, 8, 9, 0), false);
        // Startup, load-file and unknown kinds are never found by the clock-driven test, whatever
        // the time.
        due("load file", weekdays(KindLoadFile, kAllWeekdays), at(2024, 1, 8, 9, 0), false);
        due("unknown kind", weekdays(9, kAllWeekdays), at(2024, 1, 8, 9, 0), false);
    }
    void isTime() {
        QFETCH(DueCase, c);
        QFETCH(bool, expected);
        // Only the verdict's due flag is compared here; timeOutKeepsItsStepAndFlag checks the step
        // it reports.
        QCOMPARE(verdictOf(c).due, expected);
    }

    void timeOutKeepsItsStepAndFlag() {
        // 15 idle minutes at a 15-minute repeat reach step 15, which the verdict returns in
        // LastIdleStep.
        DueCase c{timeOut(0, 15).entry(), at(2024, 1, 8, 12, 0), 10000, 15 * 60, 0};
        const DueVerdict first = verdictOf(c);
        QVERIFY(first.due);
        QCOMPARE(first.LastIdleStep, 15);
        // Having run, the same step does not play it again; the user's return (step 0) does, at once.
        c.entry.Fired = 1;
        // The step is fed back with Fired set, as a caller does after the run. That is what keeps
        // the same step from running twice.
        c.lastIdleStep = first.LastIdleStep;
        QVERIFY(!verdictOf(c).due);
        // 30 idle seconds is under a minute, so the user counts as back. The step drops to 0 and
        // the entry runs at once, even though Fired is still set.
        c.idleSeconds = 30;
        const DueVerdict back = verdictOf(c);
        QVERIFY(back.due);
        QCOMPARE(back.LastIdleStep, 0);
    }

    void exactlyOneRunAcrossTicks_data() {
        QTest::addColumn<Sweep>("sweep");
        QTest::addColumn<int>("runs");
        // Daylight saving begins 31 March 2024 at 02:00 and ends 27 October 2024 at 03:00.
        QTest::addRow("daily 02:30, clocks go forward")
            << Sweep{dailyAt(QTime(2, 30)).entry(), at(2024, 3, 31, 0, 0), at(2024, 3, 31, 6, 0)} << 1;
        // Neither 02:00 nor 02:30 ever shows on the clock that morning, yet each still runs once,
        // as does 03:30 just after the jump.
        QTest::addRow("daily 02:00, clocks go forward")
            << Sweep{dailyAt(QTime(2, 0)).entry(), at(2024, 3, 31, 0, 0), at(2024, 3, 31, 6, 0)} << 1;
        QTest::addRow("daily 03:30, clocks go forward")
            << Sweep{dailyAt(QTime(3, 30)).entry(), at(2024, 3, 31, 0, 0), at(2024, 3, 31, 6, 0)} << 1;
        // On 27 October, 02:30 shows twice, but the sweep counts one run.
        QTest::addRow("daily 02:30, clocks go back")
            << Sweep{dailyAt(QTime(2, 30)).entry(), at(2024, 10, 27, 0, 0), at(2024, 10, 27, 6, 0)} << 1;
        // Weekday 0 is Sunday, and 31 March 2024 is a Sunday.
        QTest::addRow("weekly Sunday 02:30, clocks go forward")
            << Sweep{weekly(QTime(2, 30), 0, 1).entry(), at(2024, 3, 31, 0, 0), at(2024, 3, 31, 6, 0)} << 1;
        // 31 March is the month's last day as well as the day of the jump. The sweep starts the
        // evening before.
        QTest::addRow("monthly last day 02:30, clocks go forward")
            << Sweep{monthly(QTime(2, 30), MonthlyLastDay, 1, 0, 0, 1).entry(), at(2024, 3, 30, 23, 0),
                     at(2024, 3, 31, 6, 0)}
            << 1;
        // Every hour of the day that the clock shows, once: 23 on the short day, 24 on the long one.
        QTest::addRow("hourly, short day")
            << Sweep{hourly(30, 1).entry(), at(2024, 3, 31, 0, 0), at(2024, 3, 31, 23, 59, 50)} << 23;
        QTest::addRow("hourly, long day")
            << Sweep{hourly(30, 1).entry(), at(2024, 10, 27, 0, 0), at(2024, 10, 27, 23, 59, 50)} << 24;
        // With 1 s ticks, one tick ends exactly at 08:00:00 and the next starts there. Because the
        // window's start is excluded, the two ticks do not both count the run.
        QTest::addRow("daily, ticks land on the run time")
            << Sweep{dailyAt(QTime(8, 0)).entry(), at(2024, 1, 8, 7, 59, 0), at(2024, 1, 8, 8, 1, 0), 1} << 1;
        // 7 s ticks do not land on midnight, so the run at 23:59:59 falls in a tick that spans two
        // dates.
        QTest::addRow("daily 23:59:59, across midnight, tick 7 s")
            << Sweep{dailyAt(QTime(23, 59, 59)).entry(), at(2024, 1, 8, 23, 0), at(2024, 1, 9, 1, 0), 7} << 1;
        // A 60 s tick with the run at 08:00:30 leaves the run in the middle of a window.
        QTest::addRow("once, tick 60 s") << Sweep{once(QDate(2024, 1, 8), QTime(8, 0, 30)).entry(),
                                                  at(2024, 1, 8, 7, 0), at(2024, 1, 8, 9, 0), 60}
                                         << 1;
    }
    void exactlyOneRunAcrossTicks() {
        QFETCH(Sweep, sweep);
        QFETCH(int, runs);
        QCOMPARE(runsInSweep(sweep), runs);
    }

    void passWindowStart_data() {
        QTest::addColumn<TickHistory>("history");
        QTest::addColumn<qint64>("nowMs");
        QTest::addColumn<qint64>("monotonicMs");
        QTest::addColumn<qint64>("expected");
        const TickHistory steady{1'000'000, 1'000'000, 1'000'000ms};
        // Across these rows, the expected start is the first history value, moved no earlier than
        // 15 s before now (the 10 s tick plus 5 s of slack) and no later than now. For a regular
        // tick or one a little late, 1 000 000 stands, since 995 000 and 999 000 are both earlier.
        QTest::addRow("regular tick")
            << steady << qint64(1'010'000) << qint64(1'010'000) << qint64(1'000'000);
        QTest::addRow("a little late")
            << steady << qint64(1'014'000) << qint64(1'014'000) << qint64(1'000'000);
        QTest::addRow("after a skipped tick") << TickHistory{995'000, 1'000'000, 1'000'000ms}
                                              << qint64(1'010'000) << qint64(1'010'000) << qint64(995'000);
        // 980 000 is more than 15 s back from 1 010 000, so the start is raised to 995 000.
        QTest::addRow("after many skipped ticks: one tick and the slack")
            << TickHistory{980'000, 1'000'000, 1'000'000ms} << qint64(1'010'000) << qint64(1'010'000)
            << qint64(995'000);
        // A wall clock far ahead of the monotonic one, or a late timer, gives a start 15 s before
        // the wall-clock now: 5 000 000 − 15 000 = 4 985 000.
        QTest::addRow("computer slept")
            << steady << qint64(5'000'000) << qint64(1'010'000) << qint64(4'985'000);
        QTest::addRow("timer starved")
            << steady << qint64(4'600'000) << qint64(4'600'000) << qint64(4'585'000);
        QTest::addRow("clock set forward")
            << steady << qint64(4'610'000) << qint64(1'010'000) << qint64(4'595'000);
        // A wall clock set back before the last start gives an empty window: the start is now
        // itself, 900 000.
        QTest::addRow("clock set back") << steady << qint64(900'000) << qint64(1'010'000) << qint64(900'000);
    }
    void passWindowStart() {
        QFETCH(TickHistory, history);
        QFETCH(qint64, nowMs);
        QFETCH(qint64, monotonicMs);
        QFETCH(qint64, expected);
        // The tick length passed here is the 10 s that the expected values assume.
        QCOMPARE(vx::passWindowStart(history, nowMs, std::chrono::milliseconds(monotonicMs), 10s), expected);
    }
};

// No widgets are made, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestScheduleDue)
#include "tst_schedule_due.moc"
