// The macro language on the simulated desktop: what the window in front ends up holding, the raw key
// events where their order matters, the waits, pauses, repeats and the bad texts a user can write.

#include "platform/sim/sim_desktop.h"
#include "playback/macro_player.h"
#include "tests/support/player_fixture.h"

#include <QTest>

using namespace vx;

// Tests that hand macro texts straight to DoMacro and check what the simulated desktop ends up
// with: the typed text, the raw key events, the pump count, the clock and the calls recorded on
// the host fixture. Data-driven cases use a local row lambda so each row stays on one line.
class TestInterpreter : public QObject, test::PlayerFixture {
    Q_OBJECT

    void play(std::string_view text) { player->DoMacro(text); }

private slots:
    // Every test types into notepad, so it is brought to the front once the fixture state has been
    // reset.
    void init() {
        reset();
        desk.setForeground(notepad);
    }

    void typesText_data() {
        QTest::addColumn<QByteArray>("macro");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("altGrLayout");
        // altGr defaults to false, so only rows that pass true run under the AltGr layout; the row
        // name also serves as the QTest row tag.
        const auto row = [](const char* name, QByteArray macro, QString expected, bool altGr = false) {
            QTest::addRow("%s", name) << macro << expected << altGr;
        };
        row("plain", "Hello, World 123", u"Hello, World 123"_qs);
        row("punctuation", "<>!@#$%^&*()_+{}|:\"?~`-=[]\\;',./", u"<>!@#$%^&*()_+{}|:\"?~`-=[]\\;',./"_qs);
        row("enter between", "ab<ENTER>c", u"ab\nc"_qs);
        row("tab and space tags", "a<TAB>b<SPACE>c", u"a\tb c"_qs);
        row("shift holds for one key", "<SHIFT>ab", u"Ab"_qs);
        row("shift released after enter", "<SHIFT><ENTER>x", u"\nx"_qs);
        row("backspace", "abc<BACKSPACE>d", u"abd"_qs);
        row("keypad digits", "<KEYP1><KEYP2><KEYP.>", u"12."_qs);
        row("caps lock tag", "<CAPLOCK>ab", u"AB"_qs);
        row("crlf is one enter", "a\r\nb", u"a\nb"_qs);
        row("lone line feed", "a\nb", u"a\nb"_qs);
        // The counter tag prints the pass number starting at 1, so three passes give x1x2x3.
        row("repeat with counter", "<REPEAT:0003>x<I><ENDREP>", u"x1x2x3"_qs);
        // Counts of 0 and 1 both play the body once, so no count makes the body vanish.
        row("repeat count 0 plays once", "<REPEAT:0000>x<ENDREP>", u"x"_qs);
        row("repeat count 1 plays once", "<REPEAT:0001>x<ENDREP>", u"x"_qs);
        // IIII pads the counter to four digits: pass 1 prints 0001, pass 12 prints 0012.
        row("four-digit counter", "<REPEAT:0012><IIII>,<ENDREP>",
            u"0001,0002,0003,0004,0005,0006,0007,0008,0009,0010,0011,0012,"_qs);
        // A one-digit counter tag does not cut longer numbers: passes 10, 11 and 12 print in full,
        // giving 123456789101112.
        row("counter longer than its tag", "<REPEAT:0012><I><ENDREP>", u"123456789101112"_qs);
        row("counter outside a repeat", "<IIII>z", u"z"_qs);
        row("counter after endrep is off", "<REPEAT:0002>a<ENDREP><I>", u"aa"_qs);
        row("repeat without endrep plays once", "<REPEAT:0002>a<I>", u"a"_qs);
        // The expected text splits as ab then abb. The extra pass stops at the first ENDREP, where
        // the inner repeat has no end and plays b once. The inline pass then meets the inner
        // repeat together with its ENDREP and plays b twice.
        row("repeat in a repeat body", "<REPEAT:0002>a<REPEAT:0002>b<ENDREP>", u"ababb"_qs);
        // A tag whose argument lacks its exact digit form is typed as literal text, angle brackets
        // included.
        row("two-digit repeat is text", "<REPEAT:12>x", u"<REPEAT:12>x"_qs);
        row("delay of one digit is text", "<DELAY:5>", u"<DELAY:5>"_qs);
        row("delay with a comma is text", "<DELAY:01,50>", u"<DELAY:01,50>"_qs);
        // Tag names are matched case-sensitively, so a lower-case tag is just characters.
        row("lower-case tag is text", "<tab>", u"<tab>"_qs);
        row("lone angle bracket", "a<b", u"a<b"_qs);
        row("remark", "<REM:note to self>ok", u"ok"_qs);
        // A REM with no closing bracket swallows the rest of the text.
        row("remark without end", "x<REM:unterminated", u"x"_qs);
        row("accented byte", "caf\xE9", u"caf\u00E9"_qs);
        // ALT4 and ALT reach the same é from different numbers, 0233 and 130, because the row
        // names put them in the Windows-1252 and OEM tables respectively.
        row("alt4 code windows-1252", "<ALT4:0233>", u"\u00E9"_qs);
        row("alt4 code euro", "<ALT4:0128>", u"\u20AC"_qs);
        row("alt code oem", "<ALT:130>", u"\u00E9"_qs);
        row("alt code with letters is text", "<ALT:1a0>", u"<ALT:1a0>"_qs);
        row("alt code cut short", "<ALT4:023", u"<ALT4:023"_qs);
        // Bytes below the printable range are dropped rather than sent as keys.
        row("control bytes are not keys",
            "a\x01"
            "b\x02"
            "c",
            u"abc"_qs);
        row("key speed", "<SPKEY:0010>ab", u"ab"_qs);
        // The pasted word comes from desk.setText in typesText, which shows that CTRL is held for
        // the v.
        row("paste with ctrl v", "<CTRL>v", u"clip"_qs);
        row("altgr characters", "a@{[]}\\~|b", u"a@{[]}\\~|b"_qs, true);
        row("altgr punctuation", "<>!\"", u"<>!\""_qs, true);
    }

