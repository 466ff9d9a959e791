// The main window's drags on a real X server: list rows dropped onto a category, a category dropped onto
// the root and a row dragged to another place in the list, each through Qt's own X11 drag with the
// mouse moved and pressed by XTest as by a user, and a new category named and renamed with real keys,
// checked in the file's bytes; afterwards no key or button is left down. The main window runs in this process
// on the X backend, with a stand-in hook library.

#include "editor/category_nodes.h"
#include "shell/action_bar.h"
#include "shell/main_win.h"
#include "sidebar/side_bar.h"
#include "tests/e2e/support/x_probe.h"
#include "tests/e2e/support/x_session_main.h"
#include "tests/shell/macro_file_bytes.h"
#include "tests/support/fake_hook_library.h"
#include "tests/support/temp_registry.h"

#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

using namespace vx;
using namespace vx::test;

class TestViewsX11 : public QObject {
    Q_OBJECT

    XProbe probe;
    std::unique_ptr<TempRegistry> registry;
    std::unique_ptr<ScriptedMessageBoxes> boxes;
    std::unique_ptr<QTemporaryDir> dir;
    std::unique_ptr<HookShare> share;
    ConfigRec config;
    FakeHooks hooks;
    std::unique_ptr<TMainWin> window;
    QString path;

    const std::vector<FixtureCategory> categories{{"Work", 1}, {"Letters", 2, 1}};
    std::vector<FixtureMacro> macros() const {
        std::vector<FixtureMacro> m{fixtureMacro("a"), fixtureMacro("b"), fixtureMacro("c"),
                                    fixtureMacro("d")};
        for (std::size_t i = 0; i < m.size(); ++i)
            m[i].listPosition = static_cast<std::uint32_t>(i);
        return m;
    }

    Display* dpy() const { return probe.display(); }
    void pointerTo(QPoint global) const {
        XTestFakeMotionEvent(dpy(), -1, global.x(), global.y(), CurrentTime);
        XFlush(dpy());
    }
    void button(bool down) const {
        XTestFakeButtonEvent(dpy(), 1, down ? True : False, CurrentTime);
        XFlush(dpy());
    }
    bool nothingHeld() const {
        char keys[32] = {};
        XQueryKeymap(dpy(), keys);
        for (const char k : keys)
            if (k != 0)
                return false;
        Window root = 0, child = 0;
        int rx = 0, ry = 0, wx = 0, wy = 0;
        unsigned int mask = 0;
        XQueryPointer(dpy(), DefaultRootWindow(dpy()), &root, &child, &rx, &ry, &wx, &wy, &mask);
        return (mask & (Button1Mask | Button2Mask | Button3Mask)) == 0;
    }

    void start(std::uint16_t sortMethod, bool withBinnedMacro = false) {
        dir = std::make_unique<QTemporaryDir>();
        path = dir->filePath(QStringLiteral("macros.vxm"));
        std::vector<FixtureMacro> m = macros();
        if (withBinnedMacro) {
            m.push_back(fixtureMacro("binned", 0, 9));
            m.back().recycle = 1;
        }
        QVERIFY(writeAll(path, fileWith(categories, m).bytes));
        share = std::make_unique<HookShare>();
        config = ConfigRec{};
        config.CurrentFile = path.toStdString();
        config.ProgramHotKey = 0;
        config.AskFileAssociation = false;
        config.SortMethod = sortMethod;
        config.WindowLeft = 40;
        config.WindowTop = 40;
        // A size the user had, with room on the screen to grow: a first start fills the screen's width.
        config.WindowWidth = 720;
        config.WindowHeight = 540;
        window = std::make_unique<TMainWin>(config, *share, hooks, TMainWin::StartOptions{});
        QVERIFY(window->created());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get(), 15000));
        QVERIFY(probe.activate(window->winId()));
    }
    QTreeView* list() const { return window->findChild<QTreeView*>(QStringLiteral("lvwHotKeys")); }
    QTreeWidget* tree() const { return window->findChild<QTreeWidget*>(QStringLiteral("tvwCats")); }
    QPoint rowCentre(int row) const {
        return list()->viewport()->mapToGlobal(list()->visualRect(list()->model()->index(row, 1)).center());
    }
    QPoint nodeCentre(std::int32_t id) const {
        QTreeWidgetItem* node = findCategoryNode(*tree(), id);
        return tree()->viewport()->mapToGlobal(tree()->visualItemRect(node).center());
    }

    // Presses at `from` and moves to `to` in steps, releasing there. The drag runs a loop of its own:
    // the steps come from a timer, which runs inside it too.
    void drag(QPoint from, QPoint to) {
        pointerTo(from);
        QTest::qWait(50);
        button(true);
        int step = 0;
        QTimer driver;
        driver.setInterval(60);
        connect(&driver, &QTimer::timeout, this, [&] {
            ++step;
            if (step <= 8)
                pointerTo(from + (to - from) * step / 8 + QPoint(0, step == 1 ? 12 : 0));
            else if (step == 9)
                pointerTo(to + QPoint(1, 0));
            else if (step == 10)
                button(false);
        });
        driver.start();
        QTRY_VERIFY_WITH_TIMEOUT(step > 12, 15000);
        driver.stop();
        probe.sync();
    }

