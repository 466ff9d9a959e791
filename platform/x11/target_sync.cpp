#include "platform/x11/target_sync.h"

#include "platform/own_key_events.h"
#include "platform/x11/keyboard_journal.h"

#include <X11/Xatom.h>
#include <X11/extensions/XTest.h>

#include <thread>

namespace vx::platform::x11 {
namespace {

bool readWindowProperty(Display* display, Window window, Atom property, Atom type, unsigned long& value) {
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const bool ok = XGetWindowProperty(display, window, property, 0, 1, False, type, &actualType, &format,
                                       &count, &after, &data) == Success &&
                    actualType == type && format == 32 && count == 1 && data;
    if (ok)
        value = *reinterpret_cast<unsigned long*>(data);
    if (data)
        XFree(data);
    return ok;
}

} // namespace

TargetSync::TargetSync(Display* display, KeyboardJournal& journal) : m_display(display), m_journal(journal) {
    if (!display)
        return;
    XSetWindowAttributes attributes{};
    attributes.event_mask = PropertyChangeMask;
    m_clock = XCreateWindow(display, DefaultRootWindow(display), -1, -1, 1, 1, 0, 0, InputOnly,
                            CopyFromParent, CWEventMask, &attributes);
    m_userTime = XInternAtom(display, "_NET_WM_USER_TIME", False);
    m_userTimeWindow = XInternAtom(display, "_NET_WM_USER_TIME_WINDOW", False);
    m_tick = XInternAtom(display, "_VEXARO_TICK", False);
}

TargetSync::~TargetSync() = default; // the window goes with the connection

Time TargetSync::serverTime() {
    XChangeProperty(m_display, m_clock, m_tick, XA_INTEGER, 32, PropModeAppend, nullptr, 0);
    XEvent event;
    XWindowEvent(m_display, m_clock, PropertyChangeMask, &event);
    return event.xproperty.time;
}

Window TargetSync::userTimeWindow() {
    Window focus = None;
    int revert = 0;
    XGetInputFocus(m_display, &focus, &revert);
    if (focus == None || focus == PointerRoot)
        return None;
    // GTK names a window of its own and still stamps the time on the focused one.
    unsigned long other = 0;
    Time time = 0;
    if (readWindowProperty(m_display, focus, m_userTimeWindow, XA_WINDOW, other) && other != 0 &&
        userTime(static_cast<Window>(other), time))
        return static_cast<Window>(other);
    return focus;
}

bool TargetSync::userTime(Window window, Time& time) {
    unsigned long value = 0;
    if (!readWindowProperty(m_display, window, m_userTime, XA_CARDINAL, value))
        return false;
    time = static_cast<Time>(value);
    return true;
}

bool TargetSync::waitUntilHandled(KeyCode probe, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    const Window window = userTimeWindow();
    Time seen = 0;
    if (window == None || window == m_silent || probe == 0 || !userTime(window, seen))
        return false;
    // Every key sent so far is older than `before`; the probe, sent a tick later, is newer.
    const Time before = serverTime();
    do {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    } while (serverTime() == before);
    // The probe is this process's own key, no key of the user's.
    OwnKeyEvents* own = vexaroOwnKeyEvents();
    own->note(probe, true);
    own->note(probe, false);
    m_journal.setHeld(probe, true);
    XTestFakeKeyEvent(m_display, probe, True, CurrentTime);
    XTestFakeKeyEvent(m_display, probe, False, CurrentTime);
    XFlush(m_display);
    m_journal.setHeld(probe, false);
    while (std::chrono::steady_clock::now() < deadline) {
        if (userTime(window, seen) &&
            static_cast<std::int32_t>(static_cast<std::uint32_t>(seen - before)) > 0)
            return true;
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    m_silent = window;
    return false;
}

} // namespace vx::platform::x11
