// The notification-area icon of the real program under Xvfb, with tint2 as the panel that holds the
// tray: the icon's three pictures as the screen shows them, the tray menu by mouse and keyboard, suspend
// letting the hot keys through to the program in front and resume taking them back, a right click that
// stops a playing macro, and the main window found again from the icon. Without a tray the main window
// keeps its task-bar button and the user is told once. A message at start leaves a window hidden as it
// started.

// Qt first: Xlib's macros (Bool, Status) break Qt headers included after it.
#include <QProcess>
#include <QTest>

#include "tests/e2e/support/test_macros.h"
#include "tests/e2e/support/vexaro_desktop.h"

#include <X11/keysym.h>

#include <cstdlib>
#include <memory>

using namespace vx;
using namespace vx::test;

namespace {

enum class Picture { None, Normal, Running, Disabled };

const char* nameOf(Picture p) {
    switch (p) {
    case Picture::Normal:
        return "normal";
    case Picture::Running:
        return "running";
    case Picture::Disabled:
        return "disabled";
    case Picture::None:
        break;
    }
    return "none";
}

// The picture by its colours: blue while idle, green while playing, grey with a red badge while
// suspended.
Picture pictureOf(const std::vector<std::uint32_t>& pixels) {
    int blue = 0, green = 0, grey = 0, red = 0;
    for (const std::uint32_t p : pixels) {
        const int r = int(p >> 16 & 0xFF), g = int(p >> 8 & 0xFF), b = int(p & 0xFF);
        if (b > r + 60 && b > g + 30)
            ++blue;
        else if (g > r + 60 && g > b + 40)
            ++green;
        else if (r > g + 80 && r > b + 80)
            ++red;
        else if (std::abs(r - g) < 12 && std::abs(g - b) < 12 && r > 100)
            ++grey;
    }
    const int n = static_cast<int>(pixels.size());
    if (n == 0)
        return Picture::None;
    if (blue > n / 4 && green + red < n / 20)
        return Picture::Normal;
    if (green > n / 4 && blue + red < n / 20)
        return Picture::Running;
    if (grey > n / 8 && red > 4 && blue + green < n / 20)
        return Picture::Disabled;
    return Picture::None;
}

} // namespace

class TestVexaroTray : public QObject {
    Q_OBJECT
    std::unique_ptr<VexaroDesktop> desktop;
    XProbe* probe = nullptr;

    QString macroFile(const VexaroUser& user) {
        const QString file = user.path(QStringLiteral("macros.vxm"));
        if (!writeMacroFile(file, {{"Space", "Shift+Space", "played"},
                                   {"Slow", "Ctrl+Alt+Shift+W", "w<DELAY:02.00>w"},
                                   {"Stopped", "Ctrl+Alt+Shift+X", "a<DELAY:20.00>b"}}))
            qWarning("cannot write %s", qPrintable(file));
        return file;
    }
    unsigned long trayIcon(const VexaroProcess& vexaro) {
        unsigned long icon = 0;
        waitFor([&] { return (icon = probe->trayIcon(vexaro.pid())) != 0; }, 10000, 10);
        return icon;
    }
    // Waits until the icon shows the picture; false (and the picture it shows) when it does not.
    bool shows(unsigned long icon, Picture expected, int timeoutMs = 5000) {
        Picture last = Picture::None;
        const bool ok =
            waitFor([&] { return (last = pictureOf(probe->screenPixels(icon))) == expected; }, timeoutMs, 20);
        if (!ok)
            qWarning("the icon shows the %s picture, not the %s one", nameOf(last), nameOf(expected));
        return ok;
    }
    // Opens the tray menu with a right click and chooses an entry by its underlined letter. A second right
    // press soon after the first is a double click to Qt, which the icon passes over: the user clicks
    // again. The menu takes the keyboard a moment after it shows; the letter is pressed once it has it (a
    // letter pressed before goes nowhere, one pressed twice may reach the window that gets the focus).
    bool chooseFromTrayMenu(const VexaroProcess& vexaro, unsigned long icon, unsigned long letter,
                            const QString& shot = {}) {
        probe->dropFocus();
        bool open = false;
        for (int attempt = 0; attempt < 5 && !open; ++attempt) {
            probe->click(icon, 3);
            open = waitFor([&] { return probe->openMenu(vexaro.pid()) != 0; }, 600);
        }
        if (!open || !waitFor([&] { return probe->keyboardGrabbed(); }, 5000, 10))
            return false;
        if (!shot.isEmpty())
            screenshot(shot, 260, 200);
        probe->press({letter});
        return waitFor([&] { return probe->openMenu(vexaro.pid()) == 0; }, 5000);
    }

