// The hot-key pickers and the capture dialog as a user drives them on the simulated desktop: the rows
// and their use counts, keys pressed in the entry field or reported by the hook, the reserved-key
// question, the global rules, "Timed Macro", and the start (or not) of a capture. Their pure rules are
// table-tested first.

#include "editor/add_hot_key.h"
#include "editor/capture_keys.h"
#include "editor/copy_or_move.h"
#include "editor/desktop_hot_keys.h"
#include "editor/hot_key_choice.h"
#include "platform/message_queue.h"
#include "platform/sim/sim_desktop.h"
#include "scheduler/schedule_block.h"
#include "store/hot_keys.h"
#include "tests/support/scripted_message_boxes.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <map>
#include <numeric>

using namespace vx;

namespace {

constexpr int kWinL = 565, kWinC = 556, kCtrlRMouse = 708, kCtrlAltShiftF12 = 287, kCtrlA = 0, kCtrlB = 1,
              kCtrlUp = 500, kCtrlAltUp = 505;
const platform::KeyCombination kWinLKeys{'L', false, false, false, true};
const platform::KeyCombination kCtrlAltUpKeys{vk::Up, true, true, false, false};

class FakeHost final : public PickerHost {
public:
    int captures = 0, toNew = 0, outOfTheWay = 0, fills = 0;
    std::vector<std::uint32_t> releases;
    void beginCapture(bool isNew) override {
        ++captures;
        toNew += isNew ? 1 : 0;
    }
    void getOutOfTheWay() override { ++outOfTheWay; }
    void ReleaseSyncFile(std::uint32_t count) override { releases.push_back(count); }
    void FillList() override { ++fills; }
    HotKeySet refused; // what the hook reported
    HotKeySet refusedHotKeys() const override { return refused; }
};

template <typename T>
T* child(const QWidget& parent, const char* name) {
    T* found = parent.findChild<T*>(QString::fromLatin1(name));
    if (!found)
        qFatal("no control %s", name);
    return found;
}

// Runs `action` on the modal window that is up next.
void whenModal(std::function<void(QWidget&)> action) {
    QTimer::singleShot(0, [action = std::move(action)] {
        QTRY_VERIFY(QApplication::activeModalWidget() != nullptr);
        action(*QApplication::activeModalWidget());
    });
}

void setSlot(HookShare& share, int slot, std::uint16_t code, std::uint16_t scope, bool inBin = false,
             bool forGood = false) {
    share.MacroCount = std::max<std::int32_t>(share.MacroCount, slot);
    share.HotKey[slot] = code;
    share.Scope[slot] = scope;
    share.InRecycleBin[slot] = inBin ? 1 : 0;
    share.DeletedForGood[slot] = forGood ? 1 : 0;
    share.Enabled[slot] = 1;
}

} // namespace

class TestHotKeyPicker : public QObject {
    Q_OBJECT

    sim::Desktop& desk = sim::desktop();
    std::unique_ptr<test::ScriptedMessageBoxes> boxes;
    std::unique_ptr<HookShare> share;
    ConfigRec config;
    MacroRecord current{};
    FakeHost host;

    // Shows a picker as its opener does and gives the entry field the focus.
    void open(HotKeyPicker& picker) {
        picker.show();
        QVERIFY(QTest::qWaitForWindowActive(&picker));
        child<QLineEdit>(picker, "HotKeyEntry")->setFocus();
        QTRY_VERIFY(child<QLineEdit>(picker, "HotKeyEntry")->hasFocus());
    }
    // The pixels of a row of the list drawn in red (its text, when the row is reserved).
    static int redPixels(QListWidget& list, int row) {
        const QImage image = list.viewport()->grab(list.visualItemRect(list.item(row))).toImage();
        int red = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                red += c.red() > 200 && c.green() < 60 && c.blue() < 60 ? 1 : 0;
            }
        return red;
    }
    int selectedRow(const HotKeyPicker& picker) {
        const auto* list = child<QListWidget>(picker, "KeyList");
        return list->currentItem() && list->currentItem()->isSelected() ? list->currentRow() : -1;
    }
    // The hook reports a pressed combination to the window that takes them.
    void hookReports(int code) {
        QVERIFY(share->SecWndOn == 1);
        QVERIFY(
            platform::messageQueue().postMessage(share->SecWnd, WM_USER + 1, static_cast<WParam>(code), 0));
        platform::messageQueue().processMessages();
    }

