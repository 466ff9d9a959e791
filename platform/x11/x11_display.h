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

// Collects the X errors of the requests one connection makes from the trap's construction on (told
// apart by their serial numbers, so constructing a trap costs no round trip to the server).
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
    // The serial numbers of the requests that failed (NextRequest() told each one's before it was
    // made), after a sync: one sync answers for a whole batch of requests.
    std::vector<unsigned long> failedRequests();

private:
    Display* m_display;
    unsigned long m_firstRequest;
};

} // namespace vx::platform::x11
