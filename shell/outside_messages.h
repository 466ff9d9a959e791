#pragma once
// What reaches the main window from outside: the hook library's and outside programs' messages on a
// message window of its own, the reload that the defaults program asks, and the boxes the playback
// shows over the desktop (the pause box, the on-top message).

#include "platform/message_queue.h"

#include <cstdint>
#include <memory>
#include <string_view>

namespace vx {

class TMainWin;
class TPauseMacro;

class OutsideMessages {
public:
    explicit OutsideMessages(TMainWin& main);
    ~OutsideMessages();

    // Opens the message window; its id never changes while the program runs.
    void listen();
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

private:
    // A close or reload waiting for the playback: it goes on once nothing plays.
    void finishDeferredClose();

    TMainWin& m_main;
    std::unique_ptr<platform::MessageWindow> m_window;
    TPauseMacro* m_pauseBox = nullptr;
    bool m_closeAfterPlayback = false;
    bool m_reloadAfterPlayback = false;
};

} // namespace vx