private slots:
    void init() {
        desk.reset();
        boxes.reset(); // the old answerer uninstalls itself: before the new one installs
        boxes = std::make_unique<test::ScriptedMessageBoxes>();
        share = std::make_unique<HookShare>();
        current = MacroRecord{};
        host = FakeHost{};
    }

    // ------------------------------------------------------------------ pure rules

    void useCountsAndGlobalKeys() {
        HookShare& s = *share;
        setSlot(s, 1, kCtrlA, ScopeWindow);
        setSlot(s, 2, kCtrlA, ScopeWindow);
        setSlot(s, 3, kCtrlA, ScopeGlobal);
        setSlot(s, 4, kCtrlB, ScopeGlobal, true); // in the Recycle Bin
        setSlot(s, 5, kCtrlB, ScopeWindow, false, true);
        setSlot(s, 6, kTimedMacroCode, ScopeGlobal);
        s.Enabled[3] = 0; // disabled macros count too
        const auto counts = hotKeyUseCounts(s);
        QCOMPARE(counts[kCtrlA], 3);
        QCOMPARE(counts[kCtrlB], 0);
        QCOMPARE(std::accumulate(counts.begin(), counts.end(), 0), 3);
        QCOMPARE(keyListRowText(kCtrlA, 3), std::string("Ctrl+A  (3 macros in use)"));
        QCOMPARE(keyListRowText(kCtrlB, 0), std::string("Ctrl+B  (Not in Use)"));
        QCOMPARE(keyListRowText(721, 1), std::string("Space  (1 macro in use)"));

        const auto withDeleted = globalKeysUsed(s, true);
        const auto withoutDeleted = globalKeysUsed(s, false);
        QVERIFY(withDeleted[kCtrlA] && withoutDeleted[kCtrlA]);
        QVERIFY(withDeleted[kCtrlB] && !withoutDeleted[kCtrlB]);
        QCOMPARE(std::count(withDeleted.begin(), withDeleted.end(), true), 2);
    }

    void rowsSplitWhereTheyAreDrawn_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("use");
        QTest::addRow("unused") << "Ctrl+A  (Not in Use)"
                                << "Ctrl+A"
                                << "Not in Use";
        QTest::addRow("counted") << "KeyPad /  (12 macros in use)"
                                 << "KeyPad /"
                                 << "12 macros in use";
        QTest::addRow("no parenthesis") << "Ctrl+A"
                                        << "Ctrl+A"
                                        << "";
    }
    void rowsSplitWhereTheyAreDrawn() {
        QFETCH(QString, text);
        const KeyListRowParts parts = splitKeyListRow(text.toStdString());
        QTEST(QString::fromStdString(parts.name), "name");
        QTEST(QString::fromStdString(parts.use), "use");
    }

    void reservedKeys_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("heldByDesktop");
        QTest::addColumn<QString>("owner"); // empty: free
        QTest::addRow("a key the desktop holds") << kCtrlAltUp << true << QStringLiteral("the desktop");
        QTest::addRow("a key the desktop leaves free") << kCtrlAltUp << false << QString();
        QTest::addRow("Super+C, free on this desktop") << kWinC << false << QString();
        QTest::addRow("the program's own key") << kCtrlRMouse << false << QStringLiteral("Vexaro");
        QTest::addRow("the program's own key, held by the desktop")
            << kCtrlRMouse << true << QStringLiteral("the desktop");
        QTest::addRow("a timed macro") << int(kTimedMacroCode) << false << QString();
    }
    void reservedKeys() {
        QFETCH(int, code);
        QFETCH(bool, heldByDesktop);
        HotKeySet desktop;
        if (heldByDesktop)
            desktop.set(static_cast<std::size_t>(code));
        const auto owner = reservedBy(static_cast<std::uint16_t>(code), desktop);
        QTEST(owner ? QString::fromLatin1(owner->data(), qsizetype(owner->size())) : QString(), "owner");
        QCOMPARE(
            reservedKeyQuestion(kCtrlAltUp, "the desktop", "\r\n"),
            std::string("Ctrl+Alt+Up Arrow is currently reserved by the desktop.\r\nThis may cause the key "
                        "to not function correctly.\r\nWould you still like to use it?"));
    }

    // The desktop's keys: what another program holds, tried on the spot for every code but those the hook
    // takes for the program, whose test grab would meet the hook's own; for those, what the hook reported.
    void desktopKeysOfTheList_data() {
        QTest::addColumn<bool>("heldByOthers"); // the combination, as a test grab finds it
        QTest::addColumn<bool>("inUse");        // a macro's hot key: the hook takes it
        QTest::addColumn<bool>("hookReported"); // the hook was refused it
        QTest::addColumn<bool>("desktop");
        QTest::addRow("free") << false << false << false << false;
        QTest::addRow("held by another program") << true << false << false << true;
        QTest::addRow("a hot key in use: the hook's own grab") << true << true << false << false;
        QTest::addRow("a hot key in use the hook was refused") << true << true << true << true;
        QTest::addRow("reported once, no macro on it now, free") << false << false << true << false;
    }
    void desktopKeysOfTheList() {
        QFETCH(bool, heldByOthers);
        QFETCH(bool, inUse);
        QFETCH(bool, hookReported);
        desk.setHeldByOthers(kCtrlAltUpKeys, heldByOthers);
        share->HotKeyInUse[kCtrlAltUp] = inUse ? 1 : 0;
        HotKeySet reported;
        reported[kCtrlAltUp] = hookReported;
        const HotKeySet desktop = desktopHotKeys(*share, reported);
        QTEST(bool(desktop[kCtrlAltUp]), "desktop");
        QCOMPARE(desktop.count(), desktop[kCtrlAltUp] ? std::size_t(1) : std::size_t(0));
    }

    // The activation key is the hook's too: Ctrl+Up with choice 1, not with none.
    void activationKeyIsTheHooks() {
        desk.setHeldByOthers({vk::Up, true, false, false, false}, true);
        share->ProgHotKey = 1;
        QVERIFY(!desktopHotKeys(*share, {})[kCtrlUp]);
        share->ProgHotKey = 0;
        QVERIFY(desktopHotKeys(*share, {})[kCtrlUp]);
    }

    void globalConflictRule_data() {
        QTest::addColumn<int>("scope");
        QTest::addColumn<bool>("heldByGlobal");
        QTest::addColumn<bool>("refused");
        QTest::addRow("global onto a global's key") << int(ScopeGlobal) << true << true;
        QTest::addRow("global onto a free key") << int(ScopeGlobal) << false << false;
        QTest::addRow("window-specific onto a global's key") << int(ScopeWindow) << true << false;
        QTest::addRow("window-specific onto a free key") << int(ScopeWindow) << false << false;
    }
    void globalConflictRule() {
        QFETCH(int, scope);
        QFETCH(bool, heldByGlobal);
        QTEST(globalConflict(static_cast<std::uint16_t>(scope), heldByGlobal), "refused");
    }

    void keysOfTheEntryField_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("code"); // -1: none
        const int ctrl = Qt::ControlModifier, alt = Qt::AltModifier, shift = Qt::ShiftModifier,
                  win = Qt::MetaModifier, pad = Qt::KeypadModifier;
        QTest::addRow("Ctrl+Alt+Shift+F12") << int(Qt::Key_F12) << (ctrl | alt | shift) << 287;
        QTest::addRow("Ctrl+Shift+1 comes as !") << int(Qt::Key_Exclam) << (ctrl | shift) << 123;
        QTest::addRow("Shift+Tab comes as Backtab") << int(Qt::Key_Backtab) << shift << 320;
        QTest::addRow("Ctrl+Enter") << int(Qt::Key_Return) << ctrl << 312;
        QTest::addRow("keypad slash") << int(Qt::Key_Slash) << pad << 430;
        QTest::addRow("Ctrl+slash") << int(Qt::Key_Slash) << ctrl << 376;
        QTest::addRow("Ctrl+Keypad 0") << int(Qt::Key_0) << (ctrl | pad) << 515;
        QTest::addRow("Ctrl+Alt+Shift+Down Arrow") << int(Qt::Key_Down) << (ctrl | alt | shift) << 513;
        QTest::addRow("Super+L") << int(Qt::Key_L) << win << kWinL;
        QTest::addRow("Escape") << int(Qt::Key_Escape) << 0 << 698;
        QTest::addRow("Space") << int(Qt::Key_Space) << 0 << 721;
        QTest::addRow("plain letter") << int(Qt::Key_A) << 0 << -1;
        QTest::addRow("Shift alone") << int(Qt::Key_Shift) << shift << -1;
        QTest::addRow("F13") << int(Qt::Key_F13) << 0 << -1;
    }
    void keysOfTheEntryField() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, code);
        const auto found = hotKeyCodeOfQtKey(key, Qt::KeyboardModifiers(modifiers));
        QCOMPARE(found ? int(*found) : -1, code);
    }

    // Every one of the 722 codes can be chosen in the entry field by its own key or mouse event: the key
    // a US keyboard gives for the code's virtual key, with the code's modifiers, leads back to the code.
    void everyCodeCanBeChosenInTheField() {
        static const std::map<int, std::pair<int, bool>> kQtKeyOfVk = {
            {0x0D, {Qt::Key_Return, false}},      {0x09, {Qt::Key_Tab, false}},
            {0x08, {Qt::Key_Backspace, false}},   {0x20, {Qt::Key_Space, false}},
            {0x2D, {Qt::Key_Insert, false}},      {0x2E, {Qt::Key_Delete, false}},
            {0x24, {Qt::Key_Home, false}},        {0x23, {Qt::Key_End, false}},
            {0x21, {Qt::Key_PageUp, false}},      {0x22, {Qt::Key_PageDown, false}},
            {0x25, {Qt::Key_Left, false}},        {0x27, {Qt::Key_Right, false}},
            {0x26, {Qt::Key_Up, false}},          {0x28, {Qt::Key_Down, false}},
            {0x1B, {Qt::Key_Escape, false}},      {190, {Qt::Key_Period, false}},
            {188, {Qt::Key_Comma, false}},        {191, {Qt::Key_Slash, false}},
            {186, {Qt::Key_Semicolon, false}},    {222, {Qt::Key_Apostrophe, false}},
            {220, {Qt::Key_Backslash, false}},    {219, {Qt::Key_BracketLeft, false}},
            {221, {Qt::Key_BracketRight, false}}, {189, {Qt::Key_Minus, false}},
            {187, {Qt::Key_Equal, false}},        {192, {Qt::Key_QuoteLeft, false}},
            {0x6F, {Qt::Key_Slash, true}},        {0x6A, {Qt::Key_Asterisk, true}},
            {0x6D, {Qt::Key_Minus, true}},        {0x6B, {Qt::Key_Plus, true}},
        };
        const auto qtModifiers = [](unsigned mods) {
            Qt::KeyboardModifiers m;
            m.setFlag(Qt::ControlModifier, (mods & kModCtrl) != 0);
            m.setFlag(Qt::AltModifier, (mods & kModAlt) != 0);
            m.setFlag(Qt::ShiftModifier, (mods & kModShift) != 0);
            m.setFlag(Qt::MetaModifier, (mods & kModWin) != 0);
            return m;
        };
        for (std::uint16_t code = 0; code < kHotKeyCount; ++code) {
            const HotKeyPress press = hotKeyPressOf(code);
            const Qt::KeyboardModifiers mods = qtModifiers(press.mods);
            std::optional<std::uint16_t> chosen;
            if (press.vk == 0x01 || press.vk == 0x02 || press.vk == 0x04) {
                const Qt::MouseButton button = press.vk == 0x01   ? Qt::LeftButton
                                               : press.vk == 0x02 ? Qt::RightButton
                                                                  : Qt::MiddleButton;
                chosen = hotKeyCodeOfQtButton(button, mods);
            } else if (press.vk >= 'A' && press.vk <= 'Z') {
                chosen = hotKeyCodeOfQtKey(Qt::Key_A + (press.vk - 'A'), mods);
            } else if (press.vk >= '0' && press.vk <= '9') {
                chosen = hotKeyCodeOfQtKey(Qt::Key_0 + (press.vk - '0'), mods);
            } else if (press.vk >= 0x60 && press.vk <= 0x69) {
                chosen = hotKeyCodeOfQtKey(Qt::Key_0 + (press.vk - 0x60), mods | Qt::KeypadModifier);
            } else if (press.vk >= 0x70 && press.vk <= 0x7B) {
                chosen = hotKeyCodeOfQtKey(Qt::Key_F1 + (press.vk - 0x70), mods);
            } else if (const auto found = kQtKeyOfVk.find(press.vk); found != kQtKeyOfVk.end()) {
                const auto [key, keypad] = found->second;
                chosen = hotKeyCodeOfQtKey(key, keypad ? mods | Qt::KeypadModifier : mods);
            }
            QVERIFY2(chosen == code, HotKeyNames[code].data());
        }
    }

    void buttonsOfTheEntryField() {
        QCOMPARE(hotKeyCodeOfQtButton(Qt::LeftButton, {}), std::optional<std::uint16_t>(699));
        QCOMPARE(hotKeyCodeOfQtButton(Qt::RightButton, Qt::ControlModifier),
                 std::optional<std::uint16_t>(kCtrlRMouse));
        QCOMPARE(hotKeyCodeOfQtButton(Qt::MiddleButton, Qt::ShiftModifier | Qt::AltModifier),
                 std::optional<std::uint16_t>(719));
        QVERIFY(!hotKeyCodeOfQtButton(Qt::LeftButton, Qt::MetaModifier));
        QVERIFY(!hotKeyCodeOfQtButton(Qt::BackButton, {}));
    }

    // ------------------------------------------------------------------ the add dialog

    void addDialogListsEveryKeyWithItsUse() {
        setSlot(*share, 1, kCtrlAltShiftF12, ScopeGlobal);
        {
            TAddNewHotKey picker(*share, config, current, host);
            open(picker);
            QVERIFY(AddHotKeyDialogOpen);
        }
        QVERIFY(!AddHotKeyDialogOpen);
        TAddNewHotKey picker(*share, config, current, host);
        open(picker);
        const auto* list = child<QListWidget>(picker, "KeyList");
        QCOMPARE(list->count(), kHotKeyCount);
        QCOMPARE(list->item(kCtrlAltShiftF12)->text(),
                 QStringLiteral("Ctrl+Alt+Shift+F12  (1 macro in use)"));
        QCOMPARE(list->item(721)->text(), QStringLiteral("Space  (Not in Use)"));
        // The entry field takes pressed combinations while it has the focus, and gives them back after.
        QCOMPARE(share->SecWndOn, std::uint8_t(1));
        picker.reject();
        QCOMPARE(share->SecWndOn, std::uint8_t(0));
    }

    void keyPressedInTheEntrySelectsItsRow() {
        TAddNewHotKey picker(*share, config, current, host);
        open(picker);
        auto* entry = child<QLineEdit>(picker, "HotKeyEntry");
        QTest::keyClick(entry, Qt::Key_F12, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier);
        QCOMPARE(selectedRow(picker), kCtrlAltShiftF12);
        QCOMPARE(entry->text(), QStringLiteral("Ctrl+Alt+Shift+F12"));
        // Escape is a hot key here: it is chosen, the dialog stays.
        QTest::keyClick(entry, Qt::Key_Escape);
        QCOMPARE(selectedRow(picker), 698);
        QVERIFY(picker.isVisible());
        child<QPushButton>(picker, "EnterKeyButton")->click();
        QVERIFY(picker.Accepted);
        QCOMPARE(int(current.HotKey), 698);
        QVERIFY(boxes->shown().empty());
    }

    void clickInTheEntryChoosesAMouseKey() {
        TAddNewHotKey picker(*share, config, current, host);
        open(picker);
        QTest::mouseClick(child<QLineEdit>(picker, "HotKeyEntry"), Qt::RightButton, Qt::ControlModifier);
        QCOMPARE(selectedRow(picker), kCtrlRMouse);
        // Accepting it names the program as the key's keeper; No keeps the dialog open.
        boxes->setNextAnswer(IDNO);
        child<QPushButton>(picker, "EnterKeyButton")->click();
        QCOMPARE(boxes->shown().size(), std::size_t(1));
        QVERIFY(boxes->shown()[0].text.find("reserved by Vexaro.") != std::string::npos);
        QVERIFY(!picker.Accepted);
        QVERIFY(picker.isVisible());
        QVERIFY(child<QLineEdit>(picker, "HotKeyEntry")->hasFocus());
    }

    void hookReportedKeyAndTheReservedQuestion() {
        desk.setHeldByOthers(kWinLKeys, true); // a screen locker's key
        TAddNewHotKey picker(*share, config, current, host);
        open(picker);
        hookReports(kWinL);
        QCOMPARE(selectedRow(picker), kWinL);
        QCOMPARE(child<QLineEdit>(picker, "HotKeyEntry")->text(), QStringLiteral("Super+L"));
        boxes->setNextAnswer(IDYES);
        child<QPushButton>(picker, "EnterKeyButton")->click();
        QCOMPARE(boxes->shown().size(), std::size_t(1));
        const test::ShownBox& box = boxes->shown()[0];
        QCOMPARE(box.text, reservedKeyQuestion(kWinL, "the desktop", "\r\n"));
        QCOMPARE(box.caption, std::string("Vexaro"));
        QCOMPARE(box.flags, mb::YesNo | mb::IconWarning);
        QVERIFY(picker.Accepted);
        QCOMPARE(int(current.HotKey), kWinL);
        // A code outside the table selects nothing.
        TAddNewHotKey other(*share, config, current, host);
        open(other);
        hookReports(kHotKeyCount);
        QCOMPARE(selectedRow(other), -1);
    }

    // The rows of the keys the desktop holds are drawn in red, and only those; taking one asks first.
    void keysTheDesktopHoldsAreRedAndAsked_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("heldByOthers"); // as a test grab finds it
        QTest::addColumn<bool>("inUse");        // a macro's: the hook takes it
        QTest::addColumn<bool>("hookReported"); // the hook was refused it
        QTest::addColumn<bool>("reserved");
        QTest::addRow("held by another program") << kCtrlAltUp << true << false << false << true;
        QTest::addRow("Super+C, free on this desktop") << kWinC << false << false << false << false;
        QTest::addRow("a macro's key the hook was refused")
            << kCtrlAltShiftF12 << true << true << true << true;
        QTest::addRow("a macro's key the hook holds") << kCtrlAltShiftF12 << true << true << false << false;
    }
    void keysTheDesktopHoldsAreRedAndAsked() {
        QFETCH(int, code);
        QFETCH(bool, heldByOthers);
        QFETCH(bool, inUse);
        QFETCH(bool, hookReported);
        QFETCH(bool, reserved);
        const platform::KeyCombination keys = [code] {
            const HotKeyPress p = hotKeyPressOf(static_cast<std::uint16_t>(code));
            return platform::KeyCombination{p.vk, (p.mods & kModCtrl) != 0, (p.mods & kModAlt) != 0,
                                            (p.mods & kModShift) != 0, (p.mods & kModWin) != 0};
        }();
        desk.setHeldByOthers(keys, heldByOthers);
        if (inUse)
            setSlot(*share, 1, static_cast<std::uint16_t>(code), ScopeWindow);
        share->HotKeyInUse[static_cast<std::size_t>(code)] = inUse ? 1 : 0;
        host.refused[static_cast<std::size_t>(code)] = hookReported;

        TAddNewHotKey picker(*share, config, current, host);
        open(picker);
        QCOMPARE(desk.probeCount(), 1); // tried once, as the list filled
        auto* list = child<QListWidget>(picker, "KeyList");
        list->setCurrentRow(code);
        list->scrollToItem(list->item(code));
        QCOMPARE(redPixels(*list, code) > 0, reserved);
        QCOMPARE(redPixels(*list, code - 1), 0); // the row above, which nobody holds

        boxes->setNextAnswer(IDNO);
        auto* enter = child<QPushButton>(picker, "EnterKeyButton");
        enter->click();
        if (reserved) {
            QCOMPARE(boxes->shown().size(), std::size_t(1));
            QCOMPARE(boxes->shown()[0].text,
                     reservedKeyQuestion(static_cast<std::uint16_t>(code), "the desktop", "\r\n"));
            QVERIFY(!picker.Accepted);
            QVERIFY(picker.isVisible());
            QVERIFY(child<QLineEdit>(picker, "HotKeyEntry")->hasFocus());
            boxes->setNextAnswer(IDYES);
            enter->click();
        }
        QCOMPARE(boxes->shown().size(), std::size_t(reserved ? 2 : 0));
        QVERIFY(picker.Accepted);
        QCOMPARE(int(current.HotKey), code);
    }

    void nothingChosenIsRefused() {
        TAddNewHotKey picker(*share, config, current, host);
        open(picker);
        child<QPushButton>(picker, "EnterKeyButton")->click();
        child<QPushButton>(picker, "CaptureKeyButton")->click();
        QCOMPARE(boxes->shown().size(), std::size_t(2));
        for (const test::ShownBox& box : boxes->shown()) {
            QCOMPARE(box.text, std::string("No hotkey selected.  Please select one."));
            QCOMPARE(box.caption, std::string("Error"));
        }
        QVERIFY(picker.isVisible());
        QVERIFY(!picker.Accepted && !picker.CaptureChosen);
    }

    void timedMacroTakesTheFramesPlace() {
        TAddNewHotKey picker(*share, config, current, host);
        open(picker);
        auto* timed = child<QCheckBox>(picker, "TimedMacro");
        timed->click();
        QVERIFY(child<QWidget>(picker, "frmeSched")->isVisible());
        QVERIFY(!child<QWidget>(picker, "pnlHotKey")->isVisible());
        QVERIFY(!child<QPushButton>(picker, "CaptureKeyButton")->isEnabled());
        child<QPushButton>(picker, "EnterKeyButton")->click();
        QVERIFY(picker.Accepted);
        QCOMPARE(current.HotKey, kTimedMacroCode);
        // The new macro's schedule defaults, as the frame saved them.
        MacroRecord defaults{};
        DefaultTimer(defaults, desk.localNow().date());
        QCOMPARE(current.ScheduleKind, defaults.ScheduleKind);
        QCOMPARE(double(current.WindowStartDate), double(defaults.WindowStartDate));
    }

    void optionsOfTheOpener() {
        TAddNewHotKey picker(*share, config, current, host);
        picker.AllowEnter = false;
        picker.AllowCapture = false;
        open(picker);
        QVERIFY(!child<QCheckBox>(picker, "TimedMacro")->isEnabled());
        QVERIFY(!child<QPushButton>(picker, "EnterKeyButton")->isEnabled());
        QVERIFY(!child<QPushButton>(picker, "CaptureKeyButton")->isEnabled());
        child<QListWidget>(picker, "KeyList")->setCurrentRow(kCtrlB);
        QVERIFY(!child<QPushButton>(picker, "CaptureKeyButton")->isEnabled());
    }

    // A key a global macro holds, even one in the Recycle Bin, cannot be recorded into a new global.
    void keyHeldByAGlobalCannotBeCaptured() {
        setSlot(*share, 1, kCtrlB, ScopeGlobal, true);
        TAddNewHotKey picker(*share, config, current, host);
        open(picker);
        auto* capture = child<QPushButton>(picker, "CaptureKeyButton");
        child<QListWidget>(picker, "KeyList")->setCurrentRow(kCtrlB);
        QVERIFY(!capture->isEnabled());
        QCOMPARE(child<QListWidget>(picker, "KeyList")->item(kCtrlB)->text(),
                 QStringLiteral("Ctrl+B  (Not in Use)"));
        QTest::keyClick(child<QLineEdit>(picker, "HotKeyEntry"), Qt::Key_A, Qt::ControlModifier);
        QVERIFY(capture->isEnabled());
    }

    void captureOfANewMacroStarts() {
        setSlot(*share, 1, kCtrlA, ScopeWindow);
        config.Nickname[1] = "stale";
        TAddNewHotKey picker(*share, config, current, host);
        picker.NewSlot = 2;
        open(picker);
        child<QListWidget>(picker, "KeyList")->setCurrentRow(kCtrlAltShiftF12);
        bool hintRight = false;
        whenModal([&](QWidget& dialog) {
            QCOMPARE(dialog.windowTitle(), QStringLiteral("Capture Keystrokes"));
            QVERIFY(CaptureDialogOpen);
            hintRight = child<QLabel>(dialog, "lblEndHint")->text() ==
                        QStringLiteral("Press Ctrl+Alt+Shift+F12 to end capture");
            child<QLineEdit>(dialog, "edtNickname")->setText(QStringLiteral("Greeting"));
            child<QCheckBox>(dialog, "cbxDoubleAlt")->setChecked(true);
            child<QPushButton>(dialog, "btnStart")->click();
        });
        child<QPushButton>(picker, "CaptureKeyButton")->click();
        QVERIFY(hintRight);
        QVERIFY(!CaptureDialogOpen);
        QVERIFY(!picker.isVisible());
        QVERIFY(!picker.Accepted);
        QVERIFY(picker.CaptureChosen && picker.CaptureCountRaised && !picker.CaptureExisting);
        QCOMPARE(host.captures, 1);
        QCOMPARE(host.toNew, 1);
        QCOMPARE(host.outOfTheWay, 1);
        QCOMPARE(host.fills, 1);
        QVERIFY(host.releases.empty()); // the capture answers for the claim when it ends
        // The record to come, and the slot that already describes it (disabled until it is written).
        QCOMPARE(share->MacroCount, std::int32_t(2));
        QCOMPARE(int(current.HotKey), kCtrlAltShiftF12);
        QCOMPARE(current.Nickname.view(), std::string_view("Greeting"));
        QCOMPARE(int(current.Scope), int(ScopeGlobal));
        QCOMPARE(current.Enabled, std::uint8_t(1));
        QCOMPARE(int(share->HotKey[2]), kCtrlAltShiftF12);
        QCOMPARE(int(share->Scope[2]), int(ScopeGlobal));
        QCOMPARE(share->Enabled[2], std::uint8_t(0));
        QCOMPARE(config.Nickname[1], std::string("Greeting"));
        // The capture ends on that key.
        QCOMPARE(share->CaptureOn, std::uint8_t(1));
        QCOMPARE(int(share->CaptureSlot), 2);
        QCOMPARE(int(share->CaptureEndVK), 123);
        QVERIFY(share->CaptureEndMod1 && share->CaptureEndMod2 && share->CaptureEndMod3);
        QCOMPARE(share->CaptureOption, std::uint8_t(1));
    }

    void cancelledCaptureChangesNothing() {
        TAddNewHotKey picker(*share, config, current, host);
        picker.NewSlot = 1;
        open(picker);
        child<QListWidget>(picker, "KeyList")->setCurrentRow(kCtrlB);
        whenModal([](QWidget& dialog) { child<QPushButton>(dialog, "btnCancel")->click(); });
        child<QPushButton>(picker, "CaptureKeyButton")->click();
        QCOMPARE(share->MacroCount, std::int32_t(0));
        QCOMPARE(share->CaptureOn, std::uint8_t(0));
        QVERIFY(picker.CaptureChosen && !picker.CaptureCountRaised);
        QCOMPARE(host.releases, std::vector<std::uint32_t>{0});
        QCOMPARE(host.captures, 0);
    }

    // A recapture shows the macro's nickname, without the tag of a launch macro.
    void recaptureShowsTheNickname_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::addRow("plain") << "Signature"
                               << "Signature";
        QTest::addRow("launch") << "<LAUNCH:Notepad"
                                << "Notepad";
    }
    void recaptureShowsTheNickname() {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        setSlot(*share, 1, kCtrlA, ScopeWindow);
        current.Nickname = stored.toStdString();
        current.Scope = ScopeWindow;
        current.WindowTitle = "Notepad";
        current.TopMostOnly = 1;
        current.ClipboardMode = 1;
        TCaptureKeys dialog(*share, config, current, host);
        dialog.setWindowTitle(QStringLiteral("Recapture HotKey"));
        dialog.ExistingMacro = true;
        dialog.CaptureSlot = 1;
        dialog.show();
        QCOMPARE(child<QLineEdit>(dialog, "edtNickname")->text(), shown);
        child<QPushButton>(dialog, "btnStart")->click();
        QCOMPARE(share->MacroCount, std::int32_t(1)); // no new macro
        QVERIFY(!dialog.CountRaised && dialog.Started);
        QCOMPARE(host.toNew, 0);
        QCOMPARE(current.Nickname.view(), shown.toStdString());
        QVERIFY(host.releases.empty());
        // What the macro is bound to stays.
        QCOMPARE(int(current.Scope), int(ScopeWindow));
        QCOMPARE(current.WindowTitle.view(), std::string_view("Notepad"));
        QCOMPARE(current.TopMostOnly, std::uint8_t(1));
        QCOMPARE(current.ClipboardMode, std::uint8_t(1));
    }

    // ------------------------------------------------------------------ the copy and move dialog

    void copyRaisesTheMacroCount() {
        setSlot(*share, 1, kCtrlA, ScopeGlobal);
        current.HotKey = kCtrlA;
        current.Scope = ScopeGlobal;
        TCopyOrMove picker(*share, config, current, host);
        open(picker);
        QVERIFY(CopyMoveDialogOpen);
        QVERIFY(!child<QCheckBox>(picker, "TimedMacro")->isChecked());
        hookReports(kCtrlB);
        child<QPushButton>(picker, "OkButton")->click();
        QVERIFY(picker.Accepted);
        QCOMPARE(int(current.HotKey), kCtrlB);
        QCOMPARE(share->MacroCount, std::int32_t(2));
    }

    void globalConflictRefusesTheMove_data() {
        QTest::addColumn<bool>("move");
        QTest::addColumn<int>("scope");
        QTest::addColumn<bool>("refused");
        QTest::addRow("global moved") << true << int(ScopeGlobal) << true;
        QTest::addRow("global copied") << false << int(ScopeGlobal) << true;
        QTest::addRow("window-specific moved") << true << int(ScopeWindow) << false;
    }
    void globalConflictRefusesTheMove() {
        QFETCH(bool, move);
        QFETCH(int, scope);
        QFETCH(bool, refused);
        setSlot(*share, 1, kCtrlA, ScopeGlobal);
        setSlot(*share, 2, kCtrlB, static_cast<std::uint16_t>(scope));
        current.HotKey = kCtrlB;
        current.Scope = static_cast<std::uint16_t>(scope);
        TCopyOrMove picker(*share, config, current, host);
        picker.MoveMode = move;
        open(picker);
        QTest::keyClick(child<QLineEdit>(picker, "HotKeyEntry"), Qt::Key_A, Qt::ControlModifier);
        child<QPushButton>(picker, "OkButton")->click();
        QCOMPARE(picker.Accepted, !refused);
        QCOMPARE(share->MacroCount, std::int32_t(2 + (!refused && !move ? 1 : 0)));
        if (refused) {
            QCOMPARE(boxes->shown().size(), std::size_t(1));
            QCOMPARE(boxes->shown()[0].caption, std::string("Error"));
            QCOMPARE(boxes->shown()[0].text, globalConflictText(move));
            QCOMPARE(int(current.HotKey), kCtrlB);
            QVERIFY(picker.isVisible());
        } else {
            QCOMPARE(int(current.HotKey), kCtrlA);
        }
    }

    void reservedQuestionOfTheCopyDialog() {
        desk.setHeldByOthers(kWinLKeys, true);
        current.Scope = ScopeWindow;
        TCopyOrMove picker(*share, config, current, host);
        picker.MoveMode = true;
        open(picker);
        hookReports(kWinL);
        boxes->setNextAnswer(IDYES);
        child<QPushButton>(picker, "OkButton")->click();
        QCOMPARE(boxes->shown()[0].text, reservedKeyQuestion(kWinL, "the desktop", "\n\r"));
        QVERIFY(picker.Accepted);
        QCOMPARE(share->MacroCount, std::int32_t(0)); // a move adds nothing
    }

    void timedMacroOpensOnItsSchedule() {
        current.HotKey = kTimedMacroCode;
        DefaultTimer(current, QDate(2024, 3, 1));
        TCopyOrMove picker(*share, config, current, host);
        open(picker);
        auto* timed = child<QCheckBox>(picker, "TimedMacro");
        QVERIFY(timed->isChecked());
        QVERIFY(child<QWidget>(picker, "frmeSched")->isVisible());
        // Turned into a keyed macro and back: the choice is emptied.
        hookReports(kCtrlB);
        QVERIFY(!timed->isChecked());
        timed->click();
        QCOMPARE(child<QLineEdit>(picker, "HotKeyEntry")->text(), QString());
        QCOMPARE(selectedRow(picker), -1);
        child<QPushButton>(picker, "OkButton")->click();
        QCOMPARE(current.HotKey, kTimedMacroCode);
        MacroRecord own{};
        DefaultTimer(own, QDate(2024, 3, 1));
        QCOMPARE(double(current.WindowStartDate), double(own.WindowStartDate)); // its own, not a new default
    }
};

QTEST_MAIN(TestHotKeyPicker)
#include "tst_hot_key_picker.moc"
