// The scheduler on the simulated desktop: the table, the tick that plays due macros into the window in
// front, and the startup pass.

#include "scheduler/scheduler.h"
#include "tests/scheduler/schedule_builders.h"
#include "tests/support/player_fixture.h"

#include <QTest>

using namespace vx;
using namespace vx::test;
using namespace std::chrono_literals;

class TestScheduler : public QObject {
    Q_OBJECT

    PlayerFixture fx;
    std::unique_ptr<Scheduler> scheduler;

    // A macro of the current macro file, as the file and the shared index hold it.
    MacroRecord& addMacro(int slot, std::string_view text, const Schedule& schedule,
                          std::uint16_t code = kTimedMacroCode, std::string_view window = {}) {
        MacroRecord record{};
        record.HotKey = code;
        record.Scope = window.empty() ? ScopeGlobal : ScopeWindow;
        record.WindowTitle = window;
        record.Enabled = 1;
        record.setText(text);
        schedule.applyTo(record);
        fx.host.records[slot] = record;
        fx.share.MacroCount = std::max<int>(fx.share.MacroCount, slot);
        fx.share.HotKey[slot] = code;
        fx.share.Scope[slot] = record.Scope;
        fx.share.WinTitle[slot] = window.substr(0, 20);
        fx.share.Enabled[slot] = 1;
        return fx.host.records[slot];
    }

    // One tick of MyTimer, `after` the last.
    void tick(std::chrono::milliseconds after = 10s) {
        fx.desk.advance(after);
        scheduler->MyTimerTimer();
    }

    QString typed() { return fx.desk.typedText(fx.notepad); }

private slots:
    void init() {
        fx.reset();
        fx.config.TimerSeconds = 10;
        fx.config.UseTextDelay = false;
        fx.desk.setLocalNow(QDateTime(QDate(2024, 1, 8), QTime(8, 59, 55))); // a Monday
        scheduler = std::make_unique<Scheduler>(*fx.player, fx.config, fx.share);
    }
    void cleanup() { scheduler.reset(); }

    void dueMacroIsTypedIntoTheWindowInFront() {
        addMacro(1, "Good morning", dailyAt(QTime(9, 0)));
        addMacro(2, "hot key macro", dailyAt(QTime(9, 0)), 65);
        scheduler->CheckAndSetTime();
        QCOMPARE(scheduler->ScheduleCount(), 1);
        QVERIFY(scheduler->MyTimer.isActive());
        QCOMPARE(scheduler->MyTimer.interval(), 10000);
        QCOMPARE(fx.share.TimedExist, std::uint8_t(1));

        tick();
        QCOMPARE(typed(), u"Good morning"_qs);
        QCOMPARE(fx.player->CurrentSlot, 1);
        tick();
        tick(24h);
        QCOMPARE(typed(), u"Good morning"_qs);
    }

    void timerRunsOnlyWhileTimedMacrosExist() {
        addMacro(1, "x", other(1, 0));
        scheduler->CheckAndSetTime();
        QVERIFY(scheduler->MyTimer.isActive());
        fx.share.HotKey[1] = 65; // the macro got a hot key
        scheduler->CheckAndSetTime();
        QCOMPARE(scheduler->ScheduleCount(), 0);
        QVERIFY(!scheduler->MyTimer.isActive());
        QCOMPARE(fx.share.TimedExist, std::uint8_t(0));
        // A tick of 0 seconds would fire without pause.
        fx.config.TimerSeconds = 0;
        scheduler->setTickInterval();
        QCOMPARE(scheduler->MyTimer.interval(), 1000);
    }

