// The first window of a first start takes the keyboard by itself: the file association question is
// answered with keys alone, without a click, whether the window manager was up before the program (the
// program started from a terminal) or came up after the question was shown (a session whose window
// manager is slow to start, or that starts the programs of its autostart together with it).

// Qt first: Xlib's macros (Bool, Status) break Qt headers included after it.
#include <QFile>
#include <QTest>

#include "tests/e2e/support/test_macros.h"
#include "tests/e2e/support/vexaro_desktop.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <memory>

using namespace vx;
using namespace vx::test;

namespace {

// Whether the process shows a window with that title on screen that no window manager has taken on
// (before one runs nobody lists the windows).
bool showsWindow(Display* display, qint64 pid, const QString& title) {
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return false;
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    bool found = false;
    for (unsigned i = 0; i < count && !found; ++i) {
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(display, children[i], &attributes) || attributes.map_state != IsViewable)
            continue;
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format,
                               &items, &after, &data) == Success &&
            data && items == 1) {
            char* name = nullptr;
            found = static_cast<qint64>(*reinterpret_cast<unsigned long*>(data)) == pid &&
                    XFetchName(display, children[i], &name) && name && QString::fromUtf8(name) == title;
            if (name)
                XFree(name);
        }
        if (data)
            XFree(data);
    }
    if (children)
        XFree(children);
    return found;
}

} // namespace

class TestVexaroStartFocus : public QObject {
    Q_OBJECT
    std::unique_ptr<VexaroDesktop> desktop;
    bool windowManagerUp = false;

private slots:
    void initTestCase() {
        desktop = std::make_unique<VexaroDesktop>(false);
        QVERIFY2(desktop->ok(), qPrintable(desktop->error()));
    }
    void cleanupTestCase() { desktop.reset(); }

    // Enter answers Yes (the default button), Alt+N No; then the main window comes up.
    void theQuestionAtStartAnswersKeysAlone_data() {
        QTest::addColumn<bool>("managerAfterQuestion");
        QTest::addColumn<bool>("yes");
        // First: the desktop starts without a window manager.
        QTest::addRow("window manager after the question, Alt+N") << true << false;
        QTest::addRow("window manager first, from a terminal, Enter") << false << true;
    }
    void theQuestionAtStartAnswersKeysAlone() {
        QFETCH(bool, managerAfterQuestion);
        QFETCH(bool, yes);
        if (managerAfterQuestion && windowManagerUp)
            QSKIP("the desktop's window manager runs already");
        if (!managerAfterQuestion && !windowManagerUp)
            QVERIFY(windowManagerUp = desktop->startWindowManager());
        XProbe& probe = desktop->probe();
        const auto user = desktop->newUser();
        QVERIFY(user->setSetting("Dialogs", "Ask File Association", 1));
        const QString file = user->path(QStringLiteral("macros.vxm"));
        QVERIFY(writeMacroFile(file, {{"Greeting", "Ctrl+Alt+Shift+G", "hello"}}));
        std::unique_ptr<TextTarget> terminal;
        if (!managerAfterQuestion) {
            // The terminal the user typed the command into.
            terminal = desktop->activeTarget(QStringLiteral("Terminal"));
            QVERIFY(terminal);
            probe.press({XK_Return});
        }

        VexaroProcess vexaro(*user, {QStringLiteral("/F"), file});
        const QString caption = QStringLiteral("Vexaro");
        QVERIFY2(waitFor(
                     [&] {
                         return showsWindow(probe.display(), vexaro.pid(), caption) ||
                                probe.findWindow(caption, vexaro.pid(), true);
                     },
                     15000),
                 qPrintable(vexaro.output()));
        if (managerAfterQuestion)
            QVERIFY(windowManagerUp = desktop->startWindowManager());
        const auto question = probe.waitForWindow(caption, vexaro.pid(), true, 15000);
        QVERIFY2(question, qPrintable(probe.describeWindows() + vexaro.output()));
        // A user looks at the box before he answers: the window manager may mark it active a moment
        // before the keyboard focus is there.
        waitFor([&] { return probe.holdsKeyboard(question->id); }, 5000);
        if (yes)
            probe.press({XK_Return});
        else
            probe.press({XK_Alt_L, XK_n});

        QVERIFY2(desktop->dialogGone(caption, vexaro.pid()),
                 qPrintable(QStringLiteral("active 0x%1; ").arg(probe.activeWindow(), 0, 16) +
                            probe.describeWindows()));
        QVERIFY2(vexaro.waitUntilReady(), qPrintable(vexaro.output()));
        QVERIFY2(waitFor([&] { return vexaro.mainWindow().has_value(); }, 10000),
                 qPrintable(probe.describeWindows()));
        // The program is ready before the question is answered: the association follows the answer.
        const QString entry = user->path(QStringLiteral("home/.local/share/applications/vexaro.desktop"));
        if (yes)
            QVERIFY(waitFor([&] { return QFile::exists(entry); }, 10000));
        else
            QVERIFY(!QFile::exists(entry));
        QVERIFY(waitFor([&] { return !anyKeyDown(probe.display()); }, 5000));
    }
};

QTEST_GUILESS_MAIN(TestVexaroStartFocus)
#include "tst_vexaro_start_focus.moc"
