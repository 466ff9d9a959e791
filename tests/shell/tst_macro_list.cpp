// The main window's list: which macros it shows and in what order. Ties end where the list's own
// quicksort leaves them (users have always seen that order), so the expected orders below were worked
// through by hand for this fixture.

#include "shell/macro_list.h"
#include "store/hot_keys.h"

#include <QTest>
#include <QTreeView>

using namespace vx;

Q_DECLARE_METATYPE(std::vector<int>)

namespace {

struct Fixture {
    std::unique_ptr<HookShare> share = std::make_unique<HookShare>();
    std::unique_ptr<ConfigRec> config = std::make_unique<ConfigRec>();

    // slot: nickname, hot-key code, scope, window title, drag position, category
    void add(int slot, const char* nickname, std::uint16_t code, std::uint16_t scope, const char* title,
             int position, int category) {
        share->MacroCount = std::max<int>(share->MacroCount, slot);
        config->Nickname[static_cast<std::size_t>(slot - 1)] = nickname;
        config->ListPosition[static_cast<std::size_t>(slot - 1)] = position;
        share->HotKey[slot] = code;
        share->Scope[slot] = scope;
        share->WinTitle[slot] = title;
        share->Enabled[slot] = 1;
        share->Category[slot] = category;
    }
    Fixture() {
        add(1, "beta", 0, ScopeGlobal, "", 30, 1);             // Ctrl+A
        add(2, "Alpha", 10000, ScopeWindow, "Notepad", 10, 2); // timed
        add(3, "alpha", 721, ScopeWindow, "calc", 20, 1);      // Space
        add(4, "Gamma", 10000, ScopeGlobal, "", 20, 2);        // timed
        add(5, "beta", 288, ScopeWindow, "Notepad", 5, 1);     // F1
    }
    std::vector<int> rows() {
        RowTable table{};
        const FillResult result = FillRowTable(*share, *config, table);
        return std::vector<int>(table.begin() + 1, table.begin() + 1 + result.rows);
    }
};

} // namespace

class TestMacroList : public QObject {
    Q_OBJECT

private slots:
    void sortOrders_data() {
        QTest::addColumn<int>("method");
        QTest::addColumn<bool>("reverse");
        QTest::addColumn<std::vector<int>>("slots");
        using V = std::vector<int>;
        QTest::addRow("order entered") << 1 << false << V{1, 2, 3, 4, 5};
        QTest::addRow("hot key, timed first") << 2 << false << V{4, 2, 1, 5, 3};
        QTest::addRow("hot key, timed last") << 3 << false << V{1, 5, 3, 2, 4};
        QTest::addRow("window, global first") << 4 << false << V{4, 1, 3, 5, 2};
        QTest::addRow("window, global last") << 5 << false << V{3, 5, 2, 4, 1};
        QTest::addRow("nickname") << 6 << false << V{3, 2, 5, 1, 4};
        QTest::addRow("nickname reversed") << 6 << true << V{4, 5, 1, 2, 3};
        QTest::addRow("window alphabetical") << 7 << false << V{4, 1, 3, 5, 2};
        QTest::addRow("drag and drop order") << 8 << false << V{5, 2, 4, 3, 1};
        QTest::addRow("reverse ignored by hot key") << 2 << true << V{4, 2, 1, 5, 3};
        QTest::addRow("reverse ignored by drag order") << 8 << true << V{5, 2, 4, 3, 1};
        QTest::addRow("zero sorts as entered") << 0 << false << V{1, 2, 3, 4, 5};
        QTest::addRow("nine sorts as entered") << 9 << false << V{1, 2, 3, 4, 5};
    }

    void sortOrders() {
        QFETCH(int, method);
        QFETCH(bool, reverse);
        Fixture f;
        f.config->SortMethod = static_cast<std::uint16_t>(method);
        f.config->ReverseSort = reverse;
        QTEST(f.rows(), "slots");
    }

