#pragma once
// What reaches the main window from outside: the hook library's and outside programs' messages on a
// message window of its own, the reload that the defaults program asks, and the boxes the playback
// shows over the desktop (the pause box, the on-top message).

#include "platform/message_queue.h"
#include "shell/refused_hot_keys.h"

#include <QTimer>

#include <cstdint>
#include <memory>
#include <string_view>

namespace vx {

class QuitSignals;
class TMainWin;
class TPauseMacro;

// Every dialog and menu on screen is answered as by Cancel (a message box by the answer of Escape). A
// docked view stays: closing it from outside would ask its question, and the window's close takes it
// away unasked.
void dismissWindows();

class OutsideMessages {
public:
    explicit OutsideMessages(TMainWin& main);
    ~OutsideMessages();

    // Opens the message window, whose id never changes while the program runs, and serves the quit
    // signals (when given) from now on.
    void listen(QuitSignals* quitSignals);
    // 0 until listen.
    WindowHandle handle() const;

    void onMessage(std::uint32_t message, WParam wParam, LParam lParam);
    // Loads the settings and the current macro file anew and brings the window up.
    void ReloadMessage();
    // The window closes once the playing macro has stopped (it was asked to).
    void closeAfterPlayback() { m_closeAfterPlayback = true; }

    // The playback's boxes: the pause box (true when resumed) and a message shown on top.
    bool ShowPauseBox(int top, int left, bool focusSelf, std::string_view message);
    void resumePauseBox();
    bool pauseBoxOpen() const { return m_pauseBox != nullptr; }
    void DoAMessage(std::string_view caption, std::string_view message);

    // The hot keys another program holds, as the hook library reported them.
    const HotKeySet& refusedHotKeys() const { return m_refused.refused(); }

    // A quit signal: nobody is there to answer, so open dialogs and menus are dismissed and a playing
    // macro is stopped; once nothing plays and no dialog's loop runs, the window closes as Terminate
    // closes it, without a docked view's question.
    void quitSignal();
    bool endingBySignal() const { return m_endingBySignal; }

private:
    // A close or reload waiting for the playback: it goes on once nothing plays.
    void finishDeferredClose();
    void continueQuit();

    TMainWin& m_main;
    std::unique_ptr<platform::MessageWindow> m_window;
    TPauseMacro* m_pauseBox = nullptr;
    bool m_closeAfterPlayback = false;
    bool m_reloadAfterPlayback = false;
    bool m_endingBySignal = false;
    QTimer m_quitTimer;
    RefusedHotKeys m_refused;
};

} // namespace vx
