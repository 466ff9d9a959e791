// The hot keys the hook library reports as held by another program (the desktop keeps them): the notice
// that names the keys macros use, once for each key however often the hook reports it, held back while a
// macro plays.

#include "platform/sim/sim_desktop.h"
#include "shell/refused_hot_keys.h"
#include "store/hot_keys.h"
#include "tests/support/scripted_message_boxes.h"

#include <QTest>

#include <functional>
#include <memory>
#include <utility>

using namespace vx;

namespace {

constexpr int kAltF4 = 87, kCtrlUp = 500, kCtrlAltUp = 505, kCtrlAltShiftX = 283;
// A step of a row: a report (code, held), or a wait for the next box.
constexpr int kWaitForBox = -1;
int report(int code, bool held) {
    return code * 2 + (held ? 1 : 0);
}

// Records the boxes and lets a test act while one is up, as the hook's messages come in then.
class Boxes final : public MessageBoxPresenter {
public:
    Boxes() { installMessageBoxPresenter(this); }
    ~Boxes() override { installMessageBoxPresenter(nullptr); }
    Boxes(const Boxes&) = delete;
    Boxes& operator=(const Boxes&) = delete;
    int show(WindowHandle, std::string_view text, std::string_view caption, std::uint32_t flags) override {
        shown.push_back({std::string(text), std::string(caption), flags});
        if (whileUp)
            std::exchange(whileUp, nullptr)();
        return IDOK;
    }
    std::vector<test::ShownBox> shown;
    std::function<void()> whileUp;
};

} // namespace

class TestRefusedHotKeys : public QObject {
    Q_OBJECT

    std::unique_ptr<HookShare> share;
    std::unique_ptr<Boxes> boxes;
    bool playing = false;
    int asked = 0;
    std::unique_ptr<RefusedHotKeys> refused;

    void inUse(std::initializer_list<int> codes) {
        for (int code : codes)
            share->HotKeyInUse[static_cast<std::size_t>(code)] = 1;
    }
    std::string notice(std::initializer_list<int> codes) {
        std::vector<std::uint16_t> list;
        for (int code : codes)
            list.push_back(static_cast<std::uint16_t>(code));
        return refusedHotKeysNotice(list);
    }

private slots:
    void init() {
        sim::desktop().reset();
        share = std::make_unique<HookShare>();
        boxes = std::make_unique<Boxes>();
        playing = false;
        asked = 0;
        refused = std::make_unique<RefusedHotKeys>(
            *share,
            [this] {
                ++asked;
                return !playing;
            },
            [] { return WindowHandle(0x77); });
    }
    void cleanup() {
        refused.reset();
        boxes.reset();
    }

    void noticeTexts() {
        QCOMPARE(notice({kCtrlAltUp}),
                 std::string(
                     "Ctrl+Alt+Up Arrow is held by the desktop: another program takes this key for itself, "
                     "so macros on it cannot play.\r\nChoose another hot key for them, or free the key in "
                     "the program that holds it."));
        QCOMPARE(
            notice({kAltF4, kCtrlAltUp}),
            std::string("These hot keys are held by the desktop: other programs take them for themselves, so "
                        "macros on them cannot play.\r\nAlt+F4\r\nCtrl+Alt+Up Arrow\r\nChoose other hot keys "
                        "for them, or free the keys in the programs that hold them."));
    }

