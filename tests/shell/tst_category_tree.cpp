// The category pane of the main window driven as a user drives it: the tree as the file holds it (a
// cycle included), filtering the list, new, rename and delete with their refusals, moving categories and
// macros by drag and drop, the browse modes; every change checked in the file's bytes.

#include "editor/category_nodes.h"
#include "editor/move_to_category.h"
#include "shell/category_tree.h"
#include "shell/macro_list.h"
#include "tests/shell/main_window_fixture.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

using namespace vx;
using namespace vx::test;

namespace {

// The texts of a node's children in the order shown, each followed by its own children in brackets.
QString shape(const QTreeWidgetItem* node) {
    QStringList parts;
    for (int i = 0; i < node->childCount(); ++i) {
        const QTreeWidgetItem* child = node->child(i);
        parts << (child->childCount() ? child->text(0) + QLatin1Char('[') + shape(child) + QLatin1Char(']')
                                      : child->text(0));
    }
    return parts.join(QLatin1Char(','));
}

} // namespace

class TestCategoryTree : public QObject {
    Q_OBJECT

    std::unique_ptr<MainWindowFixture> fx;
    // A(1) holds B(2), which holds C(3); D(4) stands beside A. Macros: one in A, one in C, one in D and
    // one unassigned.
    const std::vector<FixtureCategory> tree4{{"A", 1}, {"B", 2, 1}, {"C", 3, 2}, {"D", 4}};
    const std::vector<FixtureMacro> macros4{fixtureMacro("in A", 1), fixtureMacro("in C", 3),
                                            fixtureMacro("in D", 4), fixtureMacro("loose", 0)};

    QTreeWidget* tree() const { return fx->window->findChild<QTreeWidget*>(QStringLiteral("tvwCats")); }
    CategoryTree& pane() const { return fx->window->categories(); }
    QTreeWidgetItem* node(std::int32_t id) const { return findCategoryNode(*tree(), id); }
    QAction* action(const char* name) const {
        return fx->window->findChild<QAction*>(QString::fromLatin1(name));
    }
    void startWithFour(const std::function<void(ConfigRec&)>& setUp = {}) {
        QVERIFY(fx->start(fileWith(tree4, macros4).bytes, setUp));
    }

private slots:
    void init() { fx = std::make_unique<MainWindowFixture>(); }
    void cleanup() { fx.reset(); }

    void treeShowsTheFileSortedAndFiltersTheList() {
        QVERIFY(fx->start(
            fileWith({{"beta", 1}, {"Zulu", 2}, {"alpha", 3}, {"Child", 4, 2}, {"*unassigned* too", 5}},
                     {fixtureMacro("one", 2), fixtureMacro("two", 4), fixtureMacro("three", 2)})
                .bytes,
            [](ConfigRec& c) { c.LastCategory = 2; }));
        // Upper-cased byte order ("*" sorts first), "*Unassigned*" last whatever its neighbours.
        QCOMPARE(shape(tree()->invisibleRootItem()),
                 u"All Categories[*unassigned* too,alpha,beta,Zulu[Child],*Unassigned*]"_qs);
        // The saved category is selected again and filters the list; macros of its children are not in it.
        QCOMPARE(categoryIdOf(tree()->currentItem()), 2);
        QCOMPARE(fx->listed(), (QStringList{u"one"_qs, u"three"_qs}));
        QCOMPARE(fx->window->findChild<QLabel*>(u"sbrMainCount"_qs)->text(), u"2 Macros"_qs);
        QVERIFY(action("tbtnDelCat")->isEnabled());

        tree()->setCurrentItem(node(1));
        QCOMPARE(fx->config.LastCategory, 1);
        QCOMPARE(fx->listed(), QStringList());
        QCOMPARE(fx->window->findChild<QLabel*>(u"sbrMainCount"_qs)->text(), u"0 Macros"_qs);
        tree()->setCurrentItem(node(kUnassigned));
        QVERIFY(!action("tbtnDelCat")->isEnabled());
        QVERIFY(!action("mnuCatRename")->isEnabled());
        tree()->setCurrentItem(node(kAllCategories));
        QCOMPARE(fx->config.LastCategory, -1);
        QCOMPARE(fx->listed().size(), 3);
    }