private slots:
    void initTestCase() { QVERIFY(probe.ok()); }
    void init() {
        registry = std::make_unique<TempRegistry>();
        boxes = std::make_unique<ScriptedMessageBoxes>();
    }
    void cleanup() {
        window.reset();
        boxes.reset();
        registry.reset();
        QTRY_VERIFY(nothingHeld());
    }

    void theBinItemShowsTheFullBinOnScreen() {
        start(1, true);
        TSideBar* bar = window->actions().bar();
        QVERIFY(window->actions().recycleBinShownFull());
        // What the X server shows is what the bar paints now.
        const auto onScreen = [bar] {
            const QPoint at = bar->mapToGlobal(QPoint(0, 0));
            return QGuiApplication::primaryScreen()
                ->grabWindow(0, at.x(), at.y(), bar->width(), bar->height())
                .toImage();
        };
        const QImage painted = bar->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QTRY_VERIFY(onScreen().convertToFormat(QImage::Format_RGB32) == painted);
        // Also once a wider window has moved the bar.
        const int x = bar->mapToGlobal(QPoint(0, 0)).x();
        window->resize(window->width() + 180, window->height() + 40);
        QTRY_VERIFY(bar->mapToGlobal(QPoint(0, 0)).x() > x);
        const QImage moved = bar->grab().toImage().convertToFormat(QImage::Format_RGB32);
        QTRY_VERIFY(onScreen().convertToFormat(QImage::Format_RGB32) == moved);
    }

    void rowsDroppedOntoACategory() {
        start(1);
        list()->selectionModel()->select(list()->model()->index(1, 0),
                                         QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        drag(rowCentre(1), nodeCentre(2));
        std::vector<FixtureMacro> expected = macros();
        expected[1].category = 2;
        QTRY_COMPARE(firstDifference(readAll(path), fileWith(categories, expected).bytes),
                     QByteArray("same"));
    }

    void categoryDroppedOntoTheRoot() {
        start(1);
        drag(nodeCentre(2), nodeCentre(kAllCategories));
        std::vector<FixtureCategory> expected = categories;
        expected[1].parent = -1;
        QTRY_COMPARE(firstDifference(readAll(path), fileWith(expected, macros()).bytes), QByteArray("same"));
        QCOMPARE(categoryIdOf(findCategoryNode(*tree(), 2)->parent()), kAllCategories);
    }

    void categoryNamedAndRenamedFromTheKeyboard() {
        // New Category chosen from its menu: the new node's name is typed in place; F2 renames it.
        start(1);
        // The Category menu from the keyboard, its entry by its letter once the menu holds the keys.
        probe.press({XK_Alt_L, XK_c});
        QTRY_VERIFY(qobject_cast<QMenu*>(QApplication::activePopupWidget()));
        QTRY_VERIFY(probe.keyboardGrabbed());
        probe.press({XK_n});
        const auto editing = [this] {
            return qobject_cast<QLineEdit*>(QApplication::focusWidget()) &&
                   tree()->isAncestorOf(QApplication::focusWidget());
        };
        QTRY_VERIFY(editing());
        // A capital and the rest of the name, then Enter.
        const auto type = [this](unsigned long capital, std::initializer_list<unsigned long> rest) {
            probe.press({XK_Shift_L, capital});
            for (const unsigned long key : rest)
                probe.press({key});
            probe.press({XK_Return});
        };
        type(XK_h, {XK_o, XK_m, XK_e});
        std::vector<FixtureCategory> expected = categories;
        expected.push_back({"Home", 3, -1});
        QTRY_COMPARE(firstDifference(readAll(path), fileWith(expected, macros()).bytes), QByteArray("same"));
        QTRY_VERIFY(!editing());
        QCOMPARE(categoryIdOf(tree()->currentItem()), 3);

        probe.press({XK_F2});
        QTRY_VERIFY(editing());
        type(XK_m, {XK_a, XK_i, XK_l});
        expected.back().name = "Mail";
        QTRY_COMPARE(firstDifference(readAll(path), fileWith(expected, macros()).bytes), QByteArray("same"));
        QCOMPARE(findCategoryNode(*tree(), 3)->text(0), QStringLiteral("Mail"));
    }

    void rowDraggedWithinTheList() {
        start(8);
        list()->selectionModel()->select(list()->model()->index(3, 0),
                                         QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        drag(rowCentre(3), rowCentre(0));
        std::vector<FixtureMacro> expected = macros();
        expected[3].listPosition = 0;
        expected[0].listPosition = 1;
        expected[1].listPosition = 2;
        expected[2].listPosition = 3;
        QTRY_COMPARE(firstDifference(readAll(path), fileWith(categories, expected).bytes),
                     QByteArray("same"));
    }
};

int main(int argc, char** argv) {
    return vx::test::runOnPrivateXServer<TestViewsX11>(argc, argv);
}

#include "tst_views_x11.moc"
