// Qt first: Xlib's macros (Bool, Status) break Qt headers included after it.
#include <QElapsedTimer>
#include <QImage>
#include <QStringList>

#include "tests/e2e/support/x_probe.h"
#include "tests/e2e/support/x_session.h"

#include "platform/x11/x11_display.h"
#include "platform/x11/x11_window_tools.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <algorithm>

namespace vx::test {
namespace {

using platform::x11::readBytes;
using platform::x11::readLongs;

Atom atom(Display* display, const char* name) {
    return XInternAtom(display, name, False);
}

Window activeWindowOf(Display* display) {
    const auto active =
        readLongs(display, DefaultRootWindow(display), atom(display, "_NET_ACTIVE_WINDOW"), XA_WINDOW);
    return active && !active->empty() ? active->front() : None;
}

QString titleOf(Display* display, Window window) {
    if (const auto name =
            readBytes(display, window, atom(display, "_NET_WM_NAME"), atom(display, "UTF8_STRING")))
        return QString::fromStdString(*name);
    if (const auto name = readBytes(display, window, XA_WM_NAME, AnyPropertyType))
        return QString::fromLatin1(name->data(), static_cast<qsizetype>(name->size()));
    return {};
}

int keepGoing(Display*) {
    return 0;
}

} // namespace

bool activateWindow(Display* display, unsigned long window) {
    if (!window)
        return false;
    platform::x11::ErrorTrap trap(display);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = atom(display, "_NET_ACTIVE_WINDOW");
    event.xclient.format = 32;
    event.xclient.data.l[0] = 2; // from a pager: honoured at once
    event.xclient.data.l[1] = CurrentTime;
    QElapsedTimer sinceRequest;
    const bool active = waitFor(
        [&] {
            // The window manager ignores the request while it has not yet managed the new window.
            if (!sinceRequest.isValid() || sinceRequest.elapsed() > 100) {
                XSendEvent(display, DefaultRootWindow(display), False,
                           SubstructureRedirectMask | SubstructureNotifyMask, &event);
                XFlush(display);
                sinceRequest.start();
            }
            Window focus = 0;
            int revert = 0;
            XGetInputFocus(display, &focus, &revert);
            if (activeWindowOf(display) != window)
                return false;
            if (focus != window) {
                // Right after another window closed, openbox may mark the window active but leave the
                // focus on the pointer root.
                XSetInputFocus(display, window, RevertToParent, CurrentTime);
                XSync(display, False);
                XGetInputFocus(display, &focus, &revert);
            }
            return focus == window;
        },
        20000); // openbox can lag seconds behind after many keymap changes
    if (!active) {
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(display, &focus, &revert);
        XWindowAttributes attributes{};
        XGetWindowAttributes(display, window, &attributes);
        qWarning("window 0x%lx not active: active 0x%lx, focus 0x%lx, map state %d", window,
                 activeWindowOf(display), focus, attributes.map_state);
    }
    return active;
}

XProbe::XProbe() : m_display(XOpenDisplay(nullptr)) {
    // A test may end the X server under the probe: its calls then fail, and the test goes on to see what
    // the programs did, where Xlib's handlers would end the test at once.
    XSetIOErrorHandler(keepGoing);
    if (m_display)
        XSetIOErrorExitHandler(
            m_display, [](Display*, void*) {}, nullptr);
}

XProbe::~XProbe() {
    if (m_display)
        XCloseDisplay(m_display);
}

std::vector<ClientWindow> XProbe::clientWindows() const {
    std::vector<ClientWindow> out;
    const auto list =
        readLongs(m_display, DefaultRootWindow(m_display), atom(m_display, "_NET_CLIENT_LIST"), XA_WINDOW);
    if (!list)
        return out;
    const Atom dialogType = atom(m_display, "_NET_WM_WINDOW_TYPE_DIALOG");
    platform::x11::ErrorTrap trap(m_display); // a window may go while it is read
    for (const unsigned long id : *list) {
        ClientWindow w;
        w.id = id;
        w.title = titleOf(m_display, id);
        if (const auto pid = readLongs(m_display, id, atom(m_display, "_NET_WM_PID"), XA_CARDINAL);
            pid && !pid->empty())
            w.pid = static_cast<qint64>(pid->front());
        if (const auto types = readLongs(m_display, id, atom(m_display, "_NET_WM_WINDOW_TYPE"), XA_ATOM))
            for (const unsigned long type : *types)
                w.dialog = w.dialog || type == dialogType;
        out.push_back(std::move(w));
    }
    return out;
}

std::optional<ClientWindow> XProbe::findWindow(const QString& title, qint64 pid,
                                               std::optional<bool> dialog) const {
    for (ClientWindow& w : clientWindows())
        if (w.title == title && (pid <= 0 || w.pid == pid) && (!dialog || w.dialog == *dialog))
            return std::move(w);
    return std::nullopt;
}

std::optional<ClientWindow> XProbe::waitForWindow(const QString& title, qint64 pid,
                                                  std::optional<bool> dialog, int timeoutMs) const {
    std::optional<ClientWindow> found;
    waitFor([&] { return (found = findWindow(title, pid, dialog)).has_value(); }, timeoutMs, 10);
    return found;
}

QString XProbe::describeWindows() const {
    QStringList parts;
    const Window active = activeWindowOf(m_display);
    for (const ClientWindow& w : clientWindows())
        parts << QStringLiteral("\"%1\" (0x%2, pid %3%4%5)")
                     .arg(w.title)
                     .arg(w.id, 0, 16)
                     .arg(w.pid)
                     .arg(w.dialog ? QStringLiteral(", dialog") : QString())
                     .arg(w.id == active ? QStringLiteral(", active") : QString());
    // The window manager may mark a window active while the keyboard focus is elsewhere.
    Window focus = None;
    int revert = 0;
    XGetInputFocus(m_display, &focus, &revert);
    return parts.join(QStringLiteral(", ")) + QStringLiteral("; focus 0x%1").arg(focus, 0, 16);
}

unsigned long XProbe::openMenu(qint64 pid) const {
    const Atom menuTypes[] = {atom(m_display, "_NET_WM_WINDOW_TYPE_DROPDOWN_MENU"),
                              atom(m_display, "_NET_WM_WINDOW_TYPE_POPUP_MENU")};
    platform::x11::ErrorTrap trap(m_display);
    for (const Window w : platform::x11::childrenOf(m_display, DefaultRootWindow(m_display))) {
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(m_display, w, &attributes) || attributes.map_state != IsViewable)
            continue;
        const auto owner = readLongs(m_display, w, atom(m_display, "_NET_WM_PID"), XA_CARDINAL);
        const auto types = readLongs(m_display, w, atom(m_display, "_NET_WM_WINDOW_TYPE"), XA_ATOM);
        if (!owner || owner->empty() || static_cast<qint64>(owner->front()) != pid || !types)
            continue;
        // Qt gives a menu without a parent window (a notification-area menu) the kind "normal"; on
        // screen, outside the window manager's care, it is the menu all the same.
        if (attributes.override_redirect)
            return w;
        for (const unsigned long type : *types)
            if (std::find(std::begin(menuTypes), std::end(menuTypes), type) != std::end(menuTypes))
                return w;
    }
    return 0;
}

