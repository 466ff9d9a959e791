// The keyboard focus around vexaro's dialogs on a desktop with a notification area (tint2 beside openbox),
// where the main window stays off the task bar and openbox gives the focus of a closed dialog to another
// program's window: a text window has the focus first, the activation key brings the main window, and
// each dialog must take the focus as it opens and give it back, when it closes, to the window it came
// from, or, for a box shown while a macro plays, to the window the macro types into. A key pressed next
// must land there, never in the other program. The table of the active window after each dialog closes
// is printed at the end.

// Qt first: Xlib's macros (Bool, Status) break Qt headers included after it.
#include <QFile>
#include <QTest>

#include "tests/e2e/support/test_macros.h"
#include "tests/e2e/support/vexaro_desktop.h"

#include <X11/keysym.h>

#include <algorithm>
#include <memory>

using namespace vx;
using namespace vx::test;

namespace {

enum class Case {
    AddKeyPressed,
    AddKeyFromList,
    AddCancelled,
    Copy,
    Move,
    OutputList,
    WaitTimeOut,
    WaitTimeOutWithoutTray,
    CommandAfterDialog,
};

// Where the focus is to be once the dialog has closed.
enum class Expect { Main, Target };

// Where the help window is asked for; PreferencesClosed: Preferences is closed while it stays open.
enum class HelpFrom { Main, Preferences, PreferencesClosed };

} // namespace

class TestVexaroDialogFocus : public QObject {
    Q_OBJECT
    std::unique_ptr<VexaroDesktop> desktop;
    std::unique_ptr<XSession::Panel> panel;
    XProbe* probe = nullptr;
    QStringList table;

    QString titleOf(unsigned long window) const {
        for (const ClientWindow& w : probe->clientWindows())
            if (w.id == window)
                return w.title;
        return window ? QStringLiteral("(unmanaged 0x%1)").arg(window, 0, 16) : QStringLiteral("(none)");
    }
    // The dialog of the process once it is on screen and active by itself: nothing here activates it.
    bool dialogActive(const QString& title, qint64 pid) {
        const auto box = probe->waitForWindow(title, pid, true, 15000);
        if (!box) {
            qWarning("no dialog \"%s\": %s", qPrintable(title), qPrintable(probe->describeWindows()));
            return false;
        }
        if (!waitFor([&] { return probe->holdsKeyboard(box->id); }, 5000)) {
            qWarning("\"%s\" opened without the focus; active: %s", qPrintable(title),
                     qPrintable(titleOf(probe->activeWindow())));
            return false;
        }
        return true;
    }
    // A GTK editor and a terminal, and in front of them vexaro's main window on a file of one macro.
    struct Beside {
        std::unique_ptr<TextTarget> editor, terminal;
        std::unique_ptr<VexaroUser> user;
        QString file;
        std::unique_ptr<VexaroProcess> vexaro;
        std::optional<ClientWindow> main;
    };
    void startBesideOthers(Beside& b) {
        b.editor = desktop->newGtkEditor();
        QVERIFY(b.editor->ok());
        b.terminal = desktop->newTerminal(QStringLiteral("Terminal"));
        QVERIFY(b.terminal->ok());
        b.user = desktop->newUser();
        b.file = b.user->path(QStringLiteral("macros.vxm"));
        QVERIFY(writeMacroFile(b.file, {{"Signature", "Ctrl+Alt+Shift+S", "Best regards"}}));
        b.vexaro = std::make_unique<VexaroProcess>(*b.user, QStringList{QStringLiteral("/F"), b.file});
        QVERIFY2(b.vexaro->waitUntilReady(), qPrintable(b.vexaro->output()));
        b.main = b.vexaro->activeMainWindow();
        QVERIFY2(b.main, qPrintable(probe->describeWindows()));
    }
    // The first row of the command list whose colour is the selection's: its middle, in the main window.
    std::optional<QPoint> selectedCommand(unsigned long main) {
        const int width = probe->width(main);
        const std::vector<std::uint32_t> pixels = probe->screenPixels(main);
        if (width <= 0 || pixels.empty())
            return std::nullopt;
        const auto bluish = [](std::uint32_t p) {
            const int r = int(p >> 16 & 0xFF), g = int(p >> 8 & 0xFF), b = int(p & 0xFF);
            return b > 150 && b > r + 80 && b > g + 30;
        };
        const int x = 12, rows = static_cast<int>(pixels.size()) / width;
        // Below the command list's black heading.
        int y = 0;
        while (y < rows && pixels[static_cast<std::size_t>(y * width + 2)] != 0)
            ++y;
        int top = -1, bottom = -1;
        for (; y < rows; ++y) {
            const bool selected = bluish(pixels[static_cast<std::size_t>(y * width + x)]);
            if (selected && top < 0)
                top = y;
            if (!selected && top >= 0) {
                bottom = y;
                break;
            }
        }
        if (top < 0 || bottom < 0)
            return std::nullopt;
        return QPoint(x + 8, (top + bottom) / 2);
    }

private slots:
    void initTestCase() {
        desktop = std::make_unique<VexaroDesktop>();
        QVERIFY2(desktop->ok(), qPrintable(desktop->error()));
        probe = &desktop->probe();
        panel = desktop->newPanel();
        QVERIFY(panel->ok());
    }
    void cleanupTestCase() {
        qInfo("The active window after each dialog closed:\n%s", qPrintable(table.join(QLatin1Char('\n'))));
        panel.reset();
        desktop.reset();
    }

