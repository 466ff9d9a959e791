// Qt first: Xlib's macros (Bool, Status) break Qt headers included after it.
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include "tests/e2e/support/text_target_client.h"
#include "tests/e2e/support/x_session.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace vx::test {
namespace {

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

Window activeWindow(Display* display) {
    const Atom active = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    Window result = 0;
    if (XGetWindowProperty(display, DefaultRootWindow(display), active, 0, 1, False, XA_WINDOW, &type,
                           &format, &count, &after, &data) == Success &&
        count == 1 && data)
        result = *reinterpret_cast<Window*>(data);
    if (data)
        XFree(data);
    return result;
}

} // namespace

TextTarget::TextTarget(const QString& folder, const QString& title) {
    static int serial = 0;
    m_outPath = folder + QStringLiteral("/target-%1.txt").arg(++serial);
    m_display = XOpenDisplay(nullptr);
    if (!m_display) {
        m_error = QStringLiteral("no X display");
        return;
    }
    m_process = std::make_unique<QProcess>();
    m_process->setProcessChannelMode(QProcess::ForwardedChannels);
    m_process->start(QStringLiteral(VX_TEXT_TARGET),
                     {QStringLiteral("--title"), title, QStringLiteral("--out"), m_outPath});
    if (!m_process->waitForStarted(5000)) {
        m_error = QStringLiteral("the text target did not start: ") + m_process->errorString();
        return;
    }
    const QString widPath = m_outPath + QStringLiteral(".wid");
    if (!waitFor([&] { return !readFile(widPath).isEmpty(); }, 10000)) {
        m_error = QStringLiteral("the text target showed no window");
        return;
    }
    bool parsed = false;
    const qulonglong id = readFile(widPath).trimmed().toULongLong(&parsed);
    if (!parsed || id == 0) {
        m_error = QStringLiteral("the text target wrote a bad window id");
        return;
    }
    m_window = static_cast<Window>(id);
}

TextTarget::~TextTarget() {
    if (m_process && m_process->state() != QProcess::NotRunning) {
        m_process->terminate();
        if (!m_process->waitForFinished(3000)) {
            m_process->kill();
            m_process->waitForFinished(3000);
        }
    }
    if (m_display)
        XCloseDisplay(m_display);
}

bool TextTarget::activate() {
    if (!m_window)
        return false;
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = m_window;
    event.xclient.message_type = XInternAtom(m_display, "_NET_ACTIVE_WINDOW", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = 2; // from a pager: honoured at once
    event.xclient.data.l[1] = CurrentTime;
    QElapsedTimer sinceRequest;
    const bool active = waitFor(
        [&] {
            // The window manager ignores the request while it has not yet managed the new window.
            if (!sinceRequest.isValid() || sinceRequest.elapsed() > 100) {
                XSendEvent(m_display, DefaultRootWindow(m_display), False,
                           SubstructureRedirectMask | SubstructureNotifyMask, &event);
                XFlush(m_display);
                sinceRequest.start();
            }
            Window focus = 0;
            int revert = 0;
            XGetInputFocus(m_display, &focus, &revert);
            if (activeWindow(m_display) != m_window)
                return false;
            XWindowAttributes attributes{};
            if (focus != m_window && XGetWindowAttributes(m_display, m_window, &attributes) &&
                attributes.map_state == IsViewable) {
                // Right after another window closed, openbox may mark the window active but leave the
                // focus on the pointer root. (Focusing a window that is not viewable is an X error.)
                XSetInputFocus(m_display, m_window, RevertToParent, CurrentTime);
                XSync(m_display, False);
                XGetInputFocus(m_display, &focus, &revert);
            }
            return focus == m_window;
        },
        20000); // openbox can lag seconds behind after many keymap changes
    if (!active) {
        Window focus = 0;
        int revert = 0;
        XGetInputFocus(m_display, &focus, &revert);
        XWindowAttributes attributes{};
        XGetWindowAttributes(m_display, m_window, &attributes);
        qWarning("target 0x%lx not active: active 0x%lx, focus 0x%lx, map state %d", m_window,
                 activeWindow(m_display), focus, attributes.map_state);
    }
    return active;
}

QString TextTarget::text() const {
    return QString::fromUtf8(readFile(m_outPath));
}

QString TextTarget::waitForText(const QString& expected, int quietMs) const {
    QString last = text();
    QElapsedTimer quiet;
    quiet.start();
    while (last != expected && quiet.elapsed() < quietMs) {
        QThread::msleep(5);
        const QString now = text();
        if (now != last) {
            last = now;
            quiet.restart();
        }
    }
    return last;
}

int emptyKeycodeCount(Display* display) {
    int minKey = 0, maxKey = 0, perKey = 0;
    XDisplayKeycodes(display, &minKey, &maxKey);
    KeySym* syms = XGetKeyboardMapping(display, static_cast<KeyCode>(minKey), maxKey - minKey + 1, &perKey);
    int empty = 0;
    for (int kc = 0; kc <= maxKey - minKey; ++kc) {
        bool any = false;
        for (int i = 0; i < perKey; ++i)
            any = any || syms[kc * perKey + i] != NoSymbol;
        empty += any ? 0 : 1;
    }
    XFree(syms);
    return empty;
}

bool anyKeyDown(Display* display) {
    char bits[32] = {};
    XQueryKeymap(display, bits);
    for (char b : bits)
        if (b)
            return true;
    return false;
}

} // namespace vx::test
