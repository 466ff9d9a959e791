// The main window's services on the simulated desktop with offscreen Qt: the pause box, the on-top
// message, the outside senders' messages and the reload. The hook library is a stand-in.

#include "editor/on_top_message.h"
#include "editor/pause_macro.h"
#include "platform/sim/sim_desktop.h"
#include "shell/hook_library.h"
#include "shell/main_win.h"
#include "store/macro_file.h"
#include "tests/support/fake_hook_library.h"
#include "tests/support/scripted_message_boxes.h"
#include "tests/support/temp_registry.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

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
                 std::string("Invalid version of library, \"INPUTTAP.dll\".\r\nVexaro will now halt."));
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
};

QTEST_MAIN(TestMainWindow)
#include "tst_main_window.moc"
