// The keyboard left as the user had it, on the real X11 road: hot keys pressed with lock keys on and let
// go in any order type their whole text, and afterwards no key is down, the lock keys are as they were
// and every keycode lent for a character is given back; a hot key another program held works once that
// program lets go.

// Qt first: Xlib's macros (Bool, Status) break Qt headers included after it.
#include <QDate>
#include <QTest>
#include <QThread>

#include "platform/message_queue.h"
#include "scheduler/day_value.h"
#include "scheduler/schedule_block.h"
#include "tests/e2e/support/test_macros.h"
#include "tests/e2e/support/vexaro_desktop.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace vx;
using namespace vx::test;

namespace {

constexpr const char* kLetterMacro = "Hello World, rare RR words.";
const QString kLetterTyped = QStringLiteral("Hello World, rare RR words.");

// How the user lets go of a hot key he has held for a moment.
enum class Release { LetterFirst, ModifiersFirst, LetterLater };

// What tells vexaro that the combination another program held may be free.
enum class Freed { OtherEnds, UserPresses, FileReadAgain };

// 49 distinct characters of Windows-1252 that the US keymap has no key for.
const QString kOffKeymap = QStringLiteral("àáâãäåæçèéêëìíîïðñòóôõöøùúûüýþÿÀÁÂÃÄÅÆÇÈÉÊËÌÍÎÏ€");

std::string cp1252(const QString& text) {
    std::string bytes;
    for (const QChar c : text)
        bytes += c == QChar(0x20AC) ? '\x80' : static_cast<char>(c.unicode());
    return bytes;
}

bool keyDown(Display* display, unsigned long keysym) {
    const KeyCode kc = XKeysymToKeycode(display, keysym);
    char bits[32] = {};
    XQueryKeymap(display, bits);
    return kc && (bits[kc / 8] & (1 << (kc % 8)));
}

// The keycodes without a keysym now, the lowest first.
std::vector<KeyCode> emptyKeycodes(Display* display) {
    int minKey = 0, maxKey = 0, perKey = 0;
    XDisplayKeycodes(display, &minKey, &maxKey);
    KeySym* syms = XGetKeyboardMapping(display, static_cast<KeyCode>(minKey), maxKey - minKey + 1, &perKey);
    std::vector<KeyCode> empty;
    for (int kc = minKey; kc <= maxKey; ++kc) {
        bool any = false;
        for (int i = 0; i < perKey; ++i)
            any = any || syms[(kc - minKey) * perKey + i] != NoSymbol;
        if (!any)
            empty.push_back(static_cast<KeyCode>(kc));
    }
    XFree(syms);
    return empty;
}

void setKeysym(Display* display, KeyCode keycode, KeySym keysym) {
    KeySym syms[1] = {keysym};
    XChangeKeyboardMapping(display, keycode, 1, syms, 1);
    XSync(display, False);
}

} // namespace

Q_DECLARE_METATYPE(Release)
Q_DECLARE_METATYPE(Freed)

class TestVexaroKeyboard : public QObject {
    Q_OBJECT
    std::unique_ptr<VexaroDesktop> desktop;
    XProbe* probe = nullptr;
    int emptyAtStart = 0;

    // Every lock key the test switched on is switched off again, whatever the test's outcome.
    struct LocksOff {
        XProbe& probe;
        ~LocksOff() {
            for (const unsigned long key : {XK_Caps_Lock, XK_Num_Lock})
                if (probe.lockOn(key))
                    probe.press({key});
        }
    };

    // The keyboard as the test found it: no key down, the spare keycodes empty.
    bool keyboardAsFound() {
        return waitFor([&] { return !anyKeyDown(probe->display()); }, 5000) &&
               waitFor([&] { return emptyKeycodeCount(probe->display()) == emptyAtStart; }, 5000);
    }

private slots:
    void initTestCase() {
        desktop = std::make_unique<VexaroDesktop>();
        QVERIFY2(desktop->ok(), qPrintable(desktop->error()));
        probe = &desktop->probe();
        emptyAtStart = emptyKeycodeCount(probe->display());
    }

