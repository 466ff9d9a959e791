#include "shell/outside_messages.h"

#include "appkit/open_windows.h"
#include "editor/on_top_message.h"
#include "editor/pause_macro.h"
#include "platform/text_codec.h"
#include "platform/window_system.h"
#include "shell/main_win.h"
#include "shell/quit_signals.h"
#include "shell/running_instance.h"
#include "store/hot_keys.h"
#include "store/message_box.h"
#include "store/settings.h"

#include <QApplication>
#include <QDialog>
#include <QThread>
#include <QTimer>

namespace vx {

namespace {
// Sent by the defaults program after it has rewritten the settings.
constexpr std::uint32_t kReloadMessage = WM_USER + 0x200;
// How often a quit by signal looks whether the playback and the dialogs have gone.
constexpr auto kQuitPoll = std::chrono::milliseconds(10);

} // namespace

void dismissWindows() {
    for (int i = 0; i < 16 && QApplication::activePopupWidget(); ++i)
        QApplication::activePopupWidget()->close();
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QDialog*>(window); dialog && dialog->isVisible())
            dialog->reject();
}

OutsideMessages::OutsideMessages(TMainWin& main)
    : m_main(main),
      // A box while a macro plays would take its keys; during a capture, the keys being recorded.
      m_refused(
          main.m_share,
          [this] {
              return m_main.m_player.runDepth() == 0 && !m_main.m_share.PlaybackRunning &&
                     !m_main.m_share.CaptureOn;
          },
          // A window hidden or minimised out of the user's way stays so: the box stands on its own.
          [this] {
              return m_main.isVisible() && !m_main.isMinimized() ? m_main.mainWindow() : WindowHandle(0);
          }) {
    m_quitTimer.setInterval(kQuitPoll);
    m_quitTimer.callOnTimeout(&m_main, [this] { continueQuit(); });
}
OutsideMessages::~OutsideMessages() = default;

void OutsideMessages::listen(QuitSignals* quitSignals) {
    m_window = platform::messageQueue().createMessageWindow(
        [this](std::uint32_t message, WParam wParam, LParam lParam) { onMessage(message, wParam, lParam); });
    if (quitSignals)
        quitSignals->setHandler([this] { quitSignal(); });
}

void OutsideMessages::quitSignal() {
    m_endingBySignal = true;
    m_quitTimer.start(); // until the window closes
    continueQuit();
}

void OutsideMessages::continueQuit() {
    dismissWindows();
    MacroPlayer& player = m_main.m_player;
    if (player.runDepth() > 0 || m_main.m_share.PlaybackRunning)
        player.AbortRequested = 1;
    // The start goes on to the window's creation (a box it showed was dismissed); the dismissed dialogs'
    // loops and the playback's return first, so nothing runs on after the window has closed.
    if (!m_main.m_created || QApplication::activeModalWidget() || QThread::currentThread()->loopLevel() > 1 ||
        player.runDepth() > 0 || m_main.m_share.PlaybackRunning)
        return;
    m_quitTimer.stop();
    // Nobody is there to answer what the close has to tell (settings that cannot be stored): it goes to
    // standard error, to the session's log, and the program ends.
    const UnattendedBoxes unattended;
    m_main.terminate();
}

WindowHandle OutsideMessages::handle() const {
    return m_window ? m_window->handle() : 0;
}

void OutsideMessages::onMessage(std::uint32_t message, WParam wParam, LParam lParam) {
    MacroPlayer& player = m_main.m_player;
    switch (message) {
    case WM_USER + 1:
        m_main.ActivateMe();
        break;
    case WM_USER + 2:
        player.HotKeyMessage(wParam, lParam);
        break;
    case WM_USER + 3:
        player.CapturedKeyMessage(wParam, lParam);
        break;
    case WM_USER + 4:
        player.CaptureDoneMessage(wParam);
        break;
    case WM_USER + 5:
        player.AbortMessage();
        break;
    case WM_USER + 6:
        player.CapsLockMessage(wParam);
        break;
    case WM_USER + 7:
        player.PauseMessage();
        break;
    case kHookRefusedMessage:
        m_refused.hookReport(wParam, lParam);
        break;
    case WM_USER + 20:
        player.PageTracking = wParam == 1;
        break;
    case WM_USER + 21:
        player.LoadProgress = static_cast<std::int32_t>(wParam);
        player.LoadMaximum = lParam;
        break;
    case WM_USER + 22:
        player.BrowserBusy = wParam == 1;
        break;
    case WM_USER + 30:
        player.LastReportedKey = lParam;
        break;
    case kAreYouThereMessage:
        // A start that found the single-instance lock held asks: this instance answers, and stays.
        platform::messageQueue().postMessage(static_cast<WindowHandle>(wParam), kHereMessage, 0, 0);
        break;
    case kReloadMessage:
        if (player.runDepth() > 0 || m_main.m_share.PlaybackRunning) {
            player.AbortRequested = 1;
            m_reloadAfterPlayback = true;
        } else {
            ReloadMessage();
        }
        break;
    default:
        break;
    }
    finishDeferredClose();
}

