// The main window of the real vexaro under a private Xvfb with openbox: closing it while a macro plays
// only hides or minimises it, and the macro finishes; a first start puts its title bar on the screen;
// stored places and sizes of any value give a window inside the screen; and a window closed maximised
// keeps the size it comes back to.

// Qt first: Xlib's macros (Bool, Status) break Qt headers included after it.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

#include "tests/e2e/support/test_macros.h"
#include "tests/e2e/support/vexaro_desktop.h"

#include <X11/keysym.h>

#include <map>
#include <memory>

using namespace vx;
using namespace vx::test;

namespace {

constexpr int kScreenWidth = 1024, kScreenHeight = 768;

// Where the settings are kept: shared by all users, as the user's test folders make the machine-wide
// hive writable.
QString mainWindowSettings(const VexaroUser& user) {
    return user.path(QStringLiteral("registry/machine/local_machine.reg"));
}

void storeMainWindow(const VexaroUser& user, int left, int top, int width, int height) {
    for (const auto& [name, value] :
         {std::pair{"Left", left}, {"Top", top}, {"Width", width}, {"Height", height}})
        QVERIFY(user.setSetting("Main Window", name, value));
}

// The integer values of the "Main Window" settings as stored.
std::map<QString, qint64> storedMainWindow(const VexaroUser& user) {
    QFile file(mainWindowSettings(user));
    std::map<QString, qint64> values;
    if (!file.open(QIODevice::ReadOnly))
        return values;
    bool inKey = false;
    for (const QByteArray& line : file.readAll().split('\n')) {
        if (line.startsWith('['))
            inKey = line == "[Software\\Corvane\\Vexaro\\Main Window]";
        const QList<QByteArray> parts = line.split('\t');
        if (inKey && parts.size() == 3 && parts[0] == "integer")
            values[QString::fromLatin1(parts[1])] = parts[2].toLongLong();
    }
    return values;
}

} // namespace

class TestVexaroWindow : public QObject {
    Q_OBJECT
    std::unique_ptr<VexaroDesktop> desktop;
    XProbe* probe = nullptr;

    std::unique_ptr<VexaroProcess> start(const VexaroUser& user, QStringList arguments = {}) {
        const QString file = user.path(QStringLiteral("macros.vxm"));
        if (!QFile::exists(file) &&
            !writeMacroFile(file, {{"Two parts", "Ctrl+Alt+Shift+P", "a<DELAY:01.50><ACTIVATE:Letter>b"}}))
            return nullptr;
        auto vexaro =
            std::make_unique<VexaroProcess>(user, QStringList{QStringLiteral("/F"), file} + arguments);
        if (!vexaro->waitUntilReady() || !waitFor([&] { return vexaro->mainWindow().has_value(); }, 10000)) {
            qWarning("vexaro did not come up: %s", qPrintable(vexaro->output() + probe->describeWindows()));
            return nullptr;
        }
        return vexaro;
    }

    bool insideTheScreen(unsigned long window) {
        const Rect r = probe->frameRect(window);
        return r.left >= 0 && r.top >= 0 && r.right <= kScreenWidth && r.bottom <= kScreenHeight &&
               r.width() > 0 && r.height() > 0;
    }

    // "Terminate Vexaro" from the File menu, as a user ends the program.
    bool terminate(VexaroProcess& vexaro) {
        const auto main = vexaro.mainWindow();
        if (!main || !probe->activate(main->id))
            return false;
        probe->press({XK_Alt_L, XK_f});
        if (!waitFor([&] { return probe->openMenu(vexaro.pid()) != 0; }, 5000))
            return false;
        probe->press({XK_t});
        return vexaro.waitForExit(10000) && vexaro.exitCode() == 0;
    }

private slots:
    void initTestCase() {
        desktop = std::make_unique<VexaroDesktop>();
        QVERIFY2(desktop->ok(), qPrintable(desktop->error()));
        probe = &desktop->probe();
    }

    void cleanupTestCase() { desktop.reset(); }

