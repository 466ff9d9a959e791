// The schedule's description in words and the main window's caption, in US English.

#include "scheduler/schedule_text.h"
#include "tests/scheduler/schedule_builders.h"

#include <QTest>

using namespace vx;
using namespace vx::test;

namespace {

// Every expectation below is US English text, so both functions get this fixed locale rather than
// the machine's, whose day names and time formats would differ.
const QLocale kUs(QLocale::English, QLocale::UnitedStates);

// Starts from a zeroed record with the timed-macro code as the scheduler tests use it, then lets
// the schedule write its own fields, so GetSched sees only what the builder set.
MacroRecord recordOf(const Schedule& schedule) {
    MacroRecord record{};
    record.HotKey = kTimedMacroCode;
    schedule.applyTo(record);
    return record;
}

} // namespace

// Lets CaptionState travel through QTest::addColumn and QFETCH as a data column.
Q_DECLARE_METATYPE(vx::CaptionState)

class TestScheduleText : public QObject {
    Q_OBJECT

private slots:
    void GetSched_data() {
        QTest::addColumn<MacroRecord>("record");
        QTest::addColumn<QString>("expected");
        const QTime six(6, 0);
        const auto row = [](const char* name, const Schedule& s, const QString& text) {
            QTest::addRow("%s", name) << recordOf(s) << text;
        };
        // Day masks put Sunday in bit 0: 0b0001010 sets bits 1 and 3, Monday and Wednesday, each
        // name followed by a space, so the text ends in one.
        row("at startup", weekdays(KindStartup, 0b0001010), u"At Startup on Monday Wednesday "_qs);
        row("once", once(QDate(2024, 2, 29), QTime(14, 30)),
            u"Once at 2:30:00 PM on Thursday, February 29, 2024"_qs);
        row("hourly", hourly(15, 2), u"Run 15 minutes after every 2 hour(s)"_qs);
        row("daily, every n days", daily(QTime(8, 0), DailyEveryNDays, 3, 0),
            u"Run at 8:00:00 AM every 3 day(s)"_qs);
        // 0b1000001 sets bits 0 and 6, which are Sunday and Saturday.
        row("daily, selected days", daily(QTime(8, 0), DailySelectedDays, 1, 0b1000001),
            u"Run at 8:00:00 AM on Sunday Saturday "_qs);
        // With no day selected the text still ends in "on " and names no day.
        row("daily, no day selected", daily(QTime(8, 0), DailySelectedDays, 1, 0),
            u"Run at 8:00:00 AM on "_qs);
        // Mode 2 is neither of the two named daily modes, so only the time is given.
        row("daily, unknown mode", daily(QTime(8, 0), 2, 1, 0), u"Run at 8:00:00 AM"_qs);
        // Weekday 5 is Friday, counting Sunday as 0.
        row("weekly", weekly(QTime(21, 15), 5, 2), u"Run at 9:15:00 PM on Friday every 2 week(s)"_qs);
        // Weekday 7 is past Saturday and names no day, which leaves two spaces.
        row("weekly, weekday 7", weekly(QTime(21, 15), 7, 1), u"Run at 9:15:00 PM on  every 1 week(s)"_qs);
        row("monthly, 1st", monthly(six, MonthlyDayNumber, 1, 0, 0, 1),
            u"Run at 6:00:00 AM on the 1st day of every 1 month(s)"_qs);
        row("monthly, 2nd", monthly(six, MonthlyDayNumber, 2, 0, 0, 1),
            u"Run at 6:00:00 AM on the 2nd day of every 1 month(s)"_qs);
        row("monthly, 3rd", monthly(six, MonthlyDayNumber, 3, 0, 0, 4),
            u"Run at 6:00:00 AM on the 3rd day of every 4 month(s)"_qs);
        // The suffix only treats 1, 2 and 3 apart, so 22 gets "th".
        row("monthly, 22nd takes th", monthly(six, MonthlyDayNumber, 22, 0, 0, 1),
            u"Run at 6:00:00 AM on the 22th day of every 1 month(s)"_qs);
        // Week 5 reads "last" and week 1 reads "second", while week 9 names nothing.
        row("monthly, last week", monthly(six, MonthlyNthWeekday, 1, 5, 3, 2),
            u"Run at 6:00:00 AM on the last week of every 2 month(s)"_qs);
        row("monthly, second week", monthly(six, MonthlyNthWeekday, 1, 1, 3, 1),
            u"Run at 6:00:00 AM on the second week of every 1 month(s)"_qs);
        row("monthly, week 9", monthly(six, MonthlyNthWeekday, 1, 9, 3, 1),
            u"Run at 6:00:00 AM on the  week of every 1 month(s)"_qs);
        row("monthly, last day", monthly(six, MonthlyLastDay, 1, 0, 0, 3),
            u"Run at 6:00:00 AM on the last day of every 3 month(s)"_qs);
        row("other", other(15, 30), u"Every 15 minutes and 30 seconds"_qs);
        // The first number is the idle minutes, and the second is the repeat in minutes.
        row("time out", timeOut(5, 15), u"Every 15 minutes after 5 minutes of idle time"_qs);
        row("load file", weekdays(KindLoadFile, 0b0000100), u"When the macro file is loaded on Tuesday "_qs);
        // Kind 9 is no known kind and yields an empty string.
        row("unknown kind", weekdays(9, kAllWeekdays), QString());
    }
    void GetSched() {
        QFETCH(MacroRecord, record);
        QFETCH(QString, expected);
        QCOMPARE(vx::GetSched(record, kUs), expected);
    }

