// Hot keys the desktop keeps, in the real vexaro under Xvfb with openbox and a tray panel, beside an xterm
// and another program's text window: a client of the test's own holds Ctrl+Alt+Up Arrow on the root
// window in every lock variant, as a window manager holds its desktop-switching keys. The hot-key picker
// draws that key's row in red and asks before it is taken, and its test of the rows leaves every
// combination as it found it; a macro on the key is told, once, as one that cannot play, however often
// the key is pressed, while the other macros play. Afterwards no key is down and the keymap is as before.

// Qt first: Xlib's macros (Bool, Status) break Qt headers included after it.
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include "tests/e2e/support/test_macros.h"
#include "tests/e2e/support/vexaro_desktop.h"

#include "platform/x11/root_grabs.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <memory>

using namespace vx;
using namespace vx::test;

namespace {

constexpr unsigned kCtrlAlt = ControlMask | Mod1Mask;

// Another program that takes a key combination for itself on the root window, in every lock variant, for
// as long as it lives.
class HeldCombination {
public:
    HeldCombination(KeySym keysym, unsigned modifiers) : m_display(XOpenDisplay(nullptr)) {
        if (!m_display)
            return;
        const Window root = DefaultRootWindow(m_display);
        const KeyCode key = XKeysymToKeycode(m_display, keysym);
        for (unsigned lock : platform::x11::GrabMasks::read(m_display).lockVariants)
            XGrabKey(m_display, key, modifiers | lock, root, False, GrabModeAsync, GrabModeAsync);
        XSync(m_display, False);
    }
    ~HeldCombination() {
        if (m_display)
            XCloseDisplay(m_display);
    }
    HeldCombination(const HeldCombination&) = delete;
    HeldCombination& operator=(const HeldCombination&) = delete;
    bool ok() const { return m_display != nullptr; }

private:
    Display* m_display;
};

// The red pixels (a reserved key's text) in the rows of the window drawn in the selection's colour.
int redInSelectedRows(const std::vector<std::uint32_t>& pixels, int width) {
    const auto channel = [](std::uint32_t p, int shift) {
        return static_cast<int>(p >> shift & 0xFF);
    };
    const auto bluish = [&](std::uint32_t p) {
        const int r = channel(p, 16), g = channel(p, 8), b = channel(p, 0);
        return b > 150 && b > r + 80 && b > g + 30;
    };
    const auto red = [&](std::uint32_t p) {
        return channel(p, 16) > 200 && channel(p, 8) < 60 && channel(p, 0) < 60;
    };
    int found = 0;
    const int rows = width > 0 ? static_cast<int>(pixels.size()) / width : 0;
    for (int y = 0; y < rows; ++y) {
        const auto line = pixels.begin() + static_cast<std::ptrdiff_t>(y) * width;
        if (std::count_if(line, line + width, bluish) >= 100)
            found += static_cast<int>(std::count_if(line, line + width, red));
    }
    return found;
}

} // namespace

class TestVexaroDesktopKeys : public QObject {
    Q_OBJECT
    std::unique_ptr<VexaroDesktop> desktop;
    std::unique_ptr<XSession::Panel> panel;
    XProbe* probe = nullptr;
    QProcess terminal;
    std::unique_ptr<TextTarget> notes;
    int spareKeycodes = 0;

    // Types into the list of the picker to find a row by its name, as a user looks a key up there.
    void typeIntoTheList(const QString& text) {
        for (const QChar c : text) {
            if (c == QLatin1Char('+'))
                probe->press({XK_Shift_L, XK_equal});
            else
                probe->type(QString(c));
        }
    }

private slots:
    void initTestCase() {
        desktop = std::make_unique<VexaroDesktop>();
        QVERIFY2(desktop->ok(), qPrintable(desktop->error()));
        probe = &desktop->probe();
        panel = desktop->newPanel();
        QVERIFY(panel->ok());
        const QString xterm = QStandardPaths::findExecutable(QStringLiteral("xterm"));
        QVERIFY2(!xterm.isEmpty(), "xterm is missing: run scripts/install-deps");
        terminal.start(xterm, {QStringLiteral("-title"), QStringLiteral("Terminal")});
        QVERIFY(terminal.waitForStarted(5000));
        QVERIFY2(probe->waitForWindow(QStringLiteral("Terminal"), 0, std::nullopt, 15000),
                 qPrintable(probe->describeWindows()));
        notes = desktop->activeTarget(QStringLiteral("Notes"));
        QVERIFY(notes);
        spareKeycodes = emptyKeycodeCount(probe->display());
    }
    void cleanupTestCase() {
        terminal.terminate();
        terminal.waitForFinished(5000);
        notes.reset();
        panel.reset();
        desktop.reset();
    }
    void cleanup() {
        QVERIFY(waitFor([&] { return !anyKeyDown(probe->display()); }, 5000));
        QCOMPARE(emptyKeycodeCount(probe->display()), spareKeycodes);
    }

