// Qt first: Xlib's macros (Bool, Status) break Qt headers included after it.
#include <QGuiApplication>
#include <QSocketNotifier>
#include <QThread>
#include <QtGui/qguiapplication_platform.h>

#include "platform/x11/connection_loss_watch.h"

#include "platform/x11/connection_loss.h"
#include "platform/x11/x11_display.h"

#include <xcb/xcb.h>

#include <unistd.h>

#include <cstdio>

namespace vx::platform::x11 {
namespace {

ConnectionLossWatch* gWatch = nullptr;
QtMessageHandler gPreviousMessageHandler = nullptr;

} // namespace

ConnectionLossWatch::ConnectionLossWatch(const char* program) : m_program(program) {
    gWatch = this;
    ConnectionLoss& loss = *vexaroConnectionLoss();
    // Replaces the process-wide handler the toolkit installed as it started.
    handleConnectionLoss(nullptr);
    loss.setEnd([](void* watch) { static_cast<ConnectionLossWatch*>(watch)->end(); }, this);
    if (auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr) {
        m_toolkit = x11->connection();
        if (m_toolkit)
            loss.watch(xcb_get_file_descriptor(m_toolkit));
    }
    m_notifier = std::make_unique<QSocketNotifier>(loss.descriptor(), QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, [this] { end(); });
    gPreviousMessageHandler = qInstallMessageHandler(onMessage);
}

ConnectionLossWatch::~ConnectionLossWatch() {
    vexaroConnectionLoss()->setEnd(nullptr, nullptr);
    qInstallMessageHandler(gPreviousMessageHandler);
    gWatch = nullptr;
}

void ConnectionLossWatch::setHandler(std::function<void()> handler) {
    m_handler = std::move(handler);
}

bool ConnectionLossWatch::toolkitConnectionBroken() const {
    return m_toolkit && xcb_connection_has_error(m_toolkit) != 0;
}

void ConnectionLossWatch::end() {
    // A loss met again while the handler runs (in an event loop of its own, or on a connection it uses)
    // ends the process at once: nothing goes back into the toolkit or Xlib.
    if (!m_ending) {
        m_ending = true;
        if (m_handler)
            m_handler();
        std::fprintf(stderr, "%s ends: its connection to the X server broke.\n", m_program);
    }
    std::fflush(nullptr);
    _exit(kExitStatus);
}

void ConnectionLossWatch::onMessage(QtMsgType type, const QMessageLogContext& context,
                                    const QString& message) {
    if (gPreviousMessageHandler)
        gPreviousMessageHandler(type, context, message);
    else
        std::fprintf(stderr, "%s\n", qPrintable(message));
    // The toolkit warns that its connection broke and ends the process with exit() straight after: this
    // is the last moment the program has on the GUI thread.
    if (gWatch && QThread::currentThread() == gWatch->thread() && gWatch->toolkitConnectionBroken())
        gWatch->end();
}

} // namespace vx::platform::x11
