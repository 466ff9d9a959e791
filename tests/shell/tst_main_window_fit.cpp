// What the main window shows whole, measured in the shown window (offscreen, and on a real X server as
// tst_main_window_fit_x11). The list's columns: no cell is cut while the window has room, the last
// column reaches the list's right edge, and a width the user chose is kept through refills and stored at
// close, while a column he never sized is fitted again at the next start. The tool bar: every button
// shows at the widths of common screens.

#include "shell/macro_list.h"
#include "shell/tool_bar_fit.h"
#include "store/hot_keys.h"
#include "store/settings.h"
#include "tests/shell/main_window_fixture.h"

#ifdef VX_ON_X11
#include "tests/e2e/support/x_session_main.h"
#endif

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QTreeView>

using namespace vx;
using namespace vx::test;

Q_DECLARE_METATYPE(std::vector<vx::test::FixtureMacro>)

namespace {

FixtureMacro row(const QByteArray& nickname, const char* hotKey, const QByteArray& title = {},
                 bool enabled = true) {
    FixtureMacro m = fixtureMacro(nickname, 0, *hotKeyCodeOf(hotKey));
    m.scope = title.isEmpty() ? 1 : 2;
    m.title = title;
    m.enabled = enabled ? 1 : 0;
    return m;
}

// The sample file's macros, whose second name the list used to cut ("List the folder in a ter...").
std::vector<FixtureMacro> sampleRows() {
    return {row("Signature", "Ctrl+Alt+Shift+S"),
            row("List the folder in a terminal", "Ctrl+Alt+Shift+L", "Terminal"),
            row("Numbered lines", "Ctrl+Alt+Shift+R"), row("Today's date", "Ctrl+Alt+Shift+D")};
}

} // namespace

class TestMainWindowFit : public QObject {
    Q_OBJECT

    std::unique_ptr<MainWindowOnFile> fx;

    QHeaderView* header() const { return fx->list()->header(); }
    bool start(const std::vector<FixtureMacro>& macros, const std::function<void(ConfigRec&)>& setUp = {}) {
        return fx->start(fileWith({}, macros).bytes, [&](ConfigRec& config) {
            config.UseClose = false;
            config.WindowWidth = 1000;
            config.WindowHeight = 500;
            if (setUp)
                setUp(config);
        });
    }
    // The cells shown cut, as "row, column: text".
    QStringList cutCells() const {
        QTreeView& view = *fx->list();
        auto* delegate = qobject_cast<MacroListDelegate*>(view.itemDelegate());
        QStringList cut;
        for (int r = 0; r < view.model()->rowCount(); ++r)
            for (int column = 0; column < 3; ++column) {
                const QModelIndex index = view.model()->index(r, column);
                QStyleOptionViewItem option;
                option.initFrom(&view);
                option.rect = view.visualRect(index);
                if (!delegate->toolTipFor(option, index).isEmpty())
                    cut << u"%1, %2: %3"_qs.arg(r).arg(column).arg(index.data().toString());
            }
        return cut;
    }
    // Drags the right edge of a column's heading by dx pixels, as the user does.
    void dragColumnEdge(int column, int dx) const {
        QWidget* viewport = header()->viewport();
        const int edge = header()->sectionViewportPosition(column) + header()->sectionSize(column) - 1;
        const QPoint from(edge, header()->height() / 2);
        QTest::mouseMove(viewport, from);
        QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseMove(viewport, from + QPoint(dx / 2, 0));
        QTest::mouseMove(viewport, from + QPoint(dx, 0));
        QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, from + QPoint(dx, 0));
    }

