#pragma once
// Connections to the X server for the real backend, and trapping of X errors. The default Xlib error
// handler ends the process on the first BadWindow; ours records errors per connection so a call on a
// window that has just closed is a failure to report, never a crash.

#include "platform/x11/x11_init.h"

#include <X11/Xlib.h>

#include <string>
#include <vector>

namespace vx::platform::x11 {

// The connection of the GUI thread for key injection and window calls, opened on first use.
// Throws std::runtime_error with a clear message when there is no X display.
Display* guiDisplay();

// Opens a further connection (the caller owns it); nullptr when there is no X display.
Display* openDisplay();

// Counts the X errors of one connection from its construction on.
class ErrorTrap {
public:
    explicit ErrorTrap(Display* display);
    ~ErrorTrap();
    ErrorTrap(const ErrorTrap&) = delete;
    ErrorTrap& operator=(const ErrorTrap&) = delete;
    // Syncs with the server, then tells whether any request since construction failed.
    bool failed();
    // The error codes seen (BadAccess, BadWindow, ...), after a sync.
    std::vector<int> errors();

private:
    Display* m_display;
    std::size_t m_first;
};

} // namespace vx::platform::x11