    // The layout and the clipboard text are set before playing, because both change what the same
    // bytes produce.
    void typesText() {
        QFETCH(QByteArray, macro);
        QFETCH(QString, expected);
        QFETCH(bool, altGrLayout);
        desk.setLayout(altGrLayout ? sim::Layout::AltGr : sim::Layout::Us);
        desk.setText("clip");
        play(std::string_view(macro.constData(), static_cast<std::size_t>(macro.size())));
        QCOMPARE(desk.typedText(notepad), expected);
        // Every virtual-key code from 0 to 255 is checked, so a modifier or toggle tag left held
        // at the end of any row fails the test.
        for (int vk = 0; vk < 256; ++vk)
            QVERIFY2(!desk.isKeyDown(static_cast<std::uint8_t>(vk)), "a key was left down");
    }

    void rawEvents_data() {
        QTest::addColumn<QByteArray>("macro");
        QTest::addColumn<QString>("events");
        QTest::addColumn<bool>("altGrLayout");
        // The events string uses describeEvents' format: key name, then dn or up, with an asterisk
        // marking an extended key.
        const auto row = [](const char* name, QByteArray macro, const char* events, bool altGr = false) {
            QTest::addRow("%s", name) << macro << QString::fromLatin1(events) << altGr;
        };
        row("lower case", "a", "A:dn A:up");
        // Shift brackets the letter: it goes down before the A and comes up only after the A is
        // released.
        row("upper case releases shift last", "A", "Shift:dn A:dn A:up Shift:up");
        // On the AltGr layout, @ is sent as Ctrl+Alt with Q, and Ctrl is released before Alt.
        row("altgr releases ctrl before alt", "@", "Ctrl:dn Alt:dn Q:dn Q:up Ctrl:up Alt:up", true);
        // The byte is typed as Alt held over keypad digits 0, 2, 3, 3, the same code as the
        // ALT4:0233 row in typesText.
        row("byte 233 by alt code", "\xE9",
            "Alt:dn KP0:dn KP0:up KP2:dn KP2:up KP3:dn KP3:up KP3:dn KP3:up Alt:up");
        row("arrow is extended", "<LEFT ARROW>", "Left*:dn Left*:up");
        // Main Enter carries no extended flag, while NUMENTER below sends the same key with it.
        row("enter is not extended", "<ENTER>", "Enter:dn Enter:up");
        row("keypad enter is extended", "<NUMENTER>", "Enter*:dn Enter*:up");
        row("caps lock is extended", "<CAPLOCK>", "Caps*:dn Caps*:up");
        row("scroll lock is extended", "<SCRLOCK>", "Scroll*:dn Scroll*:up");
        row("windows key", "<LEFTWIN>", "LWin:dn LWin:up");
        row("held shift", "<SHIFT>ab", "Shift:dn A:dn A:up Shift:up B:dn B:up");
        // The first ALT holds for one key, as SHIFT does. The second ALT has no key after it and
        // is released at the end, as in the held-modifier row.
        row("alt toggles", "<ALT>f<ALT>", "Alt:dn F:dn F:up Alt:up Alt:dn Alt:up");
        // CTLD and CTLU press and release Ctrl explicitly, so Ctrl spans exactly the keys between
        // them.
        row("key state tags", "<CTLD>x<CTLU>", "Ctrl:dn X:dn X:up Ctrl:up");
        row("held modifier at the end is released", "<SHIFT>", "Shift:dn Shift:up");
        row("right ctrl", "<RCTRL>a", "RCtrl:dn A:dn A:up RCtrl:up");
        row("left mouse", "<LEFT MOUSE>", "LButton:dn LButton:up");
        row("function key", "<F12>", "F12:dn F12:up");
        // The alt code's own Alt press and release do not end the held shift: Shift stays down
        // through the é and is released only after the next ordinary key, a.
        row("shift with alt code keeps shift to the next key",
            "<SHIFT>\xE9"
            "a",
            "Shift:dn Alt:dn KP0:dn KP0:up KP2:dn KP2:up KP3:dn KP3:up KP3:dn KP3:up Alt:up A:dn A:up "
            "Shift:up");
    }

