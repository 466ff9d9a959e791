// libinputtap.so as vexaro uses it: loaded with dlopen, given the shared block and a message window, and
// watched while a separate X client presses keys with XTest. Hot keys in use are reported with their code,
// the caps-lock bit and the focused window and never reach the window in front; other keys do. The
// activation, abort and pause keys, caps lock, the key wait, captures, the marker key, Vexaro's own
// typing during a playback, the window that takes pressed combinations, a block replaced by a new vexaro,
// a combination another program holds (told to the program once) and the removal of the hooks.

#include "platform/key_injector.h"
#include "platform/message_queue.h"
#include "platform/shared_memory.h"
#include "store/hook_share.h"
#include "tests/e2e/support/text_target_client.h"
#include "tests/e2e/support/x_session.h"

#include <QCoreApplication>
#include <QTest>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <vector>

using namespace vx;

namespace {

struct Message {
    WindowHandle window;
    std::uint32_t message;
    WParam wParam;
    LParam lParam;
};

// Hot-key codes flagged in use by this test.
constexpr int kCtrlA = 0, kCtrlAltShiftF11 = 286, kCtrlAltShiftF12 = 287, kKeypadSlash = 430, kWinCtrlA = 602,
              kCtrlShiftLMouse = 703, kSpace = 721;

} // namespace

class TestInputTap : public QObject {
    Q_OBJECT
    std::unique_ptr<test::XSession> session;
    std::unique_ptr<test::TextTarget> target;
    Display* keys = nullptr;  // the separate client that presses keys
    Display* rival = nullptr; // another program that holds a combination
    void* library = nullptr;
    void (*keyGetVersion)(char*) = nullptr;
    std::uint32_t (*InputTapKeyboard)() = nullptr;
    std::uint32_t (*InputTapMouse)() = nullptr;
    void (*KeyUnHook)(std::uint32_t) = nullptr;
    platform::SharedMemory block;
    std::unique_ptr<platform::MessageWindow> mainWnd, secWnd;
    std::vector<Message> received;
    QString typed; // what the target should hold by now
    std::uint32_t keyboardHook = 0, mouseHook = 0;

    HookShare& share() { return *block.as<HookShare>(); }

    void createBlock() {
        block = platform::SharedMemory::createFresh(kHookShareName, kHookShareSize);
        QVERIFY2(block, block.error().c_str());
        HookShare& s = share();
        s.MainWnd = mainWnd->handle();
        s.SecWnd = mainWnd->handle();
        s.PausedHotKey = -2;
        s.AbortKey = 2; // Pause
        s.PauseKey = 1; // Super+`
        s.ProgHotKey = 1;
        for (int code :
             {kCtrlA, kCtrlAltShiftF11, kCtrlAltShiftF12, kKeypadSlash, kWinCtrlA, kCtrlShiftLMouse, kSpace})
            s.HotKeyInUse[static_cast<std::size_t>(code)] = 1;
    }

    void sendKey(KeySym keysym, bool down) {
        const KeyCode kc = XKeysymToKeycode(keys, keysym);
        QVERIFY(kc != 0);
        XTestFakeKeyEvent(keys, kc, down, CurrentTime);
    }
    // Presses the keys in order and releases them in reverse, as a user's chord.
    void press(std::initializer_list<KeySym> chord) {
        for (KeySym k : chord)
            sendKey(k, true);
        for (auto it = std::rbegin(chord); it != std::rend(chord); ++it)
            sendKey(*it, false);
        XFlush(keys);
    }
    // Clicks in the screen's corner, away from the target's text.
    void click(unsigned button, std::initializer_list<KeySym> held) {
        XTestFakeMotionEvent(keys, -1, 1020, 760, CurrentTime);
        for (KeySym k : held)
            sendKey(k, true);
        XTestFakeButtonEvent(keys, button, True, CurrentTime);
        XTestFakeButtonEvent(keys, button, False, CurrentTime);
        for (auto it = std::rbegin(held); it != std::rend(held); ++it)
            sendKey(*it, false);
        XFlush(keys);
    }