    void focusComesBackAfterEachDialog_data() {
        QTest::addColumn<Case>("which");
        QTest::addColumn<Expect>("expect");
        QTest::addRow("Add HotKey, a key pressed, Enter Keystrokes") << Case::AddKeyPressed << Expect::Main;
        QTest::addRow("Add HotKey, a key picked from the list, Enter Keystrokes")
            << Case::AddKeyFromList << Expect::Main;
        QTest::addRow("Add HotKey, Cancel") << Case::AddCancelled << Expect::Main;
        QTest::addRow("Copy HotKey, OK") << Case::Copy << Expect::Main;
        QTest::addRow("Move HotKey, OK") << Case::Move << Expect::Main;
        QTest::addRow("Output HotKey List, the save dialog") << Case::OutputList << Expect::Main;
        QTest::addRow("a wait's time-out box while a macro plays, OK") << Case::WaitTimeOut << Expect::Target;
        QTest::addRow("the same, the window not hidden to the tray")
            << Case::WaitTimeOutWithoutTray << Expect::Target;
        QTest::addRow("a command's dialog by double click after another dialog")
            << Case::CommandAfterDialog << Expect::Main;
    }
    void focusComesBackAfterEachDialog() {
        QFETCH(Case, which);
        QFETCH(Expect, expect);
        const auto user = desktop->newUser();
        QVERIFY(user->setSetting("Misc", "Program Hot Key", 1)); // Ctrl+Up
        if (which == Case::WaitTimeOutWithoutTray)
            QVERIFY(user->setSetting("Misc", "Use Tray", 0));
        const QString file = user->path(QStringLiteral("macros.vxm"));
        QVERIFY(writeMacroFile(
            file, {{"Signature", "Ctrl+Alt+Shift+S",
                    "Gr\xFC\xDF"
                    "e"},
                   {"Wait", "Ctrl+Alt+Shift+W", "before<WAITWIN2:0:1:Never Seen Window\x01>after"}}));
        const int spareKeycodes = emptyKeycodeCount(probe->display());
        VexaroProcess vexaro(*user, {QStringLiteral("/F"), file, QStringLiteral("/HIDE")});
        QVERIFY2(vexaro.waitUntilReady(), qPrintable(vexaro.output()));
        if (which != Case::WaitTimeOutWithoutTray)
            QVERIFY2(waitFor([&] { return probe->trayIcon(vexaro.pid()) != 0; }, 10000),
                     "no icon in the tray");

        // The user works in another program, then brings vexaro with its activation key.
        const auto target = desktop->activeTarget(QStringLiteral("Mousepad"));
        QVERIFY(target);
        probe->press({XK_Control_L, XK_Up});
        const auto main = vexaro.activeMainWindow();
        QVERIFY2(main, qPrintable(probe->describeWindows()));
        QVERIFY(probe->hasState(main->id, "_NET_WM_STATE_SKIP_TASKBAR"));
        const qint64 pid = vexaro.pid();
        HookShare& share = vexaro.share();

        switch (which) {
        case Case::AddKeyPressed:
            probe->press({XK_Alt_L, XK_k});
            probe->press({XK_a});
            QVERIFY(dialogActive(QStringLiteral("Add HotKey"), pid));
            QVERIFY(waitFor([&] { return share.SecWndOn == 1; }, 5000));
            desktop->pressCtrlAltShift(XK_F11);
            probe->press({XK_Tab}); // out of the field, which would take Alt+E as a hot key
            QVERIFY(waitFor([&] { return share.SecWndOn == 0; }, 5000));
            probe->press({XK_Alt_L, XK_e});
            break;
        case Case::AddKeyFromList:
            probe->press({XK_Alt_L, XK_k});
            probe->press({XK_a});
            QVERIFY(dialogActive(QStringLiteral("Add HotKey"), pid));
            probe->press({XK_Tab});
            probe->press({XK_Down});
            probe->press({XK_Return});
            break;
        case Case::AddCancelled:
            probe->press({XK_Alt_L, XK_k});
            probe->press({XK_a});
            QVERIFY(dialogActive(QStringLiteral("Add HotKey"), pid));
            probe->press({XK_Tab}); // Escape in the field is a hot key
            probe->press({XK_Escape});
            break;
        case Case::Copy:
        case Case::Move: {
            probe->press({XK_space}); // the row the list starts on
            probe->press({XK_Alt_L, XK_k});
            probe->press({static_cast<unsigned long>(which == Case::Copy ? XK_c : XK_o)});
            const QString title = which == Case::Copy ? QStringLiteral("Copy Ctrl+Alt+Shift+S To")
                                                      : QStringLiteral("Move Ctrl+Alt+Shift+S To");
            QVERIFY(dialogActive(title, pid));
            QVERIFY(waitFor([&] { return share.SecWndOn == 1; }, 5000));
            desktop->pressCtrlAltShift(XK_F11);
            probe->press({XK_Tab});
            QVERIFY(waitFor([&] { return share.SecWndOn == 0; }, 5000));
            probe->press({XK_Return});
            QVERIFY(desktop->dialogGone(title, pid));
            break;
        }
        case Case::OutputList: {
            probe->press({XK_Alt_L, XK_f});
            probe->press({XK_u});
            QVERIFY(dialogActive(QStringLiteral("Output Macros To File"), pid));
            probe->press({XK_Return});
            QVERIFY(dialogActive(QStringLiteral("Write Hot Key Definitions to File"), pid));
            const QString listing = user->path(QStringLiteral("list.txt"));
            probe->type(listing);
            probe->press({XK_Return});
            QVERIFY(waitFor([&] { return QFile::exists(listing); }, 10000));
            QVERIFY(desktop->dialogGone(QStringLiteral("Output Macros To File"), pid));
            // In the desktop's character set: the macro's "Grüße" reads back as UTF-8.
            QFile written(listing);
            QVERIFY(written.open(QIODevice::ReadOnly));
            const QByteArray bytes = written.readAll();
            QVERIFY2(bytes.contains("Text: Gr\xC3\xBC\xC3\x9F"
                                    "e\r\n"),
                     bytes.constData());
            break;
        }
        case Case::WaitTimeOut:
        case Case::WaitTimeOutWithoutTray:
            QVERIFY(target->activate());
            desktop->pressCtrlAltShift(XK_w);
            QCOMPARE(target->waitForText(QStringLiteral("before")), QStringLiteral("before"));
            QVERIFY(dialogActive(QStringLiteral("Vexaro"), pid));
            probe->press({XK_Return});
            QVERIFY(desktop->dialogGone(QStringLiteral("Vexaro"), pid));
            QVERIFY(waitFor([&] { return share.PlaybackRunning == 0; }, 5000));
            break;
        case Case::CommandAfterDialog: {
            probe->press({XK_space});
            probe->press({XK_Return}); // the editor, in the main window
            QVERIFY(waitFor([&] { return share.KeyboardHook == 0; }, 10000));
            probe->press({XK_Alt_L, XK_Down}); // the command search
            probe->type(QStringLiteral("del"));
            probe->press({XK_Return});
            QVERIFY(dialogActive(QStringLiteral("Set Delay"), pid));
            probe->press({XK_1});
            probe->press({XK_Return});
            QVERIFY(desktop->dialogGone(QStringLiteral("Set Delay"), pid));
            QVERIFY2(waitFor([&] { return probe->holdsKeyboard(main->id); }, 5000),
                     qPrintable(probe->describeWindows()));
            // At once the same command again, by a double click on its row, once the window shows where
            // it is: as the window takes the keys back its panes are drawn anew, and on a busy machine a
            // look may catch them half drawn (4 of 20 double clicks went 74 pixels above the row). The row
            // is where two looks 150 ms apart find it.
            std::optional<QPoint> row, seen;
            QVERIFY2(waitFor(
                         [&] {
                             const std::optional<QPoint> now = selectedCommand(main->id);
                             const bool steady = now && now == seen;
                             seen = now;
                             if (steady)
                                 row = now;
                             return steady;
                         },
                         5000, 150),
                     "no selected command on screen");
            probe->clickAt(main->id, row->x(), row->y(), 2);
            QVERIFY(dialogActive(QStringLiteral("Set Delay"), pid));
            probe->type(QStringLiteral("0.5"));
            probe->press({XK_Return});
            QVERIFY(desktop->dialogGone(QStringLiteral("Set Delay"), pid));
            QVERIFY2(waitFor([&] { return probe->holdsKeyboard(main->id); }, 5000),
                     qPrintable(probe->describeWindows()));
            probe->press({XK_Control_L, XK_s});
            QVERIFY2(waitFor([&] { return storedText(file).contains("<DELAY:01.00><DELAY:00.50>"); }, 10000),
                     storedText(file).constData());
            break;
        }
        }

        const unsigned long expected = expect == Expect::Main ? main->id : target->window();
        const bool came = waitFor([&] { return probe->holdsKeyboard(expected); }, 5000);
        table << QStringLiteral("%1: %2").arg(QString::fromLatin1(QTest::currentDataTag()),
                                              titleOf(probe->activeWindow()));
        QVERIFY2(came, qPrintable(QStringLiteral("active: ") + titleOf(probe->activeWindow()) +
                                  QLatin1Char('\n') + vexaro.output()));
        // The next key lands there too, not in the other program.
        const QString before = target->text();
        probe->press({XK_x});
        if (expect == Expect::Target)
            QCOMPARE(target->waitForText(before + QLatin1Char('x')), before + QLatin1Char('x'));
        else
            QCOMPARE(target->waitForText(before, 500), before);
        QCOMPARE(probe->activeWindow(), expected);
        QVERIFY(waitFor([&] { return !anyKeyDown(probe->display()); }, 5000));
        QCOMPARE(emptyKeycodeCount(probe->display()), spareKeycodes);
    }

