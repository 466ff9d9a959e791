// A playback of the current macro, the search of windows by title and the choice of the macro that a
// hot key plays, on the simulated desktop.

#include "platform/sim/sim_desktop.h"
#include "platform/text_codec.h"
#include "playback/macro_player.h"
#include "tests/support/player_fixture.h"

#include <QTest>

using namespace vx;

class TestPlaybackSession : public QObject, test::PlayerFixture {
    Q_OBJECT

    WindowHandle calc = 0;

    void setMacro(std::string_view text, std::uint16_t scope = ScopeGlobal) {
        player->CurrentMacro = MacroRecord{};
        player->CurrentMacro.setText(text);
        player->CurrentMacro.Scope = scope;
        player->CurrentMacro.Enabled = 1;
    }

    // A slot of the index as the macro file would fill it.
    void addSlot(int slot, std::uint16_t code, std::uint16_t scope, std::string_view title = {},
                 bool topMostOnly = false) {
        share.MacroCount = std::max<int>(share.MacroCount, slot);
        share.HotKey[slot] = code;
        share.Scope[slot] = scope;
        share.WinTitle[slot] = title;
        share.Enabled[slot] = 1;
        share.TopMostOnly[slot] = topMostOnly ? 1 : 0;
    }

private slots:
    void init() {
        reset();
        calc = desk.createWindow("Calculator");
        desk.setForeground(notepad);
    }

    void suspendedPlaysNothing() {
        share.Suspended = 1;
        setMacro("hello");
        player->IntoProgram();
        QCOMPARE(desk.typedText(notepad), QString());
        QCOMPARE(share.PlaybackRunning, std::uint8_t(0));
        QVERIFY(host.trayStates.empty());
    }

    void typedPlaybackMarksTheSharedBlockAndTheIcon() {
        setMacro("hi");
        std::uint8_t runningDuringPlay = 0;
        desk.setPumpHook([&] { runningDuringPlay = share.PlaybackRunning; });
        player->IntoProgram();
        QCOMPARE(desk.typedText(notepad), u"hi"_qs);
        QCOMPARE(runningDuringPlay, std::uint8_t(1));
        QCOMPARE(share.PlaybackRunning, std::uint8_t(0));
        QCOMPARE(host.trayStates, (std::vector<int>{1, 0}));
    }

    void clipboardModePastesTagsLiterally() {
        setMacro("<ENTER>");
        player->CurrentMacro.ClipboardMode = 1;
        player->IntoProgram();
        QCOMPARE(desk.typedText(notepad), u"<ENTER>"_qs);
        QCOMPARE(desk.text(), std::string("<ENTER>"));
        QCOMPARE(desk.selection(), std::string("<ENTER>"));
        QCOMPARE(QString::fromStdString(desk.describeEvents()), u"Shift:dn Ins*:dn Ins*:up Shift:up"_qs);
        QVERIFY(host.trayStates.empty());
    }

    void capsLockIsOffForTheRunAndOnAfterwards_data() {
        QTest::addColumn<bool>("reported");
        QTest::addRow("reported by the hook") << true;
        QTest::addRow("only on the indicator") << false;
    }

    void capsLockIsOffForTheRunAndOnAfterwards() {
        QFETCH(bool, reported);
        desk.setCapsLock(true);
        player->CapsLockOn = reported ? 1 : 0;
        setMacro("Hello <REPEAT:0002><I><ENDREP>");
        player->IntoProgram();
        QCOMPARE(desk.typedText(notepad), u"Hello 12"_qs);
        QVERIFY(desk.capsLockOn());
    }

    void frontWindowOnlyBindsAWindowSpecificMacro() {
        setMacro("abc", ScopeWindow);
        player->CurrentMacro.FrontWindowOnly = 1;
        int pumps = 0;
        desk.setPumpHook([&] {
            ++pumps;
            if (pumps == 2)
                desk.setForeground(calc); // the user clicks another window after "a"
            if (pumps == 40)
                desk.setForeground(notepad);
        });
        player->IntoProgram();
        QCOMPARE(desk.typedText(notepad), u"abc"_qs);
        QCOMPARE(desk.typedText(calc), QString());
        QCOMPARE(player->FrontWindowOnly, std::uint8_t(0));
    }

