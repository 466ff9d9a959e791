#pragma once
// Top-level windows of the desktop, named by 32-bit handles, with the Windows window calls the program
// logic relies on. Titles are Windows-1252 bytes. GUI thread only.

#include "platform/win_types.h"

#include <string>
#include <string_view>
#include <vector>

namespace vx::platform {

class WindowSystem {
public:
    virtual ~WindowSystem() = default;

    virtual WindowHandle foregroundWindow() = 0;
    // The window that holds the keyboard focus (may be a child of the foreground window).
    virtual WindowHandle focusWindow() = 0;
    // EnumWindows: the top-level windows, topmost first.
    virtual std::vector<WindowHandle> topLevelWindows() = 0;
    // FindWindowA(nullptr, title): a top-level window whose whole title equals the text, ignoring case.
    // An empty text names no window (0): every desktop has untitled helper windows.
    virtual WindowHandle findWindowByTitle(std::string_view title) = 0;
    // GetWindowTextA with a buffer of maxChars characters.
    virtual std::string windowText(WindowHandle window, std::size_t maxChars) = 0;
    // GetParent: 0 for a top-level window.
    virtual WindowHandle parentWindow(WindowHandle window) = 0;
    virtual bool isWindow(WindowHandle window) = 0;
    virtual bool isMinimized(WindowHandle window) = 0;
    virtual bool isVisible(WindowHandle window) = 0;
    virtual void showWindow(WindowHandle window, ShowCommand command) = 0;
    // Makes the window the foreground window with the keyboard focus. True only when the focus did
    // move there, so keys are never sent to the wrong window while success is reported.
    virtual bool activate(WindowHandle window) = 0;
    // For a window of the program that is about to close while it has the keyboard: gives the keyboard
    // straight to another window of the program on screen, so that it never falls to the desktop (which
    // a window manager hands to a window of its own choosing, another program's, until it hears from
    // us). False when `from` does not have the keyboard or `to` could not take it.
    virtual bool passFocus(WindowHandle from, WindowHandle to) = 0;
    // For a window of the program, shown or about to be, that is to take the keyboard (a question at
    // start, the main window): once a window manager takes it on, the manager is asked to activate it.
    // A manager that comes up after the window was shown gives the keyboard to nobody, and keys would go
    // nowhere until the user clicked the window.
    virtual void activateWhenManaged(WindowHandle window) = 0;
    // SetWindowPos with SWP_NOSIZE / SWP_NOMOVE / SWP_NOZORDER.
    virtual bool setWindowPos(WindowHandle window, int x, int y, int cx, int cy, std::uint32_t flags) = 0;
    virtual Rect windowRect(WindowHandle window) = 0;
    // Names the window the window is kept above (a dialog's owner), 0 for none; also for a window on
    // screen, whose toolkit names its owner only as it maps it.
    virtual void setOwner(WindowHandle window, WindowHandle owner) = 0;
    // Hides or shows the window's button on the desktop's task bar.
    virtual void setSkipTaskbar(WindowHandle window, bool skip) = 0;
    virtual ScreenSize screenSize() = 0;
};

WindowSystem& windowSystem();

} // namespace vx::platform
