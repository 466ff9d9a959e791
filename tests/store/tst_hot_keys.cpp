// Hot-key codes: every name of the table against names built here from the layout rules, decoding into
// virtual keys and modifier flags, and the in-use table and capture state kept in the shared block.

#include "store/hot_keys.h"
#include "store/macro_record.h"

#include <QTest>

#include <set>
#include <string>
#include <vector>

using namespace vx;

namespace {

// The table as the layout rules describe it, written without looking at the program's table.
std::vector<std::string> namesFromRules() {
    std::vector<std::string> keys;
    for (char c = 'A'; c <= 'Z'; ++c)
        keys.emplace_back(1, c);
    for (char c = '0'; c <= '9'; ++c)
        keys.emplace_back(1, c);
    for (int f = 1; f <= 12; ++f)
        keys.push_back("F" + std::to_string(f));

    std::vector<std::string> t;
    const auto with = [&t](const std::vector<std::string>& prefixes, const std::string& key) {
        for (const std::string& p : prefixes)
            t.push_back(p + "+" + key);
    };
    for (const char* block : {"Ctrl", "Alt", "Ctrl+Shift", "Ctrl+Alt", "Alt+Shift", "Ctrl+Alt+Shift"})
        for (const std::string& k : keys)
            t.push_back(std::string(block) + "+" + k);
    for (int f = 1; f <= 12; ++f)
        t.push_back("F" + std::to_string(f));
    for (int f = 1; f <= 12; ++f)
        t.push_back("Shift+F" + std::to_string(f));
    const std::vector<std::string> c7 = {"Ctrl",      "Alt",      "Shift",         "Ctrl+Shift",
                                         "Alt+Shift", "Ctrl+Alt", "Ctrl+Alt+Shift"};
    with(c7, "Enter");
    with({"Ctrl", "Shift", "Ctrl+Shift", "Ctrl+Alt", "Ctrl+Alt+Shift"}, "Tab");
    with(c7, "Backspace");
    with(c7, "Space");
    with(c7, "Insert");
    with({"Ctrl", "Alt", "Shift", "Ctrl+Shift", "Alt+Shift"}, "Delete");
    with(c7, "Home");
    with(c7, "End");
    for (const char* punct : {".", ",", "/", ";", "'", "\\", "[", "]", "-", "=", "`"})
        with({"Ctrl", "Alt", "Ctrl+Shift", "Alt+Shift", "Ctrl+Alt", "Ctrl+Alt+Shift"}, punct);
    for (const char* pad : {"/", "*", "-", "+"}) {
        const std::string k = pad;
        t.push_back("KeyPad " + k);
        with({"Ctrl", "Alt"}, "Keypad " + k);
        t.push_back("Shift+KeyPad " + k);
        with({"Ctrl+Shift", "Alt+Shift", "Ctrl+Alt", "Ctrl+Alt+Shift"}, "Keypad " + k);
    }
    const std::vector<std::string> moves = {"Page Up",     "Page Down", "Left Arrow",
                                            "Right Arrow", "Up Arrow",  "Down Arrow"};
    for (const char* single : {"Insert", "Delete", "Home", "End"})
        t.push_back(single);
    t.insert(t.end(), moves.begin(), moves.end());
    for (const std::string& m : moves)
        with(c7, m);
    for (int d = 0; d <= 9; ++d) {
        t.push_back("KeyPad " + std::to_string(d));
        with({"Ctrl", "Alt", "Ctrl+Alt"}, "Keypad " + std::to_string(d));
    }
    for (const char* win : {"Super", "Super+Ctrl", "Super+Alt"})
        for (const std::string& k : keys)
            t.push_back(std::string(win) + "+" + k);
    t.push_back("ESC");
    for (const char* mouse : {"LMouse", "RMouse", "MMouse"}) {
        t.push_back(mouse);
        with({"Shift", "Ctrl", "Alt", "Ctrl+Shift", "Ctrl+Alt", "Shift+Alt"}, mouse);
    }
    t.push_back("Super+Space");
    t.push_back("Space");
    return t;
}

} // namespace

