// Typing speed, cost and accuracy into real X clients under a private Xvfb + openbox. The reference is a
// careful XTest typer: each character's keycode and Shift looked up once, XSync after every character
// (it knows each key reached the server before the next), characters without a key lent spare keycodes
// in batches given back once the receiver has handled their keys. Beside it: the same typer flushing
// only, the playback library (the macro interpreter with the X11 key injector, "Use Text Delay" off),
// the real vexaro program playing the text through its hot key (its hook library loaded), and
// `xdotool type`. Every typer types into the same receiver, a bare Xlib window of this program's own
// that turns each key press into its character (and stamps its user time on each, as toolkits do); the
// library also types into a Qt editor. Texts: (a) 5,000 characters of mixed ASCII; (b) 500 characters of
// Windows-1252 the US keymap lacks (8 distinct); (c) 500 characters of 200 distinct non-Latin ones
// (Cyrillic, Greek, CJK, emoji), more than there are spare keycodes, which vexaro plays through
// <TFILE:> from a UTF-8 file.
//
//   bench_typing [runs] [--without-xdotool]   (default 3 runs; each figure is the median of the runs;
//                                              xdotool's rows take minutes: each keymap change it makes
//                                              keeps the window manager busy)
//
// Columns: chars/s until the receiver holds the whole text, and as a ratio to the reference measured in
// the same run; the time until the typer returned; the typer's CPU time per character (for the program,
// all its threads: main, hook, Qt's X event reader) and as a ratio to the reference's; the keymap
// changes a client of the core protocol was told of (Xvfb tells it twice per change); how long the
// window manager then took to frame a new window (it reads the keymap anew at every change, and the
// receiver's user time at every key press, so a flood of either keeps it busy for a while); lost,
// wrong, out of order and extra characters.

// Qt first: Xlib's macros (Bool, Status) break Qt headers included after it.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QThread>

#include "bench/typing/text_compare.h"
#include "platform/text_codec.h"
#include "playback/macro_player.h"
#include "tests/e2e/support/test_macros.h"
#include "tests/e2e/support/text_target_client.h"
#include "tests/e2e/support/vexaro_process.h"
#include "tests/e2e/support/x_probe.h"
#include "tests/e2e/support/x_session.h"
#include "tests/support/fake_playback_host.h"

// Xlib last.
#include "platform/x11/keyboard_journal.h"
#include "platform/x11/spare_keycodes.h"
#include "platform/x11/target_sync.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <xkbcommon/xkbcommon.h>

#include <sys/resource.h>

#include <QDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include <poll.h>

using namespace vx;