    void cleanupTestCase() { desktop.reset(); }

    // Held for a moment as a user holds it, then let go in one of three orders: the macro types its
    // whole text in the right case, also when its text holds the hot key's own letter, and the lock keys
    // are as they were.
    void hotKeyWithLockKeys_data() {
        QTest::addColumn<bool>("caps");
        QTest::addColumn<bool>("num");
        QTest::addColumn<Release>("release");
        const struct {
            const char* name;
            bool caps, num;
        } locks[] = {
            {"Caps Lock", true, false}, {"Num Lock", false, true}, {"Caps and Num Lock", true, true}};
        const struct {
            const char* name;
            Release release;
        } orders[] = {{"letter first", Release::LetterFirst},
                      {"modifiers first", Release::ModifiersFirst},
                      {"letter 30 ms after the modifiers", Release::LetterLater}};
        for (const auto& l : locks)
            for (const auto& o : orders)
                QTest::addRow("%s, %s", l.name, o.name) << l.caps << l.num << o.release;
    }
    void hotKeyWithLockKeys() {
        QFETCH(bool, caps);
        QFETCH(bool, num);
        QFETCH(Release, release);
        const auto user = desktop->newUser();
        const QString file = user->path(QStringLiteral("letters.vxm"));
        QVERIFY(writeMacroFile(file, {{"Letters", "Ctrl+Alt+Shift+R", kLetterMacro}}));
        VexaroProcess vexaro(*user, {QStringLiteral("/F"), file, QStringLiteral("/HIDE")});
        QVERIFY2(vexaro.waitUntilReady(), qPrintable(vexaro.output()));
        const auto target = desktop->activeTarget(QStringLiteral("Letter"));
        QVERIFY(target);

        LocksOff locksOff{*probe};
        if (caps)
            probe->press({XK_Caps_Lock});
        if (num)
            probe->press({XK_Num_Lock});
        QCOMPARE(probe->lockOn(XK_Caps_Lock), caps);
        QCOMPARE(probe->lockOn(XK_Num_Lock), num);

        const unsigned long modifiers[] = {XK_Control_L, XK_Alt_L, XK_Shift_L};
        for (const unsigned long key : modifiers)
            probe->keyDown(key);
        probe->keyDown(XK_r);
        probe->sync();
        QThread::msleep(100);
        if (release == Release::LetterFirst)
            probe->keyUp(XK_r);
        for (const unsigned long key : modifiers)
            probe->keyUp(key);
        probe->sync();
        if (release == Release::LetterLater)
            QThread::msleep(30);
        if (release != Release::LetterFirst)
            probe->keyUp(XK_r);
        probe->sync();

        QCOMPARE(target->waitForText(kLetterTyped), kLetterTyped);
        QVERIFY(waitFor([&] { return vexaro.share().PlaybackRunning == 0; }, 5000));
        QVERIFY(waitFor([&] { return probe->lockOn(XK_Caps_Lock) == caps; }, 5000));
        QCOMPARE(probe->lockOn(XK_Num_Lock), num);
        QVERIFY(keyboardAsFound());
    }