class TestHotKeys : public QObject {
    Q_OBJECT

    HookShare share{};

    void setSlot(int slot, std::uint16_t code, bool enabled, bool inRecycleBin = false) {
        share.HotKey[slot] = code;
        share.Enabled[slot] = enabled ? 1 : 0;
        share.InRecycleBin[slot] = inRecycleBin ? 1 : 0;
        share.Scope[slot] = ScopeGlobal;
    }
    std::vector<int> markedCodes() const {
        std::vector<int> marked;
        for (int code = 0; code < kHotKeyCount; ++code)
            if (share.HotKeyInUse[code] != 0)
                marked.push_back(code);
        return marked;
    }

private slots:
    void init() { share = HookShare{}; }

    void everyNameFollowsTheLayout() {
        const std::vector<std::string> expected = namesFromRules();
        QCOMPARE(expected.size(), std::size_t(kHotKeyCount));
        for (int code = 0; code < kHotKeyCount; ++code) {
            const std::string_view name = HotKeyNames[code];
            QVERIFY2(name == expected[code], qPrintable(QStringLiteral("code %1: \"%2\" where \"%3\" belongs")
                                                            .arg(code)
                                                            .arg(QString::fromLatin1(name))
                                                            .arg(QString::fromStdString(expected[code]))));
            // The sort orders put timed macros before or after all keys with the sentinels "AAAA"/"ZZZZ".
            QVERIFY(name.size() <= 26);
            QVERIFY(name > std::string_view("AAAA") && name < std::string_view("ZZZZ"));
        }
    }