    void nestedPlaybackRestoresTheCallersFields() {
        setMacro("<SPKEY:0002>a<DELAY:00.01>b");
        bool nestedDone = false;
        desk.setPumpHook([&] {
            if (nestedDone || desk.typedText(notepad) != u"a"_qs)
                return;
            nestedDone = true;
            const MacroRecord caller = player->CurrentMacro;
            const std::uint8_t speedOn = player->KeySpeedOn;
            const std::int32_t speed = player->KeySpeed;
            setMacro("<REPEAT:0002>x<ENDREP>");
            player->IntoProgram();
            player->CurrentMacro = caller;
            QCOMPARE(player->KeySpeedOn, speedOn);
            QCOMPARE(player->KeySpeed, speed);
            QCOMPARE(player->RepeatPassActive, std::uint8_t(0));
            QCOMPARE(share.PlaybackRunning, std::uint8_t(1));
        });
        player->IntoProgram();
        QVERIFY(nestedDone);
        QCOMPARE(desk.typedText(notepad), u"axxb"_qs);
        QCOMPARE(share.PlaybackRunning, std::uint8_t(0));
    }

    // A macro that another plays by its nickname (<MACRUN2:>), in slot 2 as "inner".
    void addInner(std::string_view text) {
        share.MacroCount = 2;
        config.Nickname[1] = "inner";
        MacroRecord record{};
        record.Enabled = 1;
        record.setText(text);
        host.records[2] = record;
    }

    // What a macro played by another leaves its caller: the caller's keystroke speed (and with it the
    // text delay), its repeat counter, and the pause aftermath at the end of the whole playback.
    void nestedMacroLeavesTheCallersState_data() {
        QTest::addColumn<QByteArray>("caller");
        QTest::addColumn<QByteArray>("inner");
        QTest::addColumn<QList<bool>>("pauseAnswers");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("minMs"); // how long the playback took on the desktop's clock
        QTest::addColumn<int>("maxMs");
        QTest::addColumn<int>("aftermaths");
        QTest::addRow("pause resumed inside")
            << QByteArray("a<MACRUN2:inner\x01>d") << QByteArray("b<PAUSE>c") << QList<bool>{true}
            << u"abcd"_qs << 0 << 200 << 1;
        QTest::addRow("pause cancelled inside")
            << QByteArray("a<MACRUN2:inner\x01>d") << QByteArray("b<PAUSE>c") << QList<bool>{false}
            << u"abd"_qs << 0 << 100 << 1;
        QTest::addRow("no pause, no aftermath") << QByteArray("a<MACRUN2:inner\x01>c") << QByteArray("b")
                                                << QList<bool>{} << u"abc"_qs << 0 << 200 << 0;
        // Every character waits its keystroke speed and two text delays of 10 ms, every tag one text
        // delay: a and b wait 100 ms each, x 20 ms.
        QTest::addRow("keystroke speed comes back")
            << QByteArray("<SPKEY:0100>a<MACRUN2:inner\x01>b") << QByteArray("<SPKEY:0020>x") << QList<bool>{}
            << u"axb"_qs << 100 + 20 + 100 + 3 * 20 + 3 * 10 << 330 << 0;
        // A speed of 0 inside must not switch the caller's speed and text delay off: b and c still wait
        // their 50 ms and their text delays.
        QTest::addRow("speed 0 inside keeps the caller's text delay")
            << QByteArray("<SPKEY:0050>a<MACRUN2:inner\x01>bc") << QByteArray("<SPKEY:0000>x")
            << QList<bool>{} << u"axbc"_qs << 3 * 50 + 4 * 20 + 3 * 10 << 285 << 0;
        QTest::addRow("repeat counter comes back")
            << QByteArray("<REPEAT:0003>y<MACRUN2:inner\x01><I>,<ENDREP>")
            << QByteArray("<REPEAT:0002>z<ENDREP>") << QList<bool>{} << u"yzz1,yzz2,yzz3,"_qs << 0 << 1000
            << 0;
    }
    void nestedMacroLeavesTheCallersState() {
        QFETCH(QByteArray, caller);
        QFETCH(QByteArray, inner);
        QFETCH(QList<bool>, pauseAnswers);
        QFETCH(int, minMs);
        QFETCH(int, maxMs);
        config.UseTextDelay = true;
        config.TextDelay = 10000;
        config.HighSpeedTimer = true;
        addInner(inner.toStdString());
        host.pauseAnswers.assign(pauseAnswers.begin(), pauseAnswers.end());
        setMacro(caller.toStdString());
        const auto start = desk.monotonicMs();
        player->IntoProgram();
        const auto elapsed = desk.monotonicMs() - start;
        QTEST(desk.typedText(notepad), "typed");
        QVERIFY2(elapsed >= minMs && elapsed <= maxMs, qPrintable(QString::number(elapsed)));
        QTEST(static_cast<int>(host.mainWindowShows.size()), "aftermaths");
        QCOMPARE(player->PauseBoxShown, std::uint8_t(0));
    }

