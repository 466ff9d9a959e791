#include "platform/x11/x11_display.h"

#include <cstdio>
#include <map>
#include <mutex>
#include <stdexcept>

namespace vx::platform::x11 {
namespace {

struct ErrorRecord {
    int code = 0;
    unsigned long request = 0; // the failed request's serial number
};

struct ConnectionErrors {
    std::vector<ErrorRecord> errors;
    int traps = 0; // live traps: the record is cleared when the last one goes
};

std::mutex gErrorMutex;
std::map<Display*, ConnectionErrors> gErrors; // the connections this copy of the code opened or traps
XErrorHandler gPrevious = nullptr;

int recordError(Display* display, XErrorEvent* event) {
    {
        const std::lock_guard lock(gErrorMutex);
        const auto it = gErrors.find(display);
        if (it != gErrors.end()) {
            it->second.errors.push_back({event->error_code, event->serial});
            return 0;
        }
    }
    // The handler is one per process, but vexaro and the hook library inside it each carry this code with
    // connections of their own: an error on the other's connection goes on to the handler installed
    // before, never to Xlib's default, which ends the process.
    return gPrevious ? gPrevious(display, event) : 0;
}

void installHandler() {
    static std::once_flag once;
    std::call_once(once, [] {
        const XErrorHandler previous = XSetErrorHandler(nullptr);        // installs Xlib's default...
        const XErrorHandler xlibDefault = XSetErrorHandler(recordError); // ...and so learns which it is
        gPrevious = previous == xlibDefault ? nullptr : previous;
    });
}

void track(Display* display) {
    const std::lock_guard lock(gErrorMutex);
    gErrors.try_emplace(display);
}

// The errors of the requests from `first` on; the caller has synced, so all of them have come.
std::vector<ErrorRecord> errorsFrom(Display* display, unsigned long first) {
    const std::lock_guard lock(gErrorMutex);
    std::vector<ErrorRecord> found;
    for (const ErrorRecord& e : gErrors[display].errors)
        if (e.request >= first)
            found.push_back(e);
    return found;
}

} // namespace

void initXlibThreads() {
    static std::once_flag once;
    std::call_once(once, [] { XInitThreads(); });
}

bool displayAvailable() {
    // A bare connection: the error handler is installed only later, after the toolkit has installed its
    // own, so that ours passes on what it does not own.
    initXlibThreads();
    Display* display = XOpenDisplay(nullptr);
    if (display)
        XCloseDisplay(display);
    return display != nullptr;
}

bool prepareDisplay(const char* program) {
    initXlibThreads();
    if (displayAvailable())
        return true;
    std::fprintf(stderr, "%s needs an X display: DISPLAY is not set or the X server cannot be reached.\n",
                 program);
    return false;
}

Display* openDisplay() {
    initXlibThreads();
    installHandler();
    Display* display = XOpenDisplay(nullptr);
    if (display)
        track(display);
    return display;
}

Display* guiDisplay() {
    static Display* display = [] {
        Display* d = openDisplay();
        if (!d)
            throw std::runtime_error(
                "Vexaro needs an X display: DISPLAY is not set or the X server cannot be reached.");
        return d;
    }();
    return display;
}

ErrorTrap::ErrorTrap(Display* display) : m_display(display) {
    installHandler();
    {
        const std::lock_guard lock(gErrorMutex);
        ++gErrors[m_display].traps;
    }
    // Xlib counts serials in a long, widening the server's 16 bits: they do not wrap in practice.
    m_firstRequest = NextRequest(m_display);
}

ErrorTrap::~ErrorTrap() {
    const std::lock_guard lock(gErrorMutex);
    ConnectionErrors& connection = gErrors[m_display];
    if (--connection.traps == 0)
        connection.errors.clear();
}

bool ErrorTrap::failed() {
    return !errors().empty();
}

std::vector<int> ErrorTrap::errors() {
    XSync(m_display, False);
    std::vector<int> codes;
    for (const ErrorRecord& e : errorsFrom(m_display, m_firstRequest))
        codes.push_back(e.code);
    return codes;
}

std::vector<unsigned long> ErrorTrap::failedRequests() {
    XSync(m_display, False);
    std::vector<unsigned long> serials;
    for (const ErrorRecord& e : errorsFrom(m_display, m_firstRequest))
        serials.push_back(e.request);
    return serials;
}

} // namespace vx::platform::x11
