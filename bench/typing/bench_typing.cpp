// Typing speed, cost and accuracy into real X clients under a private Xvfb + openbox: the macro
// interpreter with the X11 key injector ("Use Text Delay" off), a bare XTest typer with no macro logic
// (the limit), `xdotool type --delay 0` and `xdotool type` (12 ms). Every typer types into the same
// receiver, a bare Xlib window of this program's own that turns each key press into its character
// (and stamps its user time on each, as toolkits do); vexaro also types into a Qt editor, as a user's.
// Texts: (a) 20,000 characters of mixed ASCII; (b) 2,000 characters of Windows-1252 the US keymap
// lacks (8 distinct); (c) 500 characters of 44 distinct ones the keymap lacks (accents, Greek, Cyrillic,
// arrows), more than there are spare keycodes, which vexaro plays through <TFILE:> from a UTF-8 file.
//
//   bench_typing [runs]      (default 3; each figure is the median of the runs)
//
// Columns: chars/s until the receiver holds the whole text; the time until the typer returned; the
// typer's CPU time per character; the keymap changes a client of the core protocol was told of (Xvfb
// tells it twice per change); how long the window manager then took to frame a new window (it reads
// the keymap anew at every change, and the receiver's user time at every key press, so a flood of
// either keeps it busy for a while); lost, wrong, out of order and extra characters.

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
#include "tests/e2e/support/text_target_client.h"
#include "tests/e2e/support/x_probe.h"
#include "tests/e2e/support/x_session.h"
#include "tests/support/fake_playback_host.h"

// Xlib last.
#include "platform/x11/spare_keycodes.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <xkbcommon/xkbcommon.h>

#include <sys/resource.h>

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

// A typer sends the text (Unicode) to the focused window and returns when it has sent everything.
struct Typer {
    std::function<void(const QString& text)> type;
    bool childProcess = false; // its CPU time is a child's
};

double cpuSeconds(bool children) {
    rusage usage{};
    getrusage(children ? RUSAGE_CHILDREN : RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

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
    const double cpuBefore = cpuSeconds(typer.childProcess);
    typer.type(text);
    result.sendSeconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    result.cpuMicrosPerChar =
        (cpuSeconds(typer.childProcess) - cpuBefore) * 1e6 / static_cast<double>(text.size());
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
    result.charsPerSecond = static_cast<double>(text.size()) / result.totalSeconds;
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
            },
            false};
}

// XTest with nothing else: each character's keycode and Shift looked up once, characters without a key
// lent spare keycodes in batches of as many distinct ones as there are spares (one change of the
// keymap each, then a pause for the receiver to read it), one flush per character.
class BareTyper {
public:
    BareTyper() : m_display(XOpenDisplay(nullptr)) {}
    ~BareTyper() {
        if (m_display)
            XCloseDisplay(m_display);
    }

