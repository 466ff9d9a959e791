// Macro commands that reach beyond the keyboard, played by the real vexaro under a private Xvfb with
// openbox: launching a program and typing into its window, placing and sizing it and activating the
// first window again; a window wait that times out; the abort key in a long delay; the pause key's box
// and resuming with the macro's own hot key; a web address handed to the desktop's opener.

// Qt first: Xlib's macros (Bool, Status) break Qt headers included after it.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>

#include "tests/e2e/support/test_macros.h"
#include "tests/e2e/support/vexaro_desktop.h"

#include <X11/keysym.h>

#include <memory>

using namespace vx;
using namespace vx::test;

class TestVexaroCommands : public QObject {
    Q_OBJECT
    std::unique_ptr<VexaroDesktop> desktop;
    XProbe* probe = nullptr;

    // Vexaro running on a file of these macros, hidden, as the user's own start would have it.
    std::unique_ptr<VexaroProcess> startWith(const VexaroUser& user, const std::vector<TestMacro>& macros) {
        const QString file = user.path(QStringLiteral("macros.vxm"));
        if (!writeMacroFile(file, macros))
            return nullptr;
        auto vexaro = std::make_unique<VexaroProcess>(
            user, QStringList{QStringLiteral("/F"), file, QStringLiteral("/HIDE")});
        if (!vexaro->waitUntilReady()) {
            qWarning("vexaro did not come up: %s", qPrintable(vexaro->output()));
            return nullptr;
        }
        return vexaro;
    }
    // The default abort key: Scroll Lock held while Pause goes down.
    void pressAbortKey() {
        probe->keyDown(XK_Scroll_Lock);
        probe->press({XK_Pause});
        probe->keyUp(XK_Scroll_Lock);
        probe->sync();
    }

private slots:
    void initTestCase() {
        desktop = std::make_unique<VexaroDesktop>();
        QVERIFY2(desktop->ok(), qPrintable(desktop->error()));
        probe = &desktop->probe();
    }

    void cleanupTestCase() { desktop.reset(); }

    // A macro starts a program of its own, waits for its window, types into it, places and sizes it
    // and goes back to the first window to type there. The program does not ask for the focus itself:
    // one that does may be granted it by the window manager after the macro has moved on.
    void launchTypePlaceAndActivate() {
        const auto user = desktop->newUser();
        const QString launchedOut = user->path(QStringLiteral("launched.txt"));
        const std::string macro = "<LAUNCHNO:00Launched Pad<LAUNCH:" VX_TEXT_TARGET
                                  "<PARAM>--passive --title \"Launched Pad\" --out " +
                                  launchedOut.toStdString() +
                                  ">launched text<WPOS:0100,0120Launched Pad><WSIZE:0500,0300Launched Pad>"
                                  "<ACTIVATE:First Pad>back";
        const auto vexaro = startWith(*user, {{"Launch", "Ctrl+Alt+Shift+L", macro}});
        QVERIFY(vexaro);
        const auto first = desktop->activeTarget(QStringLiteral("First Pad"));
        QVERIFY(first);
        desktop->pressCtrlAltShift(XK_l);
        QCOMPARE(first->waitForText(QStringLiteral("back"), 15000), QStringLiteral("back"));
        TextTarget launched(launchedOut);
        QVERIFY2(launched.ok(), qPrintable(launched.error()));
        QCOMPARE(launched.waitForText(QStringLiteral("launched text")), QStringLiteral("launched text"));
        const Rect placed{100, 120, 600, 420};
        QVERIFY2(waitFor([&] { return probe->frameRect(launched.window()) == placed; }, 5000),
                 qPrintable(probe->frameText(launched.window())));
        QCOMPARE(probe->activeWindow(), first->window());
    }