    void windowSpecificMacroNeedsItsWindow_data() {
        QTest::addColumn<bool>("windowExists");
        QTest::addRow("window exists") << true;
        QTest::addRow("window missing") << false;
    }
    void windowSpecificMacroNeedsItsWindow() {
        QFETCH(bool, windowExists);
        const WindowHandle calc = windowExists ? fx.desk.createWindow("Calculator") : 0;
        fx.desk.setForeground(fx.notepad);
        addMacro(1, "42", dailyAt(QTime(9, 0)), kTimedMacroCode, "Calculator");
        scheduler->CheckAndSetTime();
        tick();
        QCOMPARE(typed(), QString());
        if (windowExists) {
            QCOMPARE(fx.desk.typedText(calc), u"42"_qs);
            QCOMPARE(fx.desk.foregroundWindow(), calc);
        }
        // Skipped for this due window: not tried again at the next tick.
        const WindowHandle late = windowExists ? 0 : fx.desk.createWindow("Calculator");
        tick();
        if (late)
            QCOMPARE(fx.desk.typedText(late), QString());
        QCOMPARE(scheduler->entry(1).Fired, std::uint8_t(0));
    }

    void alarmSoundPlaysBeforeTheMacro() {
        fx.config.UseWaveFile = true;
        fx.config.WaveFile = "/home/user/alarm.wav";
        fx.config.WaveFileWait = true;
        addMacro(1, "a", dailyAt(QTime(9, 0)));
        scheduler->CheckAndSetTime();
        tick();
        QCOMPARE(fx.desk.playedSounds().size(), std::size_t(1));
        QCOMPARE(fx.desk.playedSounds()[0].path, std::string("/home/user/alarm.wav"));
        QVERIFY(fx.desk.playedSounds()[0].wait);
        QCOMPARE(typed(), u"a"_qs);
    }

    // Caps lock is off while the macro types, and as the user had it afterwards.
    void timedRunStartsUnabortedAndLeavesCapsLockAsItWas_data() {
        QTest::addColumn<bool>("capsLockOn");
        QTest::addRow("caps lock on") << true;
        QTest::addRow("caps lock off, stale flag") << false;
    }
    void timedRunStartsUnabortedAndLeavesCapsLockAsItWas() {
        QFETCH(bool, capsLockOn);
        fx.desk.setCapsLock(capsLockOn);
        fx.player->CapsLockOn = capsLockOn ? 1 : 0;
        // Left behind by an aborted hot-key macro and an earlier caps-lock playback.
        fx.player->AbortRequested = 1;
        fx.player->CapsLockWasOn = 1;
        addMacro(1, "Hello", dailyAt(QTime(9, 0)));
        scheduler->CheckAndSetTime();
        tick();
        QCOMPARE(typed(), u"Hello"_qs);
        QCOMPARE(fx.desk.capsLockOn(), capsLockOn);
        QVERIFY(fx.allKeysUp());
    }

    void passWaitsForAHotKeyPlayback() {
        addMacro(1, "timed", dailyAt(QTime(9, 0, 3)));
        scheduler->CheckAndSetTime();
        fx.share.PlaybackRunning = 1;
        tick(); // 09:00:05: the run time passes during the playback
        QCOMPARE(typed(), QString());
        fx.share.PlaybackRunning = 0;
        tick(); // 09:00:15: the window reaches back one tick and the slack, past the run time
        QCOMPARE(typed(), u"timed"_qs);
        tick();
        QCOMPARE(typed(), u"timed"_qs);
    }

    // A run time that passed during a long playback is not made up when it ends.
    void aRunMissedDuringALongPlaybackIsNotMadeUp() {
        addMacro(1, "timed", dailyAt(QTime(9, 0)));
        scheduler->CheckAndSetTime();
        fx.share.PlaybackRunning = 1;
        for (int i = 0; i < 720; ++i)
            tick(); // two hours of ticks, every one skipped
        fx.share.PlaybackRunning = 0;
        tick(); // 11:00:05
        QCOMPARE(typed(), QString());
    }

    void ticksDuringATimedMacroAreDropped() {
        addMacro(1, "aaaa", dailyAt(QTime(9, 0)));
        addMacro(2, "bbbb", dailyAt(QTime(9, 0, 12)));
        scheduler->CheckAndSetTime();
        bool ticked = false;
        fx.desk.setPumpHook([&] {
            if (!ticked && typed().size() == 2) {
                ticked = true;
                tick(); // 09:00:15 while the first macro types: dropped, its window kept
            }
        });
        tick(); // 09:00:05
        QVERIFY(ticked);
        QCOMPARE(typed(), u"aaaa"_qs);
        fx.desk.setPumpHook(nullptr);
        tick(); // 09:00:25: 09:00:12 lies within one tick and the slack
        QCOMPARE(typed(), u"aaaabbbb"_qs);
    }