    // The help window is no dialog, and openbox would hand the keys of a closed one to the window it
    // focused before, here a GTK editor behind the main window: when it closes, the keys go back to the
    // window of the program it came from. Help from a dialog stands beside it, and stays usable when
    // the dialog closes first.
    void keysGoBackWhenTheHelpWindowCloses_data() {
        QTest::addColumn<HelpFrom>("from");
        QTest::addColumn<bool>("escape"); // closed by Escape, else by the window manager (Alt+F4)
        QTest::addRow("from the main window, Alt+F4") << HelpFrom::Main << false;
        QTest::addRow("from the main window, Escape") << HelpFrom::Main << true;
        QTest::addRow("from Preferences, Alt+F4") << HelpFrom::Preferences << false;
        QTest::addRow("from Preferences, Escape") << HelpFrom::Preferences << true;
        QTest::addRow("from Preferences, which closes first") << HelpFrom::PreferencesClosed << true;
    }
    void keysGoBackWhenTheHelpWindowCloses() {
        QFETCH(HelpFrom, from);
        QFETCH(bool, escape);
        Beside b;
        startBesideOthers(b);
        if (QTest::currentTestFailed())
            return;
        const auto& editor = b.editor;
        const auto& terminal = b.terminal;
        VexaroProcess& vexaro = *b.vexaro;
        const auto& main = b.main;
        const qint64 pid = vexaro.pid();
        const QString helpTitle = QStringLiteral("Vexaro Help");

        std::optional<ClientWindow> preferences;
        if (from == HelpFrom::Main) {
            probe->press({XK_Alt_L, XK_h});
            probe->press({XK_v});
        } else {
            probe->press({XK_Alt_L, XK_o});
            probe->press({XK_p});
            QVERIFY(dialogActive(QStringLiteral("Preferences"), pid));
            preferences = probe->findWindow(QStringLiteral("Preferences"), pid, true);
            probe->press({XK_Alt_L, XK_h});
        }
        const auto help = probe->waitForWindow(helpTitle, pid, std::nullopt, 15000);
        QVERIFY2(help, qPrintable(probe->describeWindows()));
        QVERIFY2(waitFor([&] { return probe->holdsKeyboard(help->id); }, 5000),
                 qPrintable(QStringLiteral("active: ") + titleOf(probe->activeWindow())));
        // The window the keys are to come back to.
        unsigned long cameFrom = main->id;
        if (preferences) {
            // Beside its owner, whose buttons stay in sight.
            const Rect owner = probe->frameRect(preferences->id);
            const Rect page = probe->frameRect(help->id);
            const int uncovered = std::max(page.left - owner.left, owner.right - page.right);
            QVERIFY2(uncovered >= owner.width() / 4,
                     qPrintable(QStringLiteral("Preferences %1, help %2")
                                    .arg(probe->frameText(preferences->id), probe->frameText(help->id))));
            if (from == HelpFrom::PreferencesClosed) {
                QVERIFY(probe->activate(preferences->id));
                probe->press({XK_Escape});
                QVERIFY(desktop->dialogGone(QStringLiteral("Preferences"), pid));
                QVERIFY2(waitFor([&] { return probe->holdsKeyboard(main->id); }, 5000),
                         qPrintable(QStringLiteral("active: ") + titleOf(probe->activeWindow())));
                // The help window is still there, and usable.
                QVERIFY(probe->findWindow(helpTitle, pid).has_value());
                QVERIFY(probe->activate(help->id));
            } else {
                cameFrom = preferences->id;
            }
        }
        if (escape)
            probe->press({XK_Escape});
        else
            probe->close(help->id);
        QVERIFY2(waitFor([&] { return !probe->findWindow(helpTitle, pid).has_value(); }, 5000),
                 "the help window stayed");
        QVERIFY2(waitFor([&] { return probe->holdsKeyboard(cameFrom); }, 5000),
                 qPrintable(QStringLiteral("active: ") + titleOf(probe->activeWindow())));
        if (cameFrom != main->id) {
            // Escape there closes Preferences, and the keys go on to the main window.
            probe->press({XK_Escape});
            QVERIFY(desktop->dialogGone(QStringLiteral("Preferences"), pid));
            QVERIFY2(waitFor([&] { return probe->holdsKeyboard(main->id); }, 5000),
                     qPrintable(QStringLiteral("active: ") + titleOf(probe->activeWindow())));
        }
        // A key typed now opens the main window's File menu.
        probe->press({XK_Alt_L, XK_f});
        QVERIFY2(waitFor([&] { return probe->openMenu(pid) != 0; }, 5000), "no File menu");
        probe->press({XK_Escape});
        QVERIFY(waitFor([&] { return probe->openMenu(pid) == 0; }, 5000));
        QVERIFY2(editor->text().isEmpty(), qPrintable(editor->text()));
        QVERIFY2(terminal->text().isEmpty(), qPrintable(terminal->text()));
        QVERIFY(waitFor([&] { return !anyKeyDown(probe->display()); }, 5000));
    }

