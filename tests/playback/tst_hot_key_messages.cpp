// The hook library's messages on the simulated desktop: a hot key plays its macro after its keys are
// up, the pause and abort keys reach a playing macro, and captured keys are saved into their slot.

#include "platform/sim/sim_desktop.h"
#include "playback/macro_player.h"
#include "store/hot_keys.h"
#include "tests/support/player_fixture.h"

#include <QTest>

using namespace vx;

class TestHotKeyMessages : public QObject, test::PlayerFixture {
    Q_OBJECT

    void addMacro(int slot, std::uint16_t code, std::string_view text) {
        share.MacroCount = std::max<int>(share.MacroCount, slot);
        share.HotKey[slot] = code;
        share.Scope[slot] = ScopeGlobal;
        share.Enabled[slot] = 1;
        MacroRecord record{};
        record.HotKey = code;
        record.Scope = ScopeGlobal;
        record.Enabled = 1;
        record.setText(text);
        host.records[slot] = record;
    }

private slots:
    void init() {
        reset();
        notepad = desk.createWindow("Untitled - Notepad");
        desk.setForeground(notepad);
        addMacro(1, 0, "hello");   // Ctrl+A
        addMacro(2, 721, "world"); // Space
    }

    void hotKeyPlaysItsMacro() {
        player->HotKeyMessage(0, static_cast<LParam>(notepad));
        QCOMPARE(desk.typedText(notepad), u"hello"_qs);
        QCOMPARE(player->CurrentSlot, 1);
        QCOMPARE(player->TargetWindow, notepad);
        QCOMPARE(player->HotKeyPlaying, std::uint8_t(0));
        QCOMPARE(share.PlaybackRunning, std::uint8_t(0));
    }

    // A box shown while the hot key starts (a notice about the shared file) takes the focus, and the
    // window manager may hand it on to the main window when the box closes: the macro types only once
    // the window the hot key was pressed in has the keys again.
    void aBoxOnTheWayGivesTheKeysBackBeforeTyping() {
        const WindowHandle main = desk.createWindow("Vexaro - Explorer");
        host.onReloadCheck = [&] {
            QCOMPARE(player->playsInto(), notepad); // where the box gives the focus back to
            ++host.dialogs;
            desk.setForeground(main);
        };
        player->HotKeyMessage(0, static_cast<LParam>(notepad));
        QCOMPARE(desk.typedText(notepad), u"hello"_qs);
        QCOMPARE(desk.typedText(main), QString());
        QCOMPARE(player->playsInto(), WindowHandle{0});
        // Without a box the hot key leaves the focus where it is.
        host.onReloadCheck = [&] {
            desk.setForeground(main);
        };
        player->HotKeyMessage(721, static_cast<LParam>(notepad));
        QCOMPARE(desk.typedText(main), u"world"_qs);
    }

    void ignoredMessages_data() {
        QTest::addColumn<WParam>("wParam");
        QTest::addColumn<int>("state"); // 0 plain, 1 suspended, 2 playing, 3 unreadable record, 4 reloaded
        QTest::addRow("suspended") << WParam(0) << 1;
        QTest::addRow("a playback runs") << WParam(0) << 2;
        QTest::addRow("record cannot be read") << WParam(0) << 3;
        QTest::addRow("network file reloaded") << WParam(0) << 4;
        QTest::addRow("wparam of 0x10000") << WParam(0x10000) << 0;
        QTest::addRow("code beyond the table") << WParam(722) << 0;
        QTest::addRow("code without a macro") << WParam(5) << 0;
    }

    void ignoredMessages() {
        QFETCH(WParam, wParam);
        QFETCH(int, state);
        share.Suspended = state == 1;
        share.PlaybackRunning = state == 2;
        if (state == 3)
            host.records.erase(1);
        host.reloadOnHotKey = state == 4;
        desk.setPhysicalKeyDown(vk::Control, state == 1); // a suspended program does not even wait
        const auto start = desk.monotonicMs();
        player->HotKeyMessage(wParam, 0);
        QCOMPARE(desk.typedText(notepad), QString());
        if (state == 1)
            QCOMPARE(desk.monotonicMs(), start);
    }

    // With Caps Lock on the message carries bit 15; the hot key's own key is still awaited.
    void waitsUntilTheHotKeysKeysAreUp_data() {
        QTest::addColumn<WParam>("wParam");
        QTest::addRow("caps lock off") << WParam(0);
        QTest::addRow("caps lock on") << WParam(0x8000);
    }
    void waitsUntilTheHotKeysKeysAreUp() {
        QFETCH(WParam, wParam);
        desk.setPhysicalKeyDown(vk::Control, true);
        desk.setPhysicalKeyDown('A', true);
        int polls = 0;
        desk.setSleepHook([&] {
            if (++polls == 20)
                desk.setPhysicalKeyDown(vk::Control, false);
            if (polls == 40)
                desk.setPhysicalKeyDown('A', false);
        });
        player->HotKeyMessage(wParam, 0);
        QCOMPARE(desk.typedText(notepad), u"hello"_qs);
        QVERIFY(polls >= 40);
    }

