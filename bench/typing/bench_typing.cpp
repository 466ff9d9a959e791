// Typing speed and accuracy into a real X client (vx_text_target, a Qt QPlainTextEdit) under a private
// Xvfb + openbox: the macro interpreter with the X11 key injector ("Use Text Delay" off), against a bare
// XTest typer with no macro logic (the limit), `xdotool type --delay 0` and `xdotool type` (12 ms).
// Text (a): 20,000 characters of mixed ASCII; text (b): 2,000 characters that the US keymap lacks
// (äöüß€ñçé), typed by the interpreter through Alt + keypad codes and lent spare keycodes.
//
//   bench_typing [runs]      (default 3; each figure is the median of the runs)

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

#include "bench/typing/text_compare.h"
#include "platform/text_codec.h"
#include "playback/macro_player.h"
#include "tests/e2e/support/text_target_client.h"
#include "tests/e2e/support/x_session.h"
#include "tests/support/fake_playback_host.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <vector>

using namespace vx;

namespace {

struct Result {
    double charsPerSecond = 0;
    double sendSeconds = 0;  // until the typer returned
    double totalSeconds = 0; // until the target's text stopped changing
    bench::TextErrors errors;
};

// A typer sends the text (Unicode) to the focused window and returns when it has sent everything.
using Typer = std::function<void(const QString& text)>;

Result measure(const test::XSession& session, const Typer& typer, const QString& text) {
    Result result;
    test::TextTarget target(session.tempPath(), QStringLiteral("Typing Benchmark"));
    if (!target.ok() || !target.activate()) {
        std::fprintf(stderr, "the target did not start or take the focus: %s\n", qPrintable(target.error()));
        return result;
    }
    QElapsedTimer clock;
    clock.start();
    typer(text);
    result.sendSeconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    // Until the text is complete, or has not changed for two seconds.
    QString last = target.text();
    qint64 lastChange = clock.nsecsElapsed();
    while (last != text && clock.nsecsElapsed() - lastChange < 2'000'000'000LL) {
        QCoreApplication::processEvents(); // the injector's restore timer
        QThread::usleep(500);
        const QString now = target.text();
        if (now != last) {
            last = now;
            lastChange = clock.nsecsElapsed();
        }
    }
    result.totalSeconds = std::max(static_cast<double>(lastChange) / 1e9, result.sendSeconds);
    result.charsPerSecond = static_cast<double>(text.size()) / result.totalSeconds;
    result.errors = bench::compareTexts(text, last);
    // Lent keycodes go back before the next run starts.
    test::waitFor(
        [] {
            QCoreApplication::processEvents();
            return false;
        },
        200);
    return result;
}

// ------------------------------------------------------------------ the typers

void typeWithVexaro(const QString& text) {
    static ConfigRec config = [] {
        ConfigRec c;
        c.UseTextDelay = false;
        return c;
    }();
    static HookShare share{};
    static test::FakePlaybackHost host;
    MacroPlayer player(host, config, share);
    const std::string macro = toCp1252(text);
    player.DoMacro(macro);
}

// XTest with nothing else: each character's keycode and Shift looked up once, characters without a key
// bound to spare keycodes once before typing, one flush per character.
class BareTyper {
public:
    BareTyper() : m_display(XOpenDisplay(nullptr)) {}
    ~BareTyper() {
        if (m_display)
            XCloseDisplay(m_display);
    }

    void type(const QString& text) {
        std::map<char32_t, std::pair<KeyCode, bool>> keys;
        std::vector<KeyCode> lent;
        const KeyCode shift = XKeysymToKeycode(m_display, XK_Shift_L);
        for (const char32_t ch : text.toStdU32String()) {
            if (keys.contains(ch))
                continue;
            const KeySym sym = ch == U'\n' ? XK_Return : (ch < 0x100 ? ch : 0x01000000 | ch);
            KeyCode kc = XKeysymToKeycode(m_display, sym);
            bool shifted = false;
            if (kc) {
                shifted = XkbKeycodeToKeysym(m_display, kc, 0, 0) != sym;
            } else {
                kc = spareKeycode(lent);
                KeySym syms[1] = {sym};
                XChangeKeyboardMapping(m_display, kc, 1, syms, 1);
                lent.push_back(kc);
            }
            keys[ch] = {kc, shifted};
        }
        if (!lent.empty()) {
            XSync(m_display, False);
            QThread::msleep(100); // the target reads the new keymap
        }
        for (const char32_t ch : text.toStdU32String()) {
            const auto [kc, shifted] = keys[ch];
            if (shifted)
                XTestFakeKeyEvent(m_display, shift, True, CurrentTime);
            XTestFakeKeyEvent(m_display, kc, True, CurrentTime);
            XTestFakeKeyEvent(m_display, kc, False, CurrentTime);
            if (shifted)
                XTestFakeKeyEvent(m_display, shift, False, CurrentTime);
            XFlush(m_display);
        }
        m_restore = lent;
    }