unsigned long XProbe::activeWindow() const {
    return activeWindowOf(m_display);
}

bool XProbe::holdsKeyboard(unsigned long window) const {
    if (window == None || activeWindowOf(m_display) != window)
        return false;
    platform::x11::ErrorTrap trap(m_display);
    Window focus = None;
    int revert = 0;
    XGetInputFocus(m_display, &focus, &revert);
    if (focus == None || focus == PointerRoot)
        return false;
    const Window frame = platform::x11::rootChildOf(m_display, window);
    return frame != None && platform::x11::rootChildOf(m_display, focus) == frame && !trap.failed();
}

unsigned long XProbe::topWindow() const {
    // The window manager lists its windows bottom to top, across its layers.
    const auto list = readLongs(m_display, DefaultRootWindow(m_display),
                                atom(m_display, "_NET_CLIENT_LIST_STACKING"), XA_WINDOW);
    return list && !list->empty() ? list->back() : 0;
}

bool XProbe::activate(unsigned long window) const {
    return activateWindow(m_display, window);
}

Rect XProbe::frameRect(unsigned long window) const {
    platform::x11::ErrorTrap trap(m_display);
    const Window outer = platform::x11::rootChildOf(m_display, window);
    Window root = None;
    int x = 0, y = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    if (outer == None || !XGetGeometry(m_display, outer, &root, &x, &y, &width, &height, &border, &depth))
        return {};
    return {x, y, x + int(width + 2 * border), y + int(height + 2 * border)};
}

