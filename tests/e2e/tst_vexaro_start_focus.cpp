// The first window of a first start takes the keyboard by itself: the file association question is
// answered with keys alone, without a click, whether the window manager was up before the program (the
// program started from a terminal) or came up after the question was shown (a session whose window
// manager is slow to start, or that starts the programs of its autostart together with it). Once the
// question closes, the keys are where the user looks: in the main window that came up under it, or back
// in the terminal the program was started from when it starts hidden.

// Qt first: Xlib's macros (Bool, Status) break Qt headers included after it.
#include <QFile>
#include <QTest>

#include "tests/e2e/support/test_macros.h"
#include "tests/e2e/support/vexaro_desktop.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <algorithm>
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

// How the user answers the question.
enum class Answer { Enter, TickedEnter, ClickNo, AltNLater };

class TestVexaroStartFocus : public QObject {
    Q_OBJECT
    std::unique_ptr<VexaroDesktop> desktop;
    std::unique_ptr<XSession::Panel> panel;
    bool windowManagerUp = false;

private slots:
    void initTestCase() {
        desktop = std::make_unique<VexaroDesktop>(false);
        QVERIFY2(desktop->ok(), qPrintable(desktop->error()));
    }
    void cleanupTestCase() {
        panel.reset();
        desktop.reset();
    }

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

    // Started from a terminal, with a GTK editor and a tray panel on the desktop too: once the question
    // closes, the keys go to the window then in front, the main window, or back to the terminal when the
    // window starts hidden. Neither other program gets a key.
    void keysGoToTheWindowInFrontAfterTheQuestion_data() {
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<bool>("hidden");
        QTest::addRow("Yes by Enter") << Answer::Enter << false;
        QTest::addRow("Do not ask ticked, Yes by Enter") << Answer::TickedEnter << false;
        QTest::addRow("No by a click") << Answer::ClickNo << false;
        QTest::addRow("No by Alt+N on a later start") << Answer::AltNLater << false;
        QTest::addRow("/HIDE, Yes by Enter: back to the terminal") << Answer::Enter << true;
    }
    void keysGoToTheWindowInFrontAfterTheQuestion() {
        QFETCH(Answer, answer);
        QFETCH(bool, hidden);
        if (!windowManagerUp)
            QVERIFY(windowManagerUp = desktop->startWindowManager());
        if (!panel) {
            panel = desktop->newPanel();
            QVERIFY(panel->ok());
        }
        XProbe& probe = desktop->probe();
        const auto editor = desktop->newGtkEditor();
        QVERIFY(editor->ok());
        const auto terminal = desktop->newTerminal(QStringLiteral("Terminal"));
        QVERIFY(terminal->ok());
        QVERIFY(terminal->activate());
        const auto user = desktop->newUser();
        QVERIFY(user->setSetting("Dialogs", "Ask File Association", 1));
        if (hidden)
            QVERIFY(user->setSetting("Misc", "Program Hot Key", 1)); // Ctrl+Up brings the hidden window
        const QString file = user->path(QStringLiteral("macros.vxm"));
        QVERIFY(writeMacroFile(file, {{"Greeting", "Ctrl+Alt+Shift+G", "hello"}}));
        QStringList arguments{QStringLiteral("/F"), file};
        if (hidden)
            arguments << QStringLiteral("/HIDE");
        const QString caption = QStringLiteral("Vexaro");

        // The question of a start, answered as the row says; the program is left running.
        const auto start = [&](Answer how) {
            auto vexaro = std::make_unique<VexaroProcess>(*user, arguments);
            const auto question = probe.waitForWindow(caption, vexaro->pid(), true, 15000);
            if (!question) {
                qWarning("no question: %s%s", qPrintable(probe.describeWindows()),
                         qPrintable(vexaro->output()));
                return std::unique_ptr<VexaroProcess>();
            }
            waitFor([&] { return probe.holdsKeyboard(question->id); }, 5000);
            // The box's own height: its buttons and check box stand at its foot.
            const int height = static_cast<int>(probe.screenPixels(question->id).size()) /
                               std::max(1, probe.width(question->id));
            switch (how) {
            case Answer::Enter:
                probe.press({XK_Return});
                break;
            case Answer::TickedEnter:
                probe.clickAt(question->id, 20, height - 39); // "Do not ask me this again"
                probe.press({XK_Return});
                break;
            case Answer::ClickNo:
                probe.clickAt(question->id, 312, height - 16);
                break;
            case Answer::AltNLater:
                probe.press({XK_Alt_L, XK_n});
                break;
            }
            if (!desktop->dialogGone(caption, vexaro->pid())) {
                qWarning("the question stayed: %s", qPrintable(probe.describeWindows()));
                return std::unique_ptr<VexaroProcess>();
            }
            return vexaro;
        };
        if (answer == Answer::AltNLater) {
            // The first start answers No too, and leaves the check box as it was.
            auto first = start(Answer::AltNLater);
            QVERIFY(first);
            QVERIFY(first->waitUntilReady());
            first.reset();
            QVERIFY(terminal->activate());
        }
        const auto vexaro = start(answer);
        QVERIFY(vexaro);
        QVERIFY2(vexaro->waitUntilReady(), qPrintable(vexaro->output()));
        const auto untouched = [&](const TextTarget& other) {
            return other.text().isEmpty();
        };

        if (hidden) {
            QVERIFY2(waitFor([&] { return probe.holdsKeyboard(terminal->window()); }, 5000),
                     qPrintable(QStringLiteral("active 0x%1; ").arg(probe.activeWindow(), 0, 16) +
                                probe.describeWindows()));
            probe.press({XK_x});
            QCOMPARE(terminal->waitForText(QStringLiteral("x")), QStringLiteral("x"));
        } else {
            QVERIFY2(waitFor([&] { return vexaro->mainWindow().has_value(); }, 10000),
                     qPrintable(probe.describeWindows()));
            const unsigned long main = vexaro->mainWindow()->id;
            QVERIFY2(waitFor([&] { return probe.holdsKeyboard(main); }, 5000),
                     qPrintable(QStringLiteral("main 0x%1, active 0x%2; ")
                                    .arg(main, 0, 16)
                                    .arg(probe.activeWindow(), 0, 16) +
                                probe.describeWindows()));
            // A key the user types now opens the main window's File menu.
            probe.press({XK_Alt_L, XK_f});
            QVERIFY2(waitFor([&] { return probe.openMenu(vexaro->pid()) != 0; }, 5000), "no File menu");
            probe.press({XK_Escape});
            QVERIFY(waitFor([&] { return probe.openMenu(vexaro->pid()) == 0; }, 5000));
            QVERIFY2(untouched(*terminal), qPrintable(terminal->text()));
        }
        QVERIFY2(untouched(*editor), qPrintable(editor->text()));
        QVERIFY(waitFor([&] { return !anyKeyDown(probe.display()); }, 5000));
    }
};

QTEST_GUILESS_MAIN(TestVexaroStartFocus)
#include "tst_vexaro_start_focus.moc"