    void suspendedPlaysNothingAndMakesNothingUp() {
        addMacro(1, "x", dailyAt(QTime(9, 0)));
        scheduler->CheckAndSetTime();
        fx.share.Suspended = 1;
        tick();
        fx.share.Suspended = 0;
        tick();
        tick();
        QCOMPARE(typed(), QString());
    }

    void missedWhileTheComputerSleptIsNotMadeUp() {
        addMacro(1, "x", dailyAt(QTime(9, 0)));
        scheduler->CheckAndSetTime();
        // The wall clock went on for an hour, the monotonic clock and the timer did not.
        fx.desk.setLocalNow(QDateTime(QDate(2024, 1, 8), QTime(10, 0)));
        tick();
        QCOMPARE(typed(), QString());
    }

    void macrosOutOfPlayNeverPlay_data() {
        QTest::addColumn<int>("state");
        QTest::addRow("disabled") << 0;
        QTest::addRow("in the recycle bin") << 1;
        QTest::addRow("deleted for good") << 2;
    }
    void macrosOutOfPlayNeverPlay() {
        QFETCH(int, state);
        addMacro(1, "x", other(0, 10));
        scheduler->CheckAndSetTime();
        const auto set = [&](std::uint8_t on) {
            (state == 0   ? fx.share.Enabled[1]
             : state == 1 ? fx.share.InRecycleBin[1]
                          : fx.share.DeletedForGood[1]) = state == 0 ? std::uint8_t(!on) : on;
        };
        set(1);
        tick();
        tick();
        QCOMPARE(typed(), QString());
        // The pass reads the index at every tick: back in play, it plays at the next one.
        set(0);
        tick();
        QCOMPARE(typed(), u"x"_qs);
    }

    void idleMacroPlaysAfterIdleMinutes() {
        addMacro(1, "idle", timeOut(1, 0));
        scheduler->CheckAndSetTime();
        for (int i = 0; i < 5; ++i)
            tick();
        QCOMPARE(fx.share.IdleSeconds, 50);
        QCOMPARE(typed(), QString());
        tick(); // one idle minute
        QCOMPARE(typed(), u"idle"_qs);
        tick();
        QCOMPARE(typed(), u"idle"_qs);
        for (int i = 0; i < 6; ++i)
            tick(); // the second idle minute: every minute after the first
        QCOMPARE(typed(), u"idleidle"_qs);
        fx.share.IdleSeconds = 0; // the user came back
        tick();
        QCOMPARE(typed(), u"idleidle"_qs);
    }

    void startupMacrosPlayOnTheirWeekdays_data() {
        QTest::addColumn<std::uint8_t>("mask");
        QTest::addColumn<QString>("expected");
        QTest::addRow("Monday") << std::uint8_t(1 << 1) << u"start"_qs;
        QTest::addRow("Tuesday only") << std::uint8_t(1 << 2) << QString();
        QTest::addRow("every day") << kAllWeekdays << u"start"_qs;
    }
    void startupMacrosPlayOnTheirWeekdays() {
        QFETCH(std::uint8_t, mask);
        QFETCH(QString, expected);
        addMacro(1, "start", weekdays(KindStartup, mask));
        scheduler->CheckAndSetTime();
        scheduler->start();
        QVERIFY(scheduler->Timer2.isActive());
        QCOMPARE(scheduler->Timer2.interval(), 5000);
        tick(); // the tick never plays a startup macro
        QCOMPARE(typed(), QString());
        scheduler->Timer2Timer();
        QVERIFY(!scheduler->Timer2.isActive());
        QCOMPARE(typed(), expected);
        scheduler->Timer2Timer(); // once per start
        QCOMPARE(typed(), expected);
    }

