#include "platform/x11/x11_display.h"

#include <map>
#include <mutex>
#include <stdexcept>

namespace vx::platform::x11 {
namespace {

std::mutex gErrorMutex;
std::map<Display*, std::vector<int>> gErrors;

int recordError(Display* display, XErrorEvent* event) {
    const std::lock_guard lock(gErrorMutex);
    gErrors[display].push_back(event->error_code);
    return 0;
}

void installHandler() {
    static std::once_flag once;
    std::call_once(once, [] { XSetErrorHandler(recordError); });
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
    Display* display = openDisplay();
    if (display)
        XCloseDisplay(display);
    return display != nullptr;
}

Display* openDisplay() {
    initXlibThreads();
    installHandler();
    return XOpenDisplay(nullptr);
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