    // A window that does not come to the front in time: the wait tells so in an on-top message captioned
    // "Vexaro", and the rest of the macro is not played.
    void windowWaitTimesOut() {
        const auto user = desktop->newUser();
        const auto vexaro = startWith(
            *user, {{"Wait", "Ctrl+Alt+Shift+W", "before<WAITWIN2:0:1:Never Seen Window\x01>after"}});
        QVERIFY(vexaro);
        const auto target = desktop->activeTarget(QStringLiteral("Letter"));
        QVERIFY(target);
        // Timed from the key press, which comes before the wait for certain: the target may show the
        // text typed before the wait late on a busy machine.
        QElapsedTimer waited;
        waited.start();
        desktop->pressCtrlAltShift(XK_w);
        QCOMPARE(target->waitForText(QStringLiteral("before")), QStringLiteral("before"));
        const auto message = probe->waitForWindow(QStringLiteral("Vexaro"), vexaro->pid(), true, 10000);
        QVERIFY2(message, qPrintable(probe->describeWindows()));
        QVERIFY(waited.elapsed() >= 1000); // the wait gave the window its second
        QVERIFY(probe->hasState(message->id, "_NET_WM_STATE_ABOVE"));
        QVERIFY(probe->activate(message->id));
        probe->press({XK_Return});
        QVERIFY(desktop->dialogGone(QStringLiteral("Vexaro"), vexaro->pid()));
        QVERIFY(waitFor([&] { return vexaro->share().PlaybackRunning == 0; }, 5000));
        QCOMPARE(target->waitForText(QStringLiteral("before"), 300), QStringLiteral("before"));
    }

    // The abort key (Scroll Lock held while Pause goes down, the default) ends a macro in the middle of
    // a minute's delay.
    void abortKeyEndsALongDelay() {
        const auto user = desktop->newUser();
        const auto vexaro = startWith(*user, {{"Slow", "Ctrl+Alt+Shift+D", "one<DELAY:60.00>two"}});
        QVERIFY(vexaro);
        const auto target = desktop->activeTarget(QStringLiteral("Letter"));
        QVERIFY(target);
        desktop->pressCtrlAltShift(XK_d);
        QCOMPARE(target->waitForText(QStringLiteral("one")), QStringLiteral("one"));
        QCOMPARE(vexaro->share().PlaybackRunning, std::uint8_t(1));
        pressAbortKey();
        QVERIFY(waitFor([&] { return vexaro->share().PlaybackRunning == 0; }, 10000));
        QCOMPARE(target->waitForText(QStringLiteral("one"), 300), QStringLiteral("one"));
        probe->press({XK_Scroll_Lock}); // as it was
    }

    // A macro aborted while it holds a key down lets it go: the user's keyboard is not left with Shift
    // held.
    void abortReleasesHeldKeys() {
        const auto user = desktop->newUser();
        const auto vexaro = startWith(*user, {{"Held", "Ctrl+Alt+Shift+D", "<SHFD>ab<DELAY:60.00>cd<SHFU>"}});
        QVERIFY(vexaro);
        const auto target = desktop->activeTarget(QStringLiteral("Letter"));
        QVERIFY(target);
        desktop->pressCtrlAltShift(XK_d);
        QCOMPARE(target->waitForText(QStringLiteral("AB")), QStringLiteral("AB"));
        pressAbortKey();
        QVERIFY(waitFor([&] { return vexaro->share().PlaybackRunning == 0; }, 10000));
        QVERIFY(waitFor([&] { return !anyKeyDown(probe->display()); }, 5000));
        probe->press({XK_z});
        QCOMPARE(target->waitForText(QStringLiteral("ABz")), QStringLiteral("ABz"));
        probe->press({XK_Scroll_Lock}); // as it was
    }

    // The pause key (Super+` by default) halts the playing macro in the pause box, captioned with the
    // macro's hot key; the macro stays halted past the end of its delay, and its own hot key resumes it.
    void pauseKeyHaltsUntilTheHotKey() {
        const auto user = desktop->newUser();
        const auto vexaro = startWith(*user, {{"Two parts", "Ctrl+Alt+Shift+P", "first<DELAY:01.50>second"}});
        QVERIFY(vexaro);
        const auto target = desktop->activeTarget(QStringLiteral("Letter"));
        QVERIFY(target);
        desktop->pressCtrlAltShift(XK_p);
        QCOMPARE(target->waitForText(QStringLiteral("first")), QStringLiteral("first"));
        QElapsedTimer sinceFirst;
        sinceFirst.start();
        probe->press({XK_Super_L, XK_grave});
        const QString title = QStringLiteral("Pause (Ctrl+Alt+Shift+P)");
        const auto box = probe->waitForWindow(title, vexaro->pid(), true, 10000);
        QVERIFY2(box, qPrintable(probe->describeWindows()));
        QVERIFY(probe->hasState(box->id, "_NET_WM_STATE_ABOVE"));
        // Past the end of the delay, nothing more comes while the box is up.
        const int rest = 2000 - static_cast<int>(sinceFirst.elapsed());
        QVERIFY(!waitFor([&] { return target->text() != QStringLiteral("first"); }, std::max(rest, 300)));
        QVERIFY(probe->findWindow(title, vexaro->pid(), true));
        QVERIFY(target->activate());
        desktop->pressCtrlAltShift(XK_p);
        QVERIFY(desktop->dialogGone(title, vexaro->pid()));
        QCOMPARE(target->waitForText(QStringLiteral("firstsecond")), QStringLiteral("firstsecond"));
        QVERIFY(waitFor([&] { return vexaro->share().PlaybackRunning == 0; }, 5000));
    }

