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

using namespace vx;
using namespace vx::test;

namespace {

constexpr const char* kLetterMacro = "Hello World, rare RR words.";
const QString kLetterTyped = QStringLiteral("Hello World, rare RR words.");

// How the user lets go of a hot key he has held for a moment.
enum class Release { LetterFirst, ModifiersFirst, LetterLater };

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
};

QTEST_GUILESS_MAIN(TestVexaroKeyboard)
#include "tst_vexaro_keyboard.moc"
