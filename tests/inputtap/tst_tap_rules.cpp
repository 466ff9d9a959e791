// The hook library's pure pieces: every hot-key code names an X combination (and the table's
// spellings are read right), the activation and abort/pause choices, the capture's key texts, and the
// rules that decide which presses Vexaro keeps and which messages it posts.

#include "inputtap/capture_text.h"
#include "inputtap/hot_key_combos.h"
#include "inputtap/tap_rules.h"
#include "store/hot_keys.h"

#include <QTest>

// Xlib after Qt: its macros break Qt headers.
#include "platform/x11/vk_keys.h"

#include <X11/X.h>
#include <X11/keysym.h>

#include <set>
#include <tuple>

using namespace vx;
using namespace vx::inputtap;

Q_DECLARE_METATYPE(vx::inputtap::Combo)

namespace {
HotKeySet codes(const QList<int>& list) {
    HotKeySet set;
    for (int code : list)
        set.set(static_cast<std::size_t>(code));
    return set;
}
Combo key(KeySym keysym, unsigned mods = 0) {
    return {keysym, 0, mods};
}
Combo button(unsigned b, unsigned mods = 0) {
    return {NoSymbol, b, mods};
}
} // namespace

class TestTapRules : public QObject {
    Q_OBJECT

private slots:
    void codeCombos_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<Combo>("combo");
        const auto row = [](int code, Combo c) {
            QTest::addRow("%d %s", code, HotKeyNames[static_cast<std::size_t>(code)].data()) << code << c;
        };
        row(0, key(XK_a, kCtrl));
        row(48, key(XK_a, kAlt));
        row(131, key(XK_9, kCtrl | kShift));
        row(287, key(XK_F12, kCtrl | kAlt | kShift));
        row(288, key(XK_F1));
        row(311, key(XK_F12, kShift));
        row(312, key(XK_Return, kCtrl));
        row(318, key(XK_Return, kCtrl | kAlt | kShift));
        row(320, key(XK_Tab, kShift));
        row(324, key(XK_BackSpace, kCtrl));
        row(337, key(XK_space, kCtrl | kAlt | kShift));
        row(349, key(XK_Delete, kAlt | kShift));
        row(364, key(XK_period, kCtrl));
        row(370, key(XK_comma, kCtrl));
        row(429, key(XK_grave, kCtrl | kAlt | kShift));
        row(430, key(XK_KP_Divide));
        row(433, key(XK_KP_Divide, kShift));
        row(437, key(XK_KP_Divide, kCtrl | kAlt | kShift));
        row(438, key(XK_KP_Multiply));
        row(446, key(XK_KP_Subtract));
        row(461, key(XK_KP_Add, kCtrl | kAlt | kShift));
        row(462, key(XK_Insert));
        row(467, key(XK_Next));
        row(471, key(XK_Down));
        row(472, key(XK_Prior, kCtrl));
        row(513, key(XK_Down, kCtrl | kAlt | kShift));
        row(514, key(XK_KP_0));
        row(517, key(XK_KP_0, kCtrl | kAlt));
        row(553, key(XK_KP_9, kCtrl | kAlt));
        row(554, key(XK_a, kWin));
        row(601, key(XK_F12, kWin));
        row(602, key(XK_a, kWin | kCtrl));
        row(697, key(XK_F12, kWin | kAlt));
        row(698, key(XK_Escape));
        row(699, button(1));
        row(700, button(1, kShift));
        row(705, button(1, kShift | kAlt));
        row(708, button(3, kCtrl));
        row(719, button(2, kShift | kAlt));
        row(720, key(XK_space, kWin));
        row(721, key(XK_space));
    }
    void codeCombos() {
        QFETCH(int, code);
        QFETCH(Combo, combo);
        const auto got = comboOfCode(code);
        QVERIFY(got);
        QCOMPARE(got->keysym, combo.keysym);
        QCOMPARE(got->button, combo.button);
        QCOMPARE(got->mods, combo.mods);
    }

    // Every code is a combination of its own: two codes on one combination would report only one.
    void everyCodeHasADistinctCombo() {
        std::set<std::tuple<KeySym, unsigned, unsigned>> seen;
        for (int code = 0; code < kHotKeyCount; ++code) {
            const auto c = comboOfCode(code);
            QVERIFY2(c, HotKeyNames[static_cast<std::size_t>(code)].data());
            QVERIFY2(seen.emplace(c->keysym, c->button, c->mods).second,
                     HotKeyNames[std::size_t(code)].data());
        }
        QVERIFY(!comboOfCode(-1));
        QVERIFY(!comboOfCode(kHotKeyCount));
        QVERIFY(!comboOfCode(10000));
    }

    void namesThatAreNoCombination() {
        for (const char* name :
             {"", "Ctrl+", "Ctrl+F13", "F0", "Hyper+A", "Keypad", "KeyPad 10", "Ctrl+Ctrl+A"})
            QVERIFY2(!comboOfName(name), name);
    }

    void activationAndBreakKeys() {
        QVERIFY(!activationCombo(0));
        QCOMPARE(*activationCombo(1), key(XK_Up, kCtrl));
        QCOMPARE(*activationCombo(3), key(XK_Next, kCtrl));
        QCOMPARE(*activationCombo(5), key(XK_Right, kAlt));
        QCOMPARE(*activationCombo(6), button(3, kCtrl));
        QVERIFY(!activationCombo(7));
        QVERIFY(!activationCombo(8));

        QCOMPARE(breakKey(0)->combo, key(XK_Pause));
        QVERIFY(breakKey(0)->scrollLockHeld);
        QCOMPARE(breakKey(1)->combo, key(XK_grave, kWin));
        QCOMPARE(breakKey(2)->combo, key(XK_Pause));
        QVERIFY(!breakKey(2)->scrollLockHeld);
        QCOMPARE(breakKey(3)->combo, key(XK_Pause, kCtrl));
        QVERIFY(!breakKey(4));
        QVERIFY(!breakKey(0xFFFFFFFF));
    }

    void captureTexts_data() {
        QTest::addColumn<qulonglong>("keysym");
        QTest::addColumn<QString>("held"); // C, A, S, W
        QTest::addColumn<QByteArray>("text");
        QTest::addRow("letter") << qulonglong(XK_a) << "" << QByteArray("a");
        QTest::addRow("capital") << qulonglong(XK_A) << "S" << QByteArray("A");
        QTest::addRow("shifted digit") << qulonglong(XK_exclam) << "S" << QByteArray("!");
        QTest::addRow("less-than stays") << qulonglong(XK_less) << "S" << QByteArray("<");
        QTest::addRow("space") << qulonglong(XK_space) << "" << QByteArray(" ");
        QTest::addRow("keypad digit") << qulonglong(XK_KP_7) << "" << QByteArray("7");
        QTest::addRow("e acute") << qulonglong(XK_eacute) << "" << QByteArray("\xE9");
        QTest::addRow("euro") << qulonglong(XK_EuroSign) << "" << QByteArray("\x80");
        QTest::addRow("no cp1252 byte") << qulonglong(0x1000416) << "" << QByteArray(); // Cyrillic Zhe
        QTest::addRow("enter") << qulonglong(XK_Return) << "" << QByteArray("<ENTER>");
        QTest::addRow("keypad enter") << qulonglong(XK_KP_Enter) << "" << QByteArray("<NUMENTER>");
        QTest::addRow("tab") << qulonglong(XK_Tab) << "" << QByteArray("<TAB>");
        QTest::addRow("shift+tab") << qulonglong(XK_ISO_Left_Tab) << "S" << QByteArray("<SHIFT><TAB>");
        QTest::addRow("backspace") << qulonglong(XK_BackSpace) << "" << QByteArray("<BACKSPACE>");
        QTest::addRow("escape") << qulonglong(XK_Escape) << "" << QByteArray("<ESC>");
        QTest::addRow("arrow") << qulonglong(XK_Left) << "" << QByteArray("<LEFT ARROW>");
        QTest::addRow("shift+arrow") << qulonglong(XK_Left) << "S" << QByteArray("<SHIFT><LEFT ARROW>");
        QTest::addRow("keypad page down") << qulonglong(XK_KP_Next) << "" << QByteArray("<PAGE DOWN>");
        QTest::addRow("function key") << qulonglong(XK_F5) << "" << QByteArray("<F5>");
        QTest::addRow("last function key") << qulonglong(XK_F24) << "" << QByteArray("<F24>");
        QTest::addRow("print") << qulonglong(XK_Print) << "" << QByteArray("<PRTSCR>");
        QTest::addRow("ctrl+letter") << qulonglong(XK_a) << "C" << QByteArray("<CTRL>a");
        QTest::addRow("ctrl+shift+letter") << qulonglong(XK_A) << "CS" << QByteArray("<CTRL>A");
        QTest::addRow("alt+letter") << qulonglong(XK_f) << "A" << QByteArray("<ALT>f");
        QTest::addRow("ctrl+alt+delete")
            << qulonglong(XK_Delete) << "CA" << QByteArray("<CTRL><ALT><DELETE>");
        QTest::addRow("ctrl+shift+end") << qulonglong(XK_End) << "CS" << QByteArray("<CTRL><SHIFT><END>");
        QTest::addRow("windows key") << qulonglong(XK_e) << "W" << QByteArray("<WIND>e<WINU>");
        QTest::addRow("shift alone") << qulonglong(XK_Shift_L) << "" << QByteArray();
        QTest::addRow("altgr alone") << qulonglong(XK_ISO_Level3_Shift) << "" << QByteArray();
        QTest::addRow("caps lock") << qulonglong(XK_Caps_Lock) << "" << QByteArray();
        QTest::addRow("num lock") << qulonglong(XK_Num_Lock) << "" << QByteArray();
        QTest::addRow("scroll lock") << qulonglong(XK_Scroll_Lock) << "" << QByteArray();
    }
    void captureTexts() {
        QFETCH(qulonglong, keysym);
        QFETCH(QString, held);
        QFETCH(QByteArray, text);
        const CaptureKey key{static_cast<KeySym>(keysym),     true,
                             held.contains(QLatin1Char('C')), held.contains(QLatin1Char('A')),
                             held.contains(QLatin1Char('S')), held.contains(QLatin1Char('W'))};
        for (const bool doubleAlt : {false, true}) {
            CaptureState state;
            QCOMPARE(QByteArray::fromStdString(captureText(key, doubleAlt, state)), text);
            CaptureKey up = key;
            up.press = false;
            QVERIFY(captureText(up, doubleAlt, state).empty());
        }
    }

    // "Capture Double <ALT>": a lone tap of Alt is written as <ALT><ALT>, which plays as a tap; a key
    // under Alt is written as without the option.
    void doubleAlt_data() {
        QTest::addColumn<QString>("keys"); // a letter: that key down and up; "v"/"^": Alt down/up
        QTest::addColumn<QByteArray>("plain");
        QTest::addColumn<QByteArray>("doubled");
        QTest::addRow("lone tap") << "v^" << QByteArray() << QByteArray("<ALT><ALT>");
        QTest::addRow("two taps") << "v^v^" << QByteArray() << QByteArray("<ALT><ALT><ALT><ALT>");
        QTest::addRow("alt+f") << "vf^" << QByteArray("<ALT>f") << QByteArray("<ALT>f");
        QTest::addRow("alt+f, alt+x") << "vfx^" << QByteArray("<ALT>f<ALT>x") << QByteArray("<ALT>f<ALT>x");
        QTest::addRow("tap between letters") << "av^b" << QByteArray("ab") << QByteArray("a<ALT><ALT>b");
    }
    void doubleAlt() {
        QFETCH(QString, keys);
        QFETCH(QByteArray, plain);
        QFETCH(QByteArray, doubled);
        for (const bool doubleAlt : {false, true}) {
            CaptureState state;
            bool altDown = false;
            std::string text;
            for (const QChar c : keys) {
                if (c == QLatin1Char('v') || c == QLatin1Char('^')) {
                    altDown = c == QLatin1Char('v');
                    text += captureText({XK_Alt_L, altDown, false, false, false, false}, doubleAlt, state);
                    continue;
                }
                const auto sym = static_cast<KeySym>(XK_a + (c.unicode() - u'a'));
                text += captureText({sym, true, false, altDown, false, false}, doubleAlt, state);
                text += captureText({sym, false, false, altDown, false, false}, doubleAlt, state);
            }
            QCOMPARE(QByteArray::fromStdString(text), doubleAlt ? doubled : plain);
        }
    }

    void grabbedPresses_data() {
        QTest::addColumn<unsigned>("roles");
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("playback");
        QTest::addColumn<bool>("capture");
        QTest::addColumn<bool>("secWnd");
        QTest::addColumn<bool>("replay");
        QTest::addColumn<QList<quint32>>("messages"); // (receiver << 16) | message, then wParam

        const quint32 main = 0, sec = 1u << 16;
        QTest::addRow("hot key reported with caps bit and kept")
            << unsigned(kRoleHotKey) << 5 << false << false << false << false
            << QList<quint32>{main | (WM_USER + 2), 5 | 0x8000};
        QTest::addRow("hot key while playing goes through")
            << unsigned(kRoleHotKey) << 5 << true << false << false << true << QList<quint32>{};
        QTest::addRow("abort while playing") << unsigned(kRoleAbort) << -1 << true << false << false << false
                                             << QList<quint32>{main | (WM_USER + 5), 0};
        QTest::addRow("pause key") << unsigned(kRolePause) << -1 << false << false << false << false
                                   << QList<quint32>{main | (WM_USER + 7), 0};
        QTest::addRow("activation") << unsigned(kRoleActivation) << 500 << false << false << false << false
                                    << QList<quint32>{main | (WM_USER + 1), 0};
        QTest::addRow("activation that is also a hot key")
            << unsigned(kRoleActivation | kRoleHotKey) << 500 << false << false << false << false
            << QList<quint32>{main | (WM_USER + 1), 0, main | (WM_USER + 2), 500 | 0x8000};
        QTest::addRow("activation while playing goes through")
            << unsigned(kRoleActivation) << 500 << true << false << false << true << QList<quint32>{};
        QTest::addRow("hot key during a capture goes through")
            << unsigned(kRoleHotKey) << 7 << false << true << false << true << QList<quint32>{};
        QTest::addRow("capture end kept, reported by the key watch")
            << unsigned(kRoleCaptureEnd | kRoleHotKey) << 7 << false << true << false << false
            << QList<quint32>{};
        QTest::addRow("secondary window takes the code, even in a paused playback")
            << unsigned(kRoleHotKey) << 9 << true << false << true << false
            << QList<quint32>{sec | (WM_USER + 1), 9};
        QTest::addRow("abort still wins over the secondary window")
            << unsigned(kRoleAbort) << -1 << false << false << true << false
            << QList<quint32>{main | (WM_USER + 5), 0};
        QTest::addRow("abort key with more modifiers while playing (the macro holds Shift)")
            << unsigned(kRoleAbortWhilePlaying) << -1 << true << false << false << false
            << QList<quint32>{main | (WM_USER + 5), 0};
        QTest::addRow("pause key with more modifiers while playing")
            << unsigned(kRolePauseWhilePlaying | kRoleHotKey) << 12 << true << false << false << false
            << QList<quint32>{main | (WM_USER + 7), 0};
        QTest::addRow("abort key with more modifiers, nothing playing: goes through")
            << unsigned(kRoleAbortWhilePlaying) << -1 << false << false << false << true << QList<quint32>{};
        QTest::addRow("pause key with more modifiers, nothing playing: the hot key it also is")
            << unsigned(kRolePauseWhilePlaying | kRoleHotKey) << 12 << false << false << false << false
            << QList<quint32>{main | (WM_USER + 2), 12 | 0x8000};
        QTest::addRow("one break key exactly is not the other with more modifiers")
            << unsigned(kRolePause | kRoleAbortWhilePlaying) << -1 << true << false << false << false
            << QList<quint32>{main | (WM_USER + 7), 0};
        QTest::addRow("no role lets it through")
            << 0u << 3 << false << false << false << true << QList<quint32>{};
    }
    void grabbedPressesWhileSuspended() {
        // Suspended, a hot key reaches the program in front as if the combination were not taken; the
        // activation key still brings the main window, and the picker still takes what it is shown.
        const TapFlags suspended{.suspended = true};
        const PressOutcome hotKey = decideGrabbedPress({kRoleHotKey, 5, false, 0x1234}, suspended);
        QVERIFY(hotKey.replay);
        QVERIFY(hotKey.posts.empty());
        const PressOutcome both =
            decideGrabbedPress({kRoleActivation | kRoleHotKey, 500, false, 0}, suspended);
        QVERIFY(!both.replay);
        QCOMPARE(both.posts, std::vector<Post>({{Receiver::MainWnd, WM_USER + 1, 0, 0}}));
        TapFlags picker = suspended;
        picker.secWndOn = true;
        const PressOutcome picked = decideGrabbedPress({kRoleHotKey, 9, false, 0}, picker);
        QCOMPARE(picked.posts, std::vector<Post>({{Receiver::SecWnd, WM_USER + 1, 9, 0}}));
    }
    void grabbedPresses() {
        QFETCH(unsigned, roles);
        QFETCH(int, code);
        QFETCH(bool, playback);
        QFETCH(bool, capture);
        QFETCH(bool, secWnd);
        QFETCH(bool, replay);
        QFETCH(QList<quint32>, messages);
        const PressOutcome out = decideGrabbedPress(
            {roles, code, true, 0x1234},
            {.playbackRunning = playback, .captureOn = capture, .secWndOn = secWnd, .captureSlot = 3});
        QCOMPARE(out.replay, replay);
        QList<quint32> got;
        for (const Post& p : out.posts) {
            got << ((p.to == Receiver::SecWnd ? 1u << 16 : 0u) | p.message) << p.wParam;
            if (p.message == WM_USER + 2)
                QCOMPARE(p.lParam, LParam(0x1234));
        }
        QCOMPARE(got, messages);
    }

    // The program tries a code's combination for other programs' keys from the code's key and modifiers
    // (platform::hotKeyProbe): it must be exactly the combination the hook grabs for the code, or a key
    // would be shown free that the hook is refused, or held where the hook takes it.
    void theProgramsTestTriesTheHooksCombination() {
        for (int code = 0; code < kHotKeyCount; ++code) {
            const auto combo = comboOfCode(code);
            QVERIFY(combo);
            const HotKeyPress press = hotKeyPressOf(static_cast<std::uint16_t>(code));
            const char* name = HotKeyNames[static_cast<std::size_t>(code)].data();
            QVERIFY2(platform::x11::vkMouseButton(press.vk) == combo->button, name);
            if (combo->button == 0)
                QVERIFY2(platform::x11::vkKey(press.vk, false).keysym == combo->keysym, name);
            const unsigned mods =
                ((press.mods & kModCtrl) ? kCtrl : 0u) | ((press.mods & kModAlt) ? kAlt : 0u) |
                ((press.mods & kModShift) ? kShift : 0u) | ((press.mods & kModWin) ? kWin : 0u);
            QVERIFY2(mods == combo->mods, name);
        }
    }

    void refusedCombinationsAreToldOnce_data() {
        QTest::addColumn<QList<int>>("told");    // what the program heard before
        QTest::addColumn<QList<int>>("refused"); // another program holds these now
        QTest::addColumn<QList<int>>("held");    // the hook holds these now
        QTest::addColumn<QList<int>>("reports"); // code, or -1 - code for "the hook's own now"
        QTest::addColumn<QList<int>>("toldAfter");
        const int ctrlAltUp = 505, altF4 = 87;
        QTest::addRow("nothing refused")
            << QList<int>{} << QList<int>{} << QList<int>{altF4} << QList<int>{} << QList<int>{};
        QTest::addRow("newly refused") << QList<int>{} << QList<int>{ctrlAltUp} << QList<int>{}
                                       << QList<int>{ctrlAltUp} << QList<int>{ctrlAltUp};
        QTest::addRow("two at once, in code order")
            << QList<int>{} << QList<int>{ctrlAltUp, altF4} << QList<int>{} << QList<int>{altF4, ctrlAltUp}
            << QList<int>{altF4, ctrlAltUp};
        QTest::addRow("refused again after a press") << QList<int>{ctrlAltUp} << QList<int>{ctrlAltUp}
                                                     << QList<int>{} << QList<int>{} << QList<int>{ctrlAltUp};
        QTest::addRow("no longer asked for")
            << QList<int>{ctrlAltUp} << QList<int>{} << QList<int>{} << QList<int>{} << QList<int>{ctrlAltUp};
        QTest::addRow("the other program let go")
            << QList<int>{ctrlAltUp, altF4} << QList<int>{altF4} << QList<int>{ctrlAltUp}
            << QList<int>{-1 - ctrlAltUp} << QList<int>{altF4};
    }
    void refusedCombinationsAreToldOnce() {
        QFETCH(QList<int>, told);
        QFETCH(QList<int>, refused);
        QFETCH(QList<int>, held);
        QFETCH(QList<int>, reports);
        QFETCH(QList<int>, toldAfter);
        HotKeySet reported = codes(told);
        const std::vector<Post> posts = refusalReports(reported, codes(refused), codes(held));
        std::vector<Post> expected;
        for (int r : reports)
            expected.push_back({Receiver::MainWnd, kHookRefusedMessage,
                                static_cast<WParam>(r >= 0 ? r : -1 - r), r >= 0 ? 1 : 0});
        QVERIFY(posts == expected);
        QVERIFY(reported == codes(toldAfter));
        // Told once: the same state again is no news.
        QVERIFY(refusalReports(reported, codes(refused), codes(held)).empty());
    }

    void hotKeyWParamKeepsTheCodeInFifteenBits() {
        QCOMPARE(hotKeyWParam(721, false), WParam(721));
        QCOMPARE(hotKeyWParam(721, true), WParam(0x8000 | 721));
        QCOMPARE(hotKeyWParam(0, true), WParam(0x8000));
    }

    void rawKeys() {
        const CaptureEnd ctrlA{65, true, false, false};
        const RawFlags none{};
        const RawKey a{.vk = 65, .captureText = "a", .code = -1};
        QVERIFY(decideRawKey(a, none).empty());

        RawFlags waiting{.waitingForKey = true};
        QCOMPARE(decideRawKey(a, waiting), (std::vector<Post>{{Receiver::MainWnd, WM_USER + 30, 0, 65}}));
        QVERIFY(decideRawKey(RawKey{.vk = 0}, waiting).empty()); // a key no virtual key names

        RawFlags capture{.captureOn = true, .captureSlot = 12, .captureEnd = ctrlA};
        QCOMPARE(decideRawKey(a, capture), (std::vector<Post>{{Receiver::MainWnd, WM_USER + 3, 12, 'a'}}));
        const RawKey ctrlAKey{.vk = 65, .ctrl = true, .code = 0, .grabbed = true};
        QCOMPARE(decideRawKey(ctrlAKey, capture),
                 (std::vector<Post>{{Receiver::MainWnd, WM_USER + 4, 12, 0}}));
        // Same key with another modifier set is neither the end nor a byte.
        QVERIFY(decideRawKey(RawKey{.vk = 65, .ctrl = true, .shift = true}, capture).empty());
        // A key tag is one message per byte.
        QCOMPARE(decideRawKey(RawKey{.vk = 0x74, .captureText = "<F5>", .code = 292}, capture),
                 (std::vector<Post>{{Receiver::MainWnd, WM_USER + 3, 12, '<'},
                                    {Receiver::MainWnd, WM_USER + 3, 12, 'F'},
                                    {Receiver::MainWnd, WM_USER + 3, 12, '5'},
                                    {Receiver::MainWnd, WM_USER + 3, 12, '>'}}));
        // The program's own typing is never recorded, nor does it end the capture.
        QVERIFY(decideRawKey(RawKey{.vk = 65, .captureText = "a", .own = true}, capture).empty());
        QVERIFY(decideRawKey(RawKey{.vk = 65, .ctrl = true, .own = true, .code = 0}, capture).empty());
        // An end key of 0 never ends a capture by its virtual key; a hot key that names no single key
        // (Ctrl+Page Up) ends it by its code.
        capture.captureEnd = {};
        QVERIFY(decideRawKey(RawKey{.vk = 0}, capture).empty());
        capture.captureEnd = {.code = 472};
        QCOMPARE(decideRawKey(RawKey{.vk = 0x21, .ctrl = true, .code = 472}, capture),
                 (std::vector<Post>{{Receiver::MainWnd, WM_USER + 4, 12, 0}}));
        QVERIFY(decideRawKey(RawKey{.vk = 0x21, .code = 466}, capture).empty());

        RawFlags sec{.secWndOn = true};
        QCOMPARE(decideRawKey(RawKey{.vk = 0x70, .code = 288}, sec),
                 (std::vector<Post>{{Receiver::SecWnd, WM_USER + 1, 288, 0}}));
        QVERIFY(decideRawKey(RawKey{.vk = 0x70, .code = 288, .grabbed = true}, sec).empty());
        QVERIFY(decideRawKey(RawKey{.vk = 0x70, .own = true, .code = 288}, sec).empty());
    }

    void captureEndFromTheBlock() {
        HookShare share{};
        share.CaptureSlot = 3;
        share.HotKey[3] = 287; // Ctrl+Alt+Shift+F12: the end-key fields name it
        share.CaptureEndVK = 123;
        share.CaptureEndMod1 = share.CaptureEndMod2 = share.CaptureEndMod3 = 1;
        QCOMPARE(captureEndOf(share), (CaptureEnd{123, true, true, true, -1}));
        share.HotKey[3] = 701; // Ctrl+LMouse names no key: the slot's code ends it
        share.CaptureEndVK = 0;
        share.CaptureEndMod1 = share.CaptureEndMod2 = share.CaptureEndMod3 = 0;
        QCOMPARE(captureEndOf(share), (CaptureEnd{0, false, false, false, 701}));
        share.CaptureSlot = 0; // no slot: nothing ends it
        QCOMPARE(captureEndOf(share), CaptureEnd{});
    }

    void mouseButtonEndsACapture() {
        const TapFlags capture{.captureOn = true, .captureSlot = 4};
        const PressOutcome button = decideGrabbedPress({kRoleCaptureEnd, 701, false, 0, true}, capture);
        QVERIFY(!button.replay);
        QCOMPARE(button.posts, (std::vector<Post>{{Receiver::MainWnd, WM_USER + 4, 4, 0}}));
    }
};

QTEST_GUILESS_MAIN(TestTapRules)
#include "tst_tap_rules.moc"