void XProbe::close(unsigned long window) const {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = atom(m_display, "_NET_CLOSE_WINDOW");
    event.xclient.format = 32;
    event.xclient.data.l[0] = CurrentTime;
    event.xclient.data.l[1] = 2; // from a pager, as the user's click on the close button
    XSendEvent(m_display, DefaultRootWindow(m_display), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XSync(m_display, False);
}

QString XProbe::frameText(unsigned long window) const {
    const Rect r = frameRect(window);
    return QStringLiteral("frame at %1,%2 %3x%4").arg(r.left).arg(r.top).arg(r.width()).arg(r.height());
}

bool XProbe::exists(unsigned long window) const {
    platform::x11::ErrorTrap trap(m_display);
    XWindowAttributes attributes{};
    return window != 0 && XGetWindowAttributes(m_display, window, &attributes) && !trap.failed();
}

bool XProbe::mapped(unsigned long window) const {
    platform::x11::ErrorTrap trap(m_display);
    XWindowAttributes attributes{};
    return window != 0 && XGetWindowAttributes(m_display, window, &attributes) && !trap.failed() &&
           attributes.map_state != IsUnmapped;
}

bool XProbe::hasState(unsigned long window, const char* state) const {
    platform::x11::ErrorTrap trap(m_display);
    const auto states = readLongs(m_display, window, atom(m_display, "_NET_WM_STATE"), XA_ATOM);
    const Atom wanted = atom(m_display, state);
    return states && std::find(states->begin(), states->end(), wanted) != states->end();
}

std::vector<unsigned long> XProbe::hints(unsigned long window, const char* name) const {
    platform::x11::ErrorTrap trap(m_display);
    const Atom property = atom(m_display, name);
    return readLongs(m_display, window, property, property).value_or(std::vector<unsigned long>{});
}

QStringList XProbe::atomNames(unsigned long window, const char* name) const {
    platform::x11::ErrorTrap trap(m_display);
    QStringList names;
    for (const unsigned long a : readLongs(m_display, window, atom(m_display, name), XA_ATOM)
                                     .value_or(std::vector<unsigned long>{})) {
        if (char* text = XGetAtomName(m_display, static_cast<Atom>(a))) {
            names << QString::fromLatin1(text);
            XFree(text);
        }
    }
    return names;
}

unsigned long XProbe::trayIcon(qint64 pid) const {
    // Qt's embedded tray icon is a small window of its own that bypasses the window manager; the panel
    // takes it in as a child of one of its windows.
    const Atom bypass = atom(m_display, "_KDE_NET_WM_WINDOW_TYPE_OVERRIDE");
    const Window root = DefaultRootWindow(m_display);
    platform::x11::ErrorTrap trap(m_display);
    std::vector<Window> pending = platform::x11::childrenOf(m_display, root);
    while (!pending.empty()) {
        const Window w = pending.back();
        pending.pop_back();
        for (const Window child : platform::x11::childrenOf(m_display, w))
            pending.push_back(child);
        XWindowAttributes attributes{};
        if (platform::x11::parentOf(m_display, w) == root ||
            !XGetWindowAttributes(m_display, w, &attributes) || attributes.map_state != IsViewable)
            continue;
        const auto owner = readLongs(m_display, w, atom(m_display, "_NET_WM_PID"), XA_CARDINAL);
        const auto types = readLongs(m_display, w, atom(m_display, "_NET_WM_WINDOW_TYPE"), XA_ATOM);
        if (owner && !owner->empty() && static_cast<qint64>(owner->front()) == pid && types &&
            std::find(types->begin(), types->end(), bypass) != types->end())
            return w;
    }
    return 0;
}

std::vector<std::uint32_t> XProbe::screenPixels(unsigned long window) const {
    platform::x11::ErrorTrap trap(m_display);
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(m_display, window, &attributes) || attributes.map_state != IsViewable)
        return {};
    // From the root window: what the screen shows there, whatever the window's own depth.
    int x = 0, y = 0;
    Window child = None;
    XTranslateCoordinates(m_display, window, DefaultRootWindow(m_display), 0, 0, &x, &y, &child);
    XImage* image =
        XGetImage(m_display, DefaultRootWindow(m_display), x, y, static_cast<unsigned>(attributes.width),
                  static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    if (!image)
        return {};
    std::vector<std::uint32_t> pixels;
    pixels.reserve(static_cast<std::size_t>(attributes.width * attributes.height));
    for (int row = 0; row < attributes.height; ++row)
        for (int column = 0; column < attributes.width; ++column)
            pixels.push_back(static_cast<std::uint32_t>(XGetPixel(image, column, row) & 0xFFFFFF));
    XDestroyImage(image);
    return pixels;
}

void XProbe::click(unsigned long window, unsigned button) const {
    platform::x11::ErrorTrap trap(m_display);
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(m_display, window, &attributes))
        return;
    int x = 0, y = 0;
    Window child = None;
    XTranslateCoordinates(m_display, window, DefaultRootWindow(m_display), attributes.width / 2,
                          attributes.height / 2, &x, &y, &child);
    XTestFakeMotionEvent(m_display, DefaultScreen(m_display), x, y, CurrentTime);
    XTestFakeButtonEvent(m_display, button, True, CurrentTime);
    XTestFakeButtonEvent(m_display, button, False, CurrentTime);
    sync();
}

