// Times a hot key end to end under Xvfb with openbox: the real vexaro plays a 15-character phrase into a
// window of the benchmark's own, and the benchmark measures from the hot key's last key-up (sent with
// XTest from a separate connection) to the KeyPress of the phrase's first and last characters in its
// window, on the wall clock of this machine (both ends are in this process) and on the X server's clock
// (the raw release event's time against the KeyPress event's time, in whole milliseconds). It does so
// with the phrase the only macro of the file, and as the last of a full file of 500 hot-key macros.
// Usage: bench_hotkey [presses]   (default 200). Targets: median under 5 ms, 95th percentile under 15 ms;
// a full file within 0.2 ms of a file of one macro.
// It also times the hook's change of its grabs for a macro file of 500 hot keys (every lock variant of
// each combination), as at a load or reload, on the same X server before vexaro starts, and what those
// grabs cost a bare typer's phrase there: the floor a full file cannot go below.

// Qt first: Xlib's macros (Bool, Status) break Qt headers included after it.
#include <QCoreApplication>
#include <QThread>

#include "tests/e2e/support/test_macros.h"
#include "tests/e2e/support/vexaro_desktop.h"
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
#include <memory>
#include <optional>
#include <string>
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
        m_clockKey = XKeysymToKeycode(m_display, XK_Control_L);
        return true;
    }
    ~Target() {
        if (m_display)
            XCloseDisplay(m_display);
    }
    Display* display() const { return m_display; }
    Window window() const { return m_window; }

    // Waits for the KeyPress (or KeyRelease) of `keysym` in the window; its arrival on the wall clock
    // and its server time. A raw release of the hot key's last key (Control) seen meanwhile sets
    // lastRelease to its server time.
    std::optional<std::pair<Clock::time_point, Time>> waitForKey(KeySym keysym, Time& lastRelease,
                                                                 int timeoutMs, int type = KeyPress) {
        const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            while (XPending(m_display) > 0) {
                XEvent ev;
                XNextEvent(m_display, &ev);
                if (ev.type == GenericEvent && ev.xcookie.extension == m_xiOpcode &&
                    XGetEventData(m_display, &ev.xcookie)) {
                    const auto* raw = static_cast<const XIRawEvent*>(ev.xcookie.data);
                    if (ev.xcookie.evtype == XI_RawKeyRelease && raw->detail == m_clockKey)
                        lastRelease = raw->time;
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
    int m_clockKey = 0;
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

// The X server's own share of a full file: it checks every key press, typed ones too, against every
// passive grab on the root window, one by one. A bare typer (XTest, a sync after every character) types
// the phrase into the benchmark's window while another client holds the grabs of 500 hot keys, in every
// lock variant as the hook takes them and in one lock variant alone, against none held; the rounds take
// turns, so all three see the same load.
void timeTypingUnderGrabs(int rounds) {
    Target target;
    XProbe keys;
    Display* holder = platform::x11::openDisplay();
    if (!holder || !target.open() || !keys.ok() || !keys.activate(target.window())) {
        std::fprintf(stderr, "the benchmark's window did not get the focus\n");
        if (holder)
            XCloseDisplay(holder);
        return;
    }
    inputtap::TapKeymap keymap;
    keymap.load(holder);
    const inputtap::GrabTable table = hotKeyTable(keymap, 0, 500);
    const Window root = DefaultRootWindow(holder);
    // Takes (or lets go of) the table's key combinations with the given lock variants.
    const auto grabAll = [&](const std::vector<unsigned>& locks, bool take) {
        for (const auto& [id, entry] : table) {
            if (id.button)
                continue;
            for (unsigned lock : locks) {
                const unsigned mask = keymap.xMask(id.mods) | lock;
                if (take)
                    XGrabKey(holder, static_cast<int>(id.detail), mask, root, False, GrabModeAsync,
                             GrabModeSync);
                else
                    XUngrabKey(holder, static_cast<int>(id.detail), mask, root);
            }
        }
        XSync(holder, False);
    };
    const std::vector<unsigned>& allLocks = keymap.lockVariants();
    const std::vector<unsigned> oneLock{0};
    std::size_t combos = 0;
    for (const auto& [id, entry] : table)
        combos += id.button ? 0 : 1;

    const std::string phrase = "quick brown fox";
    const auto typePhrase = [&]() -> std::optional<double> {
        target.discard();
        const auto start = Clock::now();
        for (const char c : phrase) {
            const KeySym k = c == ' ' ? XK_space : static_cast<KeySym>(c);
            keys.keyDown(k);
            keys.keyUp(k);
            keys.sync();
        }
        Time release = 0;
        const auto last = target.waitForKey(XK_x, release, 5000);
        if (!last)
            return std::nullopt;
        return std::chrono::duration<double, std::milli>(last->first - start).count();
    };
    std::vector<double> none, one, all;
    int lost = 0;
    for (int round = 0; round < rounds; ++round) {
        const auto time = [&](std::vector<double>& into) {
            if (const auto ms = typePhrase())
                into.push_back(*ms);
            else
                ++lost;
        };
        time(none);
        grabAll(oneLock, true);
        time(one);
        grabAll(oneLock, false);
        grabAll(allLocks, true);
        time(all);
        grabAll(allLocks, false);
    }
    XCloseDisplay(holder);
    if (none.empty() || one.empty() || all.empty()) {
        std::fprintf(stderr, "the bare typer's phrase did not arrive\n");
        return;
    }
    const double base = percentile(none, 0.5);
    std::printf("a bare typer (XTest, a sync per character) typing \"%s\", %d rounds, %d lost:\n"
                "  no grabs held: median %.2f ms\n"
                "  another client holding %zu combinations x 1 lock variant: median %.2f ms (%+.2f ms)\n"
                "  another client holding %zu combinations x %zu lock variants: median %.2f ms (%+.2f ms)\n",
                phrase.c_str(), rounds, lost, base, combos, percentile(one, 0.5), percentile(one, 0.5) - base,
                combos, allLocks.size(), percentile(all, 0.5), percentile(all, 0.5) - base);
}

struct HotKeyFigures {
    int presses = 0, lost = 0;
    std::vector<double> firstMs, phraseMs, serverMs;
};

// One vexaro on a display of its own, its file holding the phrase's macro, and the benchmark's window
// there with the focus. Two of them run side by side and take turns, so both see the same load.
class HotKeyRun {
public:
    HotKeyRun(const QString& name, const std::vector<MacroRecord>& records)
        : m_run(name, records, {QStringLiteral("/HIDE")}) {
        if (!m_run.ok())
            return;
        m_keys = std::make_unique<XProbe>();
        if (!m_target.open() || !m_keys->ok() || !m_keys->activate(m_target.window())) {
            std::fprintf(stderr, "the benchmark's window did not get the focus\n");
            return;
        }
        m_ok = true;
    }
    bool ok() const { return m_ok; }
    const HotKeyFigures& figures() const { return m_figures; }

    // Presses the hot key once and times the phrase from the last key-up.
    void press() {
        ++m_figures.presses;
        m_target.discard();
        // A user's chord: down in order, held a moment, up in reverse; the last key-up starts the clock.
        for (const KeySym k : {XK_Control_L, XK_Alt_L, XK_Shift_L, XK_x})
            m_keys->keyDown(k);
        m_keys->sync();
        QThread::msleep(20);
        for (const KeySym k : {XK_x, XK_Shift_L, XK_Alt_L})
            m_keys->keyUp(k);
        m_keys->sync();
        m_target.discard();
        const auto sent = Clock::now();
        m_keys->keyUp(XK_Control_L);
        XFlush(m_keys->display());
        Time release = 0;
        const auto first = m_target.waitForKey(XK_q, release, 5000);
        const auto last = first ? m_target.waitForKey(XK_x, release, 5000) : std::nullopt;
        if (!first || !last) {
            ++m_figures.lost;
        } else {
            const auto msSince = [sent](Clock::time_point t) {
                return std::chrono::duration<double, std::milli>(t - sent).count();
            };
            m_figures.firstMs.push_back(msSince(first->first));
            m_figures.phraseMs.push_back(msSince(last->first));
            if (release != 0)
                m_figures.serverMs.push_back(static_cast<double>(first->second) -
                                             static_cast<double>(release));
        }
        // The next press only once this playback has ended, as a hot key during one is ignored, and the
        // typed key is up again: the server drops a press of a key that is still down.
        m_target.waitForKey(XK_x, release, 5000, KeyRelease);
        waitFor([&] { return m_run.vexaro().share().PlaybackRunning == 0; }, 5000, 1);
    }

private:
    VexaroOnOwnDisplay m_run;
    Target m_target;
    std::unique_ptr<XProbe> m_keys;
    HotKeyFigures m_figures;
    bool m_ok = false;
};

void print(const char* label, const HotKeyFigures& f, const HotKeyFigures* reference) {
    std::printf("  %s: %d presses, %d without the phrase within 5 s\n", label, f.presses, f.lost);
    if (f.firstMs.empty())
        return;
    const auto line = [reference](const char* what, std::vector<double> HotKeyFigures::*field,
                                  const HotKeyFigures& figures) {
        const std::vector<double>& values = figures.*field;
        std::printf("    %-26s median %5.2f ms, p95 %5.2f ms, max %6.2f ms", what, percentile(values, 0.5),
                    percentile(values, 0.95), percentile(values, 1.0));
        if (reference && !(reference->*field).empty()) {
            const double median = percentile(values, 0.5), ref = percentile(reference->*field, 0.5);
            std::printf("; median %+.2f ms (%.2fx) against one macro", median - ref, median / ref);
        }
        std::printf("\n");
    };
    line("key-up to first character", &HotKeyFigures::firstMs, f);
    line("key-up to 15th character", &HotKeyFigures::phraseMs, f);
    if (!f.serverMs.empty())
        std::printf("    first character on the X server's clock (1 ms steps): median %.0f ms, p95 %.0f ms\n",
                    percentile(f.serverMs, 0.5), percentile(f.serverMs, 0.95));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int presses = argc > 1 ? std::atoi(argv[1]) : 200;
    if (presses < 1) {
        std::fprintf(stderr, "usage: bench_hotkey [presses]\n");
        return 2;
    }
    {
        XSession session(true);
        if (!session.ok()) {
            std::fprintf(stderr, "no X session: %s\n", qPrintable(session.error()));
            return 1;
        }
        timeGrabTables();
        timeTypingUnderGrabs(std::max(presses / 2, 1));
    }
    // The played macro is the last of the full file, so the lookup passes every other one.
    const TestMacro phrase{"Phrase", "Ctrl+Alt+Shift+X", "quick brown fox"};
    HotKeyRun one(QStringLiteral("one"), fullMacroFile(1, {phrase}));
    HotKeyRun full(QStringLiteral("full"), fullMacroFile(500, {phrase}));
    if (!one.ok() || !full.ok())
        return 1;
    for (int i = 0; i < presses; ++i) {
        one.press();
        full.press();
    }
    std::printf("bench_hotkey: a hot key playing \"quick brown fox\" into a bare X window, wall clock; each\n"
                "file's vexaro on an X server of its own, the presses taking turns:\n");
    print("1 macro", one.figures(), nullptr);
    print("500 macros", full.figures(), &one.figures());
    std::printf("  targets: median under 5 ms, p95 under 15 ms; 500 macros within 0.2 ms of one\n");
    return one.figures().lost == 0 && full.figures().lost == 0 ? 0 : 1;
}