    void rawEvents() {
        QFETCH(QByteArray, macro);
        QFETCH(QString, events);
        QFETCH(bool, altGrLayout);
        desk.setLayout(altGrLayout ? sim::Layout::AltGr : sim::Layout::Us);
        play(std::string_view(macro.constData(), static_cast<std::size_t>(macro.size())));
        QCOMPARE(QString::fromStdString(desk.describeEvents()), events);
    }

    // Each key is followed by the text-delay steps the language gives it; with the delay off a step is
    // one pass of message processing.
    void textDelaySteps_data() {
        QTest::addColumn<QByteArray>("macro");
        QTest::addColumn<int>("pumps");
        // Four keys give 8 steps, so plain characters and Enter take two steps each, while a key
        // tag or a high byte takes one.
        QTest::addRow("characters and enter") << QByteArray("ab<ENTER>c") << 8;
        QTest::addRow("key tag") << QByteArray("<TAB>") << 1;
        QTest::addRow("byte of 128 or more") << QByteArray("\xE9") << 1;
    }

    void textDelaySteps() {
        QFETCH(QByteArray, macro);
        QFETCH(int, pumps);
        // With the delay off no time is spent per step, so the pump count measures steps alone.
        config.UseTextDelay = false;
        play(std::string_view(macro.constData(), static_cast<std::size_t>(macro.size())));
        QCOMPARE(desk.pumpCount(), pumps);
    }

    void waits_data() {
        QTest::addColumn<QByteArray>("macro");
        QTest::addColumn<int>("minMs");
        QTest::addColumn<int>("maxMs");
        // The point is the decimal point in every locale (CI runs this under a comma-decimal one too).
        QTest::addRow("half-second delay") << QByteArray("<DELAY:00.50>") << 500 << 505;
        // The trailing x adds no measurable time, so the window is only the two-second delay plus
        // its tolerance.
        QTest::addRow("delay with whole seconds") << QByteArray("<DELAY:02.00>x") << 2000 << 2010;
        QTest::addRow("delay of one and a half seconds") << QByteArray("<DELAY:01.50>") << 1500 << 1505;
        // The decimal part may have three digits: 1.250 is read as 1250 ms, just as 01.50 is 1500
        // ms.
        QTest::addRow("three decimals") << QByteArray("<DELAY:1.250>") << 1250 << 1255;
        // The comma form is typed as text (see typesText), so no wait happens at all.
        QTest::addRow("a comma is no decimal point") << QByteArray("<DELAY:01,50>") << 0 << 50;
        // Each key typed while SPKEY:0100 is in force waits 100 ms, so a and b add 200 ms.
        QTest::addRow("keystroke speed") << QByteArray("<SPKEY:0100>ab") << 200 << 210;
        // SPKEY:0000 switches the wait off again, so only a waits, giving 100 ms.
        QTest::addRow("keystroke speed off again") << QByteArray("<SPKEY:0100>a<SPKEY:0000>b") << 100 << 110;
    }