    // With VX_SCREENSHOTS naming a folder, the lower right corner of the screen (the tray, and its menu
    // when open) goes there as a picture, for the documentation.
    static void screenshot(const QString& name, int width, int height) {
        const QString folder = qEnvironmentVariable("VX_SCREENSHOTS");
        if (folder.isEmpty())
            return;
        const QString crop = u"%1x%2+%3+%4"_qs.arg(width).arg(height).arg(1024 - width).arg(768 - height);
        QProcess::execute(u"import"_qs, {u"-window"_qs, u"root"_qs, u"-crop"_qs, crop, folder + u'/' + name});
    }

private slots:
    void initTestCase() {
        desktop = std::make_unique<VexaroDesktop>();
        QVERIFY2(desktop->ok(), qPrintable(desktop->error()));
        probe = &desktop->probe();
    }
    void cleanupTestCase() { desktop.reset(); }

    // The icon shows each state; suspend from its menu lets the hot key reach the window in front, resume
    // takes it back; a left click brings the hidden main window.
    void iconShowsTheStateAndSuspends() {
        const auto panel = desktop->newPanel();
        QVERIFY(panel->ok());
        const auto user = desktop->newUser();
        VexaroProcess vexaro(*user, {QStringLiteral("/F"), macroFile(*user), QStringLiteral("/HIDE")});
        QVERIFY2(vexaro.waitUntilReady(), qPrintable(vexaro.output()));
        const unsigned long icon = trayIcon(vexaro);
        QVERIFY2(icon, "no icon in the tray");
        QVERIFY(shows(icon, Picture::Normal));
        screenshot(u"tray-normal.png"_qs, 160, 30);
        QVERIFY(!vexaro.mainWindow()); // hidden: the icon finds it

        const auto target = desktop->activeTarget(QStringLiteral("Letter"));
        QVERIFY(target);
        desktop->pressCtrlAltShift(XK_w);
        QVERIFY(waitFor([&] { return vexaro.share().PlaybackRunning == 1; }, 5000));
        QVERIFY(shows(icon, Picture::Running, 1500));
        screenshot(u"tray-playing.png"_qs, 160, 30);
        QCOMPARE(target->waitForText(u"ww"_qs), u"ww"_qs);
        QVERIFY(shows(icon, Picture::Normal));

        QVERIFY(chooseFromTrayMenu(vexaro, icon, XK_s, u"tray-menu.png"_qs)); // "&Suspend Vexaro"
        // The choice is carried out once the menu has closed: the block says so a moment later.
        QVERIFY(waitFor([&] { return vexaro.share().Suspended == 1; }, 5000));
        QVERIFY(shows(icon, Picture::Disabled));
        screenshot(u"tray-suspended.png"_qs, 160, 30);
        QVERIFY(target->activate());
        probe->press({XK_Shift_L, XK_space}); // the program in front has the key now
        QCOMPARE(target->waitForText(u"ww "_qs), u"ww "_qs);

        QVERIFY(chooseFromTrayMenu(vexaro, icon, XK_s)); // "Re&sume Vexaro"
        QVERIFY(waitFor([&] { return vexaro.share().Suspended == 0; }, 5000));
        QVERIFY(shows(icon, Picture::Normal));
        QVERIFY(target->activate());
        probe->press({XK_Shift_L, XK_space});
        QCOMPARE(target->waitForText(u"ww played"_qs), u"ww played"_qs);

        probe->click(icon, 1);
        QVERIFY2(vexaro.activeMainWindow(), qPrintable(probe->describeWindows()));
        // Off the task bar, as an activation key keeps it; the icon and the key find it.
        QVERIFY(probe->hasState(vexaro.mainWindow()->id, "_NET_WM_STATE_SKIP_TASKBAR"));
    }