    // A hot key pressed while a timed macro types plays at once, inside it; its own playback then ends
    // with its own text: the keys it left down go up and its pause is followed up before the timed
    // macro types on.
    void hotKeyPlaybackInsideATimedMacroEndsWithItsOwnText() {
        share.MacroCount = 1;
        share.HotKey[1] = 5;
        share.Scope[1] = ScopeGlobal;
        share.Enabled[1] = 1;
        MacroRecord hotKeyMacro{};
        hotKeyMacro.Enabled = 1;
        hotKeyMacro.HotKey = 5;
        hotKeyMacro.setText("<SHFD>x<PAUSE>y");
        host.records[1] = hotKeyMacro;
        bool pressed = false;
        std::size_t showsAfterHotKey = 0;
        bool shiftUpAfterHotKey = false;
        desk.setPumpHook([&] {
            if (pressed || desk.typedText(notepad) != u"abc"_qs)
                return;
            pressed = true;
            player->HotKeyMessage(5, static_cast<LParam>(notepad));
            showsAfterHotKey = host.mainWindowShows.size();
            shiftUpAfterHotKey = !desk.isKeyDown(vk::Shift);
        });
        player->PlayTimedMacro("abc<DELAY:00.05>def");
        QCOMPARE(desk.typedText(notepad), u"abcXYdef"_qs);
        QCOMPARE(showsAfterHotKey, std::size_t(1));
        QVERIFY(shiftUpAfterHotKey);
        QCOMPARE(host.mainWindowShows.size(), std::size_t(1));
        QVERIFY(allKeysUp());
    }

