// The main window's services on the simulated desktop with offscreen Qt: the pause box, the on-top
// message, the outside senders' messages and the reload. The hook library is a stand-in.

#include "appkit/qt_dialogs.h"
#include "editor/on_top_message.h"
#include "editor/pause_macro.h"
#include "platform/sim/sim_desktop.h"
#include "shell/category_tree.h"
#include "shell/command_line.h"
#include "shell/hook_library.h"
#include "shell/main_win.h"
#include "shell/quit_signals.h"
#include "shell/saved_geometry.h"
#include "store/lock_file.h"
#include "store/macro_file.h"
#include "store/settings.h"
#include "tests/support/fake_hook_library.h"
#include "tests/support/files.h"
#include "tests/support/scripted_message_boxes.h"
#include "tests/support/temp_registry.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>

#include <signal.h>

using namespace vx;

namespace {

using test::FakeHooks;

// Runs `action` once the next modal window is up.
void whenModal(std::function<void(QWidget*)> action) {
    QTimer::singleShot(0, [action] {
        QTRY_VERIFY(QApplication::activeModalWidget() != nullptr);
        action(QApplication::activeModalWidget());
    });
}

} // namespace

class TestMainWindow : public QObject {
    Q_OBJECT

    sim::Desktop& desk = sim::desktop();
    std::unique_ptr<test::TempRegistry> registry;
    std::unique_ptr<test::ScriptedMessageBoxes> boxes;
    QTemporaryDir temp;
    ConfigRec config;
    std::unique_ptr<HookShare> share;
    FakeHooks hooks;
    std::unique_ptr<TMainWin> window;

private slots:
    void init() {
        desk.reset();
        hooks.installs = hooks.removals = 0;
        registry = std::make_unique<test::TempRegistry>();
        boxes = std::make_unique<test::ScriptedMessageBoxes>();
        share = std::make_unique<HookShare>();
        config = ConfigRec{};
        config.AskFileAssociation = false; // the start-up question has tests of its own
        config.CurrentFile = temp.filePath(u"macros.vxm"_qs).toStdString();
        MacroFile(*share, config).CreateMacroFile(config.CurrentFile);
        window = std::make_unique<TMainWin>(config, *share, hooks, TMainWin::StartOptions{});
        QVERIFY(window->created());
    }
    void cleanup() {
        window.reset();
        boxes.reset();
        registry.reset();
    }

    // A second window over the same settings, started with the arguments.
    std::unique_ptr<TMainWin> startWith(std::vector<std::string> args, bool show = true) {
        window.reset();
        TMainWin::StartOptions options;
        options.commandLine = ParseCommandLine(args);
        options.showAtStart = show;
        auto started = std::make_unique<TMainWin>(config, *share, hooks, options);
        if (!started->created())
            qWarning("the window did not come up");
        return started;
    }

    void creationFillsTheSharedBlockAndInstallsTheHooks() {
        QCOMPARE(share->MainWnd, window->messageWindow());
        QCOMPARE(share->PausedHotKey, -2);
        QVERIFY(share->KeyboardHook != 0);
        QVERIFY(share->MouseHook != 0);
        QCOMPARE(share->ProgHotKey, std::uint16_t(1));
    }

    void wrongHookLibraryVersionStopsTheWindow() {
        FakeHooks wrong;
        wrong.versionText = "3.0.6.0";
        TMainWin other(config, *share, wrong, TMainWin::StartOptions{});
        QVERIFY(!other.created());
        QCOMPARE(boxes->shown().back().text,
                 std::string("Invalid version of library, \"libinputtap.so\".\r\nVexaro will now halt."));
        QCOMPARE(wrong.installs, 0);
    }

