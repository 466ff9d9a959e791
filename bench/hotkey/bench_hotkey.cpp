// Times a hot key end to end under Xvfb with openbox: the real vexaro plays a one-character macro into a
// window of the benchmark's own, and the benchmark measures from the hot key's last key-up (sent with
// XTest from a separate connection) to the first KeyPress of the typed character in its window, on the
// wall clock of this machine (both ends are in this process) and on the X server's clock (the raw
// release event's time against the KeyPress event's time, in whole milliseconds).
// Usage: bench_hotkey [presses]   (default 200). Targets: median under 5 ms, 95th percentile under 15 ms.
// It also times the hook's change of its grabs for a macro file of 500 hot keys (every lock variant of
// each combination), as at a load or reload, on the same X server before vexaro starts.

// Qt first: Xlib's macros (Bool, Status) break Qt headers included after it.
#include <QCoreApplication>
#include <QThread>

#include "tests/e2e/support/test_macros.h"
#include "tests/e2e/support/vexaro_process.h"
#include "tests/e2e/support/x_probe.h"
#include "tests/e2e/support/x_session.h"

// Xlib last.
#include "inputtap/key_grabs.h"
#include "platform/x11/x11_display.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XInput2.h>
#include <X11/keysym.h>

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

using namespace vx;
using namespace vx::test;
using Clock = std::chrono::steady_clock;

namespace {

// The benchmark's target: a plain X window that reports when the typed character comes, and the
// server's time of every raw key release (XInput 2 raw events reach every client, grabs or not).
class Target {
public:
    bool open() {
        m_display = XOpenDisplay(nullptr);
        if (!m_display)
            return false;
        const int screen = DefaultScreen(m_display);
        m_window = XCreateSimpleWindow(m_display, RootWindow(m_display, screen), 0, 0, 300, 200, 0,
                                       BlackPixel(m_display, screen), WhitePixel(m_display, screen));
        XStoreName(m_display, m_window, "Hot Key Bench");
        XSelectInput(m_display, m_window, KeyPressMask | KeyReleaseMask);
        int event = 0, error = 0, major = 2, minor = 1;
        if (!XQueryExtension(m_display, "XInputExtension", &m_xiOpcode, &event, &error) ||
            XIQueryVersion(m_display, &major, &minor) != Success)
            return false;
        unsigned char mask[XIMaskLen(XI_LASTEVENT)] = {};
        XISetMask(mask, XI_RawKeyRelease);
        XIEventMask masks{XIAllMasterDevices, sizeof mask, mask};
        XISelectEvents(m_display, DefaultRootWindow(m_display), &masks, 1);
        XMapWindow(m_display, m_window);
        XSync(m_display, False);
        return true;
    }
    ~Target() {
        if (m_display)
            XCloseDisplay(m_display);
    }
    Display* display() const { return m_display; }
    Window window() const { return m_window; }

    // Waits for the KeyPress (or KeyRelease) of `keysym` in the window; its arrival on the wall clock
    // and its server time. Raw releases seen meanwhile set lastRelease (the server time of the newest).
    std::optional<std::pair<Clock::time_point, Time>> waitForKey(KeySym keysym, Time& lastRelease,
                                                                 int timeoutMs, int type = KeyPress) {
        const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            while (XPending(m_display) > 0) {
                XEvent ev;
                XNextEvent(m_display, &ev);
                if (ev.type == GenericEvent && ev.xcookie.extension == m_xiOpcode &&
                    XGetEventData(m_display, &ev.xcookie)) {
                    if (ev.xcookie.evtype == XI_RawKeyRelease)
                        lastRelease = static_cast<const XIRawEvent*>(ev.xcookie.data)->time;
                    XFreeEventData(m_display, &ev.xcookie);
                } else if (ev.type == type && XLookupKeysym(&ev.xkey, 0) == keysym) {
                    return std::make_pair(Clock::now(), ev.xkey.time);
                }
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0)
                return std::nullopt;
            pollfd fd{ConnectionNumber(m_display), POLLIN, 0};
            ::poll(&fd, 1, static_cast<int>(left.count()));
        }
    }
    // Reads what has come and drops it.
    void discard() {
        while (XPending(m_display) > 0) {
            XEvent ev;
            XNextEvent(m_display, &ev);
            if (ev.type == GenericEvent)
                XFreeEventData(m_display, &ev.xcookie);
        }
    }

private:
    Display* m_display = nullptr;
    Window m_window = 0;
    int m_xiOpcode = -1;
};

double percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(index, values.size() - 1)];
}

// The hook's grabs of `count` hot keys in use from code `first` on, with the default activation, abort
// and pause keys, as the hook builds them from the shared block.
inputtap::GrabTable hotKeyTable(const inputtap::TapKeymap& keymap, int first, int count) {
    inputtap::GrabInputs in;
    in.keyboard = in.mouse = true;
    in.progHotKey = 1;
    in.pauseKey = 1;
    for (int code = first; code < kHotKeyCount && count > 0; ++code) {
        const auto combo = inputtap::comboOfCode(code);
        if (!combo || combo->button != 0 || keymap.keycodeOf(combo->keysym) == 0)
            continue;
        in.inUse[static_cast<std::size_t>(code)] = 1;
        --count;
    }
    return inputtap::wantedGrabs(in, keymap);
}

