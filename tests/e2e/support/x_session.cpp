#include "tests/e2e/support/x_session.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>

// Xlib after Qt: its macros break Qt headers included after it.
#include "platform/x11/x11_window_tools.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

namespace {

// Maps a small window and waits until the window manager has taken it on (it sets WM_STATE), mapping it
// again now and then; the window goes at the end.
bool windowManagerTakesOn(Display* display) {
    const Window root = DefaultRootWindow(display);
    const Window window = XCreateSimpleWindow(display, root, 0, 0, 10, 10, 0, 0, 0);
    const Atom wmState = XInternAtom(display, "WM_STATE", False);
    QElapsedTimer sinceMap;
    const bool managed = vx::test::waitFor(
        [&] {
            if (!sinceMap.isValid() || sinceMap.elapsed() > 500) {
                XMapWindow(display, window);
                XFlush(display);
                sinceMap.start();
            }
            return vx::platform::x11::readLongs(display, window, wmState, wmState).has_value();
        },
        5000, 10);
    XDestroyWindow(display, window);
    XSync(display, False);
    return managed;
}

} // namespace

namespace vx::test {

bool waitFor(const std::function<bool()>& condition, int timeoutMs, int pollMs) {
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        if (condition())
            return true;
        if (timer.elapsed() > timeoutMs)
            return false;
        QThread::msleep(static_cast<unsigned long>(pollMs));
    }
}

XSession::XSession(bool withWindowManager, QSize screen, int displayNumber) {
    m_ok = startServer(screen, displayNumber) && (!withWindowManager || startWindowManager());
}

XSession::~XSession() {
    for (auto* p : {m_windowManager.get(), m_server.get()}) {
        if (p && p->state() != QProcess::NotRunning) {
            p->terminate();
            if (!p->waitForFinished(2000)) {
                p->kill();
                p->waitForFinished(2000);
            }
        }
    }
}

namespace {

// Whether a system tray owns its selection on the display's first screen.
bool trayOwned(const QString& display) {
    Display* d = XOpenDisplay(display.toLatin1().constData());
    if (!d)
        return false;
    const bool owned = XGetSelectionOwner(d, XInternAtom(d, "_NET_SYSTEM_TRAY_S0", False)) != None;
    XCloseDisplay(d);
    return owned;
}

} // namespace

XSession::Panel::Panel(const XSession& session) {
    const QString rc = session.tempPath() + QStringLiteral("/tint2rc");
    QFile file(rc);
    if (!file.open(QIODevice::WriteOnly))
        return;
    // A task bar and a tray; no clock, so that pictures of the panel stay the same.
    file.write("panel_items = TS\n"
               "panel_position = bottom center horizontal\n"
               "panel_size = 100% 30\n"
               "panel_background_id = 0\n"
               "taskbar_mode = single_desktop\n"
               "systray_padding = 4 2 4\n"
               "systray_icon_size = 22\n");
    file.close();
    m_process = std::make_unique<QProcess>();
    m_process->setStandardOutputFile(QProcess::nullDevice());
    m_process->setStandardErrorFile(QProcess::nullDevice());
    m_process->start(QStringLiteral("tint2"), {QStringLiteral("-c"), rc});
    m_ok = m_process->waitForStarted(5000) && waitFor([&] { return trayOwned(session.display()); }, 5000, 10);
}

XSession::Panel::~Panel() {
    if (m_process && m_process->state() != QProcess::NotRunning) {
        m_process->terminate();
        if (!m_process->waitForFinished(2000)) {
            m_process->kill();
            m_process->waitForFinished(2000);
        }
    }
}

bool XSession::endServer(int signal) {
    if (!m_server)
        return false;
    if (m_server->state() != QProcess::NotRunning)
        ::kill(static_cast<pid_t>(m_server->processId()), signal);
    const bool ended = m_server->waitForFinished(10000) || m_server->state() == QProcess::NotRunning;
    // The window manager ends with its connection; one that lingers is not the test's to keep.
    if (m_windowManager && !m_windowManager->waitForFinished(2000)) {
        m_windowManager->kill();
        m_windowManager->waitForFinished(2000);
    }
    return ended;
}

qint64 XSession::serverPid() const {
    return m_server ? m_server->processId() : 0;
}

bool XSession::startServer(QSize screen, int displayNumber) {
    int fds[2];
    if (pipe(fds) != 0) {
        m_error = QStringLiteral("pipe failed");
        return false;
    }
    m_server = std::make_unique<QProcess>();
    m_server->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const int writeFd = fds[1];
    // Xvfb writes the display number it chose to -displayfd; the child keeps that descriptor open.
    m_server->setChildProcessModifier([writeFd] { fcntl(writeFd, F_SETFD, 0); });
    QStringList arguments = {QStringLiteral("-displayfd"),
                             QString::number(writeFd),
                             QStringLiteral("-screen"),
                             QStringLiteral("0"),
                             QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height()),
                             QStringLiteral("-nolisten"),
                             QStringLiteral("tcp")};
    // On a number of its own, Xvfb still tells it through the descriptor once it is ready.
    if (displayNumber >= 0)
        arguments.prepend(QStringLiteral(":%1").arg(displayNumber));
    m_server->start(QStringLiteral("Xvfb"), arguments);
    close(writeFd);
    if (!m_server->waitForStarted(5000)) {
        close(fds[0]);
        m_error = QStringLiteral("Xvfb did not start: ") + m_server->errorString();
        return false;
    }
    QByteArray number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n')
        number.append(c);
    close(fds[0]);
    if (number.isEmpty()) {
        m_error = QStringLiteral("Xvfb gave no display number");
        return false;
    }
    m_display = QStringLiteral(":") + QString::fromLatin1(number);
    qputenv("DISPLAY", m_display.toLatin1());
    return true;
}

bool XSession::startWindowManager() {
    if (m_windowManager)
        return false;
    const QString rc = m_temp.filePath(QStringLiteral("rc.xml"));
    QFile file(rc);
    if (!file.open(QIODevice::WriteOnly)) {
        m_error = QStringLiteral("cannot write the window manager's configuration");
        return false;
    }
    // The default configuration sometimes stalls for seconds; an empty one is ready at once.
    file.write("<openbox_config xmlns=\"http://openbox.org/3.4/rc\"></openbox_config>\n");
    file.close();
    m_windowManager = std::make_unique<QProcess>();
    m_windowManager->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_windowManager->start(QStringLiteral("openbox"), {QStringLiteral("--config-file"), rc});
    if (!m_windowManager->waitForStarted(5000)) {
        m_error = QStringLiteral("openbox did not start: ") + m_windowManager->errorString();
        return false;
    }
    // Ready when the window manager announces itself on the root window.
    Display* display = XOpenDisplay(m_display.toLatin1().constData());
    if (!display) {
        m_error = QStringLiteral("cannot connect to ") + m_display;
        return false;
    }
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    const bool ready = waitFor(
        [&] {
            const auto wm = platform::x11::readLongs(display, DefaultRootWindow(display), check, XA_WINDOW);
            return wm && !wm->empty();
        },
        5000, 10);
    // openbox announces itself before it has gone through its start; a window mapped meanwhile may never
    // be taken on (it stays unmapped). Ready once it has taken on a window of ours.
    const bool managing = ready && windowManagerTakesOn(display);
    XCloseDisplay(display);
    if (!ready)
        m_error = QStringLiteral("openbox did not become ready");
    else if (!managing)
        m_error = QStringLiteral("openbox did not take on a window");
    return managing;
}

} // namespace vx::test
