// The desktop's top-level windows through Xlib and the window manager's EWMH properties. Handles are X
// window ids: a managed window is its client window (the one its program created), never the window
// manager's frame around it. Every request on another program's window tolerates its disappearance.

// Qt first: Xlib's macros (Bool, Status) break Qt headers included after it.
#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWindow>

#include "platform/text_codec.h"
#include "platform/window_system.h"
#include "platform/x11/x11_display.h"
#include "platform/x11/x11_window_tools.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <xcb/xcb.h>

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <set>
#include <thread>

namespace vx::platform {
namespace {

using namespace x11;

constexpr long kSourcePager = 2; // EWMH source indication: a pager acts for the user
constexpr long kNetWmStateRemove = 0;
constexpr auto kActivationTimeout = std::chrono::milliseconds(500);

struct FrameGeometry {
    Rect outer;                                   // the frame's outer rectangle, in root coordinates
    int left = 0, top = 0, right = 0, bottom = 0; // frame parts around the client (and its border)
    int clientBorder = 0;
};

// Watches the program's own windows on Qt's connection (where their structure events arrive) for the
// moment a window manager takes one on: it reparents the window into its frame. The application owns
// it and takes it out of its event filters as it goes.
class TakeOverWatch final : public QObject, public QAbstractNativeEventFilter {
public:
    TakeOverWatch(Window root, std::function<void(Window)> takenOn)
        : QObject(QCoreApplication::instance()), m_root(root), m_takenOn(std::move(takenOn)) {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }

    void add(Window window) { m_windows.insert(window); }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        switch (event->response_type & 0x7f) {
        case XCB_REPARENT_NOTIFY: {
            const auto* reparent = static_cast<const xcb_reparent_notify_event_t*>(message);
            // Back to the root is a window manager letting the window go.
            if (reparent->parent != m_root && m_windows.erase(reparent->window))
                m_takenOn(reparent->window);
            break;
        }
        case XCB_DESTROY_NOTIFY:
            m_windows.erase(static_cast<const xcb_destroy_notify_event_t*>(message)->window);
            break;
        default:
            break;
        }
        return false;
    }

private:
    Window m_root;
    std::function<void(Window)> m_takenOn;
    std::set<Window> m_windows;
};

class X11WindowSystem final : public WindowSystem {
public:
    WindowHandle foregroundWindow() override {
        Display* d = guiDisplay();
        if (windowManagerRunning(d)) {
            const auto active = readLongs(d, DefaultRootWindow(d), atoms(d).netActiveWindow, XA_WINDOW);
            return active && !active->empty() ? static_cast<WindowHandle>(active->front()) : 0;
        }
        // Without a window manager the foreground window is the top-level window holding the focus.
        return static_cast<WindowHandle>(topLevelOf(d, inputFocus(d)));
    }

    WindowHandle focusWindow() override {
        const Window focus = inputFocus(guiDisplay());
        return focus != None ? static_cast<WindowHandle>(focus) : foregroundWindow();
    }

    std::vector<WindowHandle> topLevelWindows() override {
        Display* d = guiDisplay();
        const Window root = DefaultRootWindow(d);
        std::vector<unsigned long> bottomFirst;
        if (windowManagerRunning(d)) {
            // The stacking list is bottom to top; the plain list, its fallback, is in mapping order.
            auto list = readLongs(d, root, atoms(d).netClientListStacking, XA_WINDOW);
            if (!list)
                list = readLongs(d, root, atoms(d).netClientList, XA_WINDOW);
            if (list)
                bottomFirst = std::move(*list);
        }
        if (bottomFirst.empty())
            for (Window w : childrenOf(d, root))
                bottomFirst.push_back(w);
        std::vector<WindowHandle> topFirst;
        topFirst.reserve(bottomFirst.size());
        for (auto it = bottomFirst.rbegin(); it != bottomFirst.rend(); ++it)
            topFirst.push_back(static_cast<WindowHandle>(*it));
        return topFirst;
    }

    WindowHandle findWindowByTitle(std::string_view title) override {
        if (title.empty())
            return 0;
        Display* d = guiDisplay();
        const std::string wanted = upperCp1252(title);
        for (WindowHandle w : topLevelWindows())
            if (upperCp1252(titleOf(d, w)) == wanted)
                return w;
        return 0;
    }