    void aKeyThatStaysDownDropsTheHotKey() {
        desk.setPhysicalKeyDown(vk::Shift, true);
        const auto start = desk.monotonicMs();
        player->HotKeyMessage(0, 0);
        QCOMPARE(desk.typedText(notepad), QString());
        const auto waited = desk.monotonicMs() - start;
        QVERIFY2(waited >= 10000 && waited < 30000, qPrintable(QString::number(waited)));
    }

    void capsLockBitIsNotPartOfTheCode() {
        desk.setCapsLock(true);
        player->HotKeyMessage(0x8000 | 721, 0);
        QCOMPARE(desk.typedText(notepad), u"world"_qs);
        QVERIFY(desk.capsLockOn());
    }

    void pausedMacrosOwnHotKeyResumesIt() {
        player->PauseActive = 1;
        player->CurrentSlot = 2;
        player->HotKeyMessage(721, 0);
        QCOMPARE(host.pauseResumes, 1);
        player->HotKeyMessage(0, 0);
        QCOMPARE(host.pauseResumes, 1);
        QCOMPARE(host.messages.size(), std::size_t(1));
        QCOMPARE(host.messages[0].first, std::string("Warning"));
        QCOMPARE(host.messages[0].second, std::string("A current playback macro is in the middle of a PAUSE. "
                                                      "Another macro cannot be executed until the PAUSE is "
                                                      "either cancelled or resumed."));
        QCOMPARE(desk.typedText(notepad), QString());
    }

    void pauseKey() {
        player->PauseMessage(); // nothing plays: nothing to pause
        QVERIFY(host.pauses.empty());
        share.PlaybackRunning = 1;
        host.pauseAnswers = {true, false};
        player->PauseMessage();
        QCOMPARE(player->AbortRequested, std::uint8_t(0));
        player->PauseMessage();
        QCOMPARE(player->AbortRequested, std::uint8_t(1));
        QCOMPARE(host.pauses.size(), std::size_t(2));
        QCOMPARE(host.pauses[0].message, std::string("Macro is Paused"));
        QCOMPARE(host.pauses[0].top, (600 - 94) / 2);
        QCOMPARE(host.pauses[0].left, (800 - 224) / 2);
    }

    void abortAndCapsLockMessages() {
        player->AbortMessage();
        QCOMPARE(player->AbortRequested, std::uint8_t(1));
        player->CapsLockMessage(3);
        QCOMPARE(player->CapsLockOn, std::uint8_t(1));
        player->CapsLockMessage(0);
        QCOMPARE(player->CapsLockOn, std::uint8_t(0));
    }

    void captureSavesIntoItsSlot() {
        SetCapture(share, true, 2, false);
        player->beginCapture(false);
        for (char c : std::string("ls -l\r"))
            player->CapturedKeyMessage(2, c);
        player->CapturedKeyMessage(1, 'x'); // not the capture's slot
        player->CaptureDoneMessage(2);
        player->CapturedKeyMessage(2, 'y'); // after the end
        player->CaptureDoneMessage(2);
        QCOMPARE(host.writes.size(), std::size_t(1));
        QCOMPARE(host.writes[0], std::make_pair(2, std::string("ls -l\r")));
        QCOMPARE(host.capturesFinished, std::vector<int>{2});
    }

    void captureIntoANewMacroAppends() {
        share.MacroCount = 3; // raised when the capture started
        SetCapture(share, true, 3, false);
        player->CaptureMacro.Nickname = "New one"; // the record its dialog filled
        player->beginCapture(true);
        player->CapturedKeyMessage(3, 'q');
        player->CurrentMacro.Nickname = "Played meanwhile";
        player->CaptureDoneMessage(3);
        QCOMPARE(host.writes, (std::vector<std::pair<int, std::string>>{{-1, "q"}}));
        QCOMPARE(host.records.rbegin()->second.Nickname.view(), std::string_view("New one"));
        QCOMPARE(host.capturesSaved, std::vector<bool>{true});
    }

    // A record that cannot be read writes nothing, and the capture still ends.
    void unreadableRecordStillEndsTheCapture() {
        share.MacroCount = 9;
        SetCapture(share, true, 9, false);
        player->beginCapture(false);
        player->CapturedKeyMessage(9, 'q');
        player->CaptureDoneMessage(9);
        QVERIFY(host.writes.empty());
        QCOMPARE(host.capturesFinished, std::vector<int>{9});
        QCOMPARE(host.capturesSaved, std::vector<bool>{false});
    }

    void fiveThousandthKeyEndsTheCapture() {
        SetCapture(share, true, 1, false);
        player->beginCapture(false);
        for (int i = 0; i < 5003; ++i)
            player->CapturedKeyMessage(1, 'k');
        QCOMPARE(host.writes.size(), std::size_t(1));
        QCOMPARE(host.writes[0].second, std::string(5000, 'k'));
        QCOMPARE(host.messages.size(), std::size_t(1));
        QCOMPARE(host.messages[0].first, std::string("Error"));
    }

    void captureMessagesWithoutACaptureAreIgnored() {
        player->beginCapture(false);
        player->CapturedKeyMessage(1, 'z');
        player->CaptureDoneMessage(1);
        QVERIFY(host.writes.empty());
    }
};

QTEST_GUILESS_MAIN(TestHotKeyMessages)
#include "tst_hot_key_messages.moc"
