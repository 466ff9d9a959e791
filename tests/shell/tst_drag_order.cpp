// The drag-and-drop order of the macro list: rows dropped within the list in the main window, with the
// positions checked in the file's bytes, and the refusals.

#include "shell/drag_order.h"
#include "tests/shell/main_window_fixture.h"

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>

using namespace vx;
using namespace vx::test;

class TestDragOrder : public QObject {
    Q_OBJECT

    std::unique_ptr<MainWindowFixture> fx;

    // Macros a to e at positions 0 to 4, in categories as given.
    static std::vector<FixtureMacro> fiveMacros(std::vector<std::uint32_t> categories = {0, 0, 0, 0, 0}) {
        std::vector<FixtureMacro> macros;
        for (int i = 0; i < 5; ++i) {
            macros.push_back(
                fixtureMacro(QByteArray(1, char('a' + i)), categories[static_cast<std::size_t>(i)]));
            macros.back().listPosition = static_cast<std::uint32_t>(i);
        }
        return macros;
    }
    static const std::vector<FixtureCategory>& oneCategory() {
        static const std::vector<FixtureCategory> categories{{"Work", 1}};
        return categories;
    }

    // Drags the selected rows from the list and drops them at a point of its viewport; false when the
    // list refused the drag.
    bool dropAt(const QPoint& at) {
        QAbstractItemModel* model = fx->list()->model();
        std::unique_ptr<QMimeData> data(model->mimeData(fx->list()->selectionModel()->selectedRows()));
        QWidget* viewport = fx->list()->viewport();
        QDragEnterEvent enter(at, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &enter);
        QDragMoveEvent move(at, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
        if (!move.isAccepted())
            return false;
        QDropEvent drop(at, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &drop);
        return drop.isAccepted();
    }
    QPoint rowPoint(int row) const {
        return fx->list()->visualRect(fx->list()->model()->index(row, 0)).center();
    }

private slots:
    void init() { fx = std::make_unique<MainWindowFixture>(); }
    void cleanup() { fx.reset(); }

    void droppedRowOrder_data() {
        QTest::addColumn<int>("rows");
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<int>("target");
        QTest::addColumn<QList<int>>("order");
        QTest::addRow("one row to the top") << 5 << QList<int>{3} << 0 << QList<int>{3, 0, 1, 2, 4};
        QTest::addRow("one row down") << 5 << QList<int>{0} << 3 << QList<int>{1, 2, 0, 3, 4};
        QTest::addRow("two rows to the end") << 5 << QList<int>{0, 1} << 5 << QList<int>{2, 3, 4, 0, 1};
        QTest::addRow("three scattered rows") << 5 << QList<int>{0, 2, 4} << 1 << QList<int>{0, 2, 4, 1, 3};
        QTest::addRow("onto a selected row") << 5 << QList<int>{1, 2} << 2 << QList<int>{0, 1, 2, 3, 4};
        QTest::addRow("every row") << 3 << QList<int>{0, 1, 2} << 1 << QList<int>{0, 1, 2};
    }
    void droppedRowOrder() {
        QFETCH(int, rows);
        QFETCH(QList<int>, selected);
        QFETCH(int, target);
        QFETCH(QList<int>, order);
        const std::vector<int> result = vx::droppedRowOrder(rows, {selected.begin(), selected.end()}, target);
        QCOMPARE(QList<int>(result.begin(), result.end()), order);
    }

    void dropRenumbersTheListInTheFile_data() {
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<int>("target"); // a row, or -1: below the last row
        QTest::addColumn<QString>("shown");
        QTest::addRow("one row onto row 0") << QList<int>{3} << 0 << u"dabce"_qs;
        QTest::addRow("two rows below the last") << QList<int>{0, 1} << -1 << u"cdeab"_qs;
        // Three rows: each goes exactly where it was dropped, none ties with a row it passed.
        QTest::addRow("three rows onto row 1") << QList<int>{0, 2, 4} << 1 << u"acebd"_qs;
    }
    void dropRenumbersTheListInTheFile() {
        QFETCH(QList<int>, selected);
        QFETCH(int, target);
        QFETCH(QString, shown);
        QVERIFY(fx->start(fileWith({}, fiveMacros()).bytes, [](ConfigRec& c) { c.SortMethod = 8; }));
        QCOMPARE(fx->listed().join(QString()), u"abcde"_qs);
        fx->list()->selectionModel()->clearSelection();
        for (const int row : selected)
            fx->list()->selectionModel()->select(fx->list()->model()->index(row, 0),
                                                 QItemSelectionModel::Select | QItemSelectionModel::Rows);
        const QPoint at = target >= 0 ? rowPoint(target) : QPoint(5, fx->list()->viewport()->height() - 2);
        QVERIFY(dropAt(at));
        QTRY_COMPARE(fx->listed().join(QString()), shown);
        std::vector<FixtureMacro> macros = fiveMacros();
        for (int row = 0; row < shown.size(); ++row)
            macros[static_cast<std::size_t>(shown[row].toLatin1() - 'a')].listPosition =
                static_cast<std::uint32_t>(row);
        VX_COMPARE_BYTES(fx->bytes(), fileWith({}, macros).bytes);
        // The dropped rows stay selected.
        QCOMPARE(fx->list()->selectionModel()->selectedRows().size(), selected.size());
    }

    void equalPositionsAreRenumberedAsShown() {
        // A file whose macros were never dragged: all at 0, shown in the order the sort leaves ties.
        std::vector<FixtureMacro> macros = fiveMacros();
        for (FixtureMacro& m : macros)
            m.listPosition = 0;
        QVERIFY(fx->start(fileWith({}, macros).bytes, [](ConfigRec& c) { c.SortMethod = 8; }));
        const QString before = fx->listed().join(QString());
        fx->selectRows({4});
        QVERIFY(dropAt(rowPoint(1)));
        QString expected;
        for (const int row : vx::droppedRowOrder(5, {4}, 1))
            expected += before[row];
        QTRY_COMPARE(fx->listed().join(QString()), expected);
        for (int row = 0; row < 5; ++row)
            macros[static_cast<std::size_t>(expected[row].toLatin1() - 'a')].listPosition =
                static_cast<std::uint32_t>(row);
        VX_COMPARE_BYTES(fx->bytes(), fileWith({}, macros).bytes);
    }

    void onlyTheListedRowsAreRenumbered() {
        // b, d and e are in "Work", which the list shows; a and c keep their places.
        std::vector<FixtureMacro> macros = fiveMacros({0, 1, 0, 1, 1});
        QVERIFY(fx->start(fileWith(oneCategory(), macros).bytes, [](ConfigRec& c) {
            c.SortMethod = 8;
            c.LastCategory = 1;
        }));
        QCOMPARE(fx->listed().join(QString()), u"bde"_qs);
        fx->selectRows({2});
        QVERIFY(dropAt(rowPoint(0)));
        QTRY_COMPARE(fx->listed().join(QString()), u"ebd"_qs);
        macros[4].listPosition = 0;
        macros[1].listPosition = 1;
        macros[3].listPosition = 2;
        VX_COMPARE_BYTES(fx->bytes(), fileWith(oneCategory(), macros).bytes);
    }

    void dragIsRefused_data() {
        QTest::addColumn<int>("sort");
        QTest::addColumn<bool>("browse");
        QTest::addRow("another sort order") << 1 << false;
        QTest::addRow("browse mode") << 8 << true;
    }
    void dragIsRefused() {
        QFETCH(int, sort);
        QFETCH(bool, browse);
        TMainWin::StartOptions options;
        if (browse)
            options.commandLine.params.push_back({CommandParam::BrowseMode, {}, 0});
        QVERIFY(fx->start(
            fileWith({}, fiveMacros()).bytes,
            [sort](ConfigRec& c) { c.SortMethod = static_cast<std::uint16_t>(sort); }, options));
        const QByteArray before = fx->bytes();
        fx->selectRows({3});
        QVERIFY(!dropAt(rowPoint(0)));
        QCOMPARE(fx->listed().join(QString()), u"abcde"_qs);
        VX_COMPARE_BYTES(fx->bytes(), before);
    }
};

QTEST_MAIN(TestDragOrder)
#include "tst_drag_order.moc"