    // Each row's reports and boxes, then a report of a fresh key as the last word: its box comes alone, so
    // nothing of the row was left waiting.
    void reportsAndNotices_data() {
        QTest::addColumn<QList<int>>("steps");
        QTest::addColumn<QList<int>>("inUse");
        QTest::addColumn<QList<QList<int>>>("notices"); // the keys each box names
        QTest::addRow("a macro's key") << QList<int>{report(kCtrlAltUp, true)} << QList<int>{kCtrlAltUp}
                                       << QList<QList<int>>{{kCtrlAltUp}};
        QTest::addRow("the activation key, no macro's")
            << QList<int>{report(kCtrlUp, true)} << QList<int>{} << QList<QList<int>>{};
        QTest::addRow("two keys from one change of the grabs")
            << QList<int>{report(kCtrlAltUp, true), report(kAltF4, true)} << QList<int>{kCtrlAltUp, kAltF4}
            << QList<QList<int>>{{kAltF4, kCtrlAltUp}};
        QTest::addRow("taken, then refused again: told once")
            << QList<int>{report(kCtrlAltUp, true), kWaitForBox, report(kCtrlAltUp, false),
                          report(kCtrlAltUp, true)}
            << QList<int>{kCtrlAltUp} << QList<QList<int>>{{kCtrlAltUp}};
        QTest::addRow("taken again before the notice")
            << QList<int>{report(kCtrlAltUp, true), report(kCtrlAltUp, false)} << QList<int>{kCtrlAltUp}
            << QList<QList<int>>{};
        QTest::addRow("a code beyond the table")
            << QList<int>{report(kHotKeyCount, true)} << QList<int>{} << QList<QList<int>>{};
    }
    void reportsAndNotices() {
        QFETCH(QList<int>, steps);
        QFETCH(QList<int>, inUse);
        QFETCH(QList<QList<int>>, notices);
        for (int code : inUse)
            share->HotKeyInUse[static_cast<std::size_t>(code)] = 1;
        share->HotKeyInUse[kCtrlAltShiftX] = 1;
        std::size_t waited = 0;
        for (int step : steps) {
            if (step == kWaitForBox) {
                ++waited;
                QTRY_COMPARE(boxes->shown.size(), waited);
                continue;
            }
            refused->hookReport(static_cast<WParam>(step / 2), step % 2);
        }
        QTRY_COMPARE(boxes->shown.size(), std::size_t(notices.size()));
        refused->hookReport(kCtrlAltShiftX, 1);
        QTRY_COMPARE(boxes->shown.size(), std::size_t(notices.size() + 1));
        for (qsizetype i = 0; i < notices.size(); ++i) {
            std::vector<std::uint16_t> keys(notices[i].begin(), notices[i].end());
            QCOMPARE(boxes->shown[std::size_t(i)].text, refusedHotKeysNotice(keys));
            QCOMPARE(boxes->shown[std::size_t(i)].caption, std::string("Vexaro"));
            QCOMPARE(boxes->shown[std::size_t(i)].flags, mb::Ok | mb::IconWarning);
        }
        QCOMPARE(boxes->shown.back().text, notice({kCtrlAltShiftX}));
        // What the picker learns: the keys held now, as the last report of each said.
        HotKeySet held;
        held.set(kCtrlAltShiftX);
        for (int step : steps)
            if (step != kWaitForBox && step / 2 < kHotKeyCount)
                held[static_cast<std::size_t>(step / 2)] = step % 2 == 1;
        QVERIFY(refused->refused() == held);
    }

    // While a macro plays, a box would take the keys it types: the notice waits for its end.
    void heldBackWhileAMacroPlays() {
        inUse({kCtrlAltUp});
        playing = true;
        refused->hookReport(kCtrlAltUp, 1);
        QTRY_VERIFY(asked >= 2); // asked, and asked again later
        QVERIFY(boxes->shown.empty());
        playing = false;
        QTRY_COMPARE(boxes->shown.size(), std::size_t(1));
        QCOMPARE(boxes->shown[0].text, notice({kCtrlAltUp}));
    }

    // A key refused while the box is up gets a box of its own after it.
    void keyRefusedWhileTheBoxIsUp() {
        inUse({kCtrlAltUp, kAltF4});
        boxes->whileUp = [this] {
            refused->hookReport(kAltF4, 1);
        };
        refused->hookReport(kCtrlAltUp, 1);
        QTRY_COMPARE(boxes->shown.size(), std::size_t(2));
        QCOMPARE(boxes->shown[0].text, notice({kCtrlAltUp}));
        QCOMPARE(boxes->shown[1].text, notice({kAltF4}));
    }
};

QTEST_MAIN(TestRefusedHotKeys)
#include "tst_refused_hot_keys.moc"
