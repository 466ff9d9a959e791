// Timed macros played by the real vexaro under a private Xvfb with openbox: a macro due a few seconds
// after the start, one that repeats every few seconds, and a startup macro, each arriving in the window
// in front without a key being pressed.

// Qt first: Xlib's macros (Bool, Status) break Qt headers included after it.
#include <QDateTime>
#include <QTest>

#include "platform/registry.h"
#include "scheduler/day_value.h"
#include "scheduler/schedule_block.h"
#include "tests/e2e/support/test_macros.h"
#include "tests/e2e/support/vexaro_desktop.h"

#include <memory>

using namespace vx;
using namespace vx::test;

namespace {

MacroRecord timedMacro(const char* nickname, const char* text) {
    MacroRecord record = toRecord({nickname, "", text}, 1);
    record.HotKey = kTimedMacroCode;
    DefaultTimer(record, QDate::currentDate());
    record.Indefinite = 1;
    return record;
}

// The user's settings ask for a tick every second, so a test waits seconds and not the default ten.
bool tickEverySecond(const VexaroUser& user) {
    return user.setSetting("Scheduler", "Timer Seconds", 1);
}

} // namespace

class TestVexaroTimed : public QObject {
    Q_OBJECT
    std::unique_ptr<VexaroDesktop> desktop;

    // A target in front, then vexaro hidden on a file of these records; the text the target ends up with.
    QString playUntil(const std::vector<MacroRecord>& records, const QString& expected, int timeoutMs) {
        const auto user = desktop->newUser();
        const QString file = user->path(QStringLiteral("timed.vxm"));
        if (!tickEverySecond(*user) || !writeMacroFile(file, records))
            return QStringLiteral("(setup failed)");
        const auto target = desktop->newTarget(QStringLiteral("Timed Target"));
        if (!target->ok() || !target->activate())
            return QStringLiteral("(no target)");
        VexaroProcess vexaro(*user, {QStringLiteral("/F"), file, QStringLiteral("/HIDE")});
        if (!vexaro.waitUntilReady())
            return QStringLiteral("(vexaro did not start) ") + vexaro.output();
        QString text;
        waitFor(
            [&] {
                text = target->text();
                return text.contains(expected);
            },
            timeoutMs, 20);
        return text;
    }

private slots:
    void initTestCase() {
        desktop = std::make_unique<VexaroDesktop>();
        QVERIFY2(desktop->ok(), qPrintable(desktop->error()));
    }
    void cleanupTestCase() { desktop.reset(); }

    void onceMacroDueSecondsAfterTheStart() {
        MacroRecord once = timedMacro("Once", "once due");
        once.ScheduleKind = KindOnce;
        const QDateTime due = QDateTime::currentDateTime().addSecs(4);
        OnceSchedule kind{};
        kind.RunTime = timeValue(due.time());
        kind.RunDate = dayValue(due.date());
        setKindData(once.KindData, kind);
        const QString text = playUntil({once}, QStringLiteral("once due"), 20000);
        QCOMPARE(text, QStringLiteral("once due"));
    }

    void macroEveryFewSecondsPlaysAgain() {
        MacroRecord every = timedMacro("Every", "tick ");
        every.ScheduleKind = KindOther;
        OtherSchedule kind{};
        kind.IntervalMinutes = 0;
        kind.IntervalSeconds = 2;
        setKindData(every.KindData, kind);
        const QString text = playUntil({every}, QStringLiteral("tick tick "), 20000);
        QVERIFY2(text.startsWith(QStringLiteral("tick tick ")), qPrintable(text));
    }

    void startupMacroPlaysOnce() {
        MacroRecord startup = timedMacro("At start", "good morning");
        startup.ScheduleKind = KindStartup;
        setKindData(startup.KindData, WeekdaysSchedule{kAllWeekdays});
        const QString text = playUntil({startup}, QStringLiteral("good morning"), 20000);
        QCOMPARE(text, QStringLiteral("good morning"));
    }
};

QTEST_GUILESS_MAIN(TestVexaroTimed)
#include "tst_vexaro_timed.moc"
