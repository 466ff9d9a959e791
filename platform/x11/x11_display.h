#pragma once
// Connections to the X server for the real backend, and trapping of X errors. The default Xlib error
// handler ends the process on the first BadWindow; ours records errors per connection so a call on a
// window that has just closed is a failure to report, never a crash.

#include "platform/x11/x11_init.h"

#include <X11/Xlib.h>

#include <pthread.h>

#include <string>
#include <vector>

namespace vx::platform::x11 {

// The connection of the GUI thread for key injection and window calls, opened on first use.
// Throws std::runtime_error with a clear message when there is no X display.
Display* guiDisplay();

// Opens a further connection (the caller owns it); nullptr when there is no X display. A broken
// connection ends nothing by itself (see handleConnectionLoss).
Display* openDisplay();

// Lets a broken connection (the X server went away, or cut this client off) end nothing by itself:
// Xlib's process-wide handler, which ends the process from whichever thread met the broken connection,
// is replaced by the program's (connection_loss.h: it ends the program in order on the GUI thread,
// and holds any other thread until then); the program's ConnectionLoss also watches the connection's
// socket for its hang-up. In a process without the program's end the connection's calls fail from
// then on, and connectionBroken tells it. openDisplay does this for every connection it opens; after
// the toolkit has installed its own process-wide handler, handing nullptr here replaces that.
void handleConnectionLoss(Display* display);
// Whether Xlib found the connection (one openDisplay opened) broken.
bool connectionBroken(Display* display);
// Whether the thread met a broken connection and waits, in Xlib's handler, for the program's end: it
// never comes back (see handleConnectionLoss), so nobody is to wait for it.
bool waitsForProgramEnd(pthread_t thread);
// Closes a connection openDisplay opened. One that broke is left as it is: Xlib's extensions, closing
// it, read what a break in the midst of their own setup left half made (and its server is gone).
void closeDisplay(Display* display);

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