    void caption_data() {
        QTest::addColumn<CaptionState>("state");
        QTest::addColumn<QString>("expected");
        // A fixed time with seconds shows that the caption clock drops them: 9:05:07 is shown as
        // 9:05 AM.
        const QDateTime now(QDate(2024, 2, 29), QTime(9, 5, 7));
        QTest::addRow("macro list") << CaptionState{DockedView::None, {}, false, now}
                                    << u"Vexaro - Explorer"_qs;
        QTest::addRow("recycle bin") << CaptionState{DockedView::RecycleBin, {}, false, now}
                                     << u"Vexaro - HotKey Recycle Bin"_qs;
        // The editor's macro name is trimmed of its leading and trailing spaces and tab.
        QTest::addRow("editor") << CaptionState{DockedView::Editor, u"  Greeting \t"_qs, false, now}
                                << u"Vexaro - HotKey Editor - Greeting"_qs;
        // Any other docked view gets the bare name with no suffix.
        QTest::addRow("other view") << CaptionState{DockedView::Other, {}, false, now} << u"Vexaro"_qs;
        // The clock follows five spaces, and a browse suffix follows four.
        QTest::addRow("with the date")
            << CaptionState{DockedView::None, {}, true, now} << u"Vexaro - Explorer     [2/29/24 9:05 AM]"_qs;
        QTest::addRow("browse mode") << CaptionState{DockedView::None, {}, false, now, true}
                                     << u"Vexaro - Explorer    (Browse Mode)"_qs;
        // The sixth field set as well changes the suffix to Browse All Mode, after the clock.
        QTest::addRow("browse all mode")
            << CaptionState{DockedView::Editor, u"x"_qs, true, now, true, true}
            << u"Vexaro - HotKey Editor - x     [2/29/24 9:05 AM]    (Browse All Mode)"_qs;
    }
    void caption() {
        QFETCH(CaptionState, state);
        QFETCH(QString, expected);
        QCOMPARE(captionText(state, kUs), expected);
    }

    // Also where the locale's short time has seconds (C does).
    void captionClockChangesOncePerMinute_data() {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("clock");
        QTest::addRow("US English") << kUs << u"[2/29/24 9:05 AM]"_qs;
        QTest::addRow("C") << QLocale::c() << u"[29 Feb 2024 09:05]"_qs;
        QTest::addRow("Finnish") << QLocale(QLocale::Finnish) << u"[29.2.2024 9.05]"_qs;
    }
    void captionClockChangesOncePerMinute() {
        QFETCH(QLocale, locale);
        QFETCH(QString, clock);
        // Starting exactly on the minute makes 59 more seconds the last moment in that minute.
        CaptionState state{DockedView::None, {}, true, QDateTime(QDate(2024, 2, 29), QTime(9, 5, 0))};
        const QString first = captionText(state, locale);
        QVERIFY2(first.endsWith(clock), qPrintable(first));
        state.now = state.now.addSecs(59);
        QCOMPARE(captionText(state, locale), first);
        // The sixtieth second reaches 9:06, so the caption must change here.
        state.now = state.now.addSecs(1);
        QVERIFY(captionText(state, locale) != first);
    }
};

// The tests run without a GUI application object.
QTEST_GUILESS_MAIN(TestScheduleText)
#include "tst_schedule_text.moc"