    void waits() {
        QFETCH(QByteArray, macro);
        QFETCH(int, minMs);
        QFETCH(int, maxMs);
        const auto start = desk.monotonicMs();
        play(std::string_view(macro.constData(), static_cast<std::size_t>(macro.size())));
        const auto elapsed = desk.monotonicMs() - start;
        QVERIFY2(elapsed >= minMs && elapsed <= maxMs, qPrintable(QString::number(elapsed)));
    }

    // The abort flag is raised on the 50th pump, in the middle of a nine-second delay. The delay
    // must notice it and return within 100 ms, before any text is typed.
    void abortStopsTheRunAndItsWaits() {
        int pumps = 0;
        desk.setPumpHook([&] {
            if (++pumps == 50)
                player->AbortRequested = 1;
        });
        // CapsLockWasOn checks that caps lock is restored even when the run is aborted.
        player->CapsLockWasOn = 1;
        const auto start = desk.monotonicMs();
        play("<DELAY:09.00>never typed");
        QCOMPARE(desk.typedText(notepad), QString());
        QVERIFY(desk.monotonicMs() - start < 100);
        QVERIFY2(desk.capsLockOn(), "an aborted run leaves caps lock as the user had it");
    }

    void abortEndsEveryRepeatPass() {
        int typed = 0;
        desk.setPumpHook([&] {
            // The length is updated only when it grows, so the abort is raised once, exactly when
            // the fifth x appears.
            if (desk.typedText(notepad).size() > typed && (typed = desk.typedText(notepad).size()) == 5)
                player->AbortRequested = 1;
        });
        // With 9999 passes and an abort after five, neither another pass nor the trailing tail may
        // run.
        play("<REPEAT:9999>x<ENDREP>tail");
        QCOMPARE(desk.typedText(notepad), u"xxxxx"_qs);
    }

    void pausePlacement_data() {
        QTest::addColumn<QByteArray>("macro");
        QTest::addColumn<int>("top");
        QTest::addColumn<int>("left");
        QTest::addColumn<bool>("focus");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("typed");
        // The oversized coordinates are clamped. The left limit 576 is 800 - 224. The top limit
        // depends on the message: 487 here, and 600 - 94 - 57 for the 61-character message below.
        QTest::addRow("clamped to the screen")
            << QByteArray("<PAUSE:900,900Nine char>x") << 487 << 576 << false << u"Nine char"_qs << u"x"_qs;
        QTest::addRow("inside the screen")
            << QByteArray("<PAUSE:010,020>y") << 10 << 20 << false << QString() << u"y"_qs;
        // Without coordinates the box is centred: 253 = (600 - 94) / 2 and 288 = (800 - 224) / 2,
        // the same values the pause key uses.
        QTest::addRow("centred") << QByteArray("<PAUSE>z") << 253 << 288 << false << QString() << u"z"_qs;
        // In PAUSE2 the message runs up to \x02, followed by a T or F focus flag and \x01. That is
        // why the > inside "a > b" does not close the tag.
        QTest::addRow("with focus flag")
            << QByteArray("<PAUSE2:100,200a > b\x02T\x01>w") << 100 << 200 << true << u"a > b"_qs << u"w"_qs;
        QTest::addRow("without focus flag") << QByteArray("<PAUSE2:100,200msg\x02"
                                                          "F\x01>w")
                                            << 100 << 200 << false << u"msg"_qs << u"w"_qs;
        QTest::addRow("long message") << QByteArray("<PAUSE:590,100" + QByteArray(61, 'm') + ">")
                                      << 600 - 94 - 57 << 100 << false << QString(61, u'm') << QString();
    }

    void pausePlacement() {
        QFETCH(QByteArray, macro);
        play(std::string_view(macro.constData(), static_cast<std::size_t>(macro.size())));
        // Each macro here holds exactly one pause. With no answers queued it resumes, since the
        // text after it is still typed.
        QCOMPARE(host.pauses.size(), std::size_t(1));
        QTEST(host.pauses[0].top, "top");
        QTEST(host.pauses[0].left, "left");
        QTEST(host.pauses[0].focusSelf, "focus");
        QTEST(QString::fromStdString(host.pauses[0].message), "message");
        QTEST(desk.typedText(notepad), "typed");
    }