    void outsideSendersStoreTheBrowserState() {
        auto& queue = desk;
        const WindowHandle main = window->messageWindow();
        queue.postMessage(main, WM_USER + 20, 1, 0);
        queue.postMessage(main, WM_USER + 21, 40, 100);
        queue.postMessage(main, WM_USER + 22, 1, 0);
        queue.postMessage(main, WM_USER + 30, 0, 'Q');
        queue.processMessages();
        QVERIFY(window->player().PageTracking);
        QCOMPARE(window->player().LoadProgress, 40);
        QCOMPARE(window->player().LoadMaximum, 100);
        QVERIFY(window->player().BrowserBusy);
        QCOMPARE(window->player().LastReportedKey, 'Q');
        queue.postMessage(main, WM_USER + 20, 2, 0); // only 1 means on
        queue.processMessages();
        QVERIFY(!window->player().PageTracking);
    }

    void reloadShowsTheMainWindow() {
        window->hide();
        desk.postMessage(window->messageWindow(), WM_USER + 0x200, 0, 0);
        desk.processMessages();
        QVERIFY(window->isVisible());
    }

    void secondOnTopMessageIsDropped() {
        int shown = 0;
        whenModal([&](QWidget* box) {
            ++shown;
            window->DoAMessage("Second", "dropped"); // returns at once: one is already showing
            QCOMPARE(box->windowTitle(), u"Vexaro"_qs);
            QCOMPARE(box->findChild<QLabel*>(u"TheMessage"_qs)->text(), u"First"_qs);
            box->findChild<QPushButton*>(u"OkButton"_qs)->click();
        });
        window->DoAMessage("Vexaro", "First");
        QCOMPARE(shown, 1);
        QVERIFY(!OnTopMessageOpen);
    }

    void pauseBoxShowsTheMacroAndResumesOnItsHotKey() {
        share->MacroCount = 1;
        share->HotKey[1] = 0; // Ctrl+A
        config.Nickname[0] = "Signature";
        window->player().CurrentSlot = 1;
        window->player().CurrentMacro.HotKey = 0;
        const WindowHandle target = desk.createWindow("Target");
        desk.setForeground(target);
        whenModal([&](QWidget* box) {
            QCOMPARE(box->windowTitle(), u"Pause (Ctrl+A)"_qs);
            QCOMPARE(box->findChild<QLabel*>(u"MacroTitleLabel"_qs)->text(), u"Signature"_qs);
            QCOMPARE(box->findChild<QLabel*>(u"MessageLabel"_qs)->height(), 57); // 65 characters: 3 lines
            QCOMPARE(box->width(), 224);
            QCOMPARE(window->player().PauseActive, std::uint8_t(1));
            QCOMPARE(share->SecWndOn, std::uint8_t(1));
            QCOMPARE(desk.foregroundWindow(), target); // the box does not take the focus
            // Another macro's key does nothing here; the paused macro's own key resumes.
            desk.postMessage(share->SecWnd, WM_USER + 1, 5, 0);
            desk.processMessages();
            QVERIFY(box->isVisible());
            desk.postMessage(share->SecWnd, WM_USER + 1, 0, 0);
            desk.processMessages();
        });
        const bool resumed = window->ShowPauseBox(100, 100, false, std::string(65, 'm'));
        QVERIFY(resumed);
        QCOMPARE(window->player().PauseActive, std::uint8_t(0));
        QCOMPARE(window->player().PauseBoxShown, std::uint8_t(1));
        QCOMPARE(share->PausedHotKey, 0);
        QCOMPARE(share->SecWnd, window->messageWindow());
        QCOMPARE(share->SecWndOn, std::uint8_t(0));
    }

    void pauseBoxOfATimedMacroAbortsWithItsButton() {
        share->MacroCount = 1;
        share->HotKey[1] = kTimedMacroCode;
        window->player().CurrentSlot = 1;
        whenModal([&](QWidget* box) {
            QCOMPARE(box->windowTitle(), u"Pause"_qs);
            box->findChild<QPushButton*>(u"AbortButton"_qs)->click();
        });
        QVERIFY(!window->ShowPauseBox(10, 10, true, {}));
    }

