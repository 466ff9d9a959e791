// The hook's passive grabs on a real X server. A table of many combinations is grabbed with one sync for
// the whole table; a combination another client holds, in any one lock variant, is still told apart
// from its neighbours: the hook leaves every variant of it to that client, holds all the others, and
// takes it once the other client has let go.

// Qt first: Xlib's macros (Bool, Status) break Qt headers included after it.
#include <QTest>

#include "inputtap/key_grabs.h"
#include "platform/x11/x11_display.h"
#include "tests/e2e/support/text_target_client.h"
#include "tests/e2e/support/x_session.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <memory>
#include <set>
#include <vector>

using namespace vx;
using namespace vx::inputtap;

namespace {

struct Combination {
    KeySym keysym;
    unsigned mods; // Modifier bits
};

} // namespace

class TestKeyGrabs : public QObject {
    Q_OBJECT

    std::unique_ptr<test::XSession> session;
    Display* hook = nullptr;  // the hook's connection, with the program's error trap
    Display* rival = nullptr; // another program
    Display* probe = nullptr; // tries whether a combination is free
    TapKeymap keymap;

    // F1..F12, each with Ctrl, Ctrl+Alt, Ctrl+Shift and Ctrl+Alt+Shift: 48 combinations.
    static std::vector<Combination> combinations() {
        std::vector<Combination> all;
        for (KeySym k = XK_F1; k <= XK_F12; ++k)
            for (unsigned mods : {unsigned(kCtrl), kCtrl | kAlt, kCtrl | kShift, kCtrl | kAlt | kShift})
                all.push_back({k, mods});
        return all;
    }

    GrabId idOf(const Combination& c) const { return {false, keymap.keycodeOf(c.keysym), c.mods}; }

    bool freeFor(const Combination& c, unsigned lock) {
        return test::combinationFree(probe, c.keysym, keymap.xMask(c.mods) | lock);
    }

private slots:
    void initTestCase() {
        session = std::make_unique<test::XSession>(false);
        QVERIFY2(session->ok(), qPrintable(session->error()));
        hook = platform::x11::openDisplay();
        rival = XOpenDisplay(nullptr);
        probe = XOpenDisplay(nullptr);
        QVERIFY(hook && rival && probe);
        keymap.load(hook);
        QVERIFY(keymap.lockVariants().size() >= 4); // Caps Lock and Num Lock at least
    }

    void cleanupTestCase() {
        for (Display* d : {hook, rival, probe})
            if (d)
                XCloseDisplay(d);
    }

    void cleanup() {
        XUngrabKey(rival, AnyKey, AnyModifier, DefaultRootWindow(rival));
        XSync(rival, False);
    }

    void heldCombinationIsToldApartInOneSync_data() {
        QTest::addColumn<int>("held");      // index into combinations()
        QTest::addColumn<int>("rivalLock"); // index into the lock variants the rival grabs with
        QTest::addRow("the first, no lock") << 0 << 0;
        QTest::addRow("one in the middle, Caps Lock") << 21 << 1;
        QTest::addRow("the last, the last lock variant") << 47 << -1;
    }

    void heldCombinationIsToldApartInOneSync() {
        QFETCH(int, held);
        QFETCH(int, rivalLock);
        const std::vector<Combination> all = combinations();
        const std::vector<unsigned>& locks = keymap.lockVariants();
        const unsigned heldLock =
            locks.at(rivalLock < 0 ? locks.size() - 1 : static_cast<std::size_t>(rivalLock));
        const Combination& taken = all.at(static_cast<std::size_t>(held));
        const Window root = DefaultRootWindow(rival);
        XGrabKey(rival, keymap.keycodeOf(taken.keysym), keymap.xMask(taken.mods) | heldLock, root, False,
                 GrabModeAsync, GrabModeAsync);
        XSync(rival, False);

        GrabTable wanted;
        for (std::size_t i = 0; i < all.size(); ++i)
            wanted[idOf(all[i])] = GrabEntry{kRoleHotKey, static_cast<int>(i)};
        KeyGrabs grabs(hook, DefaultRootWindow(hook));
        grabs.apply(wanted, keymap);

        for (std::size_t i = 0; i < all.size(); ++i) {
            const bool isHeld = static_cast<int>(i) == held;
            QVERIFY2(grabs.holds(idOf(all[i])) != isHeld,
                     qPrintable(QStringLiteral("combination %1").arg(i)));
            if (!isHeld) {
                QVERIFY2(!freeFor(all[i], locks.back()), qPrintable(QStringLiteral("combination %1").arg(i)));
                continue;
            }
            // Every variant the rival does not hold is free: the hook let go of the ones it got.
            for (unsigned lock : locks)
                if (lock != heldLock)
                    QVERIFY2(freeFor(taken, lock), qPrintable(QStringLiteral("lock variant %1").arg(lock)));
        }
        QVERIFY(grabs.refused() == std::set<GrabId>{idOf(taken)});

        // The rival lets go. The same table applied again leaves the combination alone, however late:
        // it is tried again only when told that something changed.
        XUngrabKey(rival, keymap.keycodeOf(taken.keysym), keymap.xMask(taken.mods) | heldLock, root);
        XSync(rival, False);
        grabs.apply(wanted, keymap);
        QVERIFY(!grabs.holds(idOf(taken)));
        QVERIFY(freeFor(taken, heldLock));
        grabs.retryRefused();
        grabs.apply(wanted, keymap);
        QVERIFY(grabs.refused().empty());
        QVERIFY(grabs.holds(idOf(taken)));
        for (unsigned lock : locks)
            QVERIFY(!freeFor(taken, lock));

        // Released all together, nothing is left held.
        grabs.releaseAll();
        for (const Combination& c : all)
            QVERIFY(freeFor(c, 0));
    }

    // A combination that is no longer wanted is let go in the same pass that grabs the new ones.
    void changedTableSwapsTheGrabs() {
        const std::vector<Combination> all = combinations();
        GrabTable first, second;
        for (std::size_t i = 0; i < all.size(); ++i)
            (i % 2 == 0 ? first : second)[idOf(all[i])] = GrabEntry{kRoleHotKey, static_cast<int>(i)};
        KeyGrabs grabs(hook, DefaultRootWindow(hook));
        grabs.apply(first, keymap);
        grabs.apply(second, keymap);
        for (std::size_t i = 0; i < all.size(); ++i) {
            const bool wanted = i % 2 == 1;
            QCOMPARE(grabs.holds(idOf(all[i])), wanted);
            QCOMPARE(freeFor(all[i], 0), !wanted);
        }
    }
};

QTEST_GUILESS_MAIN(TestKeyGrabs)
#include "tst_key_grabs.moc"