    void launchLines_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("parameters");
        QTest::addRow("program and parameter") << QByteArray("<LAUNCH> /usr/bin/gedit<PARAM>/tmp/notes 1.txt")
                                               << u"/usr/bin/gedit"_qs << u"/tmp/notes 1.txt"_qs;
        QTest::addRow("program alone") << QByteArray("<LAUNCH> xterm") << u"xterm"_qs << QString();
        QTest::addRow("nine characters start nothing") << QByteArray("<LAUNCH>x") << QString() << QString();
    }

    void launchLines() {
        QFETCH(QByteArray, text);
        setMacro(text.toStdString());
        player->IntoProgram();
        QCOMPARE(desk.typedText(notepad), QString());
        QFETCH(QString, program);
        if (program.isEmpty()) {
            QVERIFY(desk.startedPrograms().empty());
            return;
        }
        QCOMPARE(desk.startedPrograms().size(), std::size_t(1));
        QCOMPARE(QString::fromStdString(desk.startedPrograms()[0].target), program);
        QTEST(QString::fromStdString(desk.startedPrograms()[0].parameters), "parameters");
    }

    void windowSearch_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("found");
        QTest::addRow("exact title wins over an earlier partial match") << u"Notes"_qs << u"notes"_qs;
        QTest::addRow("contains ignoring case") << u"NOTEPAD"_qs << u"Untitled - Notepad"_qs;
        QTest::addRow("lower case finds mixed case") << u"calc"_qs << u"Calculator"_qs;
        QTest::addRow("accented letters ignore case") << u"\u00C9T\u00C9"_qs << u"\u00e9t\u00e9 - plans"_qs;
        QTest::addRow("no such window") << u"Spreadsheet"_qs << QString();
        QTest::addRow("empty text names no window") << QString() << QString();
    }

    void windowSearch() {
        QFETCH(QString, text);
        QFETCH(QString, found);
        desk.createWindow(""); // untitled windows never match
        desk.createWindow(toCp1252(u"\u00e9t\u00e9 - plans"_qs));
        const WindowHandle notes = desk.createWindow("notes");
        desk.setForeground(desk.createWindow("Notes - Untitled")); // topmost, contains "Notes"
        desk.setForeground(notes);
        desk.setForeground(desk.createWindow("Notes and more"));
        WindowHandle window = 0;
        QCOMPARE(player->GetWinHandle(window, toCp1252(text)), !found.isEmpty());
        QCOMPARE(fromCp1252(desk.windowText(window, 501)), found);
    }

    void activateItRestoresAndFocuses() {
        desk.showWindow(calc, ShowCommand::Minimize);
        QVERIFY(player->ActivateIt("calculator"));
        QVERIFY(!desk.isMinimized(calc));
        QCOMPARE(desk.foregroundWindow(), calc);
        QCOMPARE(player->TargetWindow, calc);
    }

    void activateItReportsARefusedActivation() {
        desk.find(calc)->refusesActivation = true;
        player->TargetWindow = notepad;
        QVERIFY(!player->ActivateIt("Calculator"));
        QCOMPARE(desk.foregroundWindow(), notepad);
        QCOMPARE(player->TargetWindow, notepad);
    }

    void makeSureItsAParentClimbsToTheTopLevel() {
        const WindowHandle edit = desk.createWindow("edit", notepad);
        const WindowHandle inner = desk.createWindow("inner", edit);
        QCOMPARE(player->MakeSureItsAParent(notepad), notepad);
        QCOMPARE(player->MakeSureItsAParent(inner), notepad);
        QCOMPARE(player->MakeSureItsAParent(0), WindowHandle(0));
    }

    // Which slot a hot key plays, for the window in front and the windows that exist.
    void getMacro_data() {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("front");
        QTest::addColumn<int>("slot");
        QTest::addColumn<QString>("frontAfter");
        // setup: slots separated by ";" as scope,title,flags (t = top-most only, d = disabled, r = in the
        // recycle bin, g = deleted for good); every slot is on hot-key code 5.
        QTest::addRow("window-specific in front") << u"2,NOTE,;1,,"_qs << u"notepad"_qs << 1 << u"notepad"_qs;
        QTest::addRow("lower-case title matches") << u"2,note,;1,,"_qs << u"notepad"_qs << 1 << u"notepad"_qs;
        QTest::addRow("background window brought to front")
            << u"1,,;2,NOTE,"_qs << u"calc"_qs << 2 << u"notepad"_qs;
        QTest::addRow("top-most only stays behind") << u"1,,;2,NOTE,t"_qs << u"calc"_qs << 1 << u"calc"_qs;
        QTest::addRow("last global wins") << u"1,,;1,,;1,,"_qs << u"calc"_qs << 3 << u"calc"_qs;
        QTest::addRow("disabled never plays") << u"1,,d"_qs << u"calc"_qs << 0 << u"calc"_qs;
        QTest::addRow("recycled never plays") << u"1,,r;2,NOTE,r"_qs << u"notepad"_qs << 0 << u"notepad"_qs;
        QTest::addRow("deleted never plays") << u"1,,g"_qs << u"notepad"_qs << 0 << u"notepad"_qs;
        QTest::addRow("window that does not exist")
            << u"2,Spreadsheet,;1,,"_qs << u"calc"_qs << 2 << u"calc"_qs;
        QTest::addRow("empty window title never matches")
            << u"2,,;1,,"_qs << u"notepad"_qs << 2 << u"notepad"_qs;
        QTest::addRow("pause box in front skips the first pass")
            << u"2,PAUSE,t;1,,"_qs << u"pause"_qs << 2 << u"pause"_qs;
    }

    void getMacro() {
        QFETCH(QString, setup);
        QFETCH(QString, front);
        const WindowHandle pause = desk.createWindow("Pause (Macro)");
        const std::map<QString, WindowHandle> named{
            {u"notepad"_qs, notepad}, {u"calc"_qs, calc}, {u"pause"_qs, pause}};
        int slot = 0;
        for (const QString& spec : setup.split(u';')) {
            const QStringList f = spec.split(u',');
            ++slot;
            addSlot(slot, 5, static_cast<std::uint16_t>(f[0].toInt()), f[1].toStdString(),
                    f[2].contains(u't'));
            share.Enabled[slot] = f[2].contains(u'd') ? 0 : 1;
            share.InRecycleBin[slot] = f[2].contains(u'r') ? 1 : 0;
            share.DeletedForGood[slot] = f[2].contains(u'g') ? 1 : 0;
        }
        desk.setForeground(named.at(front));
        QTEST(player->GetMacro(5), "slot");
        QFETCH(QString, frontAfter);
        QCOMPARE(desk.foregroundWindow(), named.at(frontAfter));
    }

    void getMacroNeverWalksPastTheSlots() {
        addSlot(500, 5, ScopeGlobal);
        share.MacroCount = 100000;
        QCOMPARE(player->GetMacro(5), 500);
    }
};

QTEST_GUILESS_MAIN(TestPlaybackSession)
#include "tst_playback_session.moc"