namespace {

// ------------------------------------------------------------------ the Xlib receiver

// bench_typing --receive <out>: a plain X window that appends the character of each key press to its
// text, written to <out> whenever it changed (and its window id to <out>.wid), until the X connection
// ends.

int receive(const QString& outPath) {
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return 1;
    const int screen = DefaultScreen(display);
    const Window window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, 400, 300, 0,
                                              BlackPixel(display, screen), WhitePixel(display, screen));
    XStoreName(display, window, "Xlib Receiver");
    XSelectInput(display, window, KeyPressMask | FocusChangeMask);
    int xkbEvent = 0;
    XkbQueryExtension(display, nullptr, &xkbEvent, nullptr, nullptr, nullptr);
    XkbSelectEvents(display, XkbUseCoreKbd, XkbMapNotifyMask, XkbMapNotifyMask);
    const Atom userTime = XInternAtom(display, "_NET_WM_USER_TIME", False);
    const long noTimeYet = 0; // as toolkits do when they map a window
    XChangeProperty(display, window, userTime, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&noTimeYet), 1);
    XMapWindow(display, window);
    XSync(display, False);
    {
        QSaveFile wid(outPath + QStringLiteral(".wid"));
        if (wid.open(QIODevice::WriteOnly)) {
            wid.write(QByteArray::number(static_cast<qulonglong>(window)));
            wid.commit();
        }
    }
    std::u32string text;
    bool changed = true;
    for (;;) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MappingNotify) {
                XRefreshKeyboardMapping(&event.xmapping);
            } else if (event.type == xkbEvent) {
                auto& xkb = reinterpret_cast<XkbEvent&>(event);
                if (xkb.any.xkb_type == XkbMapNotify)
                    XkbRefreshKeyboardMapping(&xkb.map);
            } else if (event.type == KeyPress) {
                const long time = static_cast<long>(event.xkey.time);
                XChangeProperty(display, window, userTime, XA_CARDINAL, 32, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(&time), 1);
                KeySym keysym = NoSymbol;
                char buffer[16];
                XLookupString(&event.xkey, buffer, sizeof buffer, &keysym, nullptr);
                if (event.xkey.state & (ControlMask | Mod1Mask))
                    continue; // a shortcut, no character
                if (keysym == XK_Return || keysym == XK_KP_Enter || keysym == XK_Linefeed) {
                    text += U'\n';
                } else if (keysym == XK_Tab) {
                    text += U'\t';
                } else if (keysym == XK_BackSpace) {
                    if (!text.empty())
                        text.pop_back();
                } else if (const char32_t c = xkb_keysym_to_utf32(static_cast<xkb_keysym_t>(keysym));
                           c >= 0x20 && c != 0x7F) {
                    text += c;
                } else {
                    continue;
                }
                changed = true;
            }
        }
        if (changed) {
            QSaveFile out(outPath);
            if (out.open(QIODevice::WriteOnly)) {
                out.write(QString::fromStdU32String(text).toUtf8());
                out.commit();
            }
            changed = false;
        }
        // When the server closes the connection (the benchmark kills this client), Xlib ends the process.
        pollfd fd{ConnectionNumber(display), POLLIN, 0};
        poll(&fd, 1, 10);
    }
}

enum class Receiver { Xlib, Qt };

std::unique_ptr<test::TextTarget> startReceiver(const test::XSession& session, Receiver kind,
                                                std::unique_ptr<QProcess>& process) {
    static int serial = 0;
    if (kind == Receiver::Qt)
        return std::make_unique<test::TextTarget>(session.tempPath(), QStringLiteral("Typing Benchmark"));
    const QString out = session.tempPath() + QStringLiteral("/receiver-%1.txt").arg(++serial);
    process = std::make_unique<QProcess>();
    // Its last word, the X connection closed under it at the end of a run, is no news.
    process->setProcessChannelMode(QProcess::ForwardedOutputChannel);
    process->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--receive"), out});
    return std::make_unique<test::TextTarget>(out);
}

// ------------------------------------------------------------------ measuring

struct Result {
    double charsPerSecond = 0;
    double sendSeconds = 0;  // until the typer returned
    double totalSeconds = 0; // until the receiver's text stopped changing
    double cpuMicrosPerChar = 0;
    int keymapNotices = 0;
    int wmAnswerMs = 0;
    bench::TextErrors errors;
};