    // The pause answer is cancel, and the pause meanwhile moves the focus elsewhere. The run must
    // stop before b, show the main window once with true (AppWasMinimised), and give the focus
    // back to the target. It must also leave AbortRequested at 0.
    void cancelledPauseEndsTheRunAndRefocusesTheTarget() {
        const WindowHandle other = desk.createWindow("Other");
        player->TargetWindow = notepad;
        player->AppWasMinimised = 1;
        host.onPause = [&] {
            desk.setForeground(other);
        };
        host.pauseAnswers = {false};
        play("a<PAUSE:010,010stop>b");
        QCOMPARE(desk.typedText(notepad), u"a"_qs);
        QCOMPARE(host.mainWindowShows, std::vector<bool>{true});
        QCOMPARE(desk.foregroundWindow(), notepad);
        QCOMPARE(player->AbortRequested, std::uint8_t(0));
    }

    void cancelledPauseInARepeatPassLetsTheCallerGoOn() {
        // The first answer is for the extra pass's pause, the second for the inline pass's pause.
        host.pauseAnswers = {false, true};
        play("<REPEAT:0002>a<PAUSE>b<ENDREP>c");
        // The extra pass ends at its cancelled pause; the inline pass resumes and the text goes on.
        QCOMPARE(desk.typedText(notepad), u"aabc"_qs);
    }

    // Caps lock is restored once, when the outermost run ends, not after each repeat pass, so
    // exactly one Caps press appears.
    void capsLockComesBackOnceAtTheOutermostEnd() {
        player->CapsLockWasOn = 1; // the playback switched it off before the run
        play("<REPEAT:0003>a<I><ENDREP>");
        QCOMPARE(desk.typedText(notepad), u"a1a2a3"_qs);
        QVERIFY(desk.capsLockOn());
        QCOMPARE(QString::fromStdString(desk.describeEvents()).count(u"Caps*:dn"_qs), 1);
    }

    // While another window is in front, typing stalls. It resumes only when notepad returns at
    // pump 100, and nothing leaks into the other window.
    void frontWindowOnlyHaltsWhileAnotherWindowIsInFront() {
        const WindowHandle other = desk.createWindow("Other");
        player->FrontWindowOnly = 1;
        player->FrontWindow = notepad;
        desk.setForeground(other);
        int pumps = 0;
        desk.setPumpHook([&] {
            if (++pumps == 100)
                desk.setForeground(notepad);
        });
        play("abc");
        QCOMPARE(desk.typedText(notepad), u"abc"_qs);
        QCOMPARE(desk.typedText(other), QString());
        QVERIFY(pumps >= 100);
    }

    // When the front window no longer exists, the playback ends and raises the abort flag instead
    // of typing elsewhere.
    void frontWindowThatClosesEndsThePlayback() {
        const WindowHandle other = desk.createWindow("Other");
        player->FrontWindowOnly = 1;
        player->FrontWindow = notepad;
        desk.setForeground(other);
        desk.destroyWindow(notepad);
        play("abc");
        QCOMPARE(desk.typedText(other), QString());
        QCOMPARE(player->AbortRequested, std::uint8_t(1));
    }

    // DOHOOK removes and reinstalls the hook exactly once, and the text after it still plays.
    void doHookReinstallsTheKeyboardHook() {
        play("<DOHOOK>x");
        QCOMPARE(host.unhooks, 1);
        QCOMPARE(host.hooks, 1);
        QCOMPARE(desk.typedText(notepad), u"x"_qs);
    }

    // RepeatBody keeps the text between REPEAT and ENDREP as a NUL-terminated string.
    void repeatBodyIsKept() {
        play("<REPEAT:0002>abc<ENDREP>");
        QCOMPARE(QString::fromLatin1(player->RepeatBody.data()), u"abc"_qs);
    }

    // Texts a user can write by mistake: the run ends in order and never reads past its text.
    void badTexts_data() {
        QTest::addColumn<QByteArray>("macro");
        const char* tags[] = {"<PAUSE:100,200message>",
                              "<PAUSE2:100,200message\x02T\x01>",
                              "<DELAY:00.01>",
                              "<ALT:065>",
                              "<ALT4:0065>",
                              "<REPEAT:0002>x<ENDREP>",
                              "<SPKEY:0001>",
                              "<REM:remark>",
                              "<IIII>",
                              "<LEFT ARROW>",
                              "<NUMENTER>",
                              "<KEYP+>"};
        // Each tag is cut at every length from 1 to one short of whole, so every proper prefix
        // becomes its own row.
        for (const char* tag : tags) {
            const QByteArray whole(tag);
            for (int cut = 1; cut < whole.size(); ++cut)
                QTest::addRow("%s cut at %d", tag, cut) << whole.left(cut);
        }
        QTest::addRow("5000 angle brackets") << QByteArray(5000, '<');
        QTest::addRow("tag at the very end") << QByteArray("abc<");
    }

