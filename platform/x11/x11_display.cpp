#include "platform/x11/x11_display.h"

#include <map>
#include <mutex>
#include <stdexcept>

namespace vx::platform::x11 {
namespace {

std::mutex gErrorMutex;
std::map<Display*, std::vector<int>> gErrors; // the connections this copy of the code opened or traps
XErrorHandler gPrevious = nullptr;

int recordError(Display* display, XErrorEvent* event) {
    {
        const std::lock_guard lock(gErrorMutex);
        const auto it = gErrors.find(display);
        if (it != gErrors.end()) {
            it->second.push_back(event->error_code);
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

std::size_t errorCount(Display* display) {
    const std::lock_guard lock(gErrorMutex);
    return gErrors[display].size();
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
    XSync(m_display, False);
    m_first = errorCount(m_display);
}

ErrorTrap::~ErrorTrap() = default;

bool ErrorTrap::failed() {
    return !errors().empty();
}

std::vector<int> ErrorTrap::errors() {
    XSync(m_display, False);
    const std::lock_guard lock(gErrorMutex);
    const auto& all = gErrors[m_display];
    return {all.begin() + static_cast<std::ptrdiff_t>(std::min(m_first, all.size())), all.end()};
}

} // namespace vx::platform::x11