double cpuSeconds(bool children) {
    rusage usage{};
    getrusage(children ? RUSAGE_CHILDREN : RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// A typer sends the text (Unicode) to the focused window and returns when it has sent everything.
struct Typer {
    std::function<void(const QString& text)> type;
    // The CPU seconds the typer has used so far.
    std::function<double()> cpu = [] {
        return cpuSeconds(false);
    };
};

// Counts the keymap changes the server tells a client of the core protocol.
class KeymapWatch {
public:
    KeymapWatch() {
        XkbIgnoreExtension(True);
        m_display = XOpenDisplay(nullptr);
        XkbIgnoreExtension(False);
        if (m_display)
            XSync(m_display, False);
    }
    ~KeymapWatch() {
        if (m_display)
            XCloseDisplay(m_display);
    }
    KeymapWatch(const KeymapWatch&) = delete;
    KeymapWatch& operator=(const KeymapWatch&) = delete;
    int count() {
        if (!m_display)
            return -1;
        XSync(m_display, False);
        while (XPending(m_display) > 0) {
            XEvent event;
            XNextEvent(m_display, &event);
            if (event.type == MappingNotify && event.xmapping.request == MappingKeyboard)
                ++m_count;
        }
        return m_count;
    }

private:
    Display* m_display = nullptr;
    int m_count = 0;
};

// How long the window manager takes to take on a new window (to frame it): a window manager that still
// works through a flood of keymap changes answers late.
int wmAnswerMs() {
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return -1;
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 10, 10, 50, 50, 0, 0, 0);
    XSelectInput(display, window, StructureNotifyMask);
    QElapsedTimer clock;
    clock.start();
    XMapWindow(display, window);
    XFlush(display);
    int ms = -1;
    while (clock.elapsed() < 60000) {
        XEvent event;
        if (XCheckTypedWindowEvent(display, window, ReparentNotify, &event)) {
            ms = static_cast<int>(clock.elapsed());
            break;
        }
        QThread::usleep(200);
    }
    XDestroyWindow(display, window);
    XCloseDisplay(display);
    return ms;
}

Result measure(const test::XSession& session, const Typer& typer, const QString& text, Receiver kind) {
    Result result;
    std::unique_ptr<QProcess> process;
    auto target = startReceiver(session, kind, process);
    if (!target->ok() || !target->activate()) {
        std::fprintf(stderr, "the receiver did not start or take the focus: %s\n",
                     qPrintable(target->error()));
        return result;
    }
    KeymapWatch keymap;
    QElapsedTimer clock;
    clock.start();
    const double cpuBefore = typer.cpu();
    typer.type(text);
    result.sendSeconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    const double length = static_cast<double>(text.toStdU32String().size());
    result.cpuMicrosPerChar = (typer.cpu() - cpuBefore) * 1e6 / length;
    // Until the text is complete, or has not changed for two seconds.
    QString last = target->text();
    qint64 lastChange = clock.nsecsElapsed();
    while (last != text && clock.nsecsElapsed() - lastChange < 2'000'000'000LL) {
        QCoreApplication::processEvents(); // the injector's restore timer
        QThread::usleep(500);
        const QString now = target->text();
        if (now != last) {
            last = now;
            lastChange = clock.nsecsElapsed();
        }
    }
    result.totalSeconds = std::max(static_cast<double>(lastChange) / 1e9, result.sendSeconds);
    result.charsPerSecond = length / result.totalSeconds;
    result.errors = bench::compareTexts(text, last);
    // Lent keycodes go back once the text has arrived (vexaro's timer runs in this event loop).
    test::waitFor(
        [] {
            QCoreApplication::processEvents();
            return false;
        },
        300);
    result.wmAnswerMs = wmAnswerMs();
    result.keymapNotices = keymap.count();
    target.reset(); // closes the receiver's window, and so ends the receiver
    if (process)
        process->waitForFinished(5000);
    return result;
}

// ------------------------------------------------------------------ the typers

// The interpreter as a hot key plays it; textDelayUs: "Use Text Delay" on with that many microseconds.
Typer vexaroTyper(const QString& textFile, int textDelayUs = -1) {
    return {[textFile, textDelayUs](const QString& text) {
        static ConfigRec config;
        config.UseTextDelay = textDelayUs >= 0;
        config.TextDelay = std::max(textDelayUs, 0);
        static HookShare share{};
        static test::FakePlaybackHost host;
        MacroPlayer player(host, config, share);
        if (textFile.isEmpty()) {
            player.DoMacro(toCp1252(text));
        } else {
            QFile file(textFile);
            if (file.open(QIODevice::WriteOnly))
                file.write(text.toUtf8());
            file.close();
            player.DoMacro("<TFILE:" + toCp1252(textFile) + ">");
        }
    }};
}

// XTest with nothing else: each character's keycode and Shift looked up once, characters without a key
// lent spare keycodes in batches of as many distinct ones as there are spares (one change of the keymap
// each), given back once the receiver has handled the batch's keys (it answers a probe key that types
// nothing by its user time). With `sync` it waits for the server after every character, as a careful
// typer does; else it only flushes.
class BareTyper {
public:
    explicit BareTyper(bool sync)
        : m_display(XOpenDisplay(nullptr)), m_sync(sync), m_target(m_display, m_journal) {}
    ~BareTyper() {
        if (m_display)
            XCloseDisplay(m_display);
    }
    BareTyper(const BareTyper&) = delete;
    BareTyper& operator=(const BareTyper&) = delete;

    void type(const QString& text) {
        const std::u32string chars = text.toStdU32String();
        const KeyCode shift = XKeysymToKeycode(m_display, XK_Shift_L);
        // The keymap as it is before anything is lent (Xlib's copy would go stale with the lending).
        const std::map<KeySym, Place> places = placesNow();
        const auto placeOf = [&places](KeySym sym) {
            const auto it = places.find(sym);
            return it == places.end() ? Place{} : it->second;
        };
        std::vector<KeyCode> spares = spareKeycodes();
        const KeyCode probe = spares.empty() ? 0 : spares.back();
        if (!spares.empty())
            spares.pop_back();
        std::size_t from = 0;
        while (from < chars.size()) {
            // The longest stretch whose characters without a key fit the spares.
            std::map<char32_t, KeyCode> lent;
            std::size_t to = from;
            for (; to < chars.size(); ++to) {
                if (placeOf(keysymOf(chars[to])).keycode || lent.contains(chars[to]))
                    continue;
                if (lent.size() == spares.size())
                    break;
                lent[chars[to]] = spares[lent.size()];
            }
            if (to == from)
                break; // no spare keycode at all
            if (!lent.empty()) {
                std::vector<std::pair<KeyCode, KeySym>> changes;
                for (const auto& [c, kc] : lent)
                    changes.emplace_back(kc, keysymOf(c));
                platform::x11::changeKeysyms(m_display, changes);
                XSync(m_display, False);
            }
            for (std::size_t i = from; i < to; ++i) {
                const Place place = placeOf(keysymOf(chars[i]));
                const KeyCode kc = place.keycode ? place.keycode : lent.at(chars[i]);
                const bool shifted = place.shifted;
                if (shifted)
                    XTestFakeKeyEvent(m_display, shift, True, CurrentTime);
                XTestFakeKeyEvent(m_display, kc, True, CurrentTime);
                XTestFakeKeyEvent(m_display, kc, False, CurrentTime);
                if (shifted)
                    XTestFakeKeyEvent(m_display, shift, False, CurrentTime);
                if (m_sync)
                    XSync(m_display, False);
                else
                    XFlush(m_display);
            }
            if (!lent.empty()) {
                // The receiver reads the keys before they are given back.
                m_target.waitUntilHandled(probe, std::chrono::seconds(2));
                std::vector<std::pair<KeyCode, KeySym>> back;
                for (const auto& [c, kc] : lent)
                    back.emplace_back(kc, NoSymbol);
                platform::x11::changeKeysyms(m_display, back);
                XSync(m_display, False);
            }
            from = to;
        }
    }

private:
    struct Place {
        KeyCode keycode = 0;
        bool shifted = false;
    };

    static KeySym keysymOf(char32_t c) {
        return c == U'\n' ? XK_Return : static_cast<KeySym>(xkb_utf32_to_keysym(c));
    }

    // Where each keysym of the first two levels is, the first level first.
    std::map<KeySym, Place> placesNow() {
        int minKey = 0, maxKey = 0, per = 0;
        XDisplayKeycodes(m_display, &minKey, &maxKey);
        KeySym* syms =
            XGetKeyboardMapping(m_display, static_cast<KeyCode>(minKey), maxKey - minKey + 1, &per);
        std::map<KeySym, Place> places;
        for (int level = 0; level < std::min(per, 2); ++level)
            for (int kc = minKey; kc <= maxKey; ++kc) {
                KeySym sym = syms[(kc - minKey) * per + level];
                if (level == 1 && sym == NoSymbol && syms[(kc - minKey) * per] >= 'a' &&
                    syms[(kc - minKey) * per] <= 'z')
                    sym = syms[(kc - minKey) * per] - 'a' + 'A'; // a letter's upper case
                if (sym != NoSymbol)
                    places.try_emplace(sym, Place{static_cast<KeyCode>(kc), level == 1});
            }
        XFree(syms);
        return places;
    }

    std::vector<KeyCode> spareKeycodes() {
        int minKey = 0, maxKey = 0, per = 0;
        XDisplayKeycodes(m_display, &minKey, &maxKey);
        KeySym* syms =
            XGetKeyboardMapping(m_display, static_cast<KeyCode>(minKey), maxKey - minKey + 1, &per);
        std::vector<KeyCode> spares;
        for (int kc = maxKey; kc > minKey; --kc) {
            bool empty = true;
            for (int i = 0; i < per; ++i)
                empty = empty && syms[(kc - minKey) * per + i] == NoSymbol;
            if (empty)
                spares.push_back(static_cast<KeyCode>(kc));
        }
        XFree(syms);
        return spares;
    }

    Display* m_display;
    bool m_sync;
    platform::x11::KeyboardJournal m_journal; // inactive: the benchmark's typer journals nothing
    platform::x11::TargetSync m_target;
};

// The CPU time of every thread of a process so far (the scheduler's account, in nanoseconds), by the
// thread's name; the main thread is "main".
std::map<std::string, double> threadCpuSeconds(qint64 pid) {
    std::map<std::string, double> seconds;
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    for (const QString& tid : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(tasks + QLatin1Char('/') + tid + QStringLiteral("/schedstat"));
        QFile comm(tasks + QLatin1Char('/') + tid + QStringLiteral("/comm"));
        if (!stat.open(QIODevice::ReadOnly) || !comm.open(QIODevice::ReadOnly))
            continue;
        const double ns = stat.readAll().split(' ').value(0).toDouble();
        const std::string name =
            tid.toLongLong() == pid ? std::string("main") : comm.readAll().trimmed().toStdString();
        seconds[name] += ns / 1e9;
    }
    return seconds;
}

double totalOf(const std::map<std::string, double>& seconds) {
    double total = 0;
    for (const auto& [name, s] : seconds)
        total += s;
    return total;
}

// The real program: started once with one macro on a hot key, which the benchmark presses as a user
// does (down in order, up in reverse); the text has arrived once the receiver holds it, and the typer
// returns when the playback has ended.
class ProgramTyper {
public:
    ProgramTyper(const QString& folder, const std::string& macroText) : m_user(folder) {
        const QString file = m_user.path(QStringLiteral("bench.vxm"));
        if (!test::writeMacroFile(file, {{"Bench", "Ctrl+Alt+Shift+T", macroText}}))
            return;
        m_process = std::make_unique<test::VexaroProcess>(
            m_user, QStringList{QStringLiteral("/F"), file, QStringLiteral("/HIDE")});
        if (!m_process->waitUntilReady()) {
            std::fprintf(stderr, "vexaro did not come up: %s\n", qPrintable(m_process->output()));
            m_process.reset();
        }
    }
    bool ok() const { return m_process != nullptr; }

    void type(const QString&) {
        if (!m_process)
            return;
        for (const KeySym k : {XK_Control_L, XK_Alt_L, XK_Shift_L, XK_t})
            m_keys.keyDown(k);
        m_keys.sync();
        for (const KeySym k : {XK_t, XK_Shift_L, XK_Alt_L, XK_Control_L})
            m_keys.keyUp(k);
        m_keys.sync();
        HookShare& share = m_process->share();
        test::waitFor([&] { return share.PlaybackRunning == 1; }, 2000, 1);
        test::waitFor([&] { return share.PlaybackRunning == 0; }, 600000, 1);
    }

    std::map<std::string, double> threadCpu() const {
        return m_process ? threadCpuSeconds(m_process->pid()) : std::map<std::string, double>{};
    }

private:
    test::VexaroUser m_user;
    test::XProbe m_keys;
    std::unique_ptr<test::VexaroProcess> m_process;
};

Typer xdotool(std::optional<int> delayMs) {
    return {[delayMs](const QString& text) {
                QStringList args{QStringLiteral("type")};
                if (delayMs)
                    args << QStringLiteral("--delay") << QString::number(*delayMs);
                args << QStringLiteral("--") << text;
                QProcess process;
                // xdotool reads its argument in the locale's encoding.
                QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
                environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
                process.setProcessEnvironment(environment);
                process.start(QStringLiteral("xdotool"), args);
                process.waitForFinished(-1);
            },
            [] {
                return cpuSeconds(true);
            }};
}

// ------------------------------------------------------------------ the texts

QString randomText(const std::u32string& alphabet, int length, quint32 seed, bool newlines) {
    QRandomGenerator random(seed);
    std::u32string text;
    for (int i = 0; i < length; ++i)
        text += newlines && i % 97 == 96 ? U'\n'
                                         : alphabet.at(random.bounded(static_cast<quint32>(alphabet.size())));
    return QString::fromStdU32String(text);
}

// 200 distinct characters no Latin keymap has: Cyrillic, Greek, CJK ideographs and emoji.
std::u32string nonLatin() {
    std::u32string chars;
    for (char32_t c = 0x0410; c < 0x0410 + 64; ++c) // А..я
        chars += c;
    for (char32_t c = 0x03B1; c < 0x03B1 + 24; ++c) // α..ω with ς
        chars += c;
    for (char32_t c = 0x0391; c < 0x0391 + 17; ++c) // Α..Ρ
        chars += c;
    for (char32_t c = 0x4E00; c < 0x4E00 + 60; ++c)
        chars += c;
    for (char32_t c = 0x1F600; chars.size() < 200; ++c)
        chars += c;
    return chars;
}

Result median(std::vector<Result> runs) {
    std::sort(runs.begin(), runs.end(),
              [](const Result& a, const Result& b) { return a.charsPerSecond < b.charsPerSecond; });
    return runs[runs.size() / 2];
}

void print(const char* name, const Result& r, const Result& reference, int length) {
    std::printf("  %-30s %5d chars %7.0f chars/s %5.2fx | sent in %6.3f s | CPU %6.1f us/char %5.2fx | "
                "keymap %4d | WM %5d ms | lost %ld, wrong %ld, out of order %ld, extra %ld%s\n",
                name, length, r.charsPerSecond, r.charsPerSecond / reference.charsPerSecond, r.sendSeconds,
                r.cpuMicrosPerChar, r.cpuMicrosPerChar / reference.cpuMicrosPerChar, r.keymapNotices,
                r.wmAnswerMs, r.errors.lost, r.errors.wrong, r.errors.reordered, r.errors.extra,
                r.errors.tooMany ? " (too different to count exactly)" : "");
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc == 3 && QByteArray(argv[1]) == "--receive")
        return receive(QString::fromLocal8Bit(argv[2]));
    int runs = 3;
    bool peers = true;
    for (int i = 1; i < argc; ++i) {
        bool ok = false;
        if (QByteArray(argv[i]) == "--without-xdotool") {
            peers = false;
            continue;
        }
        runs = QString::fromLocal8Bit(argv[i]).toInt(&ok);
        if (!ok || runs < 1 || runs > 99) {
            std::fprintf(stderr, "usage: bench_typing [runs 1-99] [--without-xdotool]\n");
            return 2;
        }
    }
    qputenv("QT_QPA_PLATFORMTHEME", "");
    test::XSession session(true);
    if (!session.ok()) {
        std::fprintf(stderr, "no X session: %s\n", qPrintable(session.error()));
        return 1;
    }
    BareTyper syncing(true), flushing(false);
    const Typer reference{[&syncing](const QString& text) {
        syncing.type(text);
    }};
    const Typer flushOnly{[&flushing](const QString& text) {
        flushing.type(text);
    }};
    const QString textFile = session.tempPath() + QStringLiteral("/text.txt");

    struct Case {
        const char* name;
        QString text;
        bool throughTextFile;
        int slowLength; // the part xdotool with its default delay types
    };
    const std::u32string ascii = U"abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"
                                 U"     .,;:!?'\"-_=+*/()[]{}@#$%^&|~`>\\";
    const std::u32string foreign = U"\u00E4\u00F6\u00FC\u00DF\u20AC\u00F1\u00E7\u00E9";
    const Case cases[] = {
        {"(a) mixed ASCII", randomText(ascii, 5000, 20240229, true), false, 1000},
        {"(b) not on the US keymap", randomText(foreign, 500, 19991231, false), false, 500},
        {"(c) 200 distinct non-Latin, <TFILE:>", randomText(nonLatin(), 500, 20240301, false), true, 500}};
    std::printf("Typing into X clients under Xvfb + openbox, median of %d runs; ratios to the reference "
                "(XTest, XSync after every character) of the same run.\n",
                runs);
    auto repeat = [&](const test::XSession& on, const Typer& typer, const QString& text, Receiver kind) {
        std::vector<Result> results;
        for (int i = 0; i < runs; ++i)
            results.push_back(measure(on, typer, text, kind));
        return median(results);
    };
    // xdotool lends a keycode per character it has no key for: every keymap change keeps the window
    // manager busy, so each of its runs gets a session of its own.
    auto isolated = [&](const Typer& typer, const QString& text) {
        const QByteArray display = qgetenv("DISPLAY");
        std::vector<Result> results;
        for (int i = 0; i < runs; ++i) {
            test::XSession own(true);
            if (!own.ok()) {
                std::fprintf(stderr, "no X session: %s\n", qPrintable(own.error()));
                break;
            }
            results.push_back(measure(own, typer, text, Receiver::Xlib));
        }
        qputenv("DISPLAY", display); // back to the benchmark's own session
        return results.empty() ? Result{} : median(results);
    };
    int caseNumber = 0;
    for (const Case& c : cases) {
        const Typer vexaro = vexaroTyper(c.throughTextFile ? textFile : QString());
        // The program plays the same text from its macro file (or the text file) on its hot key.
        if (c.throughTextFile) {
            QFile file(textFile);
            if (file.open(QIODevice::WriteOnly))
                file.write(c.text.toUtf8());
        }
        const std::string macroText =
            c.throughTextFile ? "<TFILE:" + toCp1252(textFile) + ">" : toCp1252(c.text);
        ProgramTyper program(session.tempPath() + QStringLiteral("/user%1").arg(++caseNumber), macroText);
        std::map<std::string, double> threadsBefore = program.threadCpu();
        const Typer hotKey{[&program](const QString& text) { program.type(text); },
                           [&program] {
                               return totalOf(program.threadCpu());
                           }};
        const Result ref = repeat(session, reference, c.text, Receiver::Xlib);
        const Result flushed = repeat(session, flushOnly, c.text, Receiver::Xlib);
        const Result ours = repeat(session, vexaro, c.text, Receiver::Xlib);
        const Result editor = repeat(session, vexaro, c.text, Receiver::Qt);
        threadsBefore = program.threadCpu();
        const Result played = program.ok() ? repeat(session, hotKey, c.text, Receiver::Xlib) : Result{};
        const std::map<std::string, double> threadsAfter = program.threadCpu();
        // A text delay of a millisecond: the wait sleeps, so the CPU per character stays as without.
        const int length = static_cast<int>(c.text.toStdU32String().size());
        const int delayedLength = std::min(c.slowLength, 1000);
        const QString delayedText =
            QString::fromStdU32String(c.text.toStdU32String().substr(0, delayedLength));
        const Result delayed = repeat(session, vexaroTyper(c.throughTextFile ? textFile : QString(), 1000),
                                      delayedText, Receiver::Xlib);
        const QString slowText = QString::fromStdU32String(c.text.toStdU32String().substr(0, c.slowLength));
        const Result fast = peers ? isolated(xdotool(0), c.text) : Result{};
        const Result slow = peers ? isolated(xdotool(std::nullopt), slowText) : Result{};
        std::printf("%s\n", c.name);
        print("reference: XTest + XSync", ref, ref, length);
        print("XTest, flush only", flushed, ref, length);
        print("playback library", ours, ref, length);
        print("playback library, Qt editor", editor, ref, length);
        print("library, text delay 1 ms", delayed, ref, delayedLength);
        print("vexaro through its hot key", played, ref, length);
        if (program.ok()) {
            std::printf("    vexaro's CPU by thread:");
            const double chars = static_cast<double>(length) * runs;
            for (const auto& [name, after] : threadsAfter) {
                const auto before = threadsBefore.find(name);
                const double used = after - (before == threadsBefore.end() ? 0.0 : before->second);
                if (used * 1e6 / chars >= 0.05)
                    std::printf(" %s %.1f us/char", name.c_str(), used * 1e6 / chars);
            }
            std::printf("\n");
        }
        if (peers) {
            print("xdotool type --delay 0", fast, ref, length);
            print("xdotool type (12 ms)", slow, ref, c.slowLength);
        }
    }
    return 0;
}