    // A right click while a macro plays stops it instead of opening the menu.
    void rightClickStopsAPlayingMacro() {
        const auto panel = desktop->newPanel();
        QVERIFY(panel->ok());
        const auto user = desktop->newUser();
        VexaroProcess vexaro(*user, {QStringLiteral("/F"), macroFile(*user), QStringLiteral("/HIDE")});
        QVERIFY2(vexaro.waitUntilReady(), qPrintable(vexaro.output()));
        const unsigned long icon = trayIcon(vexaro);
        QVERIFY(icon);
        const auto target = desktop->activeTarget(QStringLiteral("Letter"));
        QVERIFY(target);
        desktop->pressCtrlAltShift(XK_x);
        QCOMPARE(target->waitForText(u"a"_qs), u"a"_qs);
        QVERIFY(shows(icon, Picture::Running));
        probe->click(icon, 3);
        QVERIFY2(waitFor([&] { return vexaro.share().PlaybackRunning == 0; }, 5000), "still playing");
        QCOMPARE(probe->openMenu(vexaro.pid()), 0ul);
        QCOMPARE(target->waitForText(u"a"_qs, 500), u"a"_qs); // the rest of the macro never came
        QVERIFY(shows(icon, Picture::Normal));
    }

    // Without a tray: the user is told once; the main window leaves the screen to its task-bar button (it
    // is minimised, not hidden), at start with /HIDE as when another window takes the focus, and the
    // activation key still brings it.
    void withoutATrayTheWindowKeepsItsTaskBarButton() {
        const auto user = desktop->newUser();
        QVERIFY(user->setSetting("Dialogs", "No Tray Told", 0));
        const QString file = macroFile(*user);
        {
            VexaroProcess vexaro(*user, {QStringLiteral("/F"), file});
            QVERIFY2(desktop->activeDialog(QStringLiteral("Vexaro"), vexaro.pid()),
                     qPrintable(probe->describeWindows() + vexaro.output()));
            probe->press({XK_Return});
            QVERIFY(desktop->dialogGone(QStringLiteral("Vexaro"), vexaro.pid()));
            QVERIFY2(vexaro.waitUntilReady(), qPrintable(vexaro.output()));
            std::optional<ClientWindow> main;
            QVERIFY(waitFor([&] { return (main = vexaro.mainWindow()).has_value(); }, 10000));
            QVERIFY(waitFor([&] { return probe->holdsKeyboard(main->id); }, 10000));
            const auto target = desktop->activeTarget(QStringLiteral("Letter"));
            QVERIFY(target);
            QVERIFY2(waitFor([&] { return probe->hasState(main->id, "_NET_WM_STATE_HIDDEN"); }, 10000),
                     qPrintable(u"not minimised; "_qs + probe->describeWindows() + vexaro.output()));
            QVERIFY(vexaro.mainWindow().has_value());
            QVERIFY(!probe->hasState(main->id, "_NET_WM_STATE_SKIP_TASKBAR"));
            probe->press({XK_Control_L, XK_Up});
            QVERIFY(waitFor([&] { return probe->holdsKeyboard(main->id); }, 10000));
            QVERIFY(!probe->hasState(main->id, "_NET_WM_STATE_HIDDEN"));
        }
        // Told once: the next start says nothing, and "/HIDE" starts it minimised on the task bar, while the
        // user works in another window.
        const auto other = desktop->activeTarget(QStringLiteral("Other"));
        QVERIFY(other);
        VexaroProcess again(*user, {QStringLiteral("/F"), file, QStringLiteral("/HIDE")});
        QVERIFY2(again.waitUntilReady(), qPrintable(again.output()));
        std::optional<ClientWindow> main;
        QVERIFY(waitFor([&] { return (main = again.mainWindow()).has_value(); }, 10000));
        QVERIFY(waitFor([&] { return probe->hasState(main->id, "_NET_WM_STATE_HIDDEN"); }, 10000));
        QVERIFY(!probe->hasState(main->id, "_NET_WM_STATE_SKIP_TASKBAR"));
        QVERIFY2(!probe->findWindow(QStringLiteral("Vexaro"), again.pid(), true), "told again");
    }

