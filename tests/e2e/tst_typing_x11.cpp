// Typing into a real X client: a macro played by the interpreter with the X11 key injector reaches a Qt
// text window exactly, characters that the US keymap lacks included; afterwards no key is left down and
// the keycodes lent for those characters are given back.

#include "platform/key_injector.h"
#include "platform/keyboard_repair.h"
#include "platform/text_codec.h"
#include "playback/macro_player.h"
#include "tests/e2e/support/text_target_client.h"
#include "tests/e2e/support/x_session.h"
#include "tests/support/fake_playback_host.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTest>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

using namespace vx;

class TestTypingX11 : public QObject {
    Q_OBJECT
    std::unique_ptr<test::XSession> session;
    Display* display = nullptr;
    int emptyAtStart = 0;
    ConfigRec config;
    HookShare share{};
    test::FakePlaybackHost host;

    void play(const QByteArray& macro) {
        MacroPlayer player(host, config, share);
        player.DoMacro(std::string_view(macro.constData(), static_cast<std::size_t>(macro.size())));
    }

    // A receiver program of another kind than vx_text_target, writing what it holds to `out`; it ends
    // with the returned process.
    static std::unique_ptr<QProcess> startReceiver(const QString& program, QStringList arguments,
                                                   const QString& out) {
        auto process = std::make_unique<QProcess>();
        process->setProcessChannelMode(QProcess::ForwardedChannels);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("GTK_IM_MODULE"), QStringLiteral("gtk-im-context-simple"));
        environment.insert(QStringLiteral("NO_AT_BRIDGE"), QStringLiteral("1"));
        process->setProcessEnvironment(environment);
        process->start(program, arguments << QStringLiteral("--out") << out);
        return process;
    }

    // Waits (running the event loop, so the injector's restore timer fires) until the condition holds.
    static bool settle(const std::function<bool()>& condition) {
        return test::waitFor(
            [&] {
                QCoreApplication::processEvents();
                return condition();
            },
            5000);
    }