    // With "Use Close" (the default) closing only hides the window (or, without an activation key,
    // minimises it), also while a macro plays: the macro goes on and the program runs.
    void closeWithUseCloseHidesAlsoDuringAPlayback_data() {
        QTest::addColumn<int>("activationKey");
        QTest::addRow("activation key: hidden") << 1;
        QTest::addRow("no activation key: minimised") << 0;
    }
    void closeWithUseCloseHidesAlsoDuringAPlayback() {
        QFETCH(int, activationKey);
        config.ProgramHotKey = static_cast<std::uint16_t>(activationKey);
        window = startWith({});
        window->show();
        share->PlaybackRunning = 1;
        window->close();
        QCOMPARE(window->isVisible(), activationKey == 0);
        QCOMPARE(window->isMinimized(), activationKey == 0);
        QCOMPARE(window->player().AbortRequested, std::uint8_t(0));
        share->PlaybackRunning = 0;
        desk.postMessage(window->messageWindow(), WM_USER + 6, 0, 0);
        desk.processMessages();
        QCOMPARE(hooks.removals, 0); // still running
    }

    // Browse All Mode also switches off the sort orders and the hiding of the window.
    void browseAllModeSwitchesOffSortAndHide_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("switchedOff");
        QTest::addRow("browse mode") << u"/B"_qs << false;
        QTest::addRow("browse all mode") << u"/BA"_qs << true;
    }
    void browseAllModeSwitchesOffSortAndHide() {
        QFETCH(QString, mode);
        QFETCH(bool, switchedOff);
        window = startWith({mode.toStdString()});
        QCOMPARE(window->findChild<QMenu*>(u"MenuSort"_qs)->menuAction()->isEnabled(), !switchedOff);
        QCOMPARE(window->findChild<QAction*>(u"MenuHide"_qs)->isEnabled(), !switchedOff);
        QVERIFY(window->findChild<QAction*>(u"MenuTerminate"_qs)->isEnabled());
        window->SetProgHotKey(3); // choosing another key does not bring it back
        QCOMPARE(window->findChild<QAction*>(u"MenuHide"_qs)->isEnabled(), !switchedOff);
    }

    // Restore Program Defaults clears the settings and has the window reload them: a user who never had
    // the default macro file gets it made, empty, in his data folder, without a question or an error.
    void resetOfAFreshUserMakesTheDefaultFileWithoutABox() {
        QTemporaryDir data;
        const QByteArray before = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
        const auto restore = qScopeGuard([&] { qputenv("XDG_DATA_HOME", before); });
        window->show();
        QVERIFY(RestoreProgramDefaults());
        desk.postMessage(window->messageWindow(), WM_USER + 0x200, 0, 0);
        desk.processMessages();
        QVERIFY2(boxes->shown().empty(), boxes->shown().empty() ? "" : boxes->shown().front().text.c_str());
        const QString file = data.filePath(u"vexaro/key.vxm"_qs);
        QCOMPARE(QFileInfo(file).size(), qint64(18)); // an empty macro file
        QCOMPARE(QString::fromStdString(config.CurrentFile), file);
        QCOMPARE(window->findChild<QLabel*>(u"sbrMainFile"_qs)->text(), file);
    }

    // A reload whose settings name a file that cannot be opened (the user cancels) keeps the file whose
    // macros are listed current, in the settings record the program works from and in the status bar.
    void aReloadThatCannotOpenTheStoredFileKeepsTheListedOne() {
        window->show();
        const std::string listed = config.CurrentFile;
        const QString broken = temp.filePath(u"broken.vxm"_qs);
        QVERIFY(test::writeWholeFile(broken, QByteArray("not a macro file")));
        ConfigRec stored = config;
        stored.CurrentFile = broken.toStdString();
        SaveSettings(stored);
        boxes->setNextAnswer(IDCANCEL);
        desk.postMessage(window->messageWindow(), WM_USER + 0x200, 0, 0);
        desk.processMessages();
        QCOMPARE(boxes->shown().size(), std::size_t(1));
        QCOMPARE(config.CurrentFile, listed);
        QCOMPARE(window->findChild<QLabel*>(u"sbrMainFile"_qs)->text(), QString::fromStdString(listed));
    }

    // From the start only the commands that can act are offered, as after a refill of the list: in
    // Browse Mode nothing that would change the file, in an empty file nothing that needs a macro.
    void startOffersOnlyTheCommandsThatCanAct_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("withMacro");
        QTest::addColumn<QStringList>("enabled");
        QTest::addColumn<QStringList>("disabled");
        QTest::addRow("empty file") << QString() << false
                                    << QStringList{u"AddHotKey"_qs, u"MenuAddHotKey"_qs, u"tbtnCapture"_qs}
                                    << QStringList{u"tbtnRecapture"_qs, u"MenuCaptureKey"_qs,
                                                   u"MenuEnterKey"_qs,  u"ClearHotKey"_qs,
                                                   u"CopyHotKey"_qs,    u"ButtonActivate"_qs};
        QTest::addRow("a macro, none selected")
            << QString() << true << QStringList{u"AddHotKey"_qs, u"tbtnModify"_qs, u"MenuCaptureKey"_qs}
            << QStringList{u"tbtnRecapture"_qs, u"ClearHotKey"_qs, u"CopyHotKey"_qs, u"MenuEnterKey"_qs};
        QTest::addRow("browse mode, a macro")
            << u"/B"_qs << true << QStringList{u"MenuTerminate"_qs, u"MenuPrint"_qs}
            << QStringList{u"AddHotKey"_qs,     u"MenuAddHotKey"_qs,  u"tbtnModify"_qs,  u"MenuEnterKey"_qs,
                           u"tbtnRecapture"_qs, u"MenuCaptureKey"_qs, u"tbtnCapture"_qs, u"ClearHotKey"_qs,
                           u"NewFile1"_qs,      u"mnuCatNew"_qs,      u"tbtnRecycle"_qs};
        QTest::addRow("browse mode, empty file")
            << u"/B"_qs << false << QStringList{u"MenuTerminate"_qs}
            << QStringList{u"AddHotKey"_qs, u"MenuAddHotKey"_qs, u"tbtnModify"_qs, u"tbtnRecapture"_qs};
    }
    void startOffersOnlyTheCommandsThatCanAct() {
        QFETCH(QString, mode);
        QFETCH(bool, withMacro);
        QFETCH(QStringList, enabled);
        QFETCH(QStringList, disabled);
        if (withMacro) {
            MacroRecord record{};
            record.Nickname = "Signature";
            record.HotKey = 1;
            record.Scope = ScopeGlobal;
            record.Enabled = 1;
            record.setText("a");
            window.reset();
            QVERIFY(WriteNewMacroFile(config.CurrentFile, std::span(&record, 1)));
        }
        window = startWith(mode.isEmpty() ? std::vector<std::string>{} : std::vector{mode.toStdString()});
        window->show();
        const auto state = [&](const QString& name) {
            auto* action = window->findChild<QAction*>(name);
            if (!action)
                qFatal("no action %s", qPrintable(name));
            return action->isEnabled();
        };
        for (const QString& name : enabled)
            QVERIFY2(state(name), qPrintable(name));
        for (const QString& name : disabled)
            QVERIFY2(!state(name), qPrintable(name));
    }

    // The reload takes the columns' stored widths less two pixels each; the current file is in the
    // status bar's third panel.
    void reloadTakesTheStoredColumnWidthsLessTwo() {
        config.Col1Width = 180;
        config.Col2Width = 90;
        config.Col3Width = 70;
        SaveSettings(config);
        window->show();
        desk.postMessage(window->messageWindow(), WM_USER + 0x200, 0, 0);
        desk.processMessages();
        auto* list = window->findChild<QTreeView*>(u"lvwHotKeys"_qs);
        QCOMPARE(list->columnWidth(0), 178);
        QCOMPARE(list->columnWidth(1), 88);
        QCOMPARE(list->header()->sectionSize(2) >= 68, true); // the last column stretches
        QList<QLabel*> panels = window->statusBar()->findChildren<QLabel*>(Qt::FindDirectChildrenOnly);
        std::sort(panels.begin(), panels.end(), [](QLabel* a, QLabel* b) { return a->x() < b->x(); });
        QCOMPARE(panels.size(), 3);
        QCOMPARE(panels[2]->text(), QString::fromStdString(config.CurrentFile));
        QCOMPARE(panels[0]->text(), u"0 Macros"_qs);
    }

    // A start with /HIDE counts as hidden: a pause box does not give the focus to the macro's window
    // as it does when it took the place of a shown main window.
    void hiddenStartCountsAsHidden() {
        window = startWith({"/HIDE"}, false);
        share->MacroCount = 1;
        window->player().CurrentSlot = 1;
        const WindowHandle target = desk.createWindow("Target");
        const WindowHandle other = desk.createWindow("Other");
        desk.setForeground(other);
        window->player().TargetWindow = target;
        whenModal([&](QWidget* box) { box->findChild<QPushButton*>(u"ResumeButton"_qs)->click(); });
        window->ShowPauseBox(10, 10, false, "paused");
        QCOMPARE(desk.foregroundWindow(), other);
        QVERIFY(!window->isVisible());
    }

    // The window's place and size are kept inside the screen, whatever the settings hold; a maximised
    // window saves the size it comes back to.
    void placesStayInsideTheScreen_data() {
        QTest::addColumn<QRect>("stored"); // frame left, top; client width, height
        QTest::addColumn<QRect>("area");
        QTest::addColumn<QRect>("placed");
        const QRect area(0, 0, 1024, 768);
        const QMargins frame = SavedGeometry::assumedFrame(); // 4, 32, 4, 4
        QTest::addRow("inside") << QRect(10, 20, 700, 500) << area << QRect(10, 20, 700, 500);
        QTest::addRow("at 0, 0: the frame there") << QRect(0, 0, 701, 531) << area << QRect(0, 0, 701, 531);
        QTest::addRow("huge") << QRect(0, 0, 32767, 32767) << area
                              << QRect(0, 0, 1024 - frame.left() - frame.right(),
                                       768 - frame.top() - frame.bottom());
        QTest::addRow("off the right and bottom")
            << QRect(3000, 2000, 400, 300) << area << QRect(1024 - 408, 768 - 336, 400, 300);
        QTest::addRow("off the left and top") << QRect(-900, -50, 400, 300) << area << QRect(0, 0, 400, 300);
        QTest::addRow("second screen")
            << QRect(1100, 10, 400, 300) << QRect(1024, 0, 800, 600) << QRect(1100, 10, 400, 300);
    }
    void placesStayInsideTheScreen() {
        QFETCH(QRect, stored);
        QFETCH(QRect, area);
        QFETCH(QRect, placed);
        const WindowPlace place =
            placeInside({stored.topLeft(), stored.size()}, area, SavedGeometry::assumedFrame());
        QCOMPARE(QRect(place.frame, place.client), placed);
    }
    void hugeStoredGeometryGivesAWindowInsideTheScreen() {
        config.WindowLeft = 30000;
        config.WindowTop = -30000;
        config.WindowWidth = 32767;
        config.WindowHeight = 32767;
        window = startWith({});
        window->show();
        const QRect screen = window->screen()->availableGeometry();
        QVERIFY2(screen.contains(window->frameGeometry()), qPrintable(u"%1,%2 %3x%4"_qs.arg(window->x())
                                                                          .arg(window->y())
                                                                          .arg(window->width())
                                                                          .arg(window->height())));
    }
    // A category pane the user never sized widens to the names it shows; one he sized keeps its width.
    void theCategoryPaneFitsItsNames_data() {
        QTest::addColumn<int>("stored");
        QTest::addRow("never sized") << ConfigRec{}.CategoriesWidth;
        QTest::addRow("sized by the user") << 100;
    }
    void theCategoryPaneFitsItsNames() {
        QFETCH(int, stored);
        config.CategoriesWidth = stored;
        config.WindowWidth = 760;
        window = startWith({});
        window->show();
        const QTreeWidget& tree = *window->categories().tree();
        const int names =
            static_cast<const QAbstractItemView&>(tree).sizeHintForColumn(0) + 2 * tree.frameWidth();
        QVERIFY2(names > ConfigRec{}.CategoriesWidth, "\"All Categories\" fits the default width");
        QTRY_COMPARE(window->categories().pane()->width(),
                     stored == ConfigRec{}.CategoriesWidth ? names : stored);
    }
    void closingMaximisedSavesTheNormalPlace() {
        config.UseClose = false;
        config.WindowLeft = 50;
        config.WindowTop = 40;
        config.WindowWidth = 400;
        config.WindowHeight = 300;
        window = startWith({});
        window->show();
        window->showMaximized();
        QTRY_VERIFY(window->isMaximized());
        window->close();
        QCOMPARE(config.Maximized, true);
        QCOMPARE(QRect(config.WindowLeft, config.WindowTop, config.WindowWidth, config.WindowHeight),
                 QRect(50, 40, 400, 300));
    }

    void closeDuringAPlaybackAbortsItFirst() {
        config.UseClose = false;
        share->PlaybackRunning = 1;
        window->show();
        window->close();
        QVERIFY(window->isVisible());
        QCOMPARE(window->player().AbortRequested, std::uint8_t(1));
        share->PlaybackRunning = 0;
        desk.postMessage(window->messageWindow(), WM_USER + 6, 0, 0); // any message lets the close go on
        desk.processMessages();
        QTRY_VERIFY(!window->isVisible());
        QCOMPARE(hooks.removals, 2);
    }

    // A notice at start (here the shared file's lock that cannot be read) waits until the program is
    // ready: its hot keys play while the box is on screen.
    void aNoticeAtStartComesOnceTheProgramIsReady() {
        QVERIFY(QDir().mkpath(QString::fromStdString(LockFileName(config.CurrentFile))));
        boxes->clear();
        const auto lockBoxes = [&] {
            int count = 0;
            for (const auto& box : boxes->shown())
                count += box.text.find(LockFileName(config.CurrentFile)) != std::string::npos ? 1 : 0;
            return count;
        };
        window = startWith({"/N"}, false);
        QVERIFY(window->created());
        QVERIFY(share->KeyboardHook != 0);
        QCOMPARE(lockBoxes(), 0);
        QTRY_VERIFY(lockBoxes() > 0);
    }

    // A session that ends while the first notice of a start waits (nobody has looked yet) ends the
    // program at once: that box goes, and neither the notices after it nor the start's question come.
    void aQuitSignalWhileANoticeAtStartWaitsShowsNothingMore() {
        window.reset();
        config.AskFileAssociation = true; // the question would follow the notices
        QuitSignals quitSignals;
        TMainWin::StartOptions options;
        options.quitSignals = &quitSignals;
        options.notices = {{"The first notice.", "Vexaro", mb::Ok}, {"The second notice.", "Vexaro", mb::Ok}};
        // Boxes and dialogs as the program shows them, each modal in a loop of its own.
        QtMessageBoxPresenter realBoxes;
        installMessageBoxPresenter(&realBoxes);
        struct ShownDialogs : QObject {
            QStringList titles;
            bool eventFilter(QObject* watched, QEvent* event) override {
                if (event->type() == QEvent::Show && qobject_cast<QDialog*>(watched)) {
                    auto* dialog = static_cast<QDialog*>(watched);
                    const auto* label = dialog->findChild<QLabel*>(u"qt_msgbox_label"_qs);
                    // The box keeps its lines whole with no-break spaces.
                    titles << dialog->windowTitle() + u": "_qs +
                                  (label ? label->text().replace(QChar(0xA0), u' ') : QString());
                    if (titles.size() == 1)
                        ::raise(SIGTERM);
                }
                return false;
            }
        } shown;
        qApp->installEventFilter(&shown);
        // A box that nothing dismisses would hold the test for good: it is closed, and counts.
        QTimer leftWaiting;
        leftWaiting.setInterval(2000);
        leftWaiting.callOnTimeout(&leftWaiting, [&shown] {
            if (QWidget* box = QApplication::activeModalWidget()) {
                shown.titles << u"left waiting: "_qs + box->windowTitle();
                box->close();
            }
        });
        leftWaiting.start();
        const int removalsBefore = hooks.removals;
        window = std::make_unique<TMainWin>(config, *share, hooks, options);
        QVERIFY(window->created());
        QTRY_COMPARE(hooks.removals, removalsBefore + 2);
        qApp->removeEventFilter(&shown);
        installMessageBoxPresenter(boxes.get());
        QVERIFY2(shown.titles == QStringList{u"Vexaro: The first notice."_qs},
                 qPrintable(shown.titles.join(u" | "_qs)));
    }

    // A quit signal ends the program as Terminate does, whatever is on screen or playing: nobody is there
    // to answer, so a box is dismissed and a playing macro stopped; then the settings are stored (a sort
    // kept only at the close) and the hooks removed. "Use Close" would only hide the window.
    void aQuitSignalEndsThroughTheClose_data() {
        QTest::addColumn<int>("signal");
        QTest::addColumn<QString>("showing");
        QTest::addRow("SIGTERM") << SIGTERM << QString();
        QTest::addRow("SIGHUP, an on-top message") << SIGHUP << u"message"_qs;
        QTest::addRow("SIGINT, a macro paused in its box") << SIGINT << u"pause"_qs;
    }
    void aQuitSignalEndsThroughTheClose() {
        QFETCH(int, signal);
        QFETCH(QString, showing);
        window.reset();
        config.UseClose = true;
        QuitSignals quitSignals;
        TMainWin::StartOptions options;
        options.quitSignals = &quitSignals;
        window = std::make_unique<TMainWin>(config, *share, hooks, options);
        QVERIFY(window->created());
        window->show();
        const int removalsBefore = hooks.removals;
        window->findChild<QAction*>(u"mnuWinAlpha"_qs)->trigger();
        ConfigRec stored = settingsDefaults();
        LoadSettings(stored);
        QCOMPARE(stored.SortMethod, std::uint16_t(1)); // this order is stored when the window closes

        if (showing.isEmpty()) {
            ::raise(signal);
        } else {
            whenModal([signal](QWidget*) { ::raise(signal); });
            if (showing == u"message"_qs) {
                window->DoAMessage("Vexaro", "Waiting");
            } else {
                share->PlaybackRunning = 1;
                QVERIFY(!window->ShowPauseBox(10, 10, false, "paused")); // dismissed, not resumed
                QCOMPARE(window->player().AbortRequested, std::uint8_t(1));
                share->PlaybackRunning = 0; // the stopped macro returns
            }
            QCOMPARE(QApplication::activeModalWidget(), nullptr);
        }
        QTRY_COMPARE(hooks.removals, removalsBefore + 2);
        QVERIFY(!window->isVisible());
        stored = settingsDefaults();
        LoadSettings(stored);
        QCOMPARE(stored.SortMethod, std::uint16_t(7));
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_main_window.moc"
