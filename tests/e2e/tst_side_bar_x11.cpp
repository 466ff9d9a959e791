// Dragging side-bar items on a real X server: the drag runs through Qt's own X11 drag, the mouse and
// Ctrl are XTest events as from a user. A plain drop onto another bar moves the item, Ctrl copies it, and
// pressing Ctrl while the mouse stands still turns the drag into a copy at once. Afterwards no key or
// button is left down.

#include "sidebar/side_bar.h"
#include "sidebar/side_bar_drag.h"
#include "sidebar/side_bar_view_info.h"
#include "tests/e2e/support/x_probe.h"
#include "tests/e2e/support/x_session_main.h"

#include <QApplication>
#include <QDrag>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <functional>

using namespace vx;

namespace {

QString tagsOf(const TSideGroup* group) {
    QStringList tags;
    for (int i = 0; i < group->Items().Count(); ++i)
        tags << QString::number(group->Items()[i]->Tag());
    return tags.join(QLatin1Char(' '));
}

void fill(TSideBar& bar, int items, int firstTag) {
    bar.Groups().Clear();
    TSideGroup* group = bar.Groups().Add();
    group->SetCaption(QStringLiteral("Group"));
    for (int i = 0; i < items; ++i) {
        TSideBarItem* item = group->Items().Add();
        item->SetCaption(QStringLiteral("Item %1").arg(firstTag + i));
        item->SetTag(firstTag + i);
    }
}

} // namespace

class TestSideBarX11 : public QObject {
    Q_OBJECT

    test::XProbe probe;
    QWidget host;
    TSideBar* a = nullptr;
    TSideBar* b = nullptr;

    Display* dpy() const { return probe.display(); }
    void pointerTo(QPoint global) {
        XTestFakeMotionEvent(dpy(), -1, global.x(), global.y(), CurrentTime);
        XFlush(dpy());
    }
    void button(bool down) {
        XTestFakeButtonEvent(dpy(), 1, down ? True : False, CurrentTime);
        XFlush(dpy());
    }
    static QPoint imageCentre(TSideBar* bar, int item) {
        const SideRect r = bar->ViewInfo().ItemLayoutOf(bar->ActiveGroup()->Items()[item])->imageRect;
        return bar->mapToGlobal(QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    }
    static QPoint gapBefore(TSideBar* bar, int item) {
        const ItemLayout* l = bar->ViewInfo().ItemLayoutOf(bar->ActiveGroup()->Items()[item]);
        return bar->mapToGlobal(QPoint(40, l->top - 3));
    }
    bool nothingHeld() const {
        char keys[32] = {};
        XQueryKeymap(dpy(), keys);
        for (char k : keys)
            if (k != 0)
                return false;
        Window root = 0, child = 0;
        int rx = 0, ry = 0, wx = 0, wy = 0;
        unsigned int mask = 0;
        XQueryPointer(dpy(), DefaultRootWindow(dpy()), &root, &child, &rx, &ry, &wx, &wy, &mask);
        return (mask & (Button1Mask | ControlMask)) == 0;
    }

private slots:
    void initTestCase() {
        QVERIFY(probe.ok());
        host.setWindowTitle(QStringLiteral("Side bars"));
        host.resize(220, 460);
        a = new TSideBar(&host);
        b = new TSideBar(&host);
        a->setGeometry(10, 10, 92, 440);
        b->setGeometry(118, 10, 92, 440);
        for (TSideBar* bar : {a, b}) {
            bar->SetPaintStyle(sbpsXP);
            bar->SetDragMode(dmAutomatic);
        }
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host, 15000));
        QVERIFY(probe.activate(host.winId()));
    }

    void init() {
        fill(*a, 5, 1);
        fill(*b, 2, 101);
        a->Loaded();
        b->Loaded();
        QApplication::processEvents();
    }

    void aDropMovesAndCtrlCopies_data() {
        QTest::addColumn<bool>("ctrl");
        QTest::addColumn<QString>("tagsOfA");
        QTest::addRow("plain drop moves") << false << "2 3 4 5";
        QTest::addRow("ctrl pressed over the target copies") << true << "1 2 3 4 5";
    }
    void aDropMovesAndCtrlCopies() {
        QFETCH(bool, ctrl);
        QFETCH(QString, tagsOfA);
        const QPoint from = imageCentre(a, 0);
        const QPoint to = gapBefore(b, 1);
        pointerTo(from);
        QTRY_COMPARE(a->FocusedItem(), a->ActiveGroup()->Items()[0]);
        button(true);
        QTRY_VERIFY(a->FocusedItemPressed());

        // The drag runs its own loop: what happens inside it is driven from a timer.
        int stage = 0;
        bool stuck = false;
        Qt::DropAction action = Qt::IgnoreAction;
        QElapsedTimer clock;
        clock.start();
        QTimer driver;
        driver.setInterval(5);
        connect(&driver, &QTimer::timeout, this, [&] {
            if (!CurrentSideBarDragObject())
                return;
            if (stage < 3 && clock.elapsed() > 10000) { // end the drag rather than hang in it
                stuck = true;
                button(false);
                stage = 3;
            }
            switch (stage) {
            case 0:
                if (auto* drag = a->findChild<QDrag*>())
                    connect(drag, &QDrag::actionChanged, this, [&](Qt::DropAction now) { action = now; });
                // Straight out of the first bar from over the item, into the second.
                pointerTo(from + QPoint(12, 2));
                pointerTo(to);
                stage = 1;
                break;
            case 1: // over the gap before B's second item
                if (b->DropTargetItem() == b->ActiveGroup()->Items()[1] && b->DropPosition() == 0) {
                    if (ctrl) {
                        probe.keyDown(XK_Control_L); // the mouse stands still
                        probe.sync();
                    }
                    stage = 2;
                }
                break;
            case 2:
                if (!ctrl || action == Qt::CopyAction) {
                    button(false);
                    stage = 3;
                }
                break;
            default:
                break;
            }
        });
        driver.start();
        pointerTo(from + QPoint(10, 0));
        QTRY_VERIFY_WITH_TIMEOUT(stage == 3 && !CurrentSideBarDragObject(), 15000);
        driver.stop();
        QVERIFY2(!stuck, qPrintable(QStringLiteral("the drag did not go on past stage %1").arg(stage)));
        if (ctrl)
            probe.keyUp(XK_Control_L);
        probe.sync();
        if (ctrl) // the cursor showed the copy before the mouse moved again
            QCOMPARE(action, Qt::CopyAction);
        QCOMPARE(tagsOf(b->ActiveGroup()), QStringLiteral("101 1 102"));
        QCOMPARE(tagsOf(a->ActiveGroup()), tagsOfA);
        // The bar the drag left shows no item under the mouse any more.
        QCOMPARE(a->FocusedItem(), nullptr);
        QTRY_VERIFY(nothingHeld());
    }
};

int main(int argc, char** argv) {
    return vx::test::runOnPrivateXServer<TestSideBarX11>(argc, argv);
}

#include "tst_side_bar_x11.moc"