// Median wall time of taking a table of 500 hot keys from nothing, changing it for one that shares half
// of it, and letting all go, each until the X server has carried it out. On a local server most of it is
// the server's own work on its list of passive grabs; each round trip saved counts for more over a
// network connection.
void timeGrabTables() {
    Display* display = platform::x11::openDisplay();
    if (!display)
        return;
    inputtap::TapKeymap keymap;
    keymap.load(display);
    const inputtap::GrabTable first = hotKeyTable(keymap, 0, 500);
    const inputtap::GrabTable second = hotKeyTable(keymap, 0, 250);
    std::vector<double> grabMs, changeMs, releaseMs;
    std::size_t held = 0;
    // Until the server has done all of it (the hook may leave a last batch of requests unsynced).
    const auto ms = [display](Clock::time_point from) {
        XSync(display, False);
        return std::chrono::duration<double, std::milli>(Clock::now() - from).count();
    };
    for (int run = 0; run < 21; ++run) {
        inputtap::KeyGrabs grabs(display, DefaultRootWindow(display));
        auto start = Clock::now();
        grabs.apply(first, keymap);
        grabMs.push_back(ms(start));
        held = static_cast<std::size_t>(std::count_if(
            first.begin(), first.end(), [&](const auto& entry) { return grabs.holds(entry.first); }));
        start = Clock::now();
        grabs.apply(second, keymap);
        changeMs.push_back(ms(start));
        start = Clock::now();
        grabs.releaseAll();
        releaseMs.push_back(ms(start));
    }
    XCloseDisplay(display);
    std::printf("hook grabs, %zu combinations x %zu lock variants (%zu held, the rest another program's):\n"
                "  take them all: median %.2f ms; change to the first half: median %.2f ms; "
                "let all go: median %.2f ms\n",
                first.size(), keymap.lockVariants().size(), held, percentile(grabMs, 0.5),
                percentile(changeMs, 0.5), percentile(releaseMs, 0.5));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int presses = argc > 1 ? std::atoi(argv[1]) : 200;
    if (presses < 1) {
        std::fprintf(stderr, "usage: bench_hotkey [presses]\n");
        return 2;
    }
    XSession session(true);
    if (!session.ok()) {
        std::fprintf(stderr, "no X session: %s\n", qPrintable(session.error()));
        return 1;
    }
    timeGrabTables();
    VexaroUser user(session.tempPath() + QStringLiteral("/user"));
    const QString file = user.path(QStringLiteral("bench.vxm"));
    if (!writeMacroFile(file, {{"One character", "Ctrl+Alt+Shift+X", "x"}})) {
        std::fprintf(stderr, "cannot write the macro file\n");
        return 1;
    }
    VexaroProcess vexaro(user, {QStringLiteral("/F"), file, QStringLiteral("/HIDE")});
    if (!vexaro.waitUntilReady()) {
        std::fprintf(stderr, "vexaro did not come up: %s\n", qPrintable(vexaro.output()));
        return 1;
    }
    Target target;
    XProbe keys;
    if (!target.open() || !keys.ok() || !keys.activate(target.window())) {
        std::fprintf(stderr, "the benchmark's window did not get the focus\n");
        return 1;
    }

    std::vector<double> wallMs, serverMs;
    int lost = 0;
    for (int i = 0; i < presses; ++i) {
        target.discard();
        // A user's chord: down in order, held a moment, up in reverse; the last key-up starts the clock.
        for (const KeySym k : {XK_Control_L, XK_Alt_L, XK_Shift_L, XK_x})
            keys.keyDown(k);
        keys.sync();
        QThread::msleep(20);
        for (const KeySym k : {XK_x, XK_Shift_L, XK_Alt_L})
            keys.keyUp(k);
        keys.sync();
        const auto sent = Clock::now();
        keys.keyUp(XK_Control_L);
        XFlush(keys.display());
        Time lastRelease = 0;
        const auto arrived = target.waitForKey(XK_x, lastRelease, 5000);
        if (!arrived) {
            ++lost;
            continue;
        }
        wallMs.push_back(std::chrono::duration<double, std::milli>(arrived->first - sent).count());
        if (lastRelease != 0)
            serverMs.push_back(static_cast<double>(arrived->second) - static_cast<double>(lastRelease));
        // The next press only once this playback has ended, as a hot key during one is ignored, and the
        // typed key is up again: the server drops a press of a key that is still down.
        target.waitForKey(XK_x, lastRelease, 5000, KeyRelease);
        waitFor([&] { return vexaro.share().PlaybackRunning == 0; }, 5000, 1);
    }

    std::printf("bench_hotkey: %d presses, %d without the character within 5 s\n", presses, lost);
    if (!wallMs.empty())
        std::printf(
            "  last key-up to first character (wall clock): median %.2f ms, p95 %.2f ms, max %.2f ms\n",
            percentile(wallMs, 0.5), percentile(wallMs, 0.95), percentile(wallMs, 1.0));
    if (!serverMs.empty())
        std::printf("  the same on the X server's clock (1 ms steps): median %.0f ms, p95 %.0f ms\n",
                    percentile(serverMs, 0.5), percentile(serverMs, 0.95));
    std::printf("  targets: median under 5 ms, p95 under 15 ms\n");
    return lost == 0 ? 0 : 1;
}