    // A combination another program holds stays that program's. Once it lets go, vexaro takes the
    // combination when something says it may be free, never on a timer: the other program ending (its
    // window goes with it), the user pressing the combination (that press reaches the window in front,
    // the next one plays the macro), or the macro file read again.
    void combinationFreedByAnotherProgram_data() {
        QTest::addColumn<Freed>("freed");
        QTest::addRow("the other program ends") << Freed::OtherEnds;
        QTest::addRow("the other program lets go, the user presses it") << Freed::UserPresses;
        QTest::addRow("the other program lets go, the file is read again") << Freed::FileReadAgain;
    }
    void combinationFreedByAnotherProgram() {
        QFETCH(Freed, freed);
        const unsigned ctrlAltShift = ControlMask | Mod1Mask | ShiftMask;
        Display* other = XOpenDisplay(nullptr);
        QVERIFY(other);
        struct Closer {
            Display*& display;
            ~Closer() {
                if (display)
                    XCloseDisplay(display);
            }
        } closer{other};
        const Window otherWindow =
            XCreateSimpleWindow(other, DefaultRootWindow(other), 0, 0, 50, 50, 0, 0, 0);
        XMapWindow(other, otherWindow);
        const KeyCode r = XKeysymToKeycode(other, XK_r);
        XGrabKey(other, r, ctrlAltShift, DefaultRootWindow(other), False, GrabModeAsync, GrabModeAsync);
        XSync(other, False);

        const auto user = desktop->newUser();
        const QString file = user->path(QStringLiteral("held.vxm"));
        QVERIFY(writeMacroFile(
            file, {{"Letters", "Ctrl+Alt+Shift+R", kLetterMacro}, {"Second", "Ctrl+Alt+Shift+S", "second"}}));
        VexaroProcess vexaro(*user, {QStringLiteral("/F"), file, QStringLiteral("/HIDE")});
        QVERIFY2(vexaro.waitUntilReady(), qPrintable(vexaro.output()));
        // The user is told that the macro on the held key cannot play.
        QVERIFY2(desktop->messageSays(QStringLiteral("Vexaro"), vexaro.pid(),
                                      QStringLiteral("Ctrl+Alt+Shift+R is held by the desktop")),
                 qPrintable(probe->describeWindows() + vexaro.output()));
        probe->press({XK_Return});
        QVERIFY(
            waitFor([&] { return !probe->findWindow(QStringLiteral("Vexaro"), vexaro.pid(), true); }, 5000));
        const auto target = desktop->activeTarget(QStringLiteral("Letter"));
        QVERIFY(target);
        Display* display = probe->display();
        // Its grabs are taken, all in one pass: the free combination is held, of the other one vexaro
        // kept no lock variant.
        QVERIFY(waitFor([&] { return !combinationFree(display, XK_s, ctrlAltShift); }, 5000));
        QVERIFY(combinationFree(display, XK_r, ctrlAltShift | LockMask));

        if (freed == Freed::OtherEnds) {
            XCloseDisplay(other);
            other = nullptr;
        } else {
            XUngrabKey(other, r, ctrlAltShift, DefaultRootWindow(other));
            XSync(other, False);
            // Longer than any retry on a timer would wait: the combination stays free until told.
            QVERIFY(!waitFor([&] { return !combinationFree(display, XK_r, ctrlAltShift); }, 2500, 100));
            if (freed == Freed::UserPresses)
                desktop->pressCtrlAltShift(XK_r);
            else // the message that makes vexaro read its file again and show its window
                QVERIFY(platform::messageQueue().postMessage(vexaro.mainWnd(), WM_USER + 0x200, 0, 0));
        }
        QVERIFY(waitFor([&] { return !combinationFree(display, XK_r, ctrlAltShift); }, 10000));
        // The window shown on the message takes the focus once the window manager lists it; the target
        // takes it back only after that, or the window's request would take it away again.
        if (freed == Freed::FileReadAgain)
            QVERIFY2(vexaro.activeMainWindow(), qPrintable(probe->describeWindows()));
        QVERIFY(target->activate());
        desktop->pressCtrlAltShift(XK_r);
        QCOMPARE(target->waitForText(kLetterTyped), kLetterTyped);
        QVERIFY(waitFor([&] { return vexaro.share().PlaybackRunning == 0; }, 5000));
        QVERIFY(keyboardAsFound());
    }