private slots:
    void init() {
#ifdef VX_ON_X11
        fx = std::make_unique<MainWindowOnFile>();
#else
        fx = std::make_unique<MainWindowFixture>();
#endif
    }
    void cleanup() {
        fx.reset();
    }

    void cellsShowWhole_data() {
        QTest::addColumn<std::vector<FixtureMacro>>("macros");
        QTest::addRow("the sample file") << sampleRows();
        QTest::addRow("the longest hot key and a long window title") << std::vector<FixtureMacro>{
            row("Page", "Ctrl+Alt+Shift+Page Down", "Mozilla Firefox Private Brows")};
        QTest::addRow("a nickname of 50 characters") << std::vector<FixtureMacro>{
            row("Write the weekly report header with the date in it", "Ctrl+F1")};
        QTest::addRow("a disabled macro, in italics")
            << std::vector<FixtureMacro>{row("Weekly WWW work report", "Alt+F12", "WWW Mail", false)};
    }
    void cellsShowWhole() {
        QFETCH(std::vector<FixtureMacro>, macros);
        QVERIFY(start(macros));
        QTreeView& view = *fx->list();
        QCOMPARE(view.model()->rowCount(), static_cast<int>(macros.size()));
        QCOMPARE(cutCells(), QStringList());
        // The window column takes the rest of the list, and nothing scrolls sideways.
        QCOMPARE(header()->sectionViewportPosition(2) + header()->sectionSize(2), view.viewport()->width());
        QVERIFY(!view.horizontalScrollBar()->isVisible());
    }

    // A column fits what the list shows after a change, as long as the user has not sized it.
    void aRefillFitsTheColumnsAgain() {
        QVERIFY(start({row("Short", "Ctrl+F1")}));
        const int before = fx->list()->columnWidth(1);
        fx->config.Nickname[0] = "A much longer name than the first one had";
        fx->window->FillList();
        QVERIFY(fx->list()->columnWidth(1) > before);
        QCOMPARE(cutCells(), QStringList());
    }

    void theUsersWidthsAreKept_data() {
        QTest::addColumn<int>("storedName");
        QTest::addColumn<int>("dragBy");
        QTest::addColumn<bool>("usersWidth");
        const int unsized = ConfigRec{}.Col2Width;
        QTest::addRow("never sized: fitted, stored as never sized") << unsized << 0 << false;
        QTest::addRow("stored from an earlier drag") << 60 << 0 << true;
        QTest::addRow("dragged narrower now") << unsized << -40 << true;
        QTest::addRow("dragged wider now") << unsized << 60 << true;
    }
    void theUsersWidthsAreKept() {
        QFETCH(int, storedName);
        QFETCH(int, dragBy);
        QFETCH(bool, usersWidth);
        QVERIFY(start(sampleRows(), [&](ConfigRec& config) { config.Col2Width = storedName; }));
        QTreeView& view = *fx->list();
        if (storedName == ConfigRec{}.Col2Width)
            QCOMPARE(cutCells(), QStringList());
        else
            QCOMPARE(view.columnWidth(1), storedName);
        const int before = view.columnWidth(1);
        if (dragBy != 0) {
            dragColumnEdge(1, dragBy);
            QCOMPARE(view.columnWidth(1), before + dragBy);
        }
        const int chosen = view.columnWidth(1);
        fx->window->FillList(); // a refill (another category, another order) keeps it
        QCOMPARE(view.columnWidth(1), chosen);
        QCOMPARE(header()->sectionViewportPosition(2) + header()->sectionSize(2), view.viewport()->width());

        fx->window->close();
        ConfigRec stored;
        LoadSettings(stored);
        QCOMPARE(stored.Col2Width, usersWidth ? chosen : ConfigRec{}.Col2Width);
        QCOMPARE(stored.Col1Width, ConfigRec{}.Col1Width);
        QCOMPARE(stored.Col3Width, ConfigRec{}.Col3Width);
    }

    // Every button of the tool bar shows, whatever the window's width from a 1024-pixel screen's up
    // (on a 1366-pixel one "»" used to hide New and Delete Category): captions give way first, from the
    // left, and come back when the window widens.
    void theToolBarShowsEveryButton_data() {
        QTest::addColumn<int>("width");
        QTest::addRow("1024-pixel screen") << 1024 - 8;
        QTest::addRow("1366-pixel screen") << 1366 - 8;
        QTest::addRow("wide enough for every caption") << 0;
    }
    void theToolBarShowsEveryButton() {
        QFETCH(int, width);
        QVERIFY(start(sampleRows()));
        auto* bar = fx->window->findChild<QToolBar*>(u"tbrMain"_qs);
        const int captioned = ToolBarFit::captionedWidth(*bar);
        QVERIFY2(captioned > 1366, "the captions fit a 1366-pixel screen: the case is gone");
        const int clientWidth = width > 0 ? width : captioned + 40;
        fx->window->resize(clientWidth, fx->window->height());
        QTRY_COMPARE(fx->window->width(), clientWidth);
        QTRY_VERIFY(bar->width() > clientWidth - 40);
        auto* more = bar->findChild<QWidget*>(u"qt_toolbar_ext_button"_qs);
        QVERIFY(more);
        QTRY_VERIFY(!more->isVisible());
        QStringList hidden, uncaptioned;
        for (QAction* action : bar->actions()) {
            if (!action->isVisible() || action->isSeparator())
                continue;
            QWidget* button = bar->widgetForAction(action);
            if (!button || !button->isVisible() || !bar->rect().contains(button->geometry()))
                hidden << action->objectName();
            if (action->priority() != QAction::NormalPriority)
                uncaptioned << action->objectName();
        }
        QCOMPARE(hidden, QStringList());
        for (const char* name : {"tbtnNewCat", "tbtnDelCat"})
            QVERIFY(!bar->widgetForAction(fx->window->findChild<QAction*>(QString::fromLatin1(name)))
                         ->isHidden());
        if (width == 0)
            QCOMPARE(uncaptioned, QStringList());
        else
            QVERIFY(!uncaptioned.isEmpty() && uncaptioned.front() == u"btnNewFile"_qs);

        // Narrowed and widened again: every caption comes back.
        fx->window->resize(1024 - 8, fx->window->height());
        QTRY_VERIFY(bar->width() < 1024);
        fx->window->resize(captioned + 40, fx->window->height());
        QTRY_VERIFY(bar->width() >= captioned);
        for (QAction* action : bar->actions())
            QCOMPARE(action->priority(), QAction::NormalPriority);
    }
};

#ifdef VX_ON_X11
// Once more on a real X server, whose fonts measure in fractions of a pixel where offscreen Qt's round.
int main(int argc, char** argv) {
    return runOnPrivateXServer<TestMainWindowFit>(argc, argv);
}
#else
QTEST_MAIN(TestMainWindowFit)
#endif
#include "tst_main_window_fit.moc"
