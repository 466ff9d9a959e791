// Qt first: Xlib's macros (Bool, Status) break Qt headers included after it.
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include "tests/e2e/support/text_target_client.h"
#include "tests/e2e/support/x_probe.h"
#include "tests/e2e/support/x_session.h"

#include "platform/x11/x11_display.h"
#include "platform/x11/x11_window_tools.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace vx::test {
namespace {

QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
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
    if (!readWindowId())
        return;
    // The target asks for the focus as it comes up, and the window manager may grant that after the
    // caller has activated another window: wait for it here, so it cannot take the focus later.
    XProbe probe;
    waitFor([&] { return probe.activeWindow() == m_window; }, 5000);
}

TextTarget::TextTarget(const QString& outPath) : m_outPath(outPath) {
    m_display = XOpenDisplay(nullptr);
    if (!m_display) {
        m_error = QStringLiteral("no X display");
        return;
    }
    readWindowId();
}

TextTarget::TextTarget(const QString& program, const QStringList& arguments, const QString& outPath)
    : m_outPath(outPath) {
    m_display = XOpenDisplay(nullptr);
    if (!m_display) {
        m_error = QStringLiteral("no X display");
        return;
    }
    m_process = std::make_unique<QProcess>();
    m_process->setProcessChannelMode(QProcess::ForwardedChannels);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // GTK's plain input method: keys reach the text as the X server delivers them.
    environment.insert(QStringLiteral("GTK_IM_MODULE"), QStringLiteral("gtk-im-context-simple"));
    environment.insert(QStringLiteral("NO_AT_BRIDGE"), QStringLiteral("1"));
    m_process->setProcessEnvironment(environment);
    m_process->start(program, arguments);
    if (!m_process->waitForStarted(5000)) {
        m_error = program + QStringLiteral(" did not start: ") + m_process->errorString();
        return;
    }
    if (readWindowId())
        waitFor([&] { return XProbe().activeWindow() == m_window; }, 5000); // as the constructor above
}

bool TextTarget::readWindowId() {
    const QString widPath = m_outPath + QStringLiteral(".wid");
    if (!waitFor([&] { return !readFile(widPath).isEmpty(); }, 10000)) {
        m_error = QStringLiteral("the text target showed no window");
        return false;
    }
    bool parsed = false;
    const qulonglong id = readFile(widPath).trimmed().toULongLong(&parsed);
    if (!parsed || id == 0) {
        m_error = QStringLiteral("the text target wrote a bad window id");
        return false;
    }
    // A terminal names the window of its text area, inside its top-level window: the managed window
    // (with WM_STATE) that holds it is the one a user activates.
    const Atom wmState = XInternAtom(m_display, "WM_STATE", False);
    const auto managed = [&](Window w) {
        return platform::x11::readLongs(m_display, w, wmState, wmState).has_value();
    };
    Window window = static_cast<Window>(id);
    const Window root = DefaultRootWindow(m_display);
    const auto wm = platform::x11::readLongs(
        m_display, root, XInternAtom(m_display, "_NET_SUPPORTING_WM_CHECK", False), XA_WINDOW);
    if (!wm || wm->empty()) { // nobody takes windows on: the window is as the program named it
        m_window = window;
        return true;
    }
    const bool found = waitFor(
        [&] {
            platform::x11::ErrorTrap trap(m_display);
            for (Window w = window; w != None && w != root; w = platform::x11::parentOf(m_display, w))
                if (managed(w)) {
                    window = w;
                    return true;
                }
            return false;
        },
        10000);
    if (!found) {
        m_error = QStringLiteral("the text target's window was not taken on by the window manager");
        return false;
    }
    m_window = window;
    return true;
}

TextTarget::~TextTarget() {
    if (m_process && m_process->state() != QProcess::NotRunning) {
        m_process->terminate();
        if (!m_process->waitForFinished(3000)) {
            m_process->kill();
            m_process->waitForFinished(3000);
        }
    } else if (m_display && m_window) {
        // Started by another program: the X server ends the connection, and with it the target.
        platform::x11::ErrorTrap trap(m_display);
        XKillClient(m_display, m_window);
        XSync(m_display, False);
    }
    if (m_display)
        XCloseDisplay(m_display);
}

bool TextTarget::activate() {
    return activateWindow(m_display, m_window);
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

bool combinationFree(Display* display, unsigned long keysym, unsigned modifiers) {
    static bool refused = false; // the error handler has no context of its own
    refused = false;
    XSync(display, False);
    const auto previous = XSetErrorHandler([](Display*, XErrorEvent*) {
        refused = true;
        return 0;
    });
    const KeyCode kc = XKeysymToKeycode(display, keysym);
    const Window root = DefaultRootWindow(display);
    // With the server to itself the probe never holds the combination when a program under test tries
    // to take it: the program does not retry a refused combination by itself.
    XGrabServer(display);
    XGrabKey(display, kc, modifiers, root, False, GrabModeAsync, GrabModeAsync);
    XSync(display, False);
    const bool free = !refused;
    if (free)
        XUngrabKey(display, kc, modifiers, root);
    XUngrabServer(display);
    XSync(display, False);
    XSetErrorHandler(previous);
    return free;
}

} // namespace vx::test