    // A command dialog's OK, many times over, with a GTK editor and a terminal behind the main window
    // (kept off the task bar, as the activation key and the tray keep it), now and then after the user
    // read the dialog's help, or brought the editor to the front and then the dialog again: a key typed
    // as soon as the dialog has left the screen lands in the macro's text every time, never in another
    // program (openbox handed the keys of each closed dialog to the editor until Vexaro's request for
    // them was carried out, and under load keys typed meanwhile went there).
    // Run it with the machine busy; VX_DIALOG_CLOSES sets the number of closes (100 by hand).
    void commandDialogClosesKeepTheKeys() {
        const int closes = qEnvironmentVariableIsSet("VX_DIALOG_CLOSES")
                               ? qEnvironmentVariableIntValue("VX_DIALOG_CLOSES")
                               : 12;
        Beside b;
        startBesideOthers(b);
        if (QTest::currentTestFailed())
            return;
        const auto& editor = b.editor;
        const auto& terminal = b.terminal;
        const QString& file = b.file;
        VexaroProcess& vexaro = *b.vexaro;
        const auto& main = b.main;
        const qint64 pid = vexaro.pid();
        probe->press({XK_space});
        probe->press({XK_Return}); // the editor, in the main window
        QVERIFY(waitFor([&] { return vexaro.share().KeyboardHook == 0; }, 10000));
        probe->press({XK_Alt_L, XK_Right}); // the macro's text
        probe->press({XK_Control_L, XK_End});

        QStringList lost;
        for (int i = 0; i < closes; ++i) {
            probe->press({XK_Alt_L, XK_Down}); // the command search
            probe->type(QStringLiteral("web"));
            probe->press({XK_Return});
            QVERIFY(dialogActive(QStringLiteral("Web Site"), pid));
            const auto dialog = probe->findWindow(QStringLiteral("Web Site"), pid, true);
            QVERIFY(dialog);
            if (i % 3 == 1) {
                probe->press({XK_Alt_L, XK_h});
                const auto help =
                    probe->waitForWindow(QStringLiteral("Vexaro Help"), pid, std::nullopt, 15000);
                QVERIFY(help);
                QVERIFY(waitFor([&] { return probe->holdsKeyboard(help->id); }, 5000));
                probe->close(help->id);
                QVERIFY(waitFor([&] { return !probe->findWindow(help->title, pid).has_value(); }, 5000));
                QVERIFY(dialogActive(QStringLiteral("Web Site"), pid));
            }
            if (i % 2 == 1) {
                // The user brings the editor to the front, and then the dialog again.
                QVERIFY(editor->activate());
                QVERIFY(probe->activate(dialog->id));
            }
            probe->press({XK_End});
            probe->type(QStringLiteral("x.org"));
            probe->press({XK_Return});
            // The user types on as soon as the dialog has gone from the screen.
            QVERIFY(waitFor([&] { return !probe->mapped(dialog->id); }, 5000, 1));
            probe->press({XK_semicolon});
            QVERIFY(desktop->dialogGone(QStringLiteral("Web Site"), pid));
            if (!waitFor([&] { return probe->holdsKeyboard(main->id); }, 3000)) {
                lost << QStringLiteral("close %1: %2").arg(i + 1).arg(titleOf(probe->activeWindow()));
                QVERIFY(probe->activate(main->id));
            }
        }
        // Each key typed as a dialog went is in the macro's text, none in another program.
        QVERIFY2(editor->text().isEmpty(),
                 qPrintable(QStringLiteral("the GTK editor got: ") + editor->text()));
        QVERIFY2(terminal->text().isEmpty(),
                 qPrintable(QStringLiteral("the terminal got: ") + terminal->text()));
        QVERIFY2(
            lost.isEmpty(),
            qPrintable(
                QStringLiteral("%1 of %2 closes left the keys elsewhere:\n").arg(lost.size()).arg(closes) +
                lost.join(QLatin1Char('\n'))));
        probe->press({XK_Control_L, XK_s});
        QVERIFY2(waitFor([&] { return storedText(file).count("<HTTP:http://x.org>;") == closes; }, 10000),
                 storedText(file).constData());
        QVERIFY(waitFor([&] { return !anyKeyDown(probe->display()); }, 5000));
    }