    void aSavedCategoryThatIsGoneSelectsTheRoot() {
        startWithFour([](ConfigRec& c) { c.LastCategory = 77; });
        QCOMPARE(tree()->currentItem(), tree()->topLevelItem(0));
        QCOMPARE(fx->config.LastCategory, -1);
        QCOMPARE(fx->listed().size(), 4);
    }

    void aCycleInTheFileShowsAsATree() {
        // 1 and 2 are each other's parent, 3 hangs under 1: the tree comes up and shows all of them.
        const FileBytes file =
            fileWith({{"One", 1, 2}, {"Two", 2, 1}, {"Three", 3, 1}}, {fixtureMacro("m", 3)});
        QVERIFY(fx->start(file.bytes));
        QCOMPARE(shape(tree()->invisibleRootItem()), u"All Categories[One[Three,Two],*Unassigned*]"_qs);
        // The file holds the broken cycle, so the next start reads a tree.
        VX_COMPARE_BYTES(
            fx->bytes(),
            fileWith({{"One", 1, -1}, {"Two", 2, 1}, {"Three", 3, 1}}, {fixtureMacro("m", 3)}).bytes);

        // The tree itself never loops over a cycle it is given.
        std::vector<CategoryRec> cyclic(2);
        cyclic[0].Name = std::string_view("X");
        cyclic[0].Id = 1;
        cyclic[0].ParentId = 2;
        cyclic[1].Name = std::string_view("Y");
        cyclic[1].Id = 2;
        cyclic[1].ParentId = 1;
        QTreeWidget bare;
        FillCategoryTree(bare, cyclic, QIcon());
        QCOMPARE(shape(bare.invisibleRootItem()), u"All Categories[*Unassigned*]"_qs);
    }

    void newCategoryGoesUnderTheSelectedNode_data() {
        QTest::addColumn<int>("selected"); // -2: nothing selected
        QTest::addColumn<int>("parent");
        QTest::addRow("nothing selected") << -2 << -1;
        QTest::addRow("the root") << -1 << -1;
        QTest::addRow("*Unassigned*") << 0 << -1;
        QTest::addRow("a category") << 2 << 2;
    }
    void newCategoryGoesUnderTheSelectedNode() {
        QFETCH(int, selected);
        QFETCH(int, parent);
        startWithFour();
        tree()->setCurrentItem(selected == -2 ? nullptr : node(selected));
        action("tbtnNewCat")->trigger();
        std::vector<FixtureCategory> expected = tree4;
        expected.push_back({"New Category", 5, parent});
        VX_COMPARE_BYTES(fx->bytes(), fileWith(expected, macros4).bytes);
        QCOMPARE(categoryIdOf(tree()->currentItem()), 5);
        QCOMPARE(fx->config.LastCategory, 5);
        QCOMPARE(categoryIdOf(tree()->currentItem()->parent()), parent);
    }