    // Killed while a macro holds keys down, the program leaves them down on the X server (XTest key state
    // outlives its client); the next start lets them up before anything else, and the user's typing comes
    // out as typed.
    void killedWhileHoldingKeys_data() {
        QTest::addColumn<QString>("macro");
        QTest::addColumn<QList<unsigned long>>("held");
        QTest::addRow("Shift") << QStringLiteral("<SHFD>abc<DELAY:20.00>def<SHFU>")
                               << QList<unsigned long>{XK_Shift_L};
        QTest::addRow("Ctrl, Alt and Shift")
            << QStringLiteral("abc<CTLD><ALTD><SHFD><DELAY:20.00><SHFU><ALTU><CTLU>")
            << QList<unsigned long>{XK_Control_L, XK_Alt_L, XK_Shift_L};
    }
    void killedWhileHoldingKeys() {
        QFETCH(QString, macro);
        QFETCH(QList<unsigned long>, held);
        const auto user = desktop->newUser();
        const QString file = user->path(QStringLiteral("held.vxm"));
        QVERIFY(writeMacroFile(file, {{"Held", "Ctrl+Alt+Shift+H", macro.toStdString()}}));
        {
            VexaroProcess killed(*user, {QStringLiteral("/F"), file, QStringLiteral("/HIDE")});
            QVERIFY2(killed.waitUntilReady(), qPrintable(killed.output()));
            const auto target = desktop->activeTarget(QStringLiteral("Letter"));
            QVERIFY(target);
            desktop->pressCtrlAltShift(XK_h);
            QVERIFY(waitFor([&] { return target->text().size() == 3; }, 5000));
            QVERIFY(waitFor(
                [&] {
                    for (const unsigned long key : held)
                        if (!keyDown(probe->display(), key))
                            return false;
                    return true;
                },
                5000));
            killed.killHard();
        }
        QVERIFY2(keyDown(probe->display(), held.front()), "the killed program's keys went up by themselves");
        VexaroProcess next(*user, {QStringLiteral("/F"), file, QStringLiteral("/HIDE")});
        QVERIFY2(next.waitUntilReady(), qPrintable(next.output()));
        QVERIFY(keyboardAsFound());
        const auto target = desktop->activeTarget(QStringLiteral("Letter"));
        QVERIFY(target);
        probe->press({XK_a});
        probe->press({XK_b});
        probe->press({XK_1});
        QCOMPARE(target->waitForText(QStringLiteral("ab1")), QStringLiteral("ab1"));
    }

    // Killed while it types characters the keymap has no key for, the program leaves keycodes lent; the
    // next start gives them all back, and a text of more such characters than there are spare keycodes
    // then types in full.
    void killedWhileLendingKeycodes() {
        const auto user = desktop->newUser();
        const QString file = user->path(QStringLiteral("lent.vxm"));
        QVERIFY(writeMacroFile(file, {{"Slow", "Ctrl+Alt+Shift+K", "<SPKEY:0020>" + cp1252(kOffKeymap)},
                                      {"Fast", "Ctrl+Alt+Shift+F", cp1252(kOffKeymap)}}));
        {
            VexaroProcess killed(*user, {QStringLiteral("/F"), file, QStringLiteral("/HIDE")});
            QVERIFY2(killed.waitUntilReady(), qPrintable(killed.output()));
            const auto target = desktop->activeTarget(QStringLiteral("Letter"));
            QVERIFY(target);
            desktop->pressCtrlAltShift(XK_k);
            QVERIFY(waitFor([&] { return target->text().size() >= 20; }, 10000));
            killed.killHard();
        }
        QVERIFY2(emptyKeycodeCount(probe->display()) < emptyAtStart, "no keycode was lent at the kill");
        VexaroProcess next(*user, {QStringLiteral("/F"), file, QStringLiteral("/HIDE")});
        QVERIFY2(next.waitUntilReady(), qPrintable(next.output()));
        QVERIFY(keyboardAsFound());
        const auto target = desktop->activeTarget(QStringLiteral("Letter"));
        QVERIFY(target);
        desktop->pressCtrlAltShift(XK_f);
        QCOMPARE(target->waitForText(kOffKeymap), kOffKeymap);
        QVERIFY(keyboardAsFound());
    }