bool XProbe::saveScreenshot(unsigned long window, const QString& path) const {
    const Rect frame = frameRect(window);
    if (frame.width() <= 0 || frame.height() <= 0)
        return false;
    platform::x11::ErrorTrap trap(m_display);
    XImage* image = XGetImage(m_display, DefaultRootWindow(m_display), frame.left, frame.top,
                              static_cast<unsigned>(frame.width()), static_cast<unsigned>(frame.height()),
                              AllPlanes, ZPixmap);
    if (!image)
        return false;
    QImage picture(frame.width(), frame.height(), QImage::Format_RGB32);
    for (int row = 0; row < frame.height(); ++row)
        for (int column = 0; column < frame.width(); ++column)
            picture.setPixel(column, row, static_cast<QRgb>(XGetPixel(image, column, row) & 0xFFFFFF));
    XDestroyImage(image);
    return picture.save(path, "PNG");
}

int XProbe::width(unsigned long window) const {
    platform::x11::ErrorTrap trap(m_display);
    XWindowAttributes attributes{};
    return XGetWindowAttributes(m_display, window, &attributes) ? attributes.width : 0;
}

namespace {

// Moves the pointer to a point of the window; false when the window has gone.
bool pointAt(Display* display, unsigned long window, int x, int y) {
    platform::x11::ErrorTrap trap(display);
    int rootX = 0, rootY = 0;
    Window child = None;
    if (!XTranslateCoordinates(display, window, DefaultRootWindow(display), x, y, &rootX, &rootY, &child))
        return false;
    XTestFakeMotionEvent(display, DefaultScreen(display), rootX, rootY, CurrentTime);
    return true;
}

} // namespace

void XProbe::clickAt(unsigned long window, int x, int y, int count) const {
    if (!pointAt(m_display, window, x, y))
        return;
    for (int i = 0; i < count; ++i) {
        XTestFakeButtonEvent(m_display, 1, True, CurrentTime);
        XTestFakeButtonEvent(m_display, 1, False, CurrentTime);
    }
    sync();
}

void XProbe::drag(unsigned long window, int fromX, int fromY, int toX, int toY) const {
    if (!pointAt(m_display, window, fromX, fromY))
        return;
    XTestFakeButtonEvent(m_display, 1, True, CurrentTime);
    sync();
    // In steps, as a hand moves: a toolkit may take one jump for no drag at all.
    constexpr int kSteps = 8;
    for (int step = 1; step <= kSteps; ++step) {
        pointAt(m_display, window, fromX + (toX - fromX) * step / kSteps,
                fromY + (toY - fromY) * step / kSteps);
        sync();
    }
    XTestFakeButtonEvent(m_display, 1, False, CurrentTime);
    sync();
}

void XProbe::dropFocus() const {
    XSetInputFocus(m_display, None, RevertToNone, CurrentTime);
    sync();
}

bool XProbe::keyboardGrabbed() const {
    const int result = XGrabKeyboard(m_display, DefaultRootWindow(m_display), False, GrabModeAsync,
                                     GrabModeAsync, CurrentTime);
    if (result == GrabSuccess)
        XUngrabKeyboard(m_display, CurrentTime);
    sync();
    return result == AlreadyGrabbed;
}

void XProbe::type(const QString& text) const {
    for (const QChar c : text) {
        const char ch = c.toLatin1();
        if (ch >= 'a' && ch <= 'z')
            press({XK_a + static_cast<unsigned long>(ch - 'a')});
        else if (ch >= 'A' && ch <= 'Z')
            press({XK_Shift_L, XK_a + static_cast<unsigned long>(ch - 'A')});
        else if (ch >= '0' && ch <= '9')
            press({XK_0 + static_cast<unsigned long>(ch - '0')});
        else if (ch == ' ')
            press({XK_space});
        else if (ch == '/')
            press({XK_slash});
        else if (ch == '.')
            press({XK_period});
        else if (ch == '-')
            press({XK_minus});
        else if (ch == '_')
            press({XK_Shift_L, XK_minus});
        else
            qWarning("no key for '%c'", ch);
    }
}

void XProbe::keyDown(unsigned long keysym) const {
    XTestFakeKeyEvent(m_display, XKeysymToKeycode(m_display, keysym), True, CurrentTime);
}

void XProbe::keyUp(unsigned long keysym) const {
    XTestFakeKeyEvent(m_display, XKeysymToKeycode(m_display, keysym), False, CurrentTime);
}

void XProbe::press(std::initializer_list<unsigned long> chord) const {
    for (const unsigned long k : chord)
        keyDown(k);
    for (auto it = std::rbegin(chord); it != std::rend(chord); ++it)
        keyUp(*it);
    sync();
}

bool XProbe::lockOn(unsigned long lockKeysym) const {
    XkbStateRec state{};
    const unsigned mask = XkbKeysymToModifiers(m_display, lockKeysym);
    return mask != 0 && XkbGetState(m_display, XkbUseCoreKbd, &state) == Success &&
           (state.locked_mods & mask) != 0;
}

void XProbe::sync() const {
    XSync(m_display, False);
}

} // namespace vx::test