    void type(const QString& text) {
        const std::u32string chars = text.toStdU32String();
        const KeyCode shift = XKeysymToKeycode(m_display, XK_Shift_L);
        const std::vector<KeyCode> spares = spareKeycodes();
        std::size_t from = 0;
        while (from < chars.size()) {
            // The longest stretch whose characters without a key fit the spares.
            std::map<char32_t, KeyCode> lent;
            std::size_t to = from;
            for (; to < chars.size(); ++to) {
                const KeySym sym = keysymOf(chars[to]);
                if (XKeysymToKeycode(m_display, sym) || lent.contains(chars[to]))
                    continue;
                if (lent.size() == spares.size())
                    break;
                lent[chars[to]] = spares[lent.size()];
            }
            if (!lent.empty()) {
                std::vector<std::pair<KeyCode, KeySym>> changes;
                for (const auto& [c, kc] : lent)
                    changes.emplace_back(kc, keysymOf(c));
                platform::x11::changeKeysyms(m_display, changes);
                XSync(m_display, False);
                QThread::msleep(100); // the receiver reads the new keymap
            }
            for (std::size_t i = from; i < to; ++i) {
                const KeySym sym = keysymOf(chars[i]);
                KeyCode kc = XKeysymToKeycode(m_display, sym);
                bool shifted = false;
                if (kc)
                    shifted = XkbKeycodeToKeysym(m_display, kc, 0, 0) != sym;
                else
                    kc = lent.at(chars[i]);
                if (shifted)
                    XTestFakeKeyEvent(m_display, shift, True, CurrentTime);
                XTestFakeKeyEvent(m_display, kc, True, CurrentTime);
                XTestFakeKeyEvent(m_display, kc, False, CurrentTime);
                if (shifted)
                    XTestFakeKeyEvent(m_display, shift, False, CurrentTime);
                XFlush(m_display);
            }
            if (!lent.empty()) {
                XSync(m_display, False);
                QThread::msleep(100); // the receiver reads the keys before they are given back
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
    static KeySym keysymOf(char32_t c) {
        return c == U'\n' ? XK_Return : static_cast<KeySym>(xkb_utf32_to_keysym(c));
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
            true};
}

// ------------------------------------------------------------------ the texts

QString randomText(const QString& alphabet, int length, quint32 seed, bool newlines) {
    QRandomGenerator random(seed);
    QString text;
    for (int i = 0; i < length; ++i)
        text.append(newlines && i % 97 == 96
                        ? QChar(u'\n')
                        : alphabet.at(static_cast<int>(random.bounded(alphabet.size()))));
    return text;
}

Result median(std::vector<Result> runs) {
    std::sort(runs.begin(), runs.end(),
              [](const Result& a, const Result& b) { return a.charsPerSecond < b.charsPerSecond; });
    return runs[runs.size() / 2];
}

void print(const char* name, const Result& r, const Result& limit, int length) {
    std::printf("  %-26s %5d chars %7.0f chars/s %5.2fx bare | sent in %6.3f s | CPU %6.1f us/char | keymap "
                "%4d | WM %5d ms | lost %ld, wrong %ld, out of order %ld, extra %ld%s\n",
                name, length, r.charsPerSecond, r.charsPerSecond / limit.charsPerSecond, r.sendSeconds,
                r.cpuMicrosPerChar, r.keymapNotices, r.wmAnswerMs, r.errors.lost, r.errors.wrong,
                r.errors.reordered, r.errors.extra,
                r.errors.tooMany ? " (too different to count exactly)" : "");
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc == 3 && QByteArray(argv[1]) == "--receive")
        return receive(QString::fromLocal8Bit(argv[2]));
    int runs = 3;
    if (argc > 1) {
        bool ok = false;
        runs = QString::fromLocal8Bit(argv[1]).toInt(&ok);
        if (!ok || runs < 1 || runs > 99) {
            std::fprintf(stderr, "usage: bench_typing [runs 1-99]\n");
            return 2;
        }
    }
    qputenv("QT_QPA_PLATFORMTHEME", "");
    test::XSession session(true);
    if (!session.ok()) {
        std::fprintf(stderr, "no X session: %s\n", qPrintable(session.error()));
        return 1;
    }
    BareTyper bare;
    const Typer bareTyper{[&bare](const QString& text) { bare.type(text); }, false};
    const QString textFile = session.tempPath() + QStringLiteral("/text.txt");

    struct Case {
        const char* name;
        QString text;
        bool throughTextFile;
        int slowLength; // the part xdotool with its default delay types
    };
    const QString ascii = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"
                                         "     .,;:!?'\"-_=+*/()[]{}@#$%^&|~`>\\");
    const QString foreign = QStringLiteral(u"\u00E4\u00F6\u00FC\u00DF\u20AC\u00F1\u00E7\u00E9");
    const QString beyond =
        QStringLiteral(u"\u00E1\u00E9\u00ED\u00F3\u00FA\u00F1\u00E7\u00FC\u00F6\u00E4\u00DF"
                       u"\u00E0\u00E8\u00EC\u00F2\u00F9\u03B1\u03B2\u03B3\u03B4\u03B5\u03B6"
                       u"\u03B7\u03B8\u03B9\u03BA\u03BB\u03BC\u0436\u0437\u0438\u0439\u043A"
                       u"\u043B\u043C\u043D\u043F\u0440\u2190\u2191\u2192\u2193\u2713\u2605");
    const Case cases[] = {
        {"(a) mixed ASCII", randomText(ascii, 20000, 20240229, true), false, 1000},
        {"(b) not on the US keymap", randomText(foreign, 2000, 19991231, false), false, 500},
        {"(c) 44 distinct, <TFILE:>", randomText(beyond, 500, 20240301, false), true, 500}};
    std::printf("Typing into X clients under Xvfb + openbox, median of %d runs.\n", runs);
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
    for (const Case& c : cases) {
        const Typer vexaro = vexaroTyper(c.throughTextFile ? textFile : QString());
        const Result limit = repeat(session, bareTyper, c.text, Receiver::Xlib);
        const Result ours = repeat(session, vexaro, c.text, Receiver::Xlib);
        const Result editor = repeat(session, vexaro, c.text, Receiver::Qt);
        // A text delay of a millisecond: the wait sleeps, so the CPU per character stays as without.
        const int delayedLength = std::min(c.slowLength, 1000);
        const Result delayed = repeat(session, vexaroTyper(c.throughTextFile ? textFile : QString(), 1000),
                                      c.text.left(delayedLength), Receiver::Xlib);
        const Result fast = isolated(xdotool(0), c.text);
        const Result slow = isolated(xdotool(std::nullopt), c.text.left(c.slowLength));
        const int length = static_cast<int>(c.text.size());
        std::printf("%s\n", c.name);
        print("bare XTest", limit, limit, length);
        print("vexaro", ours, limit, length);
        print("vexaro into a Qt editor", editor, limit, length);
        print("vexaro, text delay 1 ms", delayed, limit, delayedLength);
        print("xdotool type --delay 0", fast, limit, length);
        print("xdotool type (12 ms)", slow, limit, c.slowLength);
    }
    return 0;
}