    void startupPassSkipsWhatCannotPlay() {
        addMacro(1, "disabled ", weekdays(KindStartup, kAllWeekdays));
        fx.share.Enabled[1] = 0;
        addMacro(2, "no window ", weekdays(KindStartup, kAllWeekdays), kTimedMacroCode, "Calculator");
        addMacro(3, "daily ", dailyAt(QTime(9, 0)));
        addMacro(4, "one", weekdays(KindStartup, kAllWeekdays));
        addMacro(5, " two", weekdays(KindStartup, kAllWeekdays));
        scheduler->Timer2Timer();
        QCOMPARE(typed(), u"one two"_qs);
    }

    void startupPassWaitsForARunningPlayback() {
        addMacro(1, "start", weekdays(KindStartup, kAllWeekdays));
        fx.share.PlaybackRunning = 1;
        scheduler->Timer2Timer();
        QCOMPARE(typed(), QString());
        QVERIFY(scheduler->Timer2.isActive());
        fx.share.PlaybackRunning = 0;
        scheduler->Timer2Timer();
        QCOMPARE(typed(), u"start"_qs);
    }

    void rebuildDuringAPassEndsIt() {
        addMacro(1, "<SWAP:other.vxm>", dailyAt(QTime(9, 0)));
        addMacro(2, "second", dailyAt(QTime(9, 0)));
        fx.host.onSwap = [&] {
            // The other file: slot 1 plays the same text, slot 2 is a different macro.
            addMacro(2, "other file", dailyAt(QTime(9, 0)));
            scheduler->CheckAndSetTime();
        };
        scheduler->CheckAndSetTime();
        tick();
        QCOMPARE(fx.host.swaps, std::vector<std::string>{"other.vxm"});
        QCOMPARE(typed(), QString());
    }

    void firedStaysWithItsMacroWhenTheTableIsRebuilt() {
        addMacro(1, "[daily]", dailyAt(QTime(12, 0)));
        addMacro(2, "[idle]", timeOut(0, 0));
        scheduler->CheckAndSetTime();
        tick();
        QCOMPARE(typed(), u"[idle]"_qs);
        QCOMPARE(scheduler->entry(1).Fired, std::uint8_t(0));
        QCOMPARE(scheduler->entry(2).Fired, std::uint8_t(1));
        // Slot 1 stops being timed: the idle macro moves up a place and keeps its flag.
        fx.share.HotKey[1] = 65;
        scheduler->CheckAndSetTime();
        QCOMPARE(scheduler->entry(1).Slot, 2u);
        QCOMPARE(scheduler->entry(1).Fired, std::uint8_t(1));
        tick(); // still idle step 0
        QCOMPARE(typed(), u"[idle]"_qs);
    }

    void everyIntervalCountsFromTheLastRunAcrossRebuilds() {
        addMacro(1, "x", other(10, 0));
        scheduler->CheckAndSetTime();
        tick(10min);
        QCOMPARE(typed(), u"x"_qs);
        tick(5min);
        scheduler->CheckAndSetTime(); // another macro was saved
        tick(5min);
        QCOMPARE(typed(), u"xx"_qs);
        // A changed schedule counts from the rebuild.
        addMacro(1, "y", other(20, 0));
        scheduler->CheckAndSetTime();
        tick(10min);
        QCOMPARE(typed(), u"xx"_qs);
        tick(10min);
        QCOMPARE(typed(), u"xxy"_qs);
    }

    void captionClockFollowsTheTick() {
        int captions = 0;
        scheduler->DoCaption = [&] {
            ++captions;
        };
        addMacro(1, "x", other(100, 0));
        scheduler->CheckAndSetTime();
        tick();
        QCOMPARE(captions, 0);
        fx.config.ShowDate = true;
        tick();
        QCOMPARE(captions, 1);
        scheduler->start();
        QVERIFY(scheduler->CaptionTimer.isActive());
        QCOMPARE(scheduler->CaptionTimer.interval(), 10000);
        scheduler->CaptionTimerTimer();
        QCOMPARE(captions, 2);
    }
};

QTEST_GUILESS_MAIN(TestScheduler)
#include "tst_scheduler.moc"