    void badTexts() {
        QFETCH(QByteArray, macro);
        // Copied into a buffer of exactly its length, so a read past the end is caught by the sanitizer.
        const auto buffer = std::make_unique<char[]>(static_cast<std::size_t>(macro.size()));
        std::memcpy(buffer.get(), macro.constData(), static_cast<std::size_t>(macro.size()));
        play(std::string_view(buffer.get(), static_cast<std::size_t>(macro.size())));
        // At least one pump shows that the run reached its message processing instead of bailing
        // out early.
        QVERIFY(desk.pumpCount() > 0);
    }

    void fiveThousandAngleBracketsAreTyped() {
        // None of the brackets starts a valid tag, so each one is typed as itself.
        play(std::string(5000, '<'));
        QCOMPARE(desk.typedText(notepad), QString(5000, u'<'));
    }

    // Keys the user holds (the hot key he presses while a timed macro types) would change or take what
    // the macro types: each key waits until they are up, and arrives as itself.
    void userKeysHeldMeanwhile_data() {
        QTest::addColumn<int>("key");
        QTest::addRow("Ctrl") << int(vk::Control);
        QTest::addRow("Shift") << int(vk::Shift);
        QTest::addRow("a hot key's letter") << int('S');
    }
    void userKeysHeldMeanwhile() {
        QFETCH(int, key);
        const auto held = static_cast<std::uint8_t>(key);
        long pressedAt = -1;
        desk.setPumpHook([&] {
            // The pressedAt check makes the key go down only once, right after the first character
            // appears. It is released 30 pumps later.
            if (pressedAt < 0 && desk.typedText(notepad) == u"a"_qs) {
                desk.setPhysicalKeyDown(held, true);
                pressedAt = desk.pumpCount();
            }
            if (pressedAt >= 0 && desk.pumpCount() == pressedAt + 30)
                desk.setPhysicalKeyDown(held, false);
        });
        play("abc<TAB>d");
        QCOMPARE(desk.typedText(notepad), u"abc\td"_qs);
        // Passing pressedAt + 30 shows that typing waited for the release instead of sending keys
        // while the user's key was down.
        QVERIFY(desk.pumpCount() > pressedAt + 30);
    }

    // A key that stays down (stuck) holds the typing up once, for the hot-key road's ten seconds.
    void aStuckUserKeyHoldsTheTypingUpOnce() {
        desk.setPhysicalKeyDown('Q', true);
        const auto start = desk.monotonicMs();
        play("abc");
        const auto waited = desk.monotonicMs() - start;
        QCOMPARE(desk.typedText(notepad), u"abc"_qs);
        // With three characters, a ten-second wait per key would exceed 11000 ms, so the upper
        // bound proves a single wait.
        QVERIFY2(waited >= 10000 && waited < 11000, qPrintable(QString::number(waited)));
    }

    // A desktop without a spare key cannot type what its layout lacks: the user is told once, however
    // many such characters there are, and the rest of the text still comes.
    void charactersWithoutAKeyToLendAreReportedOnce() {
        desk.setNoSpareKeys(true);
        // The é and ALT4:0241 both lack a key, and the second play adds another. A single message
        // across both DoMacro calls shows the report is remembered between runs.
        play("a\xE9<ALT4:0241>b");
        play("\xFC");
        QCOMPARE(desk.typedText(notepad), u"ab"_qs);
        QCOMPARE(host.messages.size(), std::size_t(1));
        QCOMPARE(host.messages[0].first, std::string("Vexaro"));
    }

    // A 6000-character body is longer than the stored copy. Both passes still type all of it, 2 ×
    // 6000 = 12000 characters, while RepeatBody holds only kMaxMacroText.
    void repeatBodyLongerThanTheRecordPlaysWhole() {
        const std::string body(6000, 'x');
        play("<REPEAT:0002>" + body + "<ENDREP>");
        QCOMPARE(desk.typedText(notepad).size(), 12000);
        QCOMPARE(std::string_view(player->RepeatBody.data()).size(), kMaxMacroText);
    }
};

QTEST_GUILESS_MAIN(TestInterpreter)
#include "tst_interpreter.moc"
