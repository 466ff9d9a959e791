// The keyboard left as the user had it, on the real X11 road: hot keys pressed with lock keys on and let
// go in any order type their whole text, and afterwards no key is down, the lock keys are as they were
// and every keycode lent for a character is given back.

// Qt first: Xlib's macros (Bool, Status) break Qt headers included after it.
#include <QTest>
#include <QThread>

#include "tests/e2e/support/test_macros.h"
#include "tests/e2e/support/vexaro_desktop.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>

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
};

QTEST_GUILESS_MAIN(TestVexaroKeyboard)
#include "tst_vexaro_keyboard.moc"
