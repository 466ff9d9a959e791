#pragma once
// Ends the program in order when a connection to the X server breaks: the server went away (every
// logout ends it) or cut one of the program's connections off. Left alone, the toolkit ends the process
// with exit() at its next look at its broken connection, and Xlib does from whichever thread met a
// broken one: the exit handlers then ran under threads that still worked, two threads ran them at once,
// and nothing was stored. And where the X backend's own connections are in use, Xlib's handler of a
// broken one is the X backend's, which comes back: without this watch a burst of requests on a broken
// connection then fills Xlib's buffer and writes through a null pointer. Every program of ours with a
// QGuiApplication has one: vexaro, faultpost and brisel.
//
// The GUI thread learns of the loss from the program's ConnectionLoss (every connection's socket, the
// toolkit's among them, and Xlib's handler on other threads) as soon as its event loop looks. Where
// Xlib meets the break on the GUI thread, its handler runs the end there and then; should the toolkit
// meet its broken connection first, in the midst of the loop's work, its warning of it, the last thing
// it does before it ends the process, is where the end runs instead. Either way the handler runs on the
// GUI thread, and the process ends without returning into the toolkit or Xlib.

#include <QObject>

#include <functional>
#include <memory>

class QSocketNotifier;
struct xcb_connection_t;

namespace vx::platform::x11 {

class ConnectionLossWatch : public QObject {
public:
    // The exit status of a program that ended for a broken connection: an error, as Xlib's and the
    // toolkit's, not a signal.
    static constexpr int kExitStatus = 1;

    // Once the QGuiApplication exists: its connection is watched, and Xlib's handlers are the X
    // backend's from now on (the toolkit installs its own as it starts). One watch at a time. `program`
    // names the program in what it says on standard error as it ends.
    explicit ConnectionLossWatch(const char* program);
    ~ConnectionLossWatch() override;
    ConnectionLossWatch(const ConnectionLossWatch&) = delete;
    ConnectionLossWatch& operator=(const ConnectionLossWatch&) = delete;

    // What the program does before it ends (store its settings, let go of the keyboard), run once on
    // the GUI thread; nothing is shown any more and nobody answers. Without one the process just ends:
    // what a window or a question showed is left as a close without an answer leaves it.
    void setHandler(std::function<void()> handler);

private:
    // Whether the toolkit's own connection has broken.
    bool toolkitConnectionBroken() const;
    [[noreturn]] void end();
    static void onMessage(QtMsgType type, const QMessageLogContext& context, const QString& message);

    const char* m_program;
    std::function<void()> m_handler;
    std::unique_ptr<QSocketNotifier> m_notifier;
    xcb_connection_t* m_toolkit = nullptr;
    bool m_ending = false;
};

} // namespace vx::platform::x11