    // With a single spare keycode left to lend (another program took the others), every character still
    // arrives: the injector waits for the target to read each one before it lends the keycode again.
    void oneSpareKeycodeLeft() {
        Display* display = probe->display();
        std::vector<KeyCode> taken = emptyKeycodes(display);
        QVERIFY(taken.size() > 2);
        taken.erase(taken.begin(), taken.begin() + 2); // the marker's key and one spare stay empty
        struct GiveBack {
            Display* display;
            const std::vector<KeyCode>& keycodes;
            ~GiveBack() {
                for (const KeyCode kc : keycodes)
                    setKeysym(display, kc, NoSymbol);
            }
        } giveBack{display, taken};
        for (std::size_t i = 0; i < taken.size(); ++i)
            setKeysym(display, taken[i], XK_F13 + i);

        const auto user = desktop->newUser();
        const QString file = user->path(QStringLiteral("one.vxm"));
        QVERIFY(writeMacroFile(file, {{"Many", "Ctrl+Alt+Shift+M", cp1252(kOffKeymap)}}));
        VexaroProcess vexaro(*user, {QStringLiteral("/F"), file, QStringLiteral("/HIDE")});
        QVERIFY2(vexaro.waitUntilReady(), qPrintable(vexaro.output()));
        const auto target = desktop->activeTarget(QStringLiteral("Letter"));
        QVERIFY(target);
        desktop->pressCtrlAltShift(XK_m);
        QCOMPARE(target->waitForText(kOffKeymap), kOffKeymap);
        QVERIFY(waitFor([&] { return emptyKeycodes(display).size() == 2; }, 5000));
    }

    // The pause box stays on top while the window the macro types into keeps the focus; the paused
    // macro's own hot key, held and let go as a user does, resumes it, and the text after the pause
    // comes whole (not typed while the hot key's keys are still down).
    void pauseBoxLeavesTheTargetActive_data() {
        QTest::addColumn<QString>("macro");
        QTest::addColumn<bool>("pauseKey");
        const QString rest = QStringLiteral("bcdefghijklmnopqrstuvwxyz<DELAY:01.00>XYZ");
        QTest::addRow("pause tag at a place") << QStringLiteral("A<PAUSE:100,100Wait here>") + rest << false;
        QTest::addRow("centred pause tag") << QStringLiteral("A<PAUSE>") + rest << false;
        QTest::addRow("pause key") << QStringLiteral("A<DELAY:01.50>") + rest << true;
    }
    void pauseBoxLeavesTheTargetActive() {
        QFETCH(QString, macro);
        QFETCH(bool, pauseKey);
        const auto user = desktop->newUser();
        const QString file = user->path(QStringLiteral("pause.vxm"));
        QVERIFY(writeMacroFile(file, {{"Paused", "Ctrl+Alt+Shift+P", macro.toStdString()}}));
        VexaroProcess vexaro(*user, {QStringLiteral("/F"), file, QStringLiteral("/HIDE")});
        QVERIFY2(vexaro.waitUntilReady(), qPrintable(vexaro.output()));
        const auto target = desktop->activeTarget(QStringLiteral("Letter"));
        QVERIFY(target);
        desktop->pressCtrlAltShift(XK_p);
        QCOMPARE(target->waitForText(QStringLiteral("A")), QStringLiteral("A"));
        if (pauseKey)
            probe->press({XK_Super_L, XK_grave});
        const QString title = QStringLiteral("Pause (Ctrl+Alt+Shift+P)");
        const auto box = probe->waitForWindow(title, vexaro.pid(), true, 10000);
        QVERIFY2(box, qPrintable(probe->describeWindows()));
        QVERIFY(probe->hasState(box->id, "_NET_WM_STATE_ABOVE"));
        QVERIFY2(!waitFor([&] { return probe->activeWindow() != target->window(); }, 700),
                 "the pause box took the focus");
        QCOMPARE(target->text(), QStringLiteral("A"));

        // The user holds the hot key for a moment; it comes up letter first.
        for (const unsigned long key : {XK_Control_L, XK_Alt_L, XK_Shift_L, XK_p})
            probe->keyDown(key);
        probe->sync();
        QThread::msleep(150);
        for (const unsigned long key : {XK_p, XK_Shift_L, XK_Alt_L, XK_Control_L})
            probe->keyUp(key);
        probe->sync();
        QVERIFY(desktop->dialogGone(title, vexaro.pid()));
        const QString whole = QStringLiteral("AbcdefghijklmnopqrstuvwxyzXYZ");
        QCOMPARE(target->waitForText(whole), whole);
        QCOMPARE(probe->activeWindow(), target->window());
        QVERIFY(waitFor([&] { return vexaro.share().PlaybackRunning == 0; }, 5000));
        QVERIFY(keyboardAsFound());
    }