private slots:
    void initTestCase() {
        session = std::make_unique<test::XSession>(true);
        QVERIFY2(session->ok(), qPrintable(session->error()));
        display = XOpenDisplay(nullptr);
        QVERIFY(display);
        emptyAtStart = test::emptyKeycodeCount(display);
        QVERIFY2(emptyAtStart > 1, "the keymap has no spare keycodes");
        config.UseTextDelay = false;
    }

    void cleanupTestCase() {
        if (display)
            XCloseDisplay(display);
    }

    void typesExactly_data() {
        QTest::addColumn<QByteArray>("macro");
        QTest::addColumn<QString>("expected");
        QTest::addRow("mixed macro")
            << QByteArray(
                   "The Quick brown fox 0123456789 `-=[]\\;',./<>!@#$%^&*()_+{}|:\"?~<ENTER>tab<TAB>end "
                   "<SHIFT>ab <REPEAT:0003>x<I><ENDREP> <ALT4:0233>\xFC.")
            << u"The Quick brown fox 0123456789 `-=[]\\;',./<>!@#$%^&*()_+{}|:\"?~\ntab\tend Ab x1x2x3 \u00E9\u00FC."_qs;
        QTest::addRow("characters not on the US keymap")
            << QByteArray("\xE4\xF6\xFC\xDF\x80\xF1\xE7\xE9 \xC4\xD6\xDC\xE4")
            << u"\u00E4\u00F6\u00FC\u00DF\u20AC\u00F1\u00E7\u00E9 \u00C4\u00D6\u00DC\u00E4"_qs;
        QTest::addRow("alt codes of both code pages")
            << QByteArray("<ALT4:0228><ALT4:0128><ALT:130><ALT:065><ALT:321><ALT4:0000>.")
            << u"\u00E4\u20AC\u00E9AA."_qs;
        QByteArray many;
        QString manyText;
        for (int round = 0; round < 2; ++round)
            for (int byte = 0xC0; byte <= 0xDE; ++byte) {
                many.append(static_cast<char>(byte));
                manyText.append(QChar(byte));
            }
        QTest::addRow("more distinct characters than spare keycodes") << many << manyText;
        // A lent key carries two characters, the second typed with Shift: Shift held by the macro is let
        // up for the moment for the first, and changes neither.
        QByteArray shifted("<SHFD>");
        QString shiftedText;
        for (int byte = 0xC0; byte <= 0xFF; ++byte) {
            shifted.append(static_cast<char>(byte));
            shiftedText.append(QChar(byte));
        }
        shifted.append("a<SHFU>a");
        shiftedText.append(u"Aa"_qs);
        QTest::addRow("held Shift and two characters a lent key") << shifted << shiftedText;
        QTest::addRow("keypad, arrows and keypad enter")
            << QByteArray("<KEYP1><KEYP2><KEYP.><KEYP*>ab<LEFT ARROW>X<END><NUMENTER>z") << u"12.*aXb\nz"_qs;
        QTest::addRow("keypad digits with num lock on")
            << QByteArray("<NUMLOCK><KEYP7><KEYP0><NUMLOCK><KEYP3>") << u"703"_qs;
        QTest::addRow("held and set modifiers") << QByteArray("<SHIFT>ab<SHFD>cd<SHFU>e") << u"AbCDe"_qs;
        QTest::addRow("editing keys") << QByteArray("abc<BACKSPACE>d<TAB>e<HOME><DELETE>") << u"bd\te"_qs;
    }

    void typesExactly() {
        QFETCH(QByteArray, macro);
        QFETCH(QString, expected);
        test::TextTarget target(session->tempPath(), QStringLiteral("Typing Target"));
        QVERIFY2(target.ok(), qPrintable(target.error()));
        QVERIFY(target.activate());
        play(macro);
        QCOMPARE(target.waitForText(expected), expected);
        QVERIFY(settle([&] { return test::emptyKeycodeCount(display) == emptyAtStart; }));
    }

    // A text file's characters come as themselves, Windows-1252 or not, also with more distinct ones
    // than there are spare keycodes; the keycodes are lent for many at once, so every program on the
    // desktop reads the keymap a few dozen times for the whole text, not once per character.
    void textFileBeyondWindows1252() {
        const QString alphabet = u"\u00E1\u00E9\u00ED\u00F3\u00FA\u00F1\u00E7\u00FC\u00F6\u00E4\u00DF"
                                 u"\u00E0\u00E8\u00EC\u00F2\u00F9\u03B1\u03B2\u03B3\u03B4\u03B5\u03B6"
                                 u"\u03B7\u03B8\u03B9\u03BA\u03BB\u03BC\u0436\u0437\u0438\u0439\u043A"
                                 u"\u043B\u043C\u043D\u043F\u0440\u2190\u2191\u2192\u2193\u2713\u2605"_qs;
        QCOMPARE(alphabet.size(), 44);
        QString text;
        std::uint32_t seed = 20240229;
        for (int i = 0; i < 500; ++i) {
            seed = seed * 1664525u + 1013904223u;
            text += alphabet.at(static_cast<int>((seed >> 8) % 44));
        }
        QFile file(session->tempPath() + QStringLiteral("/beyond.txt"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
        file.close();
        test::TextTarget target(session->tempPath(), QStringLiteral("Typing Target"));
        QVERIFY2(target.ok(), qPrintable(target.error()));
        QVERIFY(target.activate());
        // Every program on the desktop hears of each change of the keymap, as this watcher does (a
        // client of the core protocol: one notice per change, where XKB sends one per keyboard device).
        XkbIgnoreExtension(True);
        Display* watcher = XOpenDisplay(nullptr);
        XkbIgnoreExtension(False);
        QVERIFY(watcher);
        XSync(watcher, False);
        play((QStringLiteral("<TFILE:") + file.fileName() + QStringLiteral(">")).toUtf8());
        QCOMPARE(target.waitForText(text), text);
        QVERIFY(settle([&] { return test::emptyKeycodeCount(display) == emptyAtStart; }));
        XSync(watcher, False);
        int changes = 0;
        while (XPending(watcher) > 0) {
            XEvent event;
            XNextEvent(watcher, &event);
            if (event.type == MappingNotify && event.xmapping.request == MappingKeyboard)
                ++changes;
        }
        XCloseDisplay(watcher);
        // Xvfb tells a core client twice of each change (for the keyboard and its XTest device): about a
        // dozen changes with two characters on each lent key, where one made two dozen and lending a
        // keycode per character hundreds.
        QVERIFY2(changes > 0 && changes <= 40, qPrintable(QString::number(changes)));
    }

    // Alt is held back until the next event shows whether a code follows; any other key sends it first.
    void heldBackAltGoesDownBeforeTheNextKey() {
        auto& keys = platform::keyInjector();
        const KeyCode alt = XKeysymToKeycode(display, XK_Alt_L);
        const KeyCode f = XKeysymToKeycode(display, XK_f);
        auto down = [&](KeyCode kc) {
            char bits[32] = {};
            XQueryKeymap(display, bits);
            return (bits[kc / 8] & (1 << (kc % 8))) != 0;
        };
        keys.keybdEvent(vk::Menu, 0x38, 0);
        keys.flush();
        QCOMPARE(keys.asyncKeyState(vk::Menu), std::int16_t(0)); // a round trip: the server has it all
        QVERIFY(!down(alt));
        keys.keybdEvent('F', 0x21, 0);
        keys.flush();
        QCOMPARE(keys.asyncKeyState(vk::Menu), std::int16_t(0x8000));
        QCOMPARE(keys.asyncKeyState('F'), std::int16_t(0x8000));
        QVERIFY(down(alt) && down(f));
        keys.releaseAllKeys();
        QCOMPARE(keys.asyncKeyState(vk::Menu), std::int16_t(0));
        QVERIFY(!test::anyKeyDown(display));
    }

    // A process that ends normally with a key down and a keycode lent leaves neither behind.
    void processEndReleasesKeysAndLentKeycodes() {
        test::TextTarget target(session->tempPath(), QStringLiteral("Typing Target"));
        QVERIFY2(target.ok(), qPrintable(target.error()));
        QVERIFY(target.activate());
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QStringLiteral(VX_PRESS_AND_EXIT), {});
        QVERIFY(child.waitForFinished(10000));
        QCOMPARE(child.exitCode(), 0);
        QVERIFY(!test::anyKeyDown(display));
        QCOMPARE(test::emptyKeycodeCount(display), emptyAtStart);
        QCOMPARE(target.waitForText(u"\u00E9"_qs), u"\u00E9"_qs);
    }

    // The marker key is a real key event that a hook sees, on a keycode that types nothing.
    void markerKeyIsAKeyWithoutKeysym() {
        auto& keys = platform::keyInjector();
        keys.keybdEvent(vk::Marker, 0, 0);
        QCOMPARE(keys.asyncKeyState(vk::Marker), std::int16_t(0x8000));
        char bits[32] = {};
        XQueryKeymap(display, bits);
        int downKey = 0;
        for (int kc = 8; kc < 256; ++kc)
            if (bits[kc / 8] & (1 << (kc % 8)))
                downKey = kc;
        QVERIFY(downKey != 0);
        int perKey = 0;
        KeySym* syms = XGetKeyboardMapping(display, static_cast<KeyCode>(downKey), 1, &perKey);
        for (int i = 0; i < perKey; ++i)
            QCOMPARE(syms[i], KeySym(NoSymbol));
        XFree(syms);
        keys.keybdEvent(vk::Marker, 0, KEYEVENTF_KEYUP);
        QCOMPARE(keys.asyncKeyState(vk::Marker), std::int16_t(0));
    }

    // Every character of Windows-1252 and a sample beyond it arrive as themselves in a Qt and a GTK
    // window: a character lent a keycode carries the keysym every toolkit maps back to it (GTK takes
    // several legacy keysyms of other ranges, such as the per mille sign's, for no character at all).
    void everyToolkitReadsLentCharacters_data() {
        QTest::addColumn<bool>("gtk");
        QTest::addRow("Qt") << false;
        QTest::addRow("GTK") << true;
    }

    void everyToolkitReadsLentCharacters() {
        QFETCH(bool, gtk);
        QByteArray macro;
        QString expected;
        for (int byte = 0x20; byte <= 0xFF; ++byte) {
            // Windows-1252 leaves five bytes undefined; 0x7F is a control character.
            if (byte == 0x7F || byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 || byte == 0x9D)
                continue;
            macro += static_cast<char>(byte);
            expected += QChar(static_cast<char16_t>(cp1252ToUnicode(static_cast<std::uint8_t>(byte))));
        }
        const QString beyond =
            u"\u0416\u03A9\u4E2D\u2030\u2192\u2713\u0152\u201E"_qs + QString::fromUcs4(U"\U0001F600");
        QFile file(session->tempPath() + QStringLiteral("/sample.txt"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(beyond.toUtf8());
        file.close();
        macro += "<TFILE:" + file.fileName().toUtf8() + ">";
        expected += beyond;

        std::unique_ptr<QProcess> gtkProcess;
        std::unique_ptr<test::TextTarget> target;
        if (gtk) {
            const QString out = session->tempPath() + QStringLiteral("/gtk-target.txt");
            gtkProcess =
                startReceiver(QStringLiteral("/usr/bin/python3"), {QStringLiteral(VX_GTK_TARGET)}, out);
            target = std::make_unique<test::TextTarget>(out);
        } else {
            target = std::make_unique<test::TextTarget>(session->tempPath(), QStringLiteral("Typing Target"));
        }
        QVERIFY2(target->ok(), qPrintable(target->error()));
        QVERIFY(target->activate());
        play(macro);
        const QString got = target->waitForText(expected);
        for (int i = 0; i < std::min(got.size(), expected.size()); ++i)
            if (got[i] != expected[i]) {
                qWarning("first difference at %d: got U+%04X, expected U+%04X", i, got[i].unicode(),
                         expected[i].unicode());
                break;
            }
        if (got.size() != expected.size())
            qWarning("got %lld characters of %lld, ending \"%s\"", static_cast<long long>(got.size()),
                     static_cast<long long>(expected.size()), qPrintable(got.right(12)));
        QCOMPARE(got, expected);
        QVERIFY(settle([&] { return test::emptyKeycodeCount(display) == emptyAtStart; }));
        QVERIFY(!test::anyKeyDown(display));
    }

    // A program that takes a change of the keymap only when it gets round to it, asking for the new
    // mapping without waiting for it (as some browsers do), reads every lent character right: the
    // first of a run too, also after another program changed the keymap.
    void lazyKeymapReaderGetsEveryLentCharacter() {
        const QString out = session->tempPath() + QStringLiteral("/lazy-target.txt");
        const auto process = startReceiver(QStringLiteral(VX_LAZY_TARGET), {}, out);
        test::TextTarget target(out);
        QVERIFY2(target.ok(), qPrintable(target.error()));
        QVERIFY(target.activate());
        const auto typeFile = [&](const QString& name, const QString& text) {
            QFile file(session->tempPath() + QLatin1Char('/') + name);
            if (!file.open(QIODevice::WriteOnly))
                return;
            file.write(text.toUtf8());
            file.close();
            play("<TFILE:" + file.fileName().toUtf8() + ">");
        };
        const QString first = u"\u0425\u0416a\u0425\u03A8"_qs;
        typeFile(QStringLiteral("first.txt"), first);
        QCOMPARE(target.waitForText(first), first);
        QVERIFY(settle([&] { return test::emptyKeycodeCount(display) == emptyAtStart; }));
        // Another program changes the keymap: it writes back what a key carries, and every client is told.
        const KeyCode f12 = XKeysymToKeycode(display, XK_F12);
        int perKey = 0;
        KeySym* syms = XGetKeyboardMapping(display, f12, 1, &perKey);
        XChangeKeyboardMapping(display, f12, perKey, syms, 1);
        XFree(syms);
        XSync(display, False);
        const QString second = u"\u039D\u043B\u03A3b\u039D"_qs;
        typeFile(QStringLiteral("second.txt"), second);
        QCOMPARE(target.waitForText(first + second), first + second);
        QVERIFY(settle([&] { return test::emptyKeycodeCount(display) == emptyAtStart; }));
        QVERIFY(!test::anyKeyDown(display));
    }

    void leavesNoKeyDownAndGivesBackLentKeycodes() {
        test::TextTarget target(session->tempPath(), QStringLiteral("Typing Target"));
        QVERIFY2(target.ok(), qPrintable(target.error()));
        QVERIFY(target.activate());
        // Ends with Shift and Ctrl set down by the key-state tags and Alt held back for a code.
        play(QByteArray("\xE9\xF1<SHFD>x<CTLD><ALTD>"));
        QCOMPARE(target.waitForText(u"\u00E9\u00F1X"_qs), u"\u00E9\u00F1X"_qs);
        // The target has read the keys, so the server has the lent keycodes; the restore timer has not
        // run yet, as no event was processed since.
        QVERIFY2(test::emptyKeycodeCount(display) < emptyAtStart, "no keycode was lent");
        QVERIFY(settle([&] { return !test::anyKeyDown(display); })); // another connection: may lag
        QVERIFY(settle([&] { return test::emptyKeycodeCount(display) == emptyAtStart; }));
    }

    // The journal's repair leaves a live owner's keys alone, unless it is told the owner is ending (the
    // crash hand-off runs it so from a child of the failed program). Last: the injector of this process
    // is left believing in a keycode the repair gave back.
    void repairLeavesALiveOwnerAlone() {
        auto& keys = platform::keyInjector();
        test::TextTarget target(session->tempPath(), QStringLiteral("Typing Target"));
        QVERIFY2(target.ok(), qPrintable(target.error()));
        QVERIFY(target.activate());
        keys.keybdEvent(vk::Shift, 0x2A, 0);
        QVERIFY(keys.typeCharacter(U'\u00F1'));
        keys.flush();
        QCOMPARE(target.waitForText(u"\u00F1"_qs), u"\u00F1"_qs);
        const platform::KeyboardRepair untouched = platform::repairKeyboard();
        QVERIFY(untouched.ownerAlive);
        QCOMPARE(untouched.total(), 0);
        QVERIFY(test::anyKeyDown(display));
        const platform::KeyboardRepair repaired = platform::repairKeyboard(true);
        QCOMPARE(repaired.keysReleased, 1);
        QCOMPARE(repaired.keycodesReturned, 1);
        QVERIFY(!test::anyKeyDown(display));
        QCOMPARE(test::emptyKeycodeCount(display), emptyAtStart);
        keys.releaseAllKeys();
    }
};

QTEST_GUILESS_MAIN(TestTypingX11)
#include "tst_typing_x11.moc"