    // A web address goes to the desktop's opener (xdg-open), with "http://" put in front of an address
    // without a scheme.
    void webAddressGoesToTheOpener_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("opened");
        QTest::addRow("no scheme") << QStringLiteral("example.org/page?a=1&b=2")
                                   << QStringLiteral("http://example.org/page?a=1&b=2");
        QTest::addRow("https") << QStringLiteral("https://secure.example.org/x y")
                               << QStringLiteral("https://secure.example.org/x y");
    }
    void webAddressGoesToTheOpener() {
        QFETCH(QString, address);
        QFETCH(QString, opened);
        const auto user = desktop->newUser();
        const QString bin = user->path(QStringLiteral("bin"));
        const QString log = user->path(QStringLiteral("opened.txt"));
        QVERIFY(QDir().mkpath(bin));
        QFile opener(bin + QStringLiteral("/xdg-open"));
        QVERIFY(opener.open(QIODevice::WriteOnly));
        opener.write("#!/bin/sh\nprintf '%s|%s\\n' \"$#\" \"$1\" >> '" + log.toUtf8() + "'\n");
        opener.close();
        QVERIFY(opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        user->prependPath(bin);
        const auto vexaro =
            startWith(*user, {{"Web", "Ctrl+Alt+Shift+H", "<HTTP:" + address.toStdString() + ">done"}});
        QVERIFY(vexaro);
        const auto target = desktop->activeTarget(QStringLiteral("Letter"));
        QVERIFY(target);
        desktop->pressCtrlAltShift(XK_h);
        QCOMPARE(target->waitForText(QStringLiteral("done")), QStringLiteral("done"));
        QFile record(log);
        QVERIFY(waitFor([&] { return record.exists() && record.size() > 0; }, 5000));
        QVERIFY(record.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(record.readAll()), QStringLiteral("1|") + opened + QLatin1Char('\n'));
    }

    // A desktop whose opener starts no browser (xdg-open's status 3, "no method available", as on a
    // desktop without one): the macro halts and says so, instead of typing on into the window in front.
    void aBrowserThatDoesNotStartIsTold() {
        const auto user = desktop->newUser();
        const QString bin = user->path(QStringLiteral("bin"));
        QVERIFY(QDir().mkpath(bin));
        QFile opener(bin + QStringLiteral("/xdg-open"));
        QVERIFY(opener.open(QIODevice::WriteOnly));
        opener.write("#!/bin/sh\necho \"xdg-open: no method available for opening '$1'\" >&2\nexit 3\n");
        opener.close();
        QVERIFY(opener.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        user->prependPath(bin);
        const int spareKeycodes = emptyKeycodeCount(probe->display());
        const auto vexaro = startWith(*user, {{"Web", "Ctrl+Alt+Shift+H", "<HTTP:example.org>done"}});
        QVERIFY(vexaro);
        const auto target = desktop->activeTarget(QStringLiteral("Letter"));
        QVERIFY(target);
        desktop->pressCtrlAltShift(XK_h);
        QVERIFY2(desktop->messageSays(
                     QStringLiteral("Vexaro"), vexaro->pid(),
                     QStringLiteral("The web page, \"http://example.org\", could not be opened: no "
                                    "web browser started for it (the desktop's opener, xdg-open, "
                                    "ended with status 3).\nThe macro will be halted.")),
                 qPrintable(probe->describeWindows()));
        probe->press({XK_Return});
        QVERIFY(desktop->dialogGone(QStringLiteral("Vexaro"), vexaro->pid()));
        QCOMPARE(target->waitForText(QStringLiteral("done"), 1000), QString());
        QVERIFY(waitFor([&] { return !anyKeyDown(probe->display()); }, 5000));
        QCOMPARE(emptyKeycodeCount(probe->display()), spareKeycodes);
    }
};

QTEST_GUILESS_MAIN(TestVexaroCommands)
#include "tst_vexaro_commands.moc"