    // Keys the user holds while a timed macro types: the macro waits for them, and each timed line arrives
    // whole and as written; a hot key pressed meanwhile plays its text between the line's characters. The
    // presses begin in a delay of the line, not at a random instant: a key that goes down within the same
    // tenth of a millisecond as a typed character reaches the server in an order no program can choose
    // (the check before typing and the typing are two requests), so the first press of each round must
    // not race a character.
    void hotKeysDuringATimedMacro() {
        const auto user = desktop->newUser();
        QVERIFY(user->setSetting("Scheduler", "Timer Seconds", 1));
        const QString file = user->path(QStringLiteral("timed.vxm"));
        MacroRecord timed = toRecord(
            {"Every", "", "<SPKEY:0010>the quick brown fox <DELAY:00.60>jumps over the lazy dog<ENTER>"}, 1);
        timed.HotKey = kTimedMacroCode;
        DefaultTimer(timed, QDate::currentDate());
        timed.Indefinite = 1;
        timed.ScheduleKind = KindOther;
        OtherSchedule every{};
        every.IntervalSeconds = 2;
        setKindData(timed.KindData, every);
        QVERIFY(writeMacroFile(file, {timed, toRecord({"Hot", "Ctrl+Alt+Shift+J", "HOT<ENTER>"}, 2)}));
        const auto target = desktop->activeTarget(QStringLiteral("Timed Target"));
        QVERIFY(target);
        VexaroProcess vexaro(*user, {QStringLiteral("/F"), file, QStringLiteral("/HIDE")});
        QVERIFY2(vexaro.waitUntilReady(), qPrintable(vexaro.output()));
        const QString line = QStringLiteral("the quick brown fox jumps over the lazy dog\n");
        const QString half = QStringLiteral("the quick brown fox ");
        QVERIFY(waitFor([&] { return target->text().contains(line); }, 10000));
        const auto held = [&](std::initializer_list<unsigned long> keys, int holdMs, bool letterFirst) {
            for (const unsigned long key : keys) {
                probe->keyDown(key);
                probe->sync();
                QThread::msleep(40);
            }
            QThread::msleep(static_cast<unsigned long>(holdMs));
            std::vector<unsigned long> up(keys.begin(), keys.end()); // the letter last
            if (letterFirst)
                std::reverse(up.begin(), up.end());
            for (const unsigned long key : up)
                probe->keyUp(key);
            probe->sync();
        };
        int presses = 0;
        for (int round = 0; round < 6; ++round) {
            // The line has reached its delay: the presses begin there, fingers finding the keys one by one.
            const int halves = static_cast<int>(target->text().count(half));
            QVERIFY(
                waitFor([&] { return target->text().count(half) > halves && target->text().endsWith(half); },
                        10000, 2));
            QThread::msleep(50);
            if (round % 3 == 2) {
                // Shift and Ctrl held well past the delay's end: the line goes on only when they are up.
                held({XK_Shift_L, XK_Control_L}, 900, false);
            } else {
                held({XK_Control_L, XK_Alt_L, XK_Shift_L, XK_j}, 40, round % 3 == 0);
                ++presses;
            }
        }
        const QString hot = QStringLiteral("HOT\n");
        QVERIFY(waitFor([&] { return target->text().count(hot) == presses; }, 10000));
        QVERIFY(waitFor([&] { return vexaro.share().PlaybackRunning == 0 && target->text().endsWith(line); },
                        10000));
        QString timedOnly = target->text();
        timedOnly.remove(hot);
        const QStringList lines = timedOnly.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QVERIFY(lines.size() >= 6);
        for (const QString& typed : lines)
            QCOMPARE(typed + QLatin1Char('\n'), line);
        QVERIFY(keyboardAsFound());
    }
};

QTEST_GUILESS_MAIN(TestVexaroKeyboard)
#include "tst_vexaro_keyboard.moc"