    void pickerShowsTheHeldKeyInRedAndAsks() {
        const HeldCombination held(XK_Up, kCtrlAlt);
        QVERIFY(held.ok());
        const auto user = desktop->newUser();
        const QString file = user->path(QStringLiteral("macros.vxm"));
        QVERIFY(writeMacroFile(file, {{"Signature", "Ctrl+Alt+Shift+S", "Best regards"}}));
        VexaroProcess vexaro(*user, {QStringLiteral("/F"), file, QStringLiteral("/A0")});
        QVERIFY2(vexaro.waitUntilReady(), qPrintable(vexaro.output()));
        QVERIFY2(vexaro.activeMainWindow(), qPrintable(probe->describeWindows()));
        const qint64 pid = vexaro.pid();
        HookShare& share = vexaro.share();

        probe->press({XK_Alt_L, XK_k});
        probe->press({XK_a});
        const auto picker = desktop->activeDialog(QStringLiteral("Add HotKey"), pid);
        QVERIFY2(picker, qPrintable(probe->describeWindows() + vexaro.output()));
        QVERIFY(waitFor([&] { return share.SecWndOn == 1; }, 5000));
        // Pressed in the entry field the key would reach the other program: the user looks it up in the
        // list instead.
        probe->press({XK_Tab});
        QVERIFY(waitFor([&] { return share.SecWndOn == 0; }, 5000));
        typeIntoTheList(QStringLiteral("ctrl+alt+up"));
        int red = 0;
        const bool shownRed = waitFor(
            [&] {
                red = redInSelectedRows(probe->screenPixels(picker->id), probe->width(picker->id));
                return red > 0;
            },
            5000, 50);
        if (!shownRed)
            probe->saveScreenshot(picker->id, desktop->tempPath() + QStringLiteral("/picker.png"));
        QVERIFY2(shownRed, "the selected row is not drawn in red");

        // Enter Keystrokes asks first; No keeps the dialog, with the keys in the entry field.
        probe->press({XK_Return});
        QVERIFY2(
            desktop->messageSays(QStringLiteral("Vexaro"), pid,
                                 QStringLiteral("Ctrl+Alt+Up Arrow is currently reserved by the desktop.")),
            qPrintable(probe->describeWindows() + vexaro.output()));
        probe->press({XK_Alt_L, XK_n});
        QVERIFY(waitFor([&] { return !probe->findWindow(QStringLiteral("Vexaro"), pid, true); }, 5000));
        QVERIFY(waitFor([&] { return share.SecWndOn == 1; }, 5000));
        probe->press({XK_Tab});
        QVERIFY(waitFor([&] { return share.SecWndOn == 0; }, 5000));
        probe->press({XK_Escape});
        QVERIFY(desktop->dialogGone(QStringLiteral("Add HotKey"), pid));

        // The picker's test of the rows let go of everything at once and took nothing from anyone.
        QVERIFY(!combinationFree(probe->display(), XK_Up, kCtrlAlt));
        QVERIFY(combinationFree(probe->display(), XK_q, kCtrlAlt | ShiftMask));
        QVERIFY(combinationFree(probe->display(), XK_space, 0));
    }

    void aMacroOnAHeldKeyIsToldOnce_data() {
        QTest::addColumn<bool>("hidden");
        QTest::addRow("the main window in front") << false;
        QTest::addRow("hidden to the tray, the user in another window") << true;
    }
    void aMacroOnAHeldKeyIsToldOnce() {
        QFETCH(bool, hidden);
        const HeldCombination held(XK_Up, kCtrlAlt);
        QVERIFY(held.ok());
        const auto user = desktop->newUser();
        const QString file = user->path(QStringLiteral("macros.vxm"));
        QVERIFY(writeMacroFile(
            file, {{"Switch", "Ctrl+Alt+Up Arrow", "up"}, {"Signature", "Ctrl+Alt+Shift+S", "sig"}}));
        QVERIFY(notes->activate());
        VexaroProcess vexaro(
            *user, {QStringLiteral("/F"), file, hidden ? QStringLiteral("/HIDE") : QStringLiteral("/A0")});
        QVERIFY2(vexaro.waitUntilReady(), qPrintable(vexaro.output()));
        const qint64 pid = vexaro.pid();
        QVERIFY2(
            desktop->messageSays(QStringLiteral("Vexaro"), pid,
                                 QStringLiteral("Ctrl+Alt+Up Arrow is held by the desktop: another program "
                                                "takes this key for itself, so macros on it cannot play.")),
            qPrintable(probe->describeWindows() + vexaro.output()));
        probe->press({XK_Return});
        QVERIFY(waitFor([&] { return !probe->findWindow(QStringLiteral("Vexaro"), pid, true); }, 5000));
        // The keys go back where they were: the main window, or the other program's window it left alone.
        if (hidden) {
            QVERIFY2(waitFor([&] { return probe->holdsKeyboard(notes->window()); }, 5000),
                     qPrintable(probe->describeWindows()));
            QVERIFY(!vexaro.mainWindow());
        } else {
            QVERIFY2(vexaro.activeMainWindow(), qPrintable(probe->describeWindows()));
            QVERIFY(notes->activate());
        }

        // The key goes to the program that holds it, as often as it is pressed, and nothing more is said;
        // the other macro plays. The hook has handled the presses once the signature is typed after them.
        const QString before = notes->text();
        for (int i = 0; i < 3; ++i)
            probe->press({XK_Control_L, XK_Alt_L, XK_Up});
        desktop->pressCtrlAltShift(XK_s);
        QCOMPARE(notes->waitForText(before + QStringLiteral("sig")), before + QStringLiteral("sig"));
        QVERIFY(waitFor([&] { return vexaro.share().PlaybackRunning == 0; }, 5000));
        QVERIFY2(!probe->findWindow(QStringLiteral("Vexaro"), pid, true),
                 qPrintable(probe->describeWindows()));
        QVERIFY(probe->holdsKeyboard(notes->window()));
    }
};

QTEST_GUILESS_MAIN(TestVexaroDesktopKeys)
#include "tst_vexaro_desktop_keys.moc"