    void newCategoryIsNamedInPlace() {
        startWithFour();
        fx->window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(fx->window.get()));
        tree()->setCurrentItem(node(4));
        action("mnuCatNew")->trigger();
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(editor);
        QCOMPARE(editor->text(), u"New Category"_qs);
        editor->selectAll();
        QTest::keyClicks(editor, u"Work"_qs);
        QTest::keyClick(editor, Qt::Key_Return);
        std::vector<FixtureCategory> expected = tree4;
        expected.push_back({"Work", 5, 4});
        QTRY_COMPARE(firstDifference(fx->bytes(), fileWith(expected, macros4).bytes), QByteArray("same"));
        QCOMPARE(node(5)->text(0), u"Work"_qs);
        QCOMPARE(categoryIdOf(tree()->currentItem()), 5);
    }

    void theDeleteKeyDeletesTheSelectedCategory() {
        startWithFour([](ConfigRec& c) { c.LastCategory = 4; });
        fx->boxes.setNextAnswer(IDYES);
        QTest::keyClick(tree(), Qt::Key_Delete);
        QCOMPARE(fx->boxes.shown().size(), std::size_t(1));
        QCOMPARE(shape(tree()->invisibleRootItem()), u"All Categories[A[B[C]],*Unassigned*]"_qs);
    }

    void rename_data() {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QByteArray>("stored"); // empty: nothing changes
        QTest::addColumn<QString>("box");       // caption, text
        QTest::addRow("plain") << 4 << u"Dee"_qs << QByteArray("Dee") << QString();
        QTest::addRow("30 characters cut to 25")
            << 4 << u"abcdefghijklmnopqrstuvwxyz1234"_qs << QByteArray("abcdefghijklmnopqrstuvwxy")
            << u"Category Too Long|The category, \"abcdefghijklmnopqrstuvwxyz1234\", has more than 25 "
               u"characters."
               "\r\nIt will be truncated to \"abcdefghijklmnopqrstuvwxy\"."_qs;
        QTest::addRow("30 characters with accents cut to 25")
            << 4 << u"Grüße aus Zürich und Köln!"_qs + u"1234"_qs
            << QByteArray("Gr\xfc\xdf"
                          "e aus Z\xfcrich und K\xf6ln")
            << u"Category Too Long|The category, \"Grüße aus Zürich und Köln!1234\", has more than 25 "
               u"characters.\r\nIt will be truncated to \"Grüße aus Zürich und Köln\"."_qs;
        QTest::addRow("a sibling's name")
            << 4 << u"A"_qs << QByteArray() << u"Rename Error|You already have a node with that name."_qs;
        QTest::addRow("a sibling's name in other case") << 4 << u"a"_qs << QByteArray("a") << QString();
        QTest::addRow("a name used under another parent") << 3 << u"D"_qs << QByteArray("D") << QString();
        QTest::addRow("blank") << 4 << u"   "_qs << QByteArray() << QString();
        QTest::addRow("a long name that ends as a sibling's")
            << 1 << u"Dabcdefghijklmnopqrstuvwxyz"_qs << QByteArray("Dabcdefghijklmnopqrstuvwx")
            << u"Category Too Long|The category, \"Dabcdefghijklmnopqrstuvwxyz\", has more than 25 "
               u"characters."
               "\r\nIt will be truncated to \"Dabcdefghijklmnopqrstuvwx\"."_qs;
    }
    void rename() {
        QFETCH(int, id);
        QFETCH(QString, typed);
        QFETCH(QByteArray, stored);
        QFETCH(QString, box);
        startWithFour();
        const QByteArray before = fx->bytes();
        pane().tvwCatsEdited(id, typed);
        if (box.isEmpty()) {
            QVERIFY(fx->boxes.shown().empty());
        } else {
            QCOMPARE(fx->boxes.shown().size(), std::size_t(1));
            QCOMPARE(QString::fromStdString(fx->boxes.shown()[0].caption) + u'|' +
                         fx->boxes.shown()[0].seen(),
                     box);
        }
        if (stored.isEmpty()) {
            VX_COMPARE_BYTES(fx->bytes(), before);
            return;
        }
        std::vector<FixtureCategory> expected = tree4;
        expected[static_cast<std::size_t>(id - 1)].name = stored;
        VX_COMPARE_BYTES(fx->bytes(), fileWith(expected, macros4).bytes);
        QCOMPARE(node(id)->text(0), QString::fromLatin1(stored));
        QCOMPARE(categoryIdOf(tree()->currentItem()), id);
        QCOMPARE(fx->config.LastCategory, id);
    }

    void deleteTakesTheSubtreeAndKeepsTheMacros() {
        startWithFour([](ConfigRec& c) { c.LastCategory = 1; });
        const QByteArray before = fx->bytes();
        fx->boxes.setNextAnswer(IDNO);
        action("tbtnDelCat")->trigger();
        QCOMPARE(fx->boxes.shown().back().caption, std::string("Confirm Delete"));
        QCOMPARE(
            fx->boxes.shown().back().text,
            std::string("Are you sure you want to delete this category and the categories beneath it?\r\n"
                        "Note: Your hotkeys will NOT be deleted."));
        VX_COMPARE_BYTES(fx->bytes(), before);

        fx->boxes.setNextAnswer(IDYES);
        action("mnuCatDelete")->trigger();
        std::vector<FixtureMacro> macros = macros4;
        macros[0].category = macros[1].category = 0;
        FileBytes expected = fileWith({{"D", 4}}, macros);
        // The table shrank: the bytes it left behind the last record stay until the next purge.
        expected.raw(expected.bytes.size(), before.mid(expected.bytes.size()));
        expected.u32(6, static_cast<std::uint32_t>(before.size()));
        VX_COMPARE_BYTES(fx->bytes(), expected.bytes);
        QCOMPARE(shape(tree()->invisibleRootItem()), u"All Categories[D,*Unassigned*]"_qs);
        QCOMPARE(tree()->currentItem(), tree()->topLevelItem(0));
        QCOMPARE(fx->config.LastCategory, -1);
        QCOMPARE(fx->listed().size(), 4); // no macro was deleted
        QCOMPARE(int(fx->share->Category[2]), 0);
        QCOMPARE(int(fx->share->Category[3]), 4);
    }

    void dragOver_data() {
        QTest::addColumn<int>("dragged"); // a category id, or 0 for macro rows
        QTest::addColumn<int>("target");
        QTest::addColumn<bool>("accepted");
        QTest::addRow("category onto its grandchild") << 1 << 3 << false;
        QTest::addRow("category onto itself") << 2 << 2 << false;
        QTest::addRow("category onto *Unassigned*") << 4 << 0 << false;
        QTest::addRow("category onto the root") << 3 << -1 << true;
        QTest::addRow("category onto a cousin") << 3 << 4 << true;
        QTest::addRow("category onto its parent's parent") << 3 << 1 << true;
        QTest::addRow("macro rows onto the root") << 0 << -1 << false;
        QTest::addRow("macro rows onto *Unassigned*") << 0 << 0 << true;
        QTest::addRow("macro rows onto a category") << 0 << 2 << true;
    }
    void dragOver() {
        QFETCH(int, dragged);
        QFETCH(int, target);
        QFETCH(bool, accepted);
        startWithFour();
        QMimeData data;
        if (dragged > 0)
            data.setData(QString::fromLatin1(kCategoryMimeType), QByteArray::number(dragged));
        else
            data.setData(QString::fromLatin1(kMacroRowsMimeType), "1");
        QCOMPARE(pane().tvwCatsDragOver(data, node(target)), accepted);
    }

    void droppedCategoryMovesUnderTheTarget() {
        startWithFour();
        QMimeData data;
        data.setData(QString::fromLatin1(kCategoryMimeType), "3");
        pane().tvwCatsDragDrop(data, node(kAllCategories));
        std::vector<FixtureCategory> expected = tree4;
        expected[2].parent = -1;
        VX_COMPARE_BYTES(fx->bytes(), fileWith(expected, macros4).bytes);
        QCOMPARE(shape(tree()->invisibleRootItem()), u"All Categories[A[B],C,D,*Unassigned*]"_qs);
    }

    void droppedRowsAreFiledUnderTheTarget() {
        startWithFour();
        fx->selectRows({0, 3});
        // Through the tree's own drop handling, as a drag from the list arrives.
        QAbstractItemModel* model = fx->list()->model();
        std::unique_ptr<QMimeData> data(model->mimeData({model->index(0, 0), model->index(3, 0)}));
        const QPoint at = tree()->visualItemRect(node(2)).center();
        QDragEnterEvent enter(at, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree()->viewport(), &enter);
        QDragMoveEvent move(at, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree()->viewport(), &move);
        QVERIFY(move.isAccepted());
        QDropEvent drop(at, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tree()->viewport(), &drop);
        std::vector<FixtureMacro> macros = macros4;
        macros[0].category = macros[3].category = 2;
        QTRY_COMPARE(fx->bytes(), fileWith(tree4, macros).bytes);
        QCOMPARE(int(fx->share->Category[4]), 2);

        // The Move to Category command files them the same way, under the category picked.
        pane().setCategoryChooser([](QWidget*) { return std::optional<std::int32_t>(0); });
        QVERIFY(action("mnuHKMoveCat")->isVisible());
        fx->selectRows({1});
        action("mnuHKMoveCat")->trigger();
        macros[1].category = 0;
        VX_COMPARE_BYTES(fx->bytes(), fileWith(tree4, macros).bytes);
    }

    // The picker lists the file's tree with "*Unassigned*" last; the root cannot be confirmed; every
    // selected macro is filed under the category picked.
    void moveToCategoryFilesTheSelectedMacros() {
        startWithFour();
        fx->selectRows({0, 3});
        QAction* move = action("mnuHKMoveCat");
        QVERIFY(move->isVisible());
        QVERIFY(move->isEnabled());
        QString listed;
        bool rootRefused = false;
        QTimer::singleShot(0, this, [&] {
            auto* picker = qobject_cast<TfrmMoveToCat*>(QApplication::activeModalWidget());
            QVERIFY(picker);
            auto* tree = picker->findChild<QTreeWidget*>(u"tvwCategories"_qs);
            auto* ok = picker->findChild<QPushButton*>(u"btnOK"_qs);
            listed = tree->topLevelItem(0)->text(0) + QLatin1Char('[') + shape(tree->topLevelItem(0)) +
                     QLatin1Char(']');
            tree->setCurrentItem(tree->topLevelItem(0));
            rootRefused = !ok->isEnabled();
            tree->setCurrentItem(findCategoryNode(*tree, 4));
            ok->click();
        });
        move->trigger();
        QCOMPARE(listed, u"All Categories[A[B[C]],D,*Unassigned*]"_qs);
        QVERIFY(rootRefused);
        std::vector<FixtureMacro> macros = macros4;
        macros[0].category = macros[3].category = 4;
        VX_COMPARE_BYTES(fx->bytes(), fileWith(tree4, macros).bytes);

        // Cancel files nothing.
        const QByteArray before = fx->bytes();
        fx->selectRows({1});
        QTimer::singleShot(0, this, [] { QApplication::activeModalWidget()->close(); });
        move->trigger();
        VX_COMPARE_BYTES(fx->bytes(), before);
    }

    void browseModeChangesNothing() {
        TMainWin::StartOptions options;
        options.commandLine.params.push_back({CommandParam::BrowseMode, {}, 0});
        QVERIFY(fx->start(
            fileWith(tree4, macros4).bytes, [](ConfigRec& c) { c.LastCategory = 4; }, options));
        for (const char* name : {"tbtnNewCat", "tbtnDelCat", "mnuCatNew", "mnuCatRename", "mnuCatDelete"})
            QVERIFY2(!action(name)->isEnabled(), name);
        const QByteArray before = fx->bytes();
        action("tbtnNewCat")->trigger();
        pane().tvwCatsEdited(4, u"Renamed"_qs);
        QTest::keyClick(tree(), Qt::Key_Delete);
        QMimeData rows;
        rows.setData(QString::fromLatin1(kMacroRowsMimeType), "1");
        QVERIFY(!pane().tvwCatsDragOver(rows, node(1)));
        VX_COMPARE_BYTES(fx->bytes(), before);
        QVERIFY(fx->boxes.shown().empty());
        QCOMPARE(tree()->editTriggers(), QAbstractItemView::NoEditTriggers);
    }
};

QTEST_MAIN(TestCategoryTree)
#include "tst_category_tree.moc"