    // With "Use Close" (the default) the close button hides the window (with an activation key and a tray
    // icon) or minimises it (without a key); a macro playing meanwhile finishes, and the program runs on.
    void closeDuringAPlaybackHidesAndTheMacroFinishes_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("minimised");
        QTest::addRow("activation key: hidden") << QStringList{} << false;
        QTest::addRow("no activation key: minimised") << QStringList{QStringLiteral("/A0")} << true;
    }
    void closeDuringAPlaybackHidesAndTheMacroFinishes() {
        QFETCH(QStringList, arguments);
        QFETCH(bool, minimised);
        // The window hides only where its tray icon finds it again.
        std::unique_ptr<XSession::Panel> panel;
        if (!minimised) {
            panel = desktop->newPanel();
            QVERIFY(panel->ok());
        }
        const auto user = desktop->newUser();
        const auto target = desktop->newTarget(QStringLiteral("Letter"));
        QVERIFY(target->ok());
        const auto vexaro = start(*user, arguments);
        QVERIFY(vexaro);
        const unsigned long main = vexaro->mainWindow()->id;
        QVERIFY(probe->activate(main));
        desktop->pressCtrlAltShift(XK_p);
        QVERIFY(waitFor([&] { return vexaro->share().PlaybackRunning != 0; }, 5000));
        probe->close(main); // during the macro's delay
        QVERIFY2(waitFor(
                     [&] {
                         return minimised ? probe->hasState(main, "_NET_WM_STATE_HIDDEN")
                                          : !vexaro->mainWindow();
                     },
                     5000),
                 qPrintable(probe->describeWindows()));
        QCOMPARE(target->waitForText(QStringLiteral("b")), QStringLiteral("b")); // the macro went on
        QVERIFY(waitFor([&] { return vexaro->share().PlaybackRunning == 0; }, 5000));
        QVERIFY(vexaro->running());
        QVERIFY(waitFor([&] { return !anyKeyDown(probe->display()); }, 5000));
    }

    // The first start places the frame at 0, 0: its title bar, with the close button, is on the screen.
    void firstStartShowsTheTitleBar() {
        const auto user = desktop->newUser();
        const auto vexaro = start(*user);
        QVERIFY(vexaro);
        const unsigned long main = vexaro->mainWindow()->id;
        QVERIFY2(waitFor([&] { return probe->frameRect(main).top == 0 && probe->frameRect(main).left == 0; },
                         5000),
                 qPrintable(probe->frameText(main)));
    }

    // Tools > Restore Program Defaults... puts a window the user had moved back at 0, 0 with its title bar
    // on the screen, also where the window hid meanwhile (with a tray, it hides when brisel's question
    // takes the keys, and is placed while withdrawn).
    void restoredDefaultsShowTheTitleBar_data() {
        QTest::addColumn<bool>("tray");
        QTest::addRow("with a tray: placed while hidden") << true;
        QTest::addRow("without a tray: placed while shown") << false;
    }
    void restoredDefaultsShowTheTitleBar() {
        QFETCH(bool, tray);
        std::unique_ptr<XSession::Panel> panel;
        if (tray) {
            panel = desktop->newPanel();
            QVERIFY(panel->ok());
        }
        const int spareKeycodes = emptyKeycodeCount(probe->display());
        const auto user = desktop->newUser();
        storeMainWindow(*user, 300, 200, 600, 400);
        const auto vexaro = start(*user);
        QVERIFY(vexaro);
        const unsigned long main = vexaro->mainWindow()->id;
        QVERIFY2(
            waitFor([&] { return probe->frameRect(main).left == 300 && probe->frameRect(main).top == 200; },
                    5000),
            qPrintable(probe->frameText(main)));
        QVERIFY(probe->activate(main));
        probe->press({XK_Alt_L, XK_t});
        QVERIFY(waitFor([&] { return probe->openMenu(vexaro->pid()) != 0; }, 5000));
        probe->press({XK_d});
        QVERIFY2(desktop->activeDialog(u"Restore Program Defaults"_qs, 0),
                 qPrintable(probe->describeWindows()));
        if (tray)
            QVERIFY2(waitFor([&] { return !vexaro->mainWindow(); }, 5000),
                     qPrintable(probe->describeWindows()));
        probe->press({XK_Return});
        QVERIFY(desktop->dialogGone(u"Restore Program Defaults"_qs, 0));
        QVERIFY2(waitFor(
                     [&] {
                         const Rect frame = probe->frameRect(main);
                         return vexaro->mainWindow() && frame.left == 0 && frame.top == 0 &&
                                frame.width() > 600;
                     },
                     5000),
                 qPrintable(probe->frameText(main) + probe->describeWindows()));
        QVERIFY(insideTheScreen(main));
        QVERIFY(waitFor(
            [&] {
                return !anyKeyDown(probe->display()) && emptyKeycodeCount(probe->display()) == spareKeycodes;
            },
            5000));
    }

    // Stored places and sizes far off or far too large give a window inside the screen, and what is
    // saved at the end lies inside it too.
    void storedGeometryIsKeptOnTheScreen_data() {
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("top");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addRow("largest numbers")
            << int(2147483647) << int(2147483647) << int(2147483647) << int(2147483647);
        QTest::addRow("larger than the screen, off it") << int(3000) << int(-500) << int(5000) << int(4000);
        QTest::addRow("beyond the right and bottom") << int(900) << int(700) << int(400) << int(300);
    }
    void storedGeometryIsKeptOnTheScreen() {
        QFETCH(int, left);
        QFETCH(int, top);
        QFETCH(int, width);
        QFETCH(int, height);
        const auto user = desktop->newUser();
        storeMainWindow(*user, left, top, width, height);
        const auto vexaro = start(*user);
        QVERIFY(vexaro);
        const unsigned long main = vexaro->mainWindow()->id;
        QVERIFY2(waitFor([&] { return insideTheScreen(main); }, 5000), qPrintable(probe->frameText(main)));
        QVERIFY(terminate(*vexaro));
        const auto stored = storedMainWindow(*user);
        QVERIFY(stored.at(u"Left"_qs) >= 0 && stored.at(u"Top"_qs) >= 0);
        QVERIFY(stored.at(u"Left"_qs) + stored.at(u"Width"_qs) <= kScreenWidth);
        QVERIFY(stored.at(u"Top"_qs) + stored.at(u"Height"_qs) <= kScreenHeight);
    }

    // Closed maximised, the window saves the size and place it comes back to, and starts maximised.
    void closedMaximisedKeepsItsNormalSize() {
        const auto user = desktop->newUser();
        storeMainWindow(*user, 100, 80, 600, 400);
        {
            const auto vexaro = start(*user);
            QVERIFY(vexaro);
            const unsigned long main = vexaro->mainWindow()->id;
            QProcess::execute(QStringLiteral("wmctrl"),
                              {QStringLiteral("-i"), QStringLiteral("-r"), QString::number(main),
                               QStringLiteral("-b"), QStringLiteral("add,maximized_vert,maximized_horz")});
            QVERIFY(waitFor([&] { return probe->hasState(main, "_NET_WM_STATE_MAXIMIZED_VERT"); }, 5000));
            QVERIFY(waitFor([&] { return probe->frameRect(main).width() == kScreenWidth; }, 5000));
            QVERIFY(terminate(*vexaro));
        }
        const auto stored = storedMainWindow(*user);
        QCOMPARE(stored.at(u"Maximized"_qs), 1);
        QCOMPARE(stored.at(u"Left"_qs), 100);
        QCOMPARE(stored.at(u"Top"_qs), 80);
        QCOMPARE(stored.at(u"Width"_qs), 600);
        QCOMPARE(stored.at(u"Height"_qs), 400);
        const auto again = start(*user);
        QVERIFY(again);
        QVERIFY(waitFor(
            [&] { return probe->hasState(again->mainWindow()->id, "_NET_WM_STATE_MAXIMIZED_VERT"); }, 5000));
    }
};

QTEST_GUILESS_MAIN(TestVexaroWindow)
#include "tst_vexaro_window.moc"