void OutsideMessages::finishDeferredClose() {
    if (m_main.m_player.runDepth() > 0 || m_main.m_share.PlaybackRunning)
        return;
    if (m_closeAfterPlayback) {
        m_closeAfterPlayback = false;
        m_main.m_closing = true;
        QTimer::singleShot(0, &m_main, [this] { m_main.close(); });
    } else if (m_reloadAfterPlayback) {
        m_reloadAfterPlayback = false;
        QTimer::singleShot(0, &m_main, [this] { ReloadMessage(); });
    }
}

void OutsideMessages::ReloadMessage() {
    TMainWin& w = m_main;
    closeSecondaryWindows();
    LoadSettings(w.m_config);
    if (!w.isMaximized())
        w.restoreGeometry(false);
    w.applySettings();
    w.show();
    w.m_mainHidden = false;
    w.setColumnWidths(2);
    w.raise();
    ForceForeground(w.mainWindow()); // in front, so it does not take the focus later from under the user
    w.reopenMacroFile(false);
    w.m_network.updateSyncTimer();
}

bool OutsideMessages::ShowPauseBox(int top, int left, bool focusSelf, std::string_view message) {
    TMainWin& w = m_main;
    MacroPlayer& player = w.m_player;
    player.PauseBoxShown = 1;
    if (!w.m_mainHidden) {
        if (w.isMinimized()) {
            w.showNormal();
            player.AppWasMinimised = 1;
        }
        w.hide();
    } else {
        w.setSkipTaskbar(false);
    }
    TPauseMacro::PausedMacro paused;
    const int slot = player.CurrentSlot;
    if (slot >= 1 && slot <= kSlotCount) {
        paused.nickname = w.m_config.Nickname[static_cast<std::size_t>(slot - 1)];
        if (w.m_share.HotKey[slot] != kTimedMacroCode)
            paused.hotKeyName = std::string(hotKeyName(w.m_share.HotKey[slot]));
    }
    paused.resumeCode = player.CurrentMacro.HotKey;
    w.m_share.PausedHotKey = player.CurrentMacro.HotKey;

    TPauseMacro box(w.m_share, paused);
    m_pauseBox = &box;
    player.PauseActive = 1;
    box.move(left, top);
    box.setMessage(fromCp1252(message));
    box.FocusSelf = focusSelf ? 1 : 0;
    box.exec();
    const bool resumed = box.Resumed != 0;
    m_pauseBox = nullptr;
    player.PauseActive = 0;

    if (!w.m_mainHidden) {
        if (player.TargetWindow)
            platform::windowSystem().activate(player.TargetWindow);
    } else {
        w.updateTaskbarEntry();
    }
    return resumed;
}

void OutsideMessages::resumePauseBox() {
    if (m_pauseBox)
        m_pauseBox->resume();
}

void OutsideMessages::DoAMessage(std::string_view caption, std::string_view message) {
    if (OnTopMessageOpen)
        return;
    TMainWin& w = m_main;
    WindowHandle previous = 0;
    // Only a window that was on screen comes back afterwards: a message at start-up or while the
    // window is hidden must not show it.
    const bool wasShown = w.isVisible();
    if (!w.m_config.UseTray) {
        previous = platform::windowSystem().foregroundWindow();
        if (w.isMinimized())
            w.showNormal();
        w.hide();
    } else {
        w.setSkipTaskbar(false);
    }
    {
        TOnTopMessage box(&w);
        box.setWindowTitle(fromCp1252(caption));
        box.setMessage(fromCp1252(message));
        box.exec();
    }
    if (!w.m_config.UseTray) {
        if (wasShown)
            w.show();
        if (previous)
            platform::windowSystem().activate(previous);
    } else {
        w.updateTaskbarEntry();
    }
}

} // namespace vx