    // Types a plain letter the hook does not take and waits until the target shows it: every key pressed
    // before has then been handled by the X server.
    void typeSentinel(KeySym letter = XK_z) {
        press({letter});
        typed += QChar(static_cast<char16_t>(letter));
        QCOMPARE(target->waitForText(typed), typed);
    }

    bool waitForMessage(std::uint32_t message, int timeoutMs = 5000) {
        return test::waitFor(
            [&] {
                platform::messageQueue().processMessages();
                for (const Message& m : received)
                    if (m.message == message)
                        return true;
                return false;
            },
            timeoutMs);
    }
    std::vector<Message> take(std::uint32_t message) {
        std::vector<Message> out;
        std::erase_if(received, [&](const Message& m) {
            if (m.message != message)
                return false;
            out.push_back(m);
            return true;
        });
        return out;
    }
    // Lets messages already posted arrive, then tells whether any came.
    bool anyMessageWithin(int ms) {
        QTest::qWait(ms);
        platform::messageQueue().processMessages();
        return !received.empty();
    }

    void expectOnly(std::uint32_t message, WParam wParam, LParam lParam, WindowHandle window = 0) {
        QVERIFY2(waitForMessage(message), qPrintable(QStringLiteral("no message %1").arg(message - WM_USER)));
        const auto got = take(message);
        QCOMPARE(got.size(), std::size_t(1));
        QCOMPARE(got[0].wParam, wParam);
        QCOMPARE(got[0].lParam, lParam);
        QCOMPARE(got[0].window, window ? window : mainWnd->handle());
        QVERIFY2(!anyMessageWithin(50),
                 qPrintable(QStringLiteral("extra message %1").arg(received[0].message)));
    }