    // Gives the lent keycodes back once the text has arrived.
    void restore() {
        for (const KeyCode kc : m_restore) {
            KeySym none[1] = {NoSymbol};
            XChangeKeyboardMapping(m_display, kc, 1, none, 1);
        }
        m_restore.clear();
        XSync(m_display, False);
    }

private:
    KeyCode spareKeycode(const std::vector<KeyCode>& taken) {
        int minKey = 0, maxKey = 0, per = 0;
        XDisplayKeycodes(m_display, &minKey, &maxKey);
        for (int kc = maxKey; kc > minKey; --kc) {
            if (std::find(taken.begin(), taken.end(), kc) != taken.end())
                continue;
            KeySym* syms = XGetKeyboardMapping(m_display, static_cast<KeyCode>(kc), 1, &per);
            bool empty = true;
            for (int i = 0; i < per; ++i)
                empty = empty && syms[i] == NoSymbol;
            XFree(syms);
            if (empty)
                return static_cast<KeyCode>(kc);
        }
        return 0;
    }

    Display* m_display;
    std::vector<KeyCode> m_restore;
};

Typer xdotool(std::optional<int> delayMs) {
    return [delayMs](const QString& text) {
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
    };
}

// ------------------------------------------------------------------ the texts

QString asciiText(int length) {
    // '<' is left out: in a macro it may start a tag.
    const QString alphabet = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"
                                            "     .,;:!?'\"-_=+*/()[]{}@#$%^&|~`>\\");
    QRandomGenerator random(20240229);
    QString text;
    for (int i = 0; i < length; ++i)
        text.append(i % 97 == 96 ? QChar(u'\n')
                                 : alphabet.at(static_cast<int>(random.bounded(alphabet.size()))));
    return text;
}

QString foreignText(int length) {
    const QString alphabet = QStringLiteral(u"\u00E4\u00F6\u00FC\u00DF\u20AC\u00F1\u00E7\u00E9");
    QRandomGenerator random(19991231);
    QString text;
    for (int i = 0; i < length; ++i)
        text.append(alphabet.at(static_cast<int>(random.bounded(alphabet.size()))));
    return text;
}

Result median(std::vector<Result> runs) {
    std::sort(runs.begin(), runs.end(),
              [](const Result& a, const Result& b) { return a.charsPerSecond < b.charsPerSecond; });
    return runs[runs.size() / 2];
}

void print(const char* name, const Result& r, const Result& limit, int length) {
    std::printf("  %-24s %5d chars %7.0f chars/s %5.2fx bare | sent in %6.3f s (%7.0f chars/s), shown in "
                "%6.3f s | lost %ld, wrong %ld, out of order %ld, extra %ld%s\n",
                name, length, r.charsPerSecond, r.charsPerSecond / limit.charsPerSecond, r.sendSeconds,
                length / std::max(r.sendSeconds, 1e-9), r.totalSeconds, r.errors.lost, r.errors.wrong,
                r.errors.reordered, r.errors.extra,
                r.errors.tooMany ? " (too different to count exactly)" : "");
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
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
    const Typer bareTyper = [&bare](const QString& text) {
        bare.type(text);
    };

    struct Case {
        const char* name;
        QString text;
        int slowLength; // the part xdotool with its default delay types
    };
    const Case cases[] = {{"(a) mixed ASCII", asciiText(20000), 1000},
                          {"(b) not on the US keymap", foreignText(2000), 500}};
    std::printf("Typing into a Qt QPlainTextEdit, Xvfb + openbox, median of %d runs.\n"
                "chars/s: until the target shows the whole text; sent: until the typer returned.\n",
                runs);
    auto repeat = [&](const test::XSession& on, const Typer& typer, const QString& text, bool restoreBare) {
        std::vector<Result> results;
        for (int i = 0; i < runs; ++i) {
            results.push_back(measure(on, typer, text));
            if (restoreBare)
                bare.restore();
        }
        return median(results);
    };
    struct Row {
        Result limit, vexaro, fast, slow;
    };
    std::vector<Row> rows;
    for (const Case& c : cases)
        rows.push_back({repeat(session, bareTyper, c.text, true),
                        repeat(session, typeWithVexaro, c.text, false),
                        {},
                        {}});
    // xdotool lends a keycode per character it has no key for: every keymap change keeps the window
    // manager busy for tens of milliseconds, so each of its runs gets a session of its own.
    auto isolated = [&](const Typer& typer, const QString& text) {
        std::vector<Result> results;
        for (int i = 0; i < runs; ++i) {
            test::XSession own(true);
            if (!own.ok()) {
                std::fprintf(stderr, "no X session: %s\n", qPrintable(own.error()));
                return Result{};
            }
            results.push_back(measure(own, typer, text));
        }
        return median(results);
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        rows[i].fast = isolated(xdotool(0), cases[i].text);
        rows[i].slow = isolated(xdotool(std::nullopt), cases[i].text.left(cases[i].slowLength));
    }
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const Row& r = rows[i];
        const int length = static_cast<int>(c.text.size());
        std::printf("%s\n", c.name);
        print("bare XTest", r.limit, r.limit, length);
        print("vexaro (interpreter)", r.vexaro, r.limit, length);
        print("xdotool type --delay 0", r.fast, r.limit, length);
        print("xdotool type (12 ms)", r.slow, r.limit, c.slowLength);
    }
    return 0;
}