    std::string windowText(WindowHandle window, std::size_t maxChars) override {
        if (maxChars == 0 || window == 0)
            return {};
        std::string title = titleOf(guiDisplay(), window);
        if (title.size() > maxChars - 1) // the buffer holds the terminating zero too
            title.resize(maxChars - 1);
        return title;
    }

    WindowHandle parentWindow(WindowHandle window) override {
        Display* d = guiDisplay();
        if (window == 0 || isManaged(d, window))
            return 0;
        const Window parent = parentOf(d, window);
        return parent == DefaultRootWindow(d) ? 0 : static_cast<WindowHandle>(parent);
    }

    bool isWindow(WindowHandle window) override {
        Display* d = guiDisplay();
        XWindowAttributes attributes;
        return window != 0 && XGetWindowAttributes(d, window, &attributes) != 0;
    }

    bool isMinimized(WindowHandle window) override {
        Display* d = guiDisplay();
        if (window == 0)
            return false;
        const Atoms& a = atoms(d);
        if (const auto state = readLongs(d, window, a.wmState, a.wmState); state && !state->empty())
            if (state->front() == IconicState)
                return true;
        const auto netState = readLongs(d, window, a.netWmState, XA_ATOM);
        return netState && std::ranges::find(*netState, a.netWmStateHidden) != netState->end();
    }

    bool isVisible(WindowHandle window) override {
        Display* d = guiDisplay();
        XWindowAttributes attributes;
        if (window == 0 || !XGetWindowAttributes(d, window, &attributes))
            return false;
        // A minimised window is unmapped by the window manager but still counts as shown.
        return attributes.map_state != IsUnmapped || isMinimized(window);
    }

    void showWindow(WindowHandle window, ShowCommand command) override {
        Display* d = guiDisplay();
        if (window == 0)
            return; // a window that has gone makes these requests fail harmlessly: nothing to report
        const bool managed = windowManagerRunning(d);
        const Atoms& a = atoms(d);
        switch (command) {
        case ShowCommand::Hide:
            XWithdrawWindow(d, window, DefaultScreen(d));
            break;
        case ShowCommand::Show:
            XMapWindow(d, window);
            break;
        case ShowCommand::Minimize:
            if (managed)
                XIconifyWindow(d, window, DefaultScreen(d));
            else
                XUnmapWindow(d, window); // nobody to keep an icon: the nearest thing is to hide it
            break;
        case ShowCommand::Restore:
        case ShowCommand::ShowNormal:
            if (!managed) {
                XMapRaised(d, window);
            } else if (isMinimized(window)) {
                XMapWindow(d, window);
                sendToWindowManager(d, window, a.netWmState, kNetWmStateRemove, long(a.netWmStateHidden));
                sendToWindowManager(d, window, a.netActiveWindow, kSourcePager, long(serverTime(d)));
            } else {
                sendToWindowManager(d, window, a.netWmState, kNetWmStateRemove, long(a.netWmStateMaxVert),
                                    long(a.netWmStateMaxHorz));
            }
            break;
        }
        XFlush(d);
    }