    // The main window keeps one task-bar rule while it stays in one mode: a button without an activation
    // key, none with one and a tray, through the editor, a command's dialog, Preferences and a new file,
    // and each time the window hides as the user turns to another program and comes back by its key; and
    // after New File the keys are in the macro list.
    void taskBarButtonKeepsItsRule_data() {
        QTest::addColumn<bool>("activationKey");
        QTest::addRow("no activation key: a button") << false;
        QTest::addRow("Ctrl+Up with a tray: no button") << true;
    }
    void taskBarButtonKeepsItsRule() {
        QFETCH(bool, activationKey);
        const auto editor = desktop->newGtkEditor();
        QVERIFY(editor->ok());
        const auto user = desktop->newUser();
        QVERIFY(user->setSetting("Misc", "Program Hot Key", activationKey ? 1 : 0));
        const QString file = user->path(QStringLiteral("macros.vxm"));
        QVERIFY(writeMacroFile(file, {{"Signature", "Ctrl+Alt+Shift+S", "Best regards"}}));
        VexaroProcess vexaro(*user, {QStringLiteral("/F"), file});
        QVERIFY2(vexaro.waitUntilReady(), qPrintable(vexaro.output()));
        const auto main = vexaro.activeMainWindow();
        QVERIFY2(main, qPrintable(probe->describeWindows()));
        const qint64 pid = vexaro.pid();
        HookShare& share = vexaro.share();
        const QString rule = activationKey ? QStringLiteral("none") : QStringLiteral("a button");
        QStringList expected, seen;
        const auto button = [&](const QString& step) {
            // The window manager carries out a change of the states a moment after it is asked.
            waitFor([&] { return probe->hasState(main->id, "_NET_WM_STATE_SKIP_TASKBAR") == activationKey; },
                    500);
            expected << step + QStringLiteral(": ") + rule;
            seen << step + QStringLiteral(": ") +
                        (probe->hasState(main->id, "_NET_WM_STATE_SKIP_TASKBAR")
                             ? QStringLiteral("none")
                             : QStringLiteral("a button"));
        };
        button(QStringLiteral("start"));

        probe->press({XK_space});
        probe->press({XK_Return}); // the editor, in the main window
        QVERIFY(waitFor([&] { return share.KeyboardHook == 0; }, 10000));
        button(QStringLiteral("editor"));
        probe->press({XK_Alt_L, XK_Down}); // the command search
        probe->type(QStringLiteral("del"));
        probe->press({XK_Return});
        QVERIFY(dialogActive(QStringLiteral("Set Delay"), pid));
        probe->press({XK_1});
        probe->press({XK_Return});
        QVERIFY(desktop->dialogGone(QStringLiteral("Set Delay"), pid));
        QVERIFY(waitFor([&] { return probe->holdsKeyboard(main->id); }, 5000));
        button(QStringLiteral("a command's dialog"));
        probe->press({XK_Control_L, XK_s});
        QVERIFY(waitFor([&] { return storedText(file).contains("<DELAY:01.00>"); }, 10000));
        probe->press({XK_Alt_L, XK_v});
        probe->press({XK_e}); // back to the list
        QVERIFY(waitFor([&] { return share.KeyboardHook != 0; }, 10000));
        QVERIFY(waitFor([&] { return probe->holdsKeyboard(main->id); }, 5000));
        button(QStringLiteral("list"));

        probe->press({XK_Alt_L, XK_o});
        probe->press({XK_p});
        QVERIFY(dialogActive(QStringLiteral("Preferences"), pid));
        probe->press({XK_Escape});
        QVERIFY(desktop->dialogGone(QStringLiteral("Preferences"), pid));
        QVERIFY(waitFor([&] { return probe->holdsKeyboard(main->id); }, 5000));
        button(QStringLiteral("Preferences"));

        if (activationKey) {
            for (int i = 1; i <= 5; ++i) {
                // The window hides as the user turns to the editor; he brings it back at once.
                QVERIFY(editor->activate());
                QVERIFY(waitFor([&] { return !probe->mapped(main->id); }, 5000, 1));
                probe->press({XK_Control_L, XK_Up});
                QVERIFY(vexaro.activeMainWindow());
                button(QStringLiteral("back by the key %1").arg(i));
            }
        }

        probe->clickAt(main->id, 17, 34); // the middle of the tool bar's New button
        const auto save = probe->waitForWindow(QStringLiteral("New Vexaro Macro File"), pid, true, 15000);
        QVERIFY2(save, qPrintable(probe->describeWindows()));
        QVERIFY(waitFor([&] { return probe->holdsKeyboard(save->id); }, 5000));
        const QString newFile = user->path(QStringLiteral("new.vxm"));
        probe->type(newFile);
        probe->press({XK_Return});
        QVERIFY(waitFor([&] { return QFile::exists(newFile); }, 10000));
        QVERIFY(desktop->dialogGone(save->title, pid));
        QVERIFY(waitFor([&] { return probe->holdsKeyboard(main->id); }, 5000));
        button(QStringLiteral("New File"));
        QCOMPARE(seen.join(QStringLiteral(", ")), expected.join(QStringLiteral(", ")));

        // The keys are in the (empty) list: Space there selects nothing, on the tool bar's New button it
        // would ask for another new file.
        probe->press({XK_space});
        QVERIFY2(!probe->waitForWindow(save->title, pid, true, 1000).has_value(),
                 "Space pressed the New button");
        QVERIFY2(editor->text().isEmpty(), qPrintable(editor->text()));
        QVERIFY(waitFor([&] { return !anyKeyDown(probe->display()); }, 5000));
    }
};

QTEST_GUILESS_MAIN(TestVexaroDialogFocus)
#include "tst_vexaro_dialog_focus.moc"