    void namedCodes_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("name");
        const auto row = [](int code, const char* name) {
            QTest::addRow("%d", code) << code << QString::fromLatin1(name);
        };
        row(0, "Ctrl+A");
        row(48, "Alt+A");
        row(287, "Ctrl+Alt+Shift+F12");
        row(312, "Ctrl+Enter");
        row(318, "Ctrl+Alt+Shift+Enter");
        row(364, "Ctrl+.");
        row(370, "Ctrl+,");
        row(430, "KeyPad /");
        row(472, "Ctrl+Page Up");
        row(513, "Ctrl+Alt+Shift+Down Arrow");
        row(514, "KeyPad 0");
        row(698, "ESC");
        row(699, "LMouse");
        row(700, "Shift+LMouse");
        row(719, "Shift+Alt+MMouse");
        row(720, "Super+Space");
        row(721, "Space");
        row(kProgramReservedHotKey, "Ctrl+RMouse");
        const char* reserved[] = {"Alt+F6",  "Ctrl+Alt+F6", "Alt+Shift+F6", "Super+F1", "Super+D",
                                  "Super+E", "Super+F",     "Super+M",      "Super+R",  "Super+Ctrl+F",
                                  "Super+C", "Super+K",     "Super+L",      "Super+V"};
        for (std::size_t i = 0; i < kSystemReservedHotKeys.size(); ++i)
            row(kSystemReservedHotKeys[i], reserved[i]);
    }
    void namedCodes() {
        QFETCH(int, code);
        QFETCH(QString, name);
        QCOMPARE(QString::fromLatin1(hotKeyName(static_cast<std::uint16_t>(code))), name);
    }

    void nameOfCodesOutsideTheTable() {
        QCOMPARE(hotKeyName(kTimedMacroCode), std::string_view("Timed Macro"));
        QVERIFY(hotKeyName(722).empty());
        QVERIFY(hotKeyName(0x8000).empty());
    }

    void decode_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("vk");
        QTest::addColumn<bool>("ctrl");
        QTest::addColumn<bool>("alt");
        QTest::addColumn<bool>("shift");
        const auto row = [](const char* name, int code, int vk, bool ctrl, bool alt, bool shift) {
            QTest::addRow("%d %s", code, name) << code << vk << ctrl << alt << shift;
        };
        row("Ctrl+A", 0, 65, true, false, false);
        row("Ctrl+0", 26, 48, true, false, false);
        row("Ctrl+F1", 36, 112, true, false, false);
        row("Alt+Z", 73, 90, false, true, false);
        row("Ctrl+Shift+9", 131, 57, true, false, true);
        row("Alt+Shift+F6", 233, 117, false, true, true);
        row("Ctrl+Alt+Shift+F12", 287, 123, true, true, true);
        row("F1", 288, 112, false, false, false);
        row("Shift+F12", 311, 123, false, false, true);
        row("Ctrl+Enter", 312, 13, true, false, false);
        row("Ctrl+Alt+Shift+Tab", 323, 9, true, true, true);
        row("Shift+Backspace", 326, 8, false, false, true);
        row("Alt+Space", 332, 32, false, true, false);
        row("Ctrl+Alt+Insert", 343, 45, true, true, false);
        row("Alt+Shift+Delete", 349, 46, false, true, true);
        row("Ctrl+Home", 350, 36, true, false, false);
        row("Ctrl+Alt+Shift+End", 363, 35, true, true, true);
        row("Ctrl+.", 364, 190, true, false, false);
        row("Alt+,", 371, 188, false, true, false);
        row("Ctrl+Shift+;", 384, 186, true, false, true);
        row("Ctrl+'", 388, 222, true, false, false);
        row("Ctrl+\\", 394, 220, true, false, false);
        row("Ctrl+[", 400, 219, true, false, false);
        row("Ctrl+]", 406, 221, true, false, false);
        row("Ctrl+-", 412, 189, true, false, false);
        row("Ctrl+=", 418, 187, true, false, false);
        row("Ctrl+Alt+Shift+`", 429, 192, true, true, true);
        row("KeyPad /", 430, 111, false, false, false);
        // The keypad "/" block reports the modifiers its names show, like every other block.
        row("Ctrl+Keypad /", 431, 111, true, false, false);
        row("Alt+Keypad /", 432, 111, false, true, false);
        row("Shift+KeyPad /", 433, 111, false, false, true);
        row("Ctrl+Keypad *", 439, 106, true, false, false);
        row("Alt+Shift+Keypad -", 451, 109, false, true, true);
        row("Ctrl+Alt+Shift+Keypad +", 461, 107, true, true, true);
        row("Insert", 462, 45, false, false, false);
        row("End", 465, 35, false, false, false);
        row("Page Up", 466, 33, false, false, false);
        row("Page Down", 467, 34, false, false, false);
        row("Left Arrow", 468, 37, false, false, false);
        row("Right Arrow", 469, 39, false, false, false);
        row("Up Arrow", 470, 38, false, false, false);
        row("Down Arrow", 471, 40, false, false, false);
        row("Ctrl+Page Up", 472, 0, true, false, false);
        row("Ctrl+Alt+Shift+Down Arrow", 513, 0, true, true, true);
        row("KeyPad 0", 514, 0, false, false, false);
        row("Ctrl+Alt+Keypad 9", 553, 0, false, false, false);
        row("Super+Ctrl+F", 607, 0, false, false, false);
        row("Ctrl+RMouse", 708, 0, false, false, false);
        row("Space", 721, 0, false, false, false);
        row("beyond the table", 722, 0, false, false, false);
        row("timed macro", kTimedMacroCode, 0, false, false, false);
        row("caps-lock bit", 0x8000 | 5, 0, false, false, false);
    }
    void decode() {
        QFETCH(int, code);
        QFETCH(int, vk);
        QFETCH(bool, ctrl);
        QFETCH(bool, alt);
        QFETCH(bool, shift);
        const DecodedHotKey d = DecodeHotKey(static_cast<std::uint16_t>(code));
        QCOMPARE(int(d.vk), vk);
        QCOMPARE(int(d.ctrl), int(ctrl));
        QCOMPARE(int(d.alt), int(alt));
        QCOMPARE(int(d.shift), int(shift));
    }

    // The key a user presses for each code leads back to that code, and agrees with DecodeHotKey
    // wherever that names a key.
    void pressedKeysLeadBackToTheirCodes() {
        std::set<std::pair<int, unsigned>> seen;
        for (std::uint16_t code = 0; code < kHotKeyCount; ++code) {
            const HotKeyPress press = hotKeyPressOf(code);
            QVERIFY2(press.vk != 0, HotKeyNames[code].data());
            QVERIFY2(seen.insert({press.vk, press.mods}).second, HotKeyNames[code].data());
            QCOMPARE(hotKeyCodeOfKey(press.vk, press.mods), std::optional<std::uint16_t>(code));
            const DecodedHotKey decoded = DecodeHotKey(code);
            if (decoded.vk == 0)
                continue;
            QCOMPARE(press.vk, decoded.vk);
            QCOMPARE((press.mods & kModCtrl) != 0, decoded.ctrl != 0);
            QCOMPARE((press.mods & kModAlt) != 0, decoded.alt != 0);
            QCOMPARE((press.mods & kModShift) != 0, decoded.shift != 0);
            QCOMPARE(hotKeyCodeOfKey(static_cast<std::uint8_t>(decoded.vk),
                                     (decoded.ctrl ? kModCtrl : 0u) | (decoded.alt ? kModAlt : 0u) |
                                         (decoded.shift ? kModShift : 0u)),
                     std::optional<std::uint16_t>(code));
        }
    }

    void pressesOfNamedCodes_data() {
        QTest::addColumn<int>("vk");
        QTest::addColumn<unsigned>("mods");
        QTest::addColumn<int>("code"); // -1: none
        QTest::addRow("Ctrl+Alt+Shift+F12") << 0x7B << unsigned(kModCtrl | kModAlt | kModShift) << 287;
        QTest::addRow("Ctrl+Page Up") << 0x21 << unsigned(kModCtrl) << 472;
        QTest::addRow("KeyPad 0") << 0x60 << 0u << 514;
        QTest::addRow("Ctrl+Alt+Keypad 9") << 0x69 << unsigned(kModCtrl | kModAlt) << 553;
        QTest::addRow("Super+L") << int('L') << unsigned(kModWin) << 565;
        QTest::addRow("Super+Ctrl+F") << int('F') << unsigned(kModWin | kModCtrl) << 607;
        QTest::addRow("ESC") << 0x1B << 0u << 698;
        QTest::addRow("Shift+Alt+MMouse") << 0x04 << unsigned(kModShift | kModAlt) << 719;
        QTest::addRow("Ctrl+RMouse") << 0x02 << unsigned(kModCtrl) << 708;
        QTest::addRow("Space") << 0x20 << 0u << 721;
        QTest::addRow("Ctrl+Keypad +") << 0x6B << unsigned(kModCtrl) << 455;
        QTest::addRow("plain A is no hot key") << int('A') << 0u << -1;
        QTest::addRow("Super+Shift+A is none") << int('A') << unsigned(kModWin | kModShift) << -1;
        QTest::addRow("plain Enter is none") << 0x0D << 0u << -1;
    }
    void pressesOfNamedCodes() {
        QFETCH(int, vk);
        QFETCH(unsigned, mods);
        QFETCH(int, code);
        const auto found = hotKeyCodeOfKey(static_cast<std::uint8_t>(vk), mods);
        QCOMPARE(found ? int(*found) : -1, code);
    }

    void setHotKeys_data() {
        QTest::addColumn<int>("macroCount");
        QTest::addColumn<std::vector<int>>("expected");
        QTest::addRow("no macros") << 0 << std::vector<int>{};
        QTest::addRow("first three slots") << 3 << std::vector<int>{0, 721};
        QTest::addRow("all six slots") << 6 << std::vector<int>{0, 5, 721};
        QTest::addRow("negative count") << -4 << std::vector<int>{};
        QTest::addRow("count beyond the slots") << 900 << std::vector<int>{0, 5, 7, 721};
    }
    void setHotKeys() {
        QFETCH(int, macroCount);
        QFETCH(std::vector<int>, expected);
        share.HotKeyInUse.fill(1); // left over from another file: must all be cleared
        setSlot(1, 0, true);
        setSlot(2, kTimedMacroCode, true); // a timed macro has no key
        setSlot(3, 721, true);             // the last byte of the table
        setSlot(4, 4, false);              // disabled
        setSlot(5, 5, true, true);         // in the recycle bin, still enabled: keeps its key
        setSlot(6, 722, true);             // beyond the table
        setSlot(kSlotCount, 7, true);      // the last slot there is
        share.MacroCount = macroCount;
        SetHotKeys(share);
        QCOMPARE(markedCodes(), expected);
    }

    void activationKeys_data() {
        QTest::addColumn<int>("choice");
        QTest::addColumn<QString>("key"); // empty: none
        QTest::addRow("none") << 0 << QString();
        QTest::addRow("1") << 1 << QStringLiteral("Ctrl+Up Arrow");
        QTest::addRow("2") << 2 << QStringLiteral("Ctrl+Page Up");
        QTest::addRow("3") << 3 << QStringLiteral("Ctrl+Page Down");
        QTest::addRow("4") << 4 << QStringLiteral("Alt+Left Arrow");
        QTest::addRow("5") << 5 << QStringLiteral("Alt+Right Arrow");
        QTest::addRow("6, the program's own") << 6 << QStringLiteral("Ctrl+RMouse");
        QTest::addRow("7, the tray icon alone") << 7 << QString();
        QTest::addRow("beyond the choices") << 8 << QString();
        QTest::addRow("negative") << -1 << QString();
    }
    void activationKeys() {
        QFETCH(int, choice);
        const auto code = activationHotKey(choice);
        QTEST(code ? QString::fromLatin1(hotKeyName(*code).data()) : QString(), "key");
        if (choice == 6)
            QCOMPARE(*code, kProgramReservedHotKey);
    }

    // The hook takes the hot keys in use and the activation key, whatever else the block says.
    void codesTheHookTakes() {
        setSlot(1, 0, true);
        share.MacroCount = 1;
        SetHotKeys(share);
        share.ProgHotKey = 4;
        HotKeySet expected;
        expected.set(0);
        expected.set(*hotKeyCodeOf("Alt+Left Arrow"));
        QVERIFY(hookWantedCodes(share) == expected);
        share.ProgHotKey = 7;
        QCOMPARE(hookWantedCodes(share).count(), std::size_t(1));
    }

    void captureStartsOnTheSlotsOwnKey() {
        setSlot(3, 97, true); // "Ctrl+Shift+B"
        share.CaptureAux = 9;
        share.CaptureState = 4;
        SetCapture(share, true, 3, true);
        QCOMPARE(int(share.CaptureOn), 1);
        QCOMPARE(int(share.CaptureState), 0);
        QCOMPARE(int(share.CaptureAux), 0);
        QCOMPARE(int(share.CaptureSlot), 3);
        QCOMPARE(int(share.CaptureOption), 1);
        QCOMPARE(int(share.CaptureEndVK), int('B'));
        QCOMPARE(int(share.CaptureEndMod1), 1); // Ctrl
        QCOMPARE(int(share.CaptureEndMod2), 0); // Alt
        QCOMPARE(int(share.CaptureEndMod3), 1); // Shift

        SetCapture(share, true, 3, false);
        QCOMPARE(int(share.CaptureOption), 0);

        // Stopping touches only the on flag and the auxiliary byte; the hook library may still read the rest.
        share.CaptureAux = 2;
        SetCapture(share, false, 0, false);
        QCOMPARE(int(share.CaptureOn), 0);
        QCOMPARE(int(share.CaptureAux), 0);
        QCOMPARE(int(share.CaptureSlot), 3);
        QCOMPARE(int(share.CaptureEndVK), int('B'));
    }

    void captureOfATimedMacroHasNoEndKey() {
        setSlot(2, kTimedMacroCode, true);
        SetCapture(share, true, 2, false);
        QCOMPARE(int(share.CaptureOn), 1);
        QCOMPARE(int(share.CaptureEndVK), 0);
        QCOMPARE(int(share.CaptureEndMod1) + share.CaptureEndMod2 + share.CaptureEndMod3, 0);
    }
};

QTEST_GUILESS_MAIN(TestHotKeys)
#include "tst_hot_keys.moc"
