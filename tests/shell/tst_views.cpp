// The main window's client area: the docked recycle bin with restore, delete for good and empty checked
// in the file's bytes, the switches between the views with the editor's consent, the borrowed tool bars,
// and the bar of actions.

#include "editor/add_hot_key.h"
#include "editor/mod_hot_keys.h"
#include "editor/recycle_bin.h"
#include "shell/action_bar.h"
#include "shell/docked_views.h"
#include "sidebar/side_bar.h"
#include "tests/shell/main_window_fixture.h"

#include <QApplication>
#include <QLabel>
#include <QMenuBar>
#include <QSplitter>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>

using namespace vx;
using namespace vx::test;

namespace {

FixtureMacro binned(const QByteArray& nickname, std::uint16_t hotKey = 5, std::uint16_t scope = 1,
                    const QByteArray& title = "Notepad") {
    FixtureMacro m = fixtureMacro(nickname, 0, hotKey);
    m.recycle = 1;
    m.scope = scope;
    m.title = title;
    return m;
}

} // namespace

class TestViews : public QObject {
    Q_OBJECT

    std::unique_ptr<MainWindowFixture> fx;

    QAction* action(const char* name) const {
        return fx->window->findChild<QAction*>(QString::fromLatin1(name));
    }
    QString count() const { return fx->window->findChild<QLabel*>(u"sbrMainCount"_qs)->text(); }
    TfrmRecycle* bin() const { return qobject_cast<TfrmRecycle*>(fx->window->views().current()); }
    QTableWidget* binList() const { return bin()->findChild<QTableWidget*>(u"lvwHotKeys"_qs); }
    QStringList binRows() const {
        QStringList rows;
        for (int row = 0; row < binList()->rowCount(); ++row)
            rows << binList()->item(row, 0)->text() + QLatin1Char('|') + binList()->item(row, 1)->text() +
                        QLatin1Char('|') + binList()->item(row, 2)->text();
        return rows;
    }
    void selectBinRows(std::initializer_list<int> rows) const {
        binList()->clearSelection();
        for (const int row : rows)
            binList()->selectionModel()->select(binList()->model()->index(row, 0),
                                                QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    void clickItem(int tag) const {
        TSideGroup* group = fx->window->actions().bar()->Groups()[0];
        for (int i = 0; i < group->Items().Count(); ++i)
            if (group->Items()[i]->Tag() == tag)
                emit fx->window->actions().bar()->OnItemClick(group->Items()[i]);
    }
    void openBin() {
        action("tbtnRecycle")->trigger();
        QVERIFY(bin());
    }
    // Clicks a link label of the bin as the user does.
    static void clickLink(QLabel* label) { emit label->linkActivated(QStringLiteral("go")); }

private slots:
    void init() { fx = std::make_unique<MainWindowFixture>(); }
    void cleanup() { fx.reset(); }

    void binListsWhatItHoldsAndCountsIt() {
        QVERIFY(fx->start(
            fileWith({}, {fixtureMacro("kept"), binned("Old", 5), binned("Timed", 10000, 2, "Mail")}).bytes));
        QVERIFY(fx->window->actions().recycleBinShownFull());
        openBin();
        QCOMPARE(binRows(), (QStringList{u"Ctrl+F|Old|GLOBAL"_qs, u"Timed Macro|Timed|Mail"_qs}));
        QCOMPARE(count(), u"2 Macros"_qs);
        // The view stands in place of the explorer with its own tool bar and File menu.
        QVERIFY(fx->list()->isHidden());
        QVERIFY(fx->window->findChild<QWidget*>(u"pnlCats"_qs)->isHidden() ||
                !fx->window->findChild<QWidget*>(u"pnlCats"_qs)->isVisible());
        QVERIFY(fx->window->findChild<QToolBar*>(u"tbrMain"_qs)->isHidden());
        QCOMPARE(fx->window->findChild<QToolBar*>(u"tbrRecycle"_qs)->parentWidget(),
                 fx->window->findChild<QWidget*>(u"pnlToolbar"_qs));
        QVERIFY(fx->window->menuBar()->actions().contains(bin()->menus().front()->menuAction()));
        QVERIFY(fx->window->windowTitle().contains(u"Recycle Bin"_qs));
        // Restore and Delete want a selection.
        QVERIFY(!bin()->findChild<QLabel*>(u"Label2"_qs)->isEnabled());
        QVERIFY(!bin()->findChild<QLabel*>(u"Label3"_qs)->isEnabled());
        selectBinRows({1});
        QVERIFY(bin()->findChild<QLabel*>(u"Label2"_qs)->isEnabled());

        // The list's column widths go with the view and come back.
        QCOMPARE(binList()->columnWidth(1), fx->list()->columnWidth(1));
        binList()->setColumnWidth(1, 222);
        // The bin button again changes nothing; the explorer comes back with its count.
        TfrmRecycle* shown = bin();
        clickItem(5);
        QCOMPARE(bin(), shown);
        action("tbtnExplorer")->trigger();
        QVERIFY(!fx->window->views().current());
        QVERIFY(fx->window->findChild<QToolBar*>(u"tbrMain"_qs)->isVisibleTo(fx->window.get()));
        QVERIFY(fx->list()->isVisibleTo(fx->window.get()));
        QCOMPARE(count(), u"1 Macro"_qs);
        QCOMPARE(fx->list()->columnWidth(1), 222);
    }

    void restoreClearsTheFlagsInTheFile() {
        const std::vector<FixtureMacro> macros{binned("one", 5), fixtureMacro("kept", 0, 6),
                                               binned("two", 7)};
        QVERIFY(fx->start(fileWith({}, macros).bytes));
        openBin();
        selectBinRows({0, 1});
        clickLink(bin()->findChild<QLabel*>(u"Label2"_qs));
        std::vector<FixtureMacro> expected = macros;
        expected[0].recycle = expected[2].recycle = 0;
        VX_COMPARE_BYTES(fx->bytes(), fileWith({}, expected).bytes);
        QCOMPARE(binRows(), QStringList());
        QCOMPARE(count(), u"0 Macros"_qs);
        QVERIFY(!fx->window->actions().recycleBinShownFull());
        QCOMPARE(fx->share->HotKeyInUse[7], std::uint8_t(1)); // its hot key plays again
        action("tbtnExplorer")->trigger();
        QCOMPARE(fx->listed(), (QStringList{u"one"_qs, u"kept"_qs, u"two"_qs}));
    }

    void restoreIntoATakenHotKey_data() {
        QTest::addColumn<QByteArray>("title"); // the binned macro's window title
        QTest::addColumn<int>("answer");
        QTest::addColumn<int>("scope"); // 0: not restored
        QTest::addColumn<QString>("box");
        const QString taken =
            u"The hotkey, Ctrl+F, of the macro \"old\" is now used by the global macro \"new\"."_qs;
        QTest::addRow("made window-specific")
            << QByteArray("Notepad") << IDYES << 2
            << taken + u"\r\n\r\nWould you like to restore it for the window \"Notepad\" only?"_qs;
        QTest::addRow("declined")
            << QByteArray("Notepad") << IDNO << 0
            << taken + u"\r\n\r\nWould you like to restore it for the window \"Notepad\" only?"_qs;
        QTest::addRow("no window to keep it to")
            << QByteArray() << IDOK << 0 << taken + u"\r\nThe macro cannot be restored."_qs;
        // The title as the macro stores it, in Windows-1252.
        QTest::addRow("a title with accents")
            << QByteArray("Caf\xe9 \x96 na\xefve") << IDNO << 0
            << taken + u"\r\n\r\nWould you like to restore it for the window \"Café – naïve\" only?"_qs;
    }
    void restoreIntoATakenHotKey() {
        QFETCH(QByteArray, title);
        QFETCH(int, answer);
        QFETCH(int, scope);
        QFETCH(QString, box);
        const std::vector<FixtureMacro> macros{binned("old", 5, 1, title), fixtureMacro("new", 0, 5)};
        QVERIFY(fx->start(fileWith({}, macros).bytes));
        const QByteArray before = fx->bytes();
        openBin();
        selectBinRows({0});
        fx->boxes.setNextAnswer(answer);
        clickLink(bin()->findChild<QLabel*>(u"Label2"_qs));
        QCOMPARE(fx->boxes.shown().size(), std::size_t(1));
        QCOMPARE(fx->boxes.shown()[0].seen(), box);
        if (scope == 0) {
            VX_COMPARE_BYTES(fx->bytes(), before);
            QCOMPARE(binRows().size(), 1);
            return;
        }
        std::vector<FixtureMacro> expected = macros;
        expected[0].recycle = 0;
        expected[0].scope = static_cast<std::uint16_t>(scope);
        VX_COMPARE_BYTES(fx->bytes(), fileWith({}, expected).bytes);
    }

    void twoBinnedGlobalsOfOneKeyComeBackAsOne() {
        // Neither key is taken in the list, but the first restored takes it from the second.
        const std::vector<FixtureMacro> macros{binned("first", 5, 1, ""), binned("second", 5, 1, "")};
        QVERIFY(fx->start(fileWith({}, macros).bytes));
        openBin();
        selectBinRows({0, 1});
        clickLink(bin()->findChild<QLabel*>(u"Label2"_qs));
        std::vector<FixtureMacro> expected = macros;
        expected[0].recycle = 0;
        VX_COMPARE_BYTES(fx->bytes(), fileWith({}, expected).bytes);
        QCOMPARE(binRows(), QStringList{u"Ctrl+F|second|GLOBAL"_qs});
    }

    void deleteForGoodPurgesOnce() {
        const std::vector<FixtureMacro> macros{binned("one"), fixtureMacro("kept", 0, 6), binned("two", 7),
                                               binned("three", 8)};
        QVERIFY(fx->start(fileWith({}, macros).bytes));
        openBin();
        selectBinRows({0, 2});
        clickLink(bin()->findChild<QLabel*>(u"Label3"_qs));
        QVERIFY(fx->boxes.shown().empty()); // no question
        VX_COMPARE_BYTES(fx->bytes(), fileWith({}, {macros[1], macros[2]}).bytes);
        QCOMPARE(binRows(), QStringList{u"Ctrl+H|two|GLOBAL"_qs});
        QCOMPARE(count(), u"1 Macro"_qs);
        QVERIFY(fx->window->actions().recycleBinShownFull());

        // Empty takes the rest, selected or not.
        binList()->clearSelection();
        action("mnuEmpty")->trigger();
        VX_COMPARE_BYTES(fx->bytes(), fileWith({}, {macros[1]}).bytes);
        QCOMPARE(count(), u"0 Macros"_qs);
        QVERIFY(!fx->window->actions().recycleBinShownFull());

        // An empty bin still purges and reloads: a record deleted for good elsewhere goes too.
        FixtureMacro gone = fixtureMacro("gone", 0, 9);
        gone.deleted = 1;
        QVERIFY(writeAll(fx->path, fileWith({}, {macros[1], gone}).bytes));
        action("mnuEmpty")->trigger();
        VX_COMPARE_BYTES(fx->bytes(), fileWith({}, {macros[1]}).bytes);
        QCOMPARE(fx->share->MacroCount, 1);
    }

    void aReloadedFileRefillsTheBin() {
        // Another user of a shared file empties the bin: its purge moves the slots, so rows left from
        // before would restore or delete for good another macro than the one they show.
        const std::vector<FixtureMacro> macros{binned("one", 5), fixtureMacro("kept", 0, 6), binned("two", 7),
                                               fixtureMacro("last", 0, 8)};
        QVERIFY(fx->start(fileWith({}, macros).bytes));
        openBin();
        QCOMPARE(binRows().size(), 2);
        const std::vector<FixtureMacro> after{macros[1], binned("new", 9), macros[3]};
        QVERIFY(writeAll(fx->path, fileWith({}, after).bytes));
        QVERIFY(fx->window->reloadSharedFile());
        QCOMPARE(binRows(), QStringList{u"Ctrl+J|new|GLOBAL"_qs});
        QCOMPARE(count(), u"1 Macro"_qs);
        selectBinRows({0});
        clickLink(bin()->findChild<QLabel*>(u"Label3"_qs));
        VX_COMPARE_BYTES(fx->bytes(), fileWith({}, {macros[1], macros[3]}).bytes);
    }

    void binCannotBeOpenedInBrowseMode() {
        TMainWin::StartOptions options;
        options.commandLine.params.push_back({CommandParam::BrowseMode, {}, 0});
        QVERIFY(fx->start(fileWith({}, {binned("old")}).bytes, {}, options));
        QVERIFY(!action("tbtnRecycle")->isEnabled());
        clickItem(5);
        QVERIFY(!fx->window->views().current());
        QCOMPARE(fx->boxes.shown().back().text,
                 std::string("Recycle Bin access is not allowed in Browse Mode."));
        QCOMPARE(fx->boxes.shown().back().caption, std::string("Information"));
    }

    void addAndCaptureAreRefusedInTheBin_data() {
        QTest::addColumn<int>("tag");
        QTest::addColumn<QString>("text");
        QTest::addRow("add") << 2
                             << u"New hotkey creation functions are not available in the Recycle Bin."_qs;
        QTest::addRow("capture") << 4 << u"Capture functions are not available in the Recycle Bin."_qs;
    }
    void addAndCaptureAreRefusedInTheBin() {
        QFETCH(int, tag);
        QFETCH(QString, text);
        QVERIFY(fx->start(fileWith({}, {binned("old")}).bytes));
        openBin();
        clickItem(tag);
        QCOMPARE(QString::fromStdString(fx->boxes.shown().back().text), text);
        QCOMPARE(fx->boxes.shown().back().caption, std::string("Vexaro"));
        QVERIFY(bin());
    }

    void addAndCaptureStartFromTheExplorerAndTheEditor_data() {
        QTest::addColumn<int>("tag");
        QTest::addColumn<bool>("fromEditor");
        QTest::addColumn<bool>("enterAllowed");
        QTest::addRow("add") << 2 << false << true;
        QTest::addRow("capture") << 4 << false << false;
        QTest::addRow("add from the editor") << 2 << true << true;
        QTest::addRow("capture from the editor") << 4 << true << false;
    }
    void addAndCaptureStartFromTheExplorerAndTheEditor() {
        QFETCH(int, tag);
        QFETCH(bool, fromEditor);
        QFETCH(bool, enterAllowed);
        QVERIFY(fx->start(fileWith({}, {fixtureMacro("one")}).bytes));
        if (fromEditor) {
            fx->selectRows({0});
            clickItem(3);
            QVERIFY(qobject_cast<TModHotKeys*>(fx->window->views().current()));
        }
        bool shown = false;
        QTimer::singleShot(0, this, [&] {
            QTRY_VERIFY(qobject_cast<TAddNewHotKey*>(QApplication::activeModalWidget()));
            auto* picker = qobject_cast<TAddNewHotKey*>(QApplication::activeModalWidget());
            shown = true;
            QCOMPARE(picker->AllowEnter, enterAllowed);
            QVERIFY(picker->AllowCapture);
            // The editor went first: the picker stands over the explorer.
            QVERIFY(!fx->window->views().current());
            picker->reject();
        });
        clickItem(tag);
        QVERIFY(shown);
    }

    void aRefusedEditorKeepsItsPlace() {
        QVERIFY(fx->start(fileWith({}, {fixtureMacro("one"), binned("old")}).bytes));
        fx->selectRows({0});
        clickItem(3); // the editor
        auto* editor = qobject_cast<TModHotKeys*>(fx->window->views().current());
        QVERIFY(editor);
        editor->SetModified(true);
        fx->boxes.setNextAnswer(IDCANCEL); // "Do you want to save the changes?"
        clickItem(5);
        QCOMPARE(fx->window->views().current(), editor);
        QCOMPARE(fx->window->findChild<QToolBar*>(u"tbrEditor"_qs)->parentWidget(),
                 fx->window->findChild<QWidget*>(u"pnlToolbar"_qs));
        fx->boxes.setNextAnswer(IDNO);
        clickItem(5);
        QVERIFY(bin());
        QTRY_VERIFY(fx->window->findChild<TModHotKeys*>() == nullptr);
        // Back in the explorer, its own menus return.
        clickItem(1);
        QVERIFY(fx->window->findChild<QMenu*>(u"MenuSort"_qs)->menuAction()->isVisible());
        QVERIFY(fx->window->findChild<QMenu*>(u"mnuCat"_qs)->menuAction()->isVisible());
    }

    void paneAndBarFollowTheSettings() {
        QVERIFY(fx->start(fileWith({}, {fixtureMacro("one")}).bytes, [](ConfigRec& c) {
            c.ShowActions = false;
            c.CategoriesWidth = 200;
        }));
        QVERIFY(!fx->window->actions().bar()->isVisible());
        auto* pane = fx->window->findChild<QWidget*>(u"pnlCats"_qs);
        QCOMPARE(pane->width(), 200);
        // Dragged narrower than 36 pixels, the pane stays 36 wide.
        auto* splitter = fx->window->findChild<QSplitter*>(u"Splitter1"_qs);
        splitter->setSizes({10, splitter->width()});
        QCOMPARE(pane->width(), 36);
        fx->window->terminate();
        QCOMPARE(fx->config.CategoriesWidth, 36);
    }

    void changedSettingsShowAtOnce() {
        // What the preferences and a settings import apply: the pane, its commands and the bar follow
        // at once, the pane and the Category menu only while the list shows, at the width they had.
        QVERIFY(fx->start(fileWith({}, {binned("old")}).bytes));
        auto* pane = fx->window->findChild<QWidget*>(u"pnlCats"_qs);
        auto* categories = fx->window->findChild<QMenu*>(u"mnuCat"_qs)->menuAction();
        auto* splitter = fx->window->findChild<QSplitter*>(u"Splitter1"_qs);
        splitter->setSizes({150, splitter->width() - 150});
        const auto apply = [&](bool cats, bool bar) {
            fx->window->config().ShowCategories = cats;
            fx->window->config().ShowActions = bar;
            fx->window->applySettings();
        };
        const auto shown = [&](QWidget* w) {
            return w->isVisibleTo(fx->window.get());
        };
        apply(false, false);
        QVERIFY(!shown(pane));
        QVERIFY(!categories->isVisible());
        QVERIFY(!action("tbtnNewCat")->isVisible());
        QVERIFY(!shown(fx->window->actions().bar()));
        apply(true, true);
        QVERIFY(shown(pane));
        QCOMPARE(pane->width(), 150);
        QVERIFY(categories->isVisible());
        QVERIFY(action("tbtnDelCat")->isVisible());
        QVERIFY(shown(fx->window->actions().bar()));

        // Over the recycle bin the explorer's pane and menu stay hidden until the list comes back.
        openBin();
        apply(true, true);
        QVERIFY(!categories->isVisible());
        QVERIFY(!shown(splitter));
        action("tbtnExplorer")->trigger();
        QVERIFY(categories->isVisible());
        QVERIFY(shown(pane));
        QVERIFY(shown(fx->list()));
    }
};

QTEST_MAIN(TestViews)
#include "tst_views.moc"