    bool activate(WindowHandle window) override {
        Display* d = guiDisplay();
        const Window top = window ? topLevelOf(d, window) : None;
        if (top == None)
            return false;
        // The program's own windows change on Qt's connection: a dialog just closed must be gone before
        // the window manager hears this request, or it answers the request first and then hands the
        // focus of the closed dialog to a window of its own choosing.
        syncQtConnection();
        const bool managed = windowManagerRunning(d);
        bool askedWhileListed = false;
        {
            ErrorTrap trap(d);
            // A window that has the keys already is not asked for again: the window manager may carry out
            // a request late, after the user has turned to another window, and take the keys back there.
            if (hasFocus(d, top, managed) && !trap.failed()) {
                XRaiseWindow(d, top);
                XFlush(d);
                return true;
            }
            if (managed) {
                askedWhileListed = listedClient(d, top);
                // Some window managers ignore _NET_ACTIVE_WINDOW from clients without a timestamp.
                sendToWindowManager(d, top, atoms(d).netActiveWindow, kSourcePager, long(serverTime(d)));
                XRaiseWindow(d, top);
            } else {
                XMapRaised(d, top);
                XSetInputFocus(d, window, RevertToParent, CurrentTime);
            }
            if (trap.failed() && !isWindow(window))
                return false;
        }
        // The window manager acts on its own time: success only once the focus is really there. It
        // drops a request for a window it has not yet taken over (one just shown): ask once more as soon
        // as it lists the window, and only then, so a late request never takes the focus back from a
        // window the user has turned to meanwhile.
        const auto deadline = std::chrono::steady_clock::now() + kActivationTimeout;
        for (;;) {
            {
                ErrorTrap trap(d);
                if (hasFocus(d, top, managed))
                    return true;
                if (trap.failed() && !isWindow(window))
                    return false;
                if (managed && !askedWhileListed && listedClient(d, top)) {
                    sendToWindowManager(d, top, atoms(d).netActiveWindow, kSourcePager, long(serverTime(d)));
                    XFlush(d);
                    askedWhileListed = true;
                }
            }
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    bool passFocus(WindowHandle from, WindowHandle to) override {
        Display* d = guiDisplay();
        if (!from || !to)
            return false;
        ErrorTrap trap(d);
        const Window focus = inputFocus(d);
        XWindowAttributes attributes{};
        if (focus == None || rootChildOf(d, focus) != rootChildOf(d, from) ||
            !XGetWindowAttributes(d, to, &attributes) || attributes.map_state != IsViewable)
            return false;
        // The time of the server now, as ICCCM asks: the keyboard is ours, and nobody has taken it since.
        XSetInputFocus(d, to, RevertToParent, serverTime(d));
        // Carried out before the closing window's unmap, which Qt sends on its own connection next.
        XSync(d, False);
        return !trap.failed() && rootChildOf(d, inputFocus(d)) == rootChildOf(d, to);
    }

    void activateWhenManaged(WindowHandle window) override {
        // Only Qt's X connection sees the program's windows taken on.
        if (window == 0 || QGuiApplication::platformName() != QLatin1String("xcb"))
            return;
        if (!m_takeOverWatch)
            m_takeOverWatch = new TakeOverWatch(DefaultRootWindow(guiDisplay()), [this](Window w) {
                // Once the event is handled: the window manager finishes taking the window on first, and
                // then (one that has just come up) hears the request after it has given the focus away.
                const auto deadline = std::chrono::steady_clock::now() + kActivationTimeout;
                QTimer::singleShot(0, m_takeOverWatch, [this, w, deadline] { askOnceListed(w, deadline); });
            });
        m_takeOverWatch->add(static_cast<Window>(window));
    }

    bool setWindowPos(WindowHandle window, int x, int y, int cx, int cy, std::uint32_t flags) override {
        Display* d = guiDisplay();
        if (window == 0)
            return false;
        ErrorTrap trap(d);
        if ((flags & (SWP_NOMOVE | SWP_NOSIZE)) != (SWP_NOMOVE | SWP_NOSIZE)) {
            if (!(parentWindow(window) == 0 ? placeTopLevel(d, window, x, y, cx, cy, flags)
                                            : placeChild(d, window, x, y, cx, cy, flags)))
                return false;
        }
        if (!(flags & SWP_NOZORDER))
            XRaiseWindow(d, window);
        return !trap.failed();
    }

    Rect windowRect(WindowHandle window) override {
        const auto frame = window ? frameGeometry(guiDisplay(), window) : std::nullopt;
        return frame ? frame->outer : Rect{};
    }

    // ICCCM's WM_TRANSIENT_FOR; a window manager reads it again when it changes.
    void setOwner(WindowHandle window, WindowHandle owner) override {
        Display* d = guiDisplay();
        if (!window)
            return;
        ErrorTrap trap(d);
        if (owner)
            XSetTransientForHint(d, window, owner);
        else
            XDeleteProperty(d, window, XA_WM_TRANSIENT_FOR);
        XFlush(d);
    }

    // The task-bar button follows _NET_WM_STATE_SKIP_TASKBAR: the property for a window not yet shown, a
    // request to the window manager for one that is.
    void setSkipTaskbar(WindowHandle window, bool skip) override {
        Display* d = guiDisplay();
        if (!window)
            return;
        ErrorTrap trap(d);
        const Atom state = atoms(d).netWmState;
        const Atom skipTaskbar = XInternAtom(d, "_NET_WM_STATE_SKIP_TASKBAR", False);
        waitUntilLetGo(d, window);
        auto current = readLongs(d, window, state, XA_ATOM).value_or(std::vector<unsigned long>{});
        // Nothing to do is done without a write: rewriting the states while the window is being mapped
        // would take back those its toolkit set just then (a window that starts minimised).
        if ((std::find(current.begin(), current.end(), skipTaskbar) != current.end()) == skip)
            return;
        XWindowAttributes attributes{};
        const bool mapped =
            XGetWindowAttributes(d, window, &attributes) && attributes.map_state != IsUnmapped;
        // A withdrawn window carries its states itself; a mapped one asks the window manager.
        if (!mapped || !windowManagerRunning(d)) {
            std::erase(current, skipTaskbar);
            if (skip)
                current.push_back(skipTaskbar);
            XChangeProperty(d, window, state, XA_ATOM, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char*>(current.data()),
                            static_cast<int>(current.size()));
        }
        if (mapped && windowManagerRunning(d)) {
            XEvent event{};
            event.xclient.type = ClientMessage;
            event.xclient.window = window;
            event.xclient.message_type = state;
            event.xclient.format = 32;
            event.xclient.data.l[0] = skip ? 1 : 0; // _NET_WM_STATE_ADD / _REMOVE
            event.xclient.data.l[1] = static_cast<long>(skipTaskbar);
            event.xclient.data.l[3] = 1; // a normal application
            XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask,
                       &event);
        }
        // Written before the window is shown: Qt reads the states on its own connection as it maps the
        // window and writes them back with its own, and a read it made before this write took it back.
        XSync(d, False);
    }

    ScreenSize screenSize() override {
        Display* d = guiDisplay();
        return {DisplayWidth(d, DefaultScreen(d)), DisplayHeight(d, DefaultScreen(d))};
    }

private:
    static void syncQtConnection() {
        const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
        if (Display* qt = x11 ? x11->display() : nullptr)
            XSync(qt, False);
    }

    // A window just hidden (withdrawn) is still the window manager's until it lets the window go, and as
    // it does it clears the window's states (EWMH), taking back a state written meanwhile for the next
    // showing, which would then come without it. ICCCM has a client wait for that before using the window
    // again; bounded, for a window manager that never answers.
    static void waitUntilLetGo(Display* d, Window window) {
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(d, window, &attributes) || attributes.map_state != IsUnmapped)
            return;
        const Atom wmState = atoms(d).wmState;
        const auto deadline = std::chrono::steady_clock::now() + kActivationTimeout;
        for (;;) {
            const auto held = readLongs(d, window, wmState, wmState);
            if (!held || held->empty() || held->front() == WithdrawnState ||
                std::chrono::steady_clock::now() >= deadline)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    // A window manager that follows EWMH announces itself with a child window naming itself.
    // Asks the window manager to activate one of this program's own windows as soon as it lists the
    // window (it drops a request for a window it has not yet taken over), without waiting for the focus:
    // the focus reaches the window only once this thread answers the manager's WM_TAKE_FOCUS, so waiting
    // here would hand the focus over late, after the user may have turned to another program.
    void askOnceListed(Window window, std::chrono::steady_clock::time_point deadline) {
        if (blockedByModal(window))
            return;
        Display* d = guiDisplay();
        ErrorTrap trap(d);
        const bool managed = windowManagerRunning(d);
        if (!managed || listedClient(d, window)) {
            // The window manager may have given it the keys itself as it took the window on.
            if (!trap.failed() && !hasFocus(d, window, managed))
                activateWithoutWaiting(d, window, managed);
            return;
        }
        if (!trap.failed() && std::chrono::steady_clock::now() < deadline)
            QTimer::singleShot(std::chrono::milliseconds(5), m_takeOverWatch,
                               [this, window, deadline] { askOnceListed(window, deadline); });
    }

    // A window a modal dialog of the program has opened over since it asked (a notice at start over the
    // main window) no longer asks: the dialog has asked for itself, and activating the window below would
    // pull the focus away from it (Qt hands it back), so that keys typed meanwhile are lost. A window that
    // stands on the dialog (help asked for from it) still asks.
    static bool blockedByModal(Window window) {
        const QWindow* modal = QGuiApplication::modalWindow();
        if (!modal || !modal->isVisible())
            return false;
        for (const QWindow* w : QGuiApplication::allWindows()) {
            if (!w->handle() || static_cast<Window>(w->winId()) != window)
                continue;
            for (const QWindow* up = w; up; up = up->transientParent() ? up->transientParent() : up->parent())
                if (up == modal)
                    return false;
            return true;
        }
        return false; // not a window of the program's
    }

    void activateWithoutWaiting(Display* d, Window window, bool managed) {
        if (managed) {
            sendToWindowManager(d, window, atoms(d).netActiveWindow, kSourcePager, long(serverTime(d)));
            XRaiseWindow(d, window);
        } else {
            XMapRaised(d, window);
            XSetInputFocus(d, window, RevertToParent, CurrentTime);
        }
        XFlush(d);
    }

    static bool windowManagerRunning(Display* d) {
        const Atom check = atoms(d).netSupportingWmCheck;
        const auto wm = readLongs(d, DefaultRootWindow(d), check, XA_WINDOW);
        if (!wm || wm->empty())
            return false;
        const auto self = readLongs(d, wm->front(), check, XA_WINDOW); // stale after a crashed manager
        return self && !self->empty() && self->front() == wm->front();
    }

    // A window the window manager has taken on: it carries WM_STATE, or (while the manager is still
    // taking it on) the manager already lists it.
    // Whether the window manager lists the window among the windows it manages now.
    static bool listedClient(Display* d, Window window) {
        const auto clients = readLongs(d, DefaultRootWindow(d), atoms(d).netClientList, XA_WINDOW);
        return clients && std::ranges::find(*clients, window) != clients->end();
    }

    static bool isManaged(Display* d, Window window) {
        const Atoms& a = atoms(d);
        if (readLongs(d, window, a.wmState, a.wmState))
            return true;
        if (!windowManagerRunning(d))
            return false;
        for (const Atom list : {a.netClientList, a.netClientListStacking})
            if (const auto clients = readLongs(d, DefaultRootWindow(d), list, XA_WINDOW))
                if (std::ranges::find(*clients, window) != clients->end())
                    return true;
        return false;
    }

    // The top-level window that holds the window: the first one up the tree that is managed, else the
    // child of the root; None when the window has gone.
    static Window topLevelOf(Display* d, Window window) {
        const Window root = DefaultRootWindow(d);
        for (int depth = 0; depth < 64 && window != None && window != root; ++depth) {
            if (isManaged(d, window))
                return window;
            const Window parent = parentOf(d, window);
            if (parent == None)
                return None;
            if (parent == root)
                return window;
            window = parent;
        }
        return None;
    }

    static Window inputFocus(Display* d) {
        Window focus = None;
        int revert = 0;
        XGetInputFocus(d, &focus, &revert);
        return focus == PointerRoot ? None : focus;
    }

    // Whether the window is the window manager's active window (when one runs) and the keyboard focus
    // is inside it or its frame.
    static bool hasFocus(Display* d, Window top, bool managed) {
        if (managed) {
            const auto active = readLongs(d, DefaultRootWindow(d), atoms(d).netActiveWindow, XA_WINDOW);
            if (!active || active->empty() || active->front() != top)
                return false;
        }
        const Window focus = inputFocus(d);
        if (focus == None)
            return false;
        const Window frame = rootChildOf(d, top);
        return frame != None && rootChildOf(d, focus) == frame;
    }

    static void sendToWindowManager(Display* d, Window window, Atom type, long l0, long l1 = 0, long l2 = 0) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = type;
        event.xclient.format = 32;
        event.xclient.data.l[0] = l0;
        event.xclient.data.l[1] = l1;
        event.xclient.data.l[2] = l2;
        event.xclient.data.l[3] = type == atoms(d).netWmState ? kSourcePager : 0;
        XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    }

    // The server's present time, read from the PropertyNotify of a property change on a window of our
    // own; CurrentTime when the event does not come.
    Time serverTime(Display* d) {
        if (m_timeWindow == None) {
            XSetWindowAttributes attributes{};
            attributes.override_redirect = True;
            attributes.event_mask = PropertyChangeMask;
            m_timeWindow = XCreateWindow(d, DefaultRootWindow(d), -10, -10, 1, 1, 0, 0, InputOnly,
                                         CopyFromParent, CWOverrideRedirect | CWEventMask, &attributes);
        }
        const Atom property = atoms(d).timestampProperty;
        XChangeProperty(d, m_timeWindow, property, XA_STRING, 8, PropModeAppend, nullptr, 0);
        XFlush(d);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
        XEvent event;
        while (std::chrono::steady_clock::now() < deadline) {
            if (XCheckTypedWindowEvent(d, m_timeWindow, PropertyNotify, &event))
                return event.xproperty.time;
            pollfd fd{ConnectionNumber(d), POLLIN, 0};
            poll(&fd, 1, 10);
            XEventsQueued(d, QueuedAfterReading);
        }
        return CurrentTime;
    }

    static std::string titleOf(Display* d, Window window) {
        const Atoms& a = atoms(d);
        QString title;
        if (const auto name = readBytes(d, window, a.netWmName, a.utf8String)) {
            title = QString::fromUtf8(*name);
        } else {
            Atom type = None;
            const auto legacy = readBytes(d, window, XA_WM_NAME, AnyPropertyType, &type);
            if (!legacy)
                return {};
            if (type == XA_STRING)
                title = QString::fromLatin1(*legacy); // ICCCM: STRING is ISO Latin-1
            else if (type == a.utf8String)
                title = QString::fromUtf8(*legacy);
            else
                title = fromTextProperty(d, *legacy, type);
        }
        const qsizetype nul = title.indexOf(QChar(0));
        return toCp1252(nul >= 0 ? title.left(nul) : title);
    }

    // Other encodings of WM_NAME (COMPOUND_TEXT) through Xlib's converter.
    static QString fromTextProperty(Display* d, const std::string& bytes, Atom type) {
        XTextProperty property{};
        property.value = reinterpret_cast<unsigned char*>(const_cast<char*>(bytes.data()));
        property.encoding = type;
        property.format = 8;
        property.nitems = bytes.size();
        char** list = nullptr;
        int count = 0;
        QString text;
        if (Xutf8TextPropertyToTextList(d, &property, &list, &count) >= Success && list) {
            for (int i = 0; i < count; ++i)
                text += QString::fromUtf8(list[i]);
            XFreeStringList(list);
        }
        return text;
    }

    static std::optional<FrameGeometry> frameGeometry(Display* d, Window window) {
        Window root = None;
        int x = 0, y = 0;
        unsigned width = 0, height = 0, border = 0, depth = 0;
        if (!XGetGeometry(d, window, &root, &x, &y, &width, &height, &border, &depth))
            return std::nullopt;
        int rootX = 0, rootY = 0;
        Window child = None;
        if (!XTranslateCoordinates(d, window, root, 0, 0, &rootX, &rootY, &child))
            return std::nullopt;
        const int b = static_cast<int>(border);
        // The client's outer rectangle, its border included, in root coordinates.
        const Rect client{rootX - b, rootY - b, rootX - b + int(width) + 2 * b,
                          rootY - b + int(height) + 2 * b};
        FrameGeometry frame{client, 0, 0, 0, 0, b};
        if (!isManaged(d, window) && parentOf(d, window) != root)
            return frame; // a child window: its own rectangle
        const Window outer = rootChildOf(d, window);
        if (outer == None || outer == window)
            return frame;
        if (!XGetGeometry(d, outer, &root, &x, &y, &width, &height, &border, &depth))
            return std::nullopt;
        frame.outer = {x, y, x + int(width) + 2 * int(border), y + int(height) + 2 * int(border)};
        // The window manager's own account of its frame holds while it moves or sizes the window; the
        // two rectangles read one after the other may be caught half-way through (the frame sized,
        // the client not yet).
        const auto extents = readLongs(d, window, atoms(d).netFrameExtents, XA_CARDINAL);
        if (extents && extents->size() == 4) {
            frame.left = static_cast<int>((*extents)[0]);
            frame.right = static_cast<int>((*extents)[1]);
            frame.top = static_cast<int>((*extents)[2]);
            frame.bottom = static_cast<int>((*extents)[3]);
            return frame;
        }
        frame.left = client.left - frame.outer.left;
        frame.top = client.top - frame.outer.top;
        frame.right = frame.outer.right - client.right;
        frame.bottom = frame.outer.bottom - client.bottom;
        return frame;
    }

    // Turns the wanted frame position into the position to request for the client: the window manager
    // places the frame by the window's gravity (ICCCM), so the request is the point of the client
    // rectangle that the gravity's reference point of the wanted frame falls on.
    static int windowGravity(Display* d, Window window) {
        XSizeHints hints{};
        long supplied = 0;
        if (XGetWMNormalHints(d, window, &hints, &supplied) && (hints.flags & PWinGravity))
            return hints.win_gravity;
        return NorthWestGravity;
    }

    static void placeForGravity(Display* d, Window window, const FrameGeometry& f, int& x, int& y) {
        const int gravity = windowGravity(d, window);
        if (gravity == StaticGravity) {
            x += f.left;
            y += f.top;
            return;
        }
        const int column =
            (gravity == NorthGravity || gravity == CenterGravity || gravity == SouthGravity)         ? 1
            : (gravity == NorthEastGravity || gravity == EastGravity || gravity == SouthEastGravity) ? 2
                                                                                                     : 0;
        const int row =
            (gravity == WestGravity || gravity == CenterGravity || gravity == EastGravity)            ? 1
            : (gravity == SouthWestGravity || gravity == SouthGravity || gravity == SouthEastGravity) ? 2
                                                                                                      : 0;
        x += column * (f.left + f.right) / 2;
        y += row * (f.top + f.bottom) / 2;
    }

    // The rectangle of a top-level window includes the window manager's frame, as its own rectangle
    // does; the client gets what is left inside the frame.
    static bool placeTopLevel(Display* d, Window window, int x, int y, int cx, int cy, std::uint32_t flags) {
        const auto frame = frameGeometry(d, window);
        if (!frame)
            return false;
        Rect wanted = frame->outer;
        if (!(flags & SWP_NOMOVE))
            wanted = {x, y, x + wanted.width(), y + wanted.height()};
        if (!(flags & SWP_NOSIZE)) {
            wanted.right = wanted.left + cx;
            wanted.bottom = wanted.top + cy;
        }
        const int insideX = frame->left + frame->right + 2 * frame->clientBorder;
        const int insideY = frame->top + frame->bottom + 2 * frame->clientBorder;
        const auto width = static_cast<unsigned>(std::max(1, wanted.width() - insideX));
        const auto height = static_cast<unsigned>(std::max(1, wanted.height() - insideY));
        int requestX = wanted.left, requestY = wanted.top;
        placeForGravity(d, window, *frame, requestX, requestY);
        // The place or the size alone, where the window manager keeps the other: the frame read above
        // may not yet show a change asked for a moment ago (a place just before a size), and asking
        // for it again would undo that change. A size keeps the top-left corner only under these
        // gravities; under the others the corner is asked for as read.
        const int gravity = windowGravity(d, window);
        if (flags & SWP_NOSIZE)
            XMoveWindow(d, window, requestX, requestY);
        else if ((flags & SWP_NOMOVE) && (gravity == NorthWestGravity || gravity == StaticGravity))
            XResizeWindow(d, window, width, height);
        else
            XMoveResizeWindow(d, window, requestX, requestY, width, height);
        return true;
    }

    // A child window's position is in its parent's coordinates.
    static bool placeChild(Display* d, Window window, int x, int y, int cx, int cy, std::uint32_t flags) {
        Window root = None;
        int oldX = 0, oldY = 0;
        unsigned width = 0, height = 0, border = 0, depth = 0;
        if (!XGetGeometry(d, window, &root, &oldX, &oldY, &width, &height, &border, &depth))
            return false;
        if (flags & SWP_NOMOVE) {
            x = oldX;
            y = oldY;
        }
        if (flags & SWP_NOSIZE) {
            cx = int(width + 2 * border);
            cy = int(height + 2 * border);
        }
        const int inside = 2 * int(border);
        XMoveResizeWindow(d, window, x, y, static_cast<unsigned>(std::max(1, cx - inside)),
                          static_cast<unsigned>(std::max(1, cy - inside)));
        return true;
    }

    Window m_timeWindow = None;
    QPointer<TakeOverWatch> m_takeOverWatch; // the application's while it lives
};

} // namespace

WindowSystem& windowSystem() {
    static X11WindowSystem instance;
    return instance;
}

} // namespace vx::platform