    // "/A0" over a saved activation key with "Show Editor" off starts the window out of sight, and
    // leaves no key to bring it: the tray icon finds it, or, without a tray, its task-bar button.
    void withoutAKeyTheWindowIsStillFound_data() {
        QTest::addColumn<bool>("withTray");
        QTest::addRow("tray") << true;
        QTest::addRow("no tray") << false;
    }
    void withoutAKeyTheWindowIsStillFound() {
        QFETCH(bool, withTray);
        std::unique_ptr<XSession::Panel> panel;
        if (withTray) {
            panel = desktop->newPanel();
            QVERIFY(panel->ok());
        }
        const auto user = desktop->newUser();
        QVERIFY(user->setSetting("Misc", "Show Editor", 0));
        QVERIFY(user->setSetting("Misc", "Program Hot Key", 1));
        const auto other = desktop->activeTarget(QStringLiteral("Other"));
        QVERIFY(other);
        VexaroProcess vexaro(*user, {QStringLiteral("/F"), macroFile(*user), QStringLiteral("/A0")});
        QVERIFY2(vexaro.waitUntilReady(), qPrintable(vexaro.output()));
        if (withTray) {
            const unsigned long icon = trayIcon(vexaro);
            QVERIFY2(icon, "no icon in the tray");
            QVERIFY(!vexaro.mainWindow());
            probe->click(icon, 1);
        } else {
            std::optional<ClientWindow> main;
            QVERIFY2(waitFor([&] { return (main = vexaro.mainWindow()).has_value(); }, 10000),
                     qPrintable(probe->describeWindows()));
            QVERIFY(waitFor([&] { return probe->hasState(main->id, "_NET_WM_STATE_HIDDEN"); }, 10000));
            QVERIFY(!probe->hasState(main->id, "_NET_WM_STATE_SKIP_TASKBAR"));
            QVERIFY(probe->activate(main->id)); // as a click on its task-bar button does
        }
        QVERIFY2(waitFor(
                     [&] {
                         const auto main = vexaro.mainWindow();
                         return main && probe->holdsKeyboard(main->id) &&
                                !probe->hasState(main->id, "_NET_WM_STATE_HIDDEN");
                     },
                     10000),
                 qPrintable(probe->describeWindows()));
    }

    // With "Use Tray" off and an activation key on a desktop with a tray, a message at start (here: the file
    // types could not be associated) leaves the window hidden as "/HIDE" asked; the activation key brings it.
    void aMessageAtStartLeavesTheHiddenWindowHidden() {
        const auto panel = desktop->newPanel(); // a desktop with a tray: else the window starts minimised
        QVERIFY(panel->ok());
        const auto user = desktop->newUser();
        QVERIFY(user->setSetting("Misc", "Use Tray", 0));
        QVERIFY(user->setSetting("Misc", "Program Hot Key", 1)); // Ctrl+Up
        QVERIFY(user->setSetting("Dialogs", "Ask File Association", 1));
        // A file where the desktop's data folder should be: the association cannot be written.
        const QString data = user->path(QStringLiteral("not a folder"));
        QVERIFY(QFile(data).open(QIODevice::WriteOnly));
        user->setVariable(QStringLiteral("XDG_DATA_HOME"), data);
        const auto other = desktop->activeTarget(QStringLiteral("Other"));
        QVERIFY(other);
        VexaroProcess vexaro(*user, {QStringLiteral("/F"), macroFile(*user), QStringLiteral("/HIDE")});
        const auto question = desktop->activeDialog(QStringLiteral("Vexaro"), vexaro.pid());
        QVERIFY2(question, qPrintable(probe->describeWindows() + vexaro.output()));
        probe->press({XK_Return}); // Yes: associate
        // Then the message that it failed, on top.
        QVERIFY2(waitFor(
                     [&] {
                         const auto box = probe->findWindow(QStringLiteral("Vexaro"), vexaro.pid(), true);
                         return box && box->id != question->id && probe->holdsKeyboard(box->id);
                     },
                     10000),
                 qPrintable(probe->describeWindows() + vexaro.output()));
        QVERIFY(!vexaro.mainWindow());
        probe->press({XK_Return});
        QVERIFY(desktop->dialogGone(QStringLiteral("Vexaro"), vexaro.pid()));
        QVERIFY2(vexaro.waitUntilReady(), qPrintable(vexaro.output()));
        QVERIFY2(!waitFor([&] { return vexaro.mainWindow().has_value(); }, 1000),
                 qPrintable(probe->describeWindows()));
        QVERIFY(other->activate());
        probe->press({XK_Control_L, XK_Up});
        QVERIFY2(vexaro.activeMainWindow(), qPrintable(probe->describeWindows()));
    }
};

QTEST_GUILESS_MAIN(TestVexaroTray)
#include "tst_vexaro_tray.moc"