    // Whether another program could take the combination now, that is whether the hook does not hold it.
    bool rivalCanGrab(KeySym keysym, unsigned mods) { return test::combinationFree(rival, keysym, mods); }

private slots:
    void initTestCase() {
        session = std::make_unique<test::XSession>(true);
        QVERIFY2(session->ok(), qPrintable(session->error()));
        keys = XOpenDisplay(nullptr);
        rival = XOpenDisplay(nullptr);
        QVERIFY(keys && rival);

        library = dlopen(VX_INPUTTAP_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        QVERIFY2(library, dlerror());
        keyGetVersion = reinterpret_cast<void (*)(char*)>(dlsym(library, "keyGetVersion"));
        InputTapKeyboard = reinterpret_cast<std::uint32_t (*)()>(dlsym(library, "InputTapKeyboard"));
        InputTapMouse = reinterpret_cast<std::uint32_t (*)()>(dlsym(library, "InputTapMouse"));
        KeyUnHook = reinterpret_cast<void (*)(std::uint32_t)>(dlsym(library, "KeyUnHook"));
        QVERIFY(keyGetVersion && InputTapKeyboard && InputTapMouse && KeyUnHook);

        // Each handler names its own window, so a case tells the main window from the secondary one.
        mainWnd = platform::messageQueue().createMessageWindow([this](std::uint32_t m, WParam wp, LParam lp) {
            received.push_back({mainWnd->handle(), m, wp, lp});
        });
        secWnd = platform::messageQueue().createMessageWindow([this](std::uint32_t m, WParam wp, LParam lp) {
            received.push_back({secWnd->handle(), m, wp, lp});
        });
        QVERIFY(mainWnd && secWnd);
        createBlock();

        // Another program holds Ctrl+Alt+Shift+F11 before the hook starts.
        XGrabKey(rival, XKeysymToKeycode(rival, XK_F11), ControlMask | Mod1Mask | ShiftMask,
                 DefaultRootWindow(rival), False, GrabModeAsync, GrabModeAsync);
        XSync(rival, False);

        target = std::make_unique<test::TextTarget>(session->tempPath(), QStringLiteral("Hook Target"));
        QVERIFY2(target->ok(), qPrintable(target->error()));
        QVERIFY(target->activate());

        keyboardHook = InputTapKeyboard();
        mouseHook = InputTapMouse();
        QVERIFY(keyboardHook != 0);
        QVERIFY(mouseHook != 0);
        QVERIFY(keyboardHook != mouseHook);
        typeSentinel(); // the hook is up once the first key went through it
        // It tells the program, once, that another program holds one of its hot keys.
        expectOnly(kHookRefusedMessage, kCtrlAltShiftF11, 1);
    }

    void cleanupTestCase() {
        if (KeyUnHook) {
            KeyUnHook(keyboardHook);
            KeyUnHook(mouseHook);
        }
        target.reset();
        if (keys)
            XCloseDisplay(keys);
        if (rival)
            XCloseDisplay(rival);
    }

    void init() { received.clear(); }

    void versionText() {
        char buffer[25];
        std::memset(buffer, 'x', sizeof buffer);
        keyGetVersion(buffer);
        QCOMPARE(QByteArray(buffer), QByteArray("3.0.6.1"));
        QVERIFY(!dlsym(library, "_ZN2vx8platform12messageQueueEv")); // nothing else leaves the library
    }

    // The library's X error handler is installed after the program's; errors on the program's own
    // connections must still reach the program's traps.
    void programStillSeesItsXErrors() {
        WindowHandle gone = 0;
        {
            auto window = platform::messageQueue().createMessageWindow([](std::uint32_t, WParam, LParam) {});
            gone = window->handle();
        }
        QVERIFY(!platform::messageQueue().postMessage(gone, WM_USER + 5, 0, 0));
    }

    void hotKeysAreReportedAndKept_data() {
        QTest::addColumn<QList<qulonglong>>("chord");
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("capsLock");
        const auto row = [](const char* name, QList<qulonglong> chord, int code, bool caps = false) {
            QTest::addRow("%s", name) << chord << code << caps;
        };
        row("Ctrl+A", {XK_Control_L, XK_a}, kCtrlA);
        row("Ctrl+Alt+Shift+F12", {XK_Control_L, XK_Alt_L, XK_Shift_L, XK_F12}, kCtrlAltShiftF12);
        row("KeyPad /", {XK_KP_Divide}, kKeypadSlash);
        row("KeyPad / with caps lock", {XK_KP_Divide}, kKeypadSlash, true);
        row("Super+Ctrl+A", {XK_Super_L, XK_Control_L, XK_a}, kWinCtrlA);
        row("Space", {XK_space}, kSpace);
    }
    void hotKeysAreReportedAndKept() {
        QFETCH(QList<qulonglong>, chord);
        QFETCH(int, code);
        QFETCH(bool, capsLock);
        if (capsLock) {
            press({XK_Caps_Lock});
            expectOnly(WM_USER + 6, 1, 0);
        }
        for (qulonglong k : chord)
            sendKey(static_cast<KeySym>(k), true);
        for (auto it = chord.rbegin(); it != chord.rend(); ++it)
            sendKey(static_cast<KeySym>(*it), false);
        XFlush(keys);
        expectOnly(WM_USER + 2, WParam(code) | (capsLock ? 0x8000 : 0), LParam(target->window()));
        if (capsLock) {
            press({XK_Caps_Lock});
            expectOnly(WM_USER + 6, 0, 0);
        }
        // Had Ctrl+A reached the window it would select all and the sentinel would replace the text; a
        // space or a slash would show.
        typeSentinel();
    }

    // A held hot key repeats; it is reported once, or each repeat would queue another playback.
    void heldHotKeyReportsOnce() {
        sendKey(XK_Control_L, true);
        sendKey(XK_a, true);
        XFlush(keys);
        QTest::qWait(1200); // past the server's auto-repeat delay
        sendKey(XK_a, false);
        sendKey(XK_Control_L, false);
        XFlush(keys);
        typeSentinel();
        QTest::qWait(50);
        platform::messageQueue().processMessages();
        QCOMPARE(take(WM_USER + 2).size(), std::size_t(1));
        QVERIFY(received.empty());
    }

    // Injected keys (XTest: Vexaro's own playback, other programs' typing) are no sign of a user.
    void injectedInputLeavesIdleTime() {
        share().IdleSeconds = 120;
        press({XK_x});
        typed += QLatin1Char('x');
        typeSentinel();
        XTestFakeMotionEvent(keys, -1, 1000, 700, CurrentTime);
        XTestFakeMotionEvent(keys, -1, 1010, 710, CurrentTime);
        XFlush(keys);
        QTest::qWait(50);
        QCOMPARE(std::int32_t(share().IdleSeconds), 120);
    }

    void otherKeysReachTheWindow() {
        press({XK_KP_Multiply});
        press({XK_Control_L, XK_b});
        typed += QLatin1Char('*');
        typeSentinel();
        QVERIFY(!anyMessageWithin(100));
    }

    // Its press goes to the other program; the hook tries the combination again, and is refused again:
    // no news for the program, which heard of it once.
    void combinationHeldByAnotherProgramIsSkipped() {
        share().HotKeyInUse[kCtrlAltShiftF11] = 1;
        press({XK_Control_L, XK_Alt_L, XK_Shift_L, XK_F11});
        press({XK_Control_L, XK_Alt_L, XK_Shift_L, XK_F11});
        press({XK_Control_L, XK_a});
        expectOnly(WM_USER + 2, kCtrlA, LParam(target->window()));
        typeSentinel();
    }

    void activationAbortAndPauseKeys() {
        press({XK_Control_L, XK_Up});
        expectOnly(WM_USER + 1, 0, 0);
        press({XK_Pause});
        expectOnly(WM_USER + 5, 0, 0);
        press({XK_Super_L, XK_grave});
        expectOnly(WM_USER + 7, 0, 0);

        // New choices apply without re-hooking: Alt+Left activates, Break aborts, Scroll Lock+Pause pauses.
        share().ProgHotKey = 4;
        share().AbortKey = 3;
        share().PauseKey = 0;
        QTest::qWait(150);
        press({XK_Control_L, XK_Up});
        typeSentinel();
        QVERIFY(!anyMessageWithin(100));
        press({XK_Alt_L, XK_Left});
        expectOnly(WM_USER + 1, 0, 0);
        press({XK_Control_L, XK_Pause});
        expectOnly(WM_USER + 5, 0, 0);
        press({XK_Scroll_Lock, XK_Pause});
        expectOnly(WM_USER + 7, 0, 0);
        press({XK_Pause}); // Pause alone is neither now
        typeSentinel();
        QVERIFY(!anyMessageWithin(100));

        share().ProgHotKey = 1;
        share().AbortKey = 2;
        share().PauseKey = 1;
        QTest::qWait(150);
    }

    void mouseCombinations() {
        click(1, {XK_Control_L, XK_Shift_L});
        expectOnly(WM_USER + 2, kCtrlShiftLMouse, LParam(target->window()));
        share().ProgHotKey = 6;
        QTest::qWait(150);
        click(3, {XK_Control_L});
        expectOnly(WM_USER + 1, 0, 0);
        share().ProgHotKey = 1;
        QTest::qWait(150);
    }

    void keyWaitReportsEveryKey() {
        share().WaitingForKey = 1;
        press({XK_q});
        press({XK_F5});
        press({XK_Shift_L});
        press({XK_Control_L, XK_a}); // a hot key is a key too
        QVERIFY(test::waitFor(
            [&] {
                platform::messageQueue().processMessages();
                return received.size() >= 6;
            },
            5000));
        share().WaitingForKey = 0;
        std::vector<LParam> keysSeen;
        for (const Message& m : take(WM_USER + 30))
            keysSeen.push_back(m.lParam);
        QCOMPARE(keysSeen, (std::vector<LParam>{'Q', 0x74, 0x10, 0x11, 'A'}));
        QCOMPARE(take(WM_USER + 2).size(), std::size_t(1));
        typed += QLatin1Char('q');
        typeSentinel();
        QVERIFY(received.empty());
    }

    void captureRecordsKeysUntilItsHotKey() {
        HookShare& s = share();
        const unsigned all = ControlMask | Mod1Mask | ShiftMask;
        s.CaptureSlot = 7;
        s.CaptureEndVK = 121; // Ctrl+Alt+Shift+F10, code 285
        s.CaptureEndMod1 = s.CaptureEndMod2 = s.CaptureEndMod3 = 1;
        s.CaptureOn = 1;
        // Only the end combination is held: the hot keys in use reach the program in front. (The
        // probe has the server to itself while it tries, so it never meets the hook's grab half-way.)
        QVERIFY(test::waitFor([&] { return !rivalCanGrab(XK_F10, all); }, 5000));
        QVERIFY(test::waitFor([&] { return rivalCanGrab(XK_KP_Divide, 0); }, 5000));
        // A key the server had before the program's notice that the capture started was pressed before
        // it, however late the hook reads it: not recorded.
        press({XK_q});
        XSync(keys, False);
        QVERIFY(
            platform::messageQueue().postMessage(s.HookWnd, kHookReadBlockMessage, kHookCaptureStarts, 0));
        typed += QLatin1Char('q');
        press({XK_Shift_L, XK_h});
        press({XK_i});
        // This program's own typing reaches the window but is not recorded.
        auto& injector = platform::keyInjector();
        for (const std::uint8_t vk : {std::uint8_t('X'), std::uint8_t('Y')}) {
            injector.keybdEvent(vk, 0, 0);
            injector.keybdEvent(vk, 0, KEYEVENTF_KEYUP);
        }
        injector.flush();
        typed += QStringLiteral("Hixy");
        QCOMPARE(target->waitForText(typed), typed);
        press({XK_Return});
        press({XK_Tab});
        press({XK_BackSpace});
        press({XK_KP_Divide}); // a hot key in use is a key like any other during a capture
        press({XK_Control_L, XK_b});
        press({XK_F5});
        press({XK_Control_L, XK_Alt_L, XK_Shift_L, XK_F10});
        QVERIFY(waitForMessage(WM_USER + 4));
        s.CaptureOn = 0;
        QByteArray bytes;
        for (const Message& m : take(WM_USER + 3)) {
            QCOMPARE(m.wParam, WParam(7));
            bytes.append(static_cast<char>(m.lParam));
        }
        QCOMPARE(bytes, QByteArray("Hi<ENTER><TAB><BACKSPACE>/<CTRL>b<F5>"));
        const auto end = take(WM_USER + 4);
        QCOMPARE(end.size(), std::size_t(1));
        QCOMPARE(end[0].wParam, WParam(7));
        QVERIFY(received.empty());
        // The captured keys reached the window; the end key did not.
        typed += QStringLiteral("\n/");
        typeSentinel();
        // Once the capture is over no key stays held, and the hot keys are held again.
        QVERIFY(test::waitFor([&] { return rivalCanGrab(XK_F10, all); }, 5000));
        QVERIFY(test::waitFor([&] { return !rivalCanGrab(XK_KP_Divide, 0); }, 5000));
    }

    void markerKeyClearsMarkerPending() {
        share().MarkerPending = 1;
        auto& injector = platform::keyInjector();
        injector.keybdEvent(vk::Marker, 0, 0);
        injector.keybdEvent(vk::Marker, 0, KEYEVENTF_KEYUP);
        injector.flush();
        QVERIFY(test::waitFor([&] { return share().MarkerPending == 0; }, 5000));
        typeSentinel();
        QVERIFY(!anyMessageWithin(50));
    }

    void playbackTypingGoesThrough() {
        share().PlaybackRunning = 1;
        press({XK_KP_Divide});
        typed += QLatin1Char('/');
        typeSentinel();
        QVERIFY(!anyMessageWithin(100));
        press({XK_Pause}); // the abort key still aborts
        expectOnly(WM_USER + 5, 0, 0);
        share().PlaybackRunning = 0;
    }

    void secondaryWindowTakesCombinations() {
        share().SecWnd = secWnd->handle();
        share().SecWndOn = 1;
        press({XK_F1});
        expectOnly(WM_USER + 1, 288, 0, secWnd->handle());
        press({XK_Control_L, XK_a});
        expectOnly(WM_USER + 1, kCtrlA, 0, secWnd->handle());
        share().SecWndOn = 0;
        share().SecWnd = mainWnd->handle();
        typeSentinel();
    }

    void aNewBlockIsFound() {
        block = platform::SharedMemory(); // the old owner goes...
        createBlock(); // ...and a new vexaro makes the block anew, with a window of its own
        share().MainWnd = secWnd->handle();
        share().HotKeyInUse[kKeypadSlash] = 0;
        QVERIFY(test::waitFor(
            [&] {
                press({XK_Control_L, XK_a});
                QTest::qWait(100);
                platform::messageQueue().processMessages();
                return std::any_of(received.begin(), received.end(), [&](const Message& m) {
                    return m.window == secWnd->handle() && m.message == WM_USER + 2 && m.wParam == kCtrlA;
                });
            },
            5000));
        // The new vexaro hears which combination another program holds.
        QVERIFY(std::any_of(received.begin(), received.end(), [&](const Message& m) {
            return m.window == secWnd->handle() && m.message == kHookRefusedMessage &&
                   m.wParam == WParam(kCtrlAltShiftF11) && m.lParam == 1;
        }));
        // A code the new block does not flag is given back to the window in front.
        press({XK_KP_Divide});
        typed += QLatin1Char('/');
        typeSentinel();
        share().MainWnd = mainWnd->handle();
        share().HotKeyInUse[kKeypadSlash] = 1;
        QTest::qWait(150);
    }

    void unhookStopsEverything() {
        KeyUnHook(0); // the mouse hook of a vexaro without one: harmless
        KeyUnHook(keyboardHook);
        click(1, {XK_Control_L, XK_Shift_L});
        QVERIFY(waitForMessage(WM_USER + 2)); // the mouse hook still runs
        received.clear();
        KeyUnHook(mouseHook);
        mouseHook = 0;
        share().WaitingForKey = 1;
        share().MarkerPending = 1;
        press({XK_Control_L, XK_a});
        press({XK_Caps_Lock});
        press({XK_Caps_Lock});
        press({XK_Pause});
        click(1, {XK_Control_L, XK_Shift_L});
        typed.clear(); // Ctrl+A reached the window and selected its text
        typeSentinel();
        QVERIFY(!anyMessageWithin(300));
        QCOMPARE(share().MarkerPending, std::uint8_t(1));
        share().WaitingForKey = 0;

        // Installed again, it works again, and tells anew what another program holds; the old handle no
        // longer removes it.
        const std::uint32_t oldHandle = keyboardHook;
        keyboardHook = InputTapKeyboard();
        QVERIFY(keyboardHook != oldHandle);
        expectOnly(kHookRefusedMessage, kCtrlAltShiftF11, 1);
        KeyUnHook(oldHandle);
        press({XK_Control_L, XK_a});
        expectOnly(WM_USER + 2, kCtrlA, LParam(target->window()));
        KeyUnHook(keyboardHook);
        keyboardHook = 0;
    }
};

QTEST_GUILESS_MAIN(TestInputTap)
#include "tst_inputtap.moc"
