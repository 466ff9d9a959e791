// Window messages as X ClientMessage events: format 32, carrying the message number, WParam and LParam,
// sent to the X window whose id is the handle. Any process may post; the receiving window is a
// never-mapped window on a connection of its own, read on every pump and whenever its socket is ready.

// Qt first: Xlib's macros (Bool, Status) break Qt headers included after it.
#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>

#include "platform/message_queue.h"
#include "platform/x11/x11_display.h"

#include <X11/Xatom.h>

#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace vx::platform {
namespace {

constexpr const char* kMessageAtom = "_VEXARO_WINDOW_MESSAGE";

class X11MessageQueue;

class X11MessageWindow final : public MessageWindow {
public:
    X11MessageWindow(X11MessageQueue& queue, WindowHandle handle) : m_queue(queue), m_handle(handle) {}
    ~X11MessageWindow() override;
    WindowHandle handle() const override { return m_handle; }

private:
    X11MessageQueue& m_queue;
    WindowHandle m_handle;
};

class X11MessageQueue final : public MessageQueue {
public:
    bool postMessage(WindowHandle target, std::uint32_t message, WParam wParam, LParam lParam) override {
        const std::lock_guard lock(m_sendMutex);
        if (!m_sender && !(m_sender = x11::openDisplay()))
            return false;
        if (target == 0)
            return false;
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = target;
        event.xclient.message_type = XInternAtom(m_sender, kMessageAtom, False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(message);
        event.xclient.data.l[1] = static_cast<long>(wParam);
        event.xclient.data.l[2] = static_cast<long>(lParam);
        x11::ErrorTrap trap(m_sender);
        XSendEvent(m_sender, target, False, NoEventMask, &event);
        return !trap.failed(); // BadWindow: the target has gone
    }

    void processMessages() override {
        if (QCoreApplication::instance())
            QCoreApplication::processEvents();
        // A playback pumps after every character it types: the connection itself is read at most every
        // so often (a system call each time), what was read already at every pump.
        const auto now = std::chrono::steady_clock::now();
        if (now - m_readAt >= kReadEvery) {
            m_readAt = now;
            drain();
        } else if (m_receiver && XEventsQueued(m_receiver, QueuedAlready) > 0) {
            drain();
        }
    }

    void waitForMessages(std::chrono::nanoseconds deadline) override {
        m_readAt = {}; // a wait reads the connection first
        processMessages();
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now().time_since_epoch());
        if (left.count() <= 0)
            return;
        if (!QCoreApplication::instance()) {
            std::this_thread::sleep_for(left); // no event loop to wake it: posted messages wait for the pump
            drain();
            return;
        }
        // The event loop sleeps until an event (a message's socket, a timer, the window system) or the
        // timer at the deadline wakes it.
        QTimer wake;
        wake.setSingleShot(true);
        wake.setTimerType(Qt::PreciseTimer);
        wake.start(left);
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        drain();
    }

    std::unique_ptr<MessageWindow> createMessageWindow(MessageHandler handler) override {
        if (!m_receiver) {
            m_receiver = x11::openDisplay();
            if (!m_receiver)
                return nullptr;
            m_atom = XInternAtom(m_receiver, kMessageAtom, False);
            if (QCoreApplication::instance()) {
                m_notifier =
                    std::make_unique<QSocketNotifier>(ConnectionNumber(m_receiver), QSocketNotifier::Read);
                // The notifier fires in nested event loops too (a modal box, a pause box shown from a
                // handler): their messages must arrive, and drain is made to be entered again.
                QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(),
                                 [this] { drain(); });
            }
        }
        XSetWindowAttributes attributes{};
        attributes.override_redirect = True;
        const Window window = XCreateWindow(m_receiver, DefaultRootWindow(m_receiver), -10, -10, 1, 1, 0, 0,
                                            InputOnly, CopyFromParent, CWOverrideRedirect, &attributes);
        XStoreName(m_receiver, window, "Vexaro messages");
        // Synced, not flushed: the handle is published at once (the shared block, the pause box), and a
        // post on another connection must find the window made.
        XSync(m_receiver, False);
        drainQueuedLater();
        const auto handle = static_cast<WindowHandle>(window);
        m_handlers[handle] = std::move(handler);
        return std::make_unique<X11MessageWindow>(*this, handle);
    }

    void destroyWindow(WindowHandle handle) {
        m_handlers.erase(handle);
        if (m_receiver) {
            XDestroyWindow(m_receiver, handle);
            XSync(m_receiver, False); // from now on a post to it fails
            drainQueuedLater();
        }
    }

private:
    // Events already read from the connection wait in Xlib's queue, where no socket notifier sees them
    // (read along with another event, or by a sync): the event loop drains them.
    void drainQueuedLater() {
        if (m_notifier && XEventsQueued(m_receiver, QueuedAlready) > 0)
            QMetaObject::invokeMethod(
                m_notifier.get(), [this] { drain(); }, Qt::QueuedConnection);
    }

    // Reads every event that has arrived and dispatches the messages. Re-entrant: a handler that plays a
    // macro pumps again, and the nested pump goes on with the events after the one being handled.
    void drain() {
        if (!m_receiver)
            return;
        while (XPending(m_receiver) > 0) {
            XEvent event;
            XNextEvent(m_receiver, &event);
            if (event.type != ClientMessage || event.xclient.message_type != m_atom ||
                event.xclient.format != 32)
                continue;
            const auto it = m_handlers.find(static_cast<WindowHandle>(event.xclient.window));
            if (it == m_handlers.end())
                continue;
            const MessageHandler handler = it->second; // the handler may destroy its own window
            // Should the handler run an event loop of its own (a modal box), that loop drains the events
            // read with this one.
            drainQueuedLater();
            handler(static_cast<std::uint32_t>(event.xclient.data.l[0]),
                    static_cast<WParam>(event.xclient.data.l[1]),
                    static_cast<LParam>(event.xclient.data.l[2]));
        }
    }

    static constexpr auto kReadEvery = std::chrono::microseconds(250);
    std::chrono::steady_clock::time_point m_readAt{};
    std::mutex m_sendMutex;
    Display* m_sender = nullptr;
    Display* m_receiver = nullptr;
    Atom m_atom = None;
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::map<WindowHandle, MessageHandler> m_handlers;
};

X11MessageWindow::~X11MessageWindow() {
    m_queue.destroyWindow(m_handle);
}

} // namespace

MessageQueue& messageQueue() {
    static X11MessageQueue instance;
    return instance;
}

} // namespace vx::platform
