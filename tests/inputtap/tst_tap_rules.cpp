// The hook library's pure pieces: every hot-key code names an X combination (and the table's
// spellings are read right), the activation and abort/pause choices, the capture's key bytes, and the
// rules that decide which presses Vexaro keeps and which messages it posts.

#include "inputtap/hot_key_combos.h"
#include "inputtap/tap_rules.h"
#include "store/hot_keys.h"

#include <QTest>

#include <X11/X.h>
#include <X11/keysym.h>

#include <set>
#include <tuple>

using namespace vx;
using namespace vx::inputtap;

Q_DECLARE_METATYPE(vx::inputtap::Combo)

namespace {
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

    void captureBytes_data() {
        QTest::addColumn<qulonglong>("keysym");
        QTest::addColumn<bool>("ctrlOrAlt");
        QTest::addColumn<int>("byte");
        QTest::addRow("letter") << qulonglong(XK_a) << false << int('a');
        QTest::addRow("capital") << qulonglong(XK_A) << false << int('A');
        QTest::addRow("shifted digit") << qulonglong(XK_exclam) << false << int('!');
        QTest::addRow("less-than stays") << qulonglong(XK_less) << false << int('<');
        QTest::addRow("space") << qulonglong(XK_space) << false << int(' ');
        QTest::addRow("keypad digit") << qulonglong(XK_KP_7) << false << int('7');
        QTest::addRow("enter") << qulonglong(XK_Return) << false << 13;
        QTest::addRow("keypad enter") << qulonglong(XK_KP_Enter) << false << 13;
        QTest::addRow("tab") << qulonglong(XK_Tab) << false << 9;
        QTest::addRow("backspace") << qulonglong(XK_BackSpace) << false << 8;
        QTest::addRow("escape") << qulonglong(XK_Escape) << false << 27;
        QTest::addRow("e acute") << qulonglong(XK_eacute) << false << 0xE9;
        QTest::addRow("euro") << qulonglong(XK_EuroSign) << false << 0x80;
        QTest::addRow("no cp1252 byte") << qulonglong(0x1000416) << false << -1; // Cyrillic Zhe
        QTest::addRow("delete") << qulonglong(XK_Delete) << false << -1;
        QTest::addRow("arrow") << qulonglong(XK_Left) << false << -1;
        QTest::addRow("function key") << qulonglong(XK_F5) << false << -1;
        QTest::addRow("shift alone") << qulonglong(XK_Shift_L) << false << -1;
        QTest::addRow("ctrl+letter") << qulonglong(XK_a) << true << -1;
    }
    void captureBytes() {
        QFETCH(qulonglong, keysym);
        QFETCH(bool, ctrlOrAlt);
        QFETCH(int, byte);
        QCOMPARE(captureByte(static_cast<KeySym>(keysym), ctrlOrAlt), byte);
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

    void hotKeyWParamKeepsTheCodeInFifteenBits() {
        QCOMPARE(hotKeyWParam(721, false), WParam(721));
        QCOMPARE(hotKeyWParam(721, true), WParam(0x8000 | 721));
        QCOMPARE(hotKeyWParam(0, true), WParam(0x8000));
    }

    void rawKeys() {
        const CaptureEnd ctrlA{65, true, false, false};
        const RawFlags none{};
        const RawKey a{.vk = 65, .captureByte = 'a', .code = -1};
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
        // An end key of 0 never ends a capture.
        capture.captureEnd = {};
        QVERIFY(decideRawKey(RawKey{.vk = 0}, capture).empty());

        RawFlags sec{.secWndOn = true};
        QCOMPARE(decideRawKey(RawKey{.vk = 0x70, .code = 288}, sec),
                 (std::vector<Post>{{Receiver::SecWnd, WM_USER + 1, 288, 0}}));
        QVERIFY(decideRawKey(RawKey{.vk = 0x70, .code = 288, .grabbed = true}, sec).empty());
    }
};

QTEST_GUILESS_MAIN(TestTapRules)
#include "tst_tap_rules.moc"