    void categoryAndRecycleBin() {
        Fixture f;
        f.share->InRecycleBin[2] = 1;
        f.share->DeletedForGood[5] = 1;
        f.config->LastCategory = 1;
        RowTable table{};
        FillResult result = FillRowTable(*f.share, *f.config, table);
        QCOMPARE(result.rows, 2);
        QCOMPARE(table[1], 1);
        QCOMPARE(table[2], 3);
        QVERIFY2(result.recycleBinNotEmpty, "a recycled macro of another category still counts");
        f.config->LastCategory = 3;
        result = FillRowTable(*f.share, *f.config, table);
        QCOMPARE(result.rows, 0);
        QCOMPARE(macroCountText(result.rows), u"0 Macros"_qs);
        QCOMPARE(macroCountText(1), u"1 Macro"_qs);
    }

    void modelReadsTheSharedBlock() {
        Fixture f;
        f.share->Enabled[3] = 0;
        MacroListModel model(*f.share, *f.config);
        model.FillList();
        QCOMPARE(model.rowCount(), 5);
        QCOMPARE(model.data(model.index(0, 0), Qt::DisplayRole).toString(), u"Ctrl+A"_qs);
        QCOMPARE(model.data(model.index(1, 0), Qt::DisplayRole).toString(), u"Timed Macro"_qs);
        QCOMPARE(model.data(model.index(0, 2), Qt::DisplayRole).toString(), u"GLOBAL"_qs);
        QCOMPARE(model.data(model.index(1, 2), Qt::DisplayRole).toString(), u"Notepad"_qs);
        // No copy: a change in the shared block shows at once.
        f.config->Nickname[0] = "renamed";
        QCOMPARE(model.data(model.index(0, 1), Qt::DisplayRole).toString(), u"renamed"_qs);
        QVERIFY(model.data(model.index(2, 0), Qt::FontRole).value<QFont>().italic());
        QVERIFY(!(model.flags(model.index(0, 0)) & Qt::ItemIsEditable));
        QVERIFY(!model.data(model.index(7, 0), Qt::DisplayRole).isValid());
    }

    // A cell too narrow for its text has the whole text as its tool tip; a timed macro's row has its
    // schedule. As first set up, the HotKey column fits every name whole.
    void cellToolTips() {
        Fixture f;
        f.share->HotKey[1] = *hotKeyCodeOf("Ctrl+Alt+Shift+A"); // the longest kind of name
        MacroListModel model(*f.share, *f.config);
        model.setScheduleDescriber(
            [](int slot) { return u"Run at 9:00:00 AM every %1 day(s)"_qs.arg(slot); });
        model.FillList();
        QTreeView view; // as the main window sets it up
        view.setModel(&model);
        view.setRootIsDecorated(false);
        MacroListDelegate delegate;
        view.setItemDelegate(&delegate);
        view.resize(600, 300);
        view.setColumnWidth(0, 100);
        view.setColumnWidth(1, 150);
        const auto tipOf = [&](int row, int column) {
            QStyleOptionViewItem option;
            option.initFrom(&view);
            option.rect = view.visualRect(model.index(row, column));
            return delegate.toolTipFor(option, model.index(row, column));
        };
        const QString name = model.data(model.index(0, 0), Qt::DisplayRole).toString();
        QCOMPARE(name, u"Ctrl+Alt+Shift+A"_qs);
        QCOMPARE(tipOf(0, 0), name);                                   // cut
        QCOMPARE(tipOf(0, 1), QString());                              // "beta" fits
        QCOMPARE(tipOf(1, 1), u"Run at 9:00:00 AM every 2 day(s)"_qs); // a timed macro
        view.setColumnWidth(0, hotKeyColumnWidth(view.fontMetrics()));
        QCOMPARE(tipOf(0, 0), QString());
        for (std::uint16_t code = 0; code < kHotKeyCount; ++code) {
            f.share->HotKey[1] = code;
            QVERIFY2(tipOf(0, 0).isEmpty(),
                     qPrintable(model.data(model.index(0, 0), Qt::DisplayRole).toString()));
        }
        view.setColumnWidth(1, 20);
        QCOMPARE(tipOf(1, 1), u"Alpha\nRun at 9:00:00 AM every 2 day(s)"_qs);
    }
};

QTEST_MAIN(TestMacroList)
#include "tst_macro_list.moc"
