// Dragging items offscreen: the drag starts from real mouse events on the bar, and the pointer's way
// through the bars is played as Qt delivers drag events (ScriptedDrag). Moves and copies between two bars
// and within a group, drops outside or on a header, the start threshold, opening a group by hovering its
// header, scrolling near the edges and the drop mark.

#include "tests/sidebar/scripted_drag.h"
#include "tests/sidebar/side_bar_fixture.h"

#include <QSignalSpy>
#include <QTest>

using namespace vx;
using vx::test::BarFixture;
using vx::test::DragStep;
using vx::test::ScriptedDrag;

namespace {

// Tags of a group's items, in order: "1 2 3".
QString tagsOf(const TSideGroup* group) {
    // Walks the group's items by index, so an empty group gives an empty string and the tests can
    // compare whole orders in one check.
    QStringList tags;
    for (int i = 0; i < group->Items().Count(); ++i)
        tags << QString::number(group->Items()[i]->Tag());
    return tags.join(QLatin1Char(' '));
}

// Holds the arguments of the last OnDragDropItem call; count tells no drop apart from a drop whose
// target is null.
struct DropRecord {
    TSideBarItem* source = nullptr;
    TSideBarItem* target = nullptr;
    bool isCopy = false;
    int count = 0;
};

} // namespace

// init gives every test function and data row two fresh bars, a as the usual source and b as a
// second bar to drop on, and any drop on either bar is written into dropped.
class TestSideBarDrag : public QObject {
    Q_OBJECT

    std::unique_ptr<BarFixture> a;
    // Holds whatever fillB last put in its active group; the tests expect a's items to read 1 to 5
    // and b's to start at 101, so the two bars' items can't be mixed up.
    std::unique_ptr<BarFixture> b;
    // Reset in init, so count starts at zero for every test function and data row.
    DropRecord dropped;

    // Bar B holds one group "Other" of the given number of items, tagged 101, 102, ...
    void fillB(int items) {
        // Clearing the groups first leaves "Other" as b's only group, and so the one
        // tagsOf(b->bar->ActiveGroup()) reads.
        b->bar->Groups().Clear();
        // With items 0, as in the "into an empty group" row, the group exists but holds nothing.
        TSideGroup* other = b->addGroup(QStringLiteral("Other"), items);
        for (int i = 0; i < items; ++i)
            other->Items()[i]->SetTag(101 + i);
    }

    // Presses on the item and moves the mouse far enough to start the drag, which plays the steps.
    void drag(BarFixture& from, int item, std::vector<DragStep> steps, bool* played = nullptr) {
        // Built before the press so that it is in place when the bar starts its drag inside the
        // mouse move below; it plays the steps from there.
        ScriptedDrag script(std::move(steps));
        const QPoint start = from.imageCentre(from.item(item));
        QTest::mousePress(from.bar.get(), Qt::LeftButton, {}, start);
        // Six pixels is the first distance that starts a drag (theDragStartsAtTheSixthPixel shows
        // five does not), so this move always starts one if the bar allows drags.
        QTest::mouseMove(from.bar.get(), start + QPoint(6, 0));
        QTest::mouseRelease(from.bar.get(), Qt::LeftButton, {}, start + QPoint(6, 0));
        // A caller that passes played checks for itself whether a drag started, as the tests where
        // none may start do; otherwise one must have started.
        if (played)
            *played = script.played();
        else
            QVERIFY(script.played());
        // Whatever the steps did, no drag object may be left over once the drag is over.
        QCOMPARE(CurrentSideBarDragObject(), nullptr);
    }

    // Where a drop goes before item k of a bar (the gap above it), after its last item, or onto item k.
    static QPoint before(BarFixture& f, int k) {
        const ItemLayout& l = f.itemLayout(f.item(k));
        // Three pixels above the item's top lies in the gap between items, which hitTests in the
        // layout test maps to a drop before that item; x 40 is inside the items area.
        return QPoint(40, l.top - 3);
    }
    static QPoint afterLast(BarFixture& f) {
        const ItemLayout& l = f.layout().items.back();
        // Ten pixels under the last laid-out item is empty space that takes a drop after it.
        return QPoint(40, l.bottom + 10);
    }

private slots:
    void init() {
        a = std::make_unique<BarFixture>(sbpsXP, QSize(92, 700));
        b = std::make_unique<BarFixture>(sbpsXP, QSize(92, 700));
        // Drags only start in automatic mode (see noDragWithoutAutomaticModeOrShownGroups), so
        // both bars must be set to it.
        a->bar->SetDragMode(dmAutomatic);
        b->bar->SetDragMode(dmAutomatic);
        fillB(2);
        dropped = {};
        for (TSideBar* bar : {a->bar.get(), b->bar.get()})
            connect(bar, &TSideBar::OnDragDropItem, this,
                    [this](TSideBarDragObject*, TSideBarItem* source, TSideBarItem* target, bool isCopy) {
                        // Adding to the previous count lets a test see two drops in a row, and a
                        // count of 0 proves no drop came.
                        dropped = {source, target, isCopy, dropped.count + 1};
                    });
    }
    void cleanup() {
        // Destroyed in the reverse order of creation.
        b.reset();
        a.reset();
    }

    void dropsOnAnotherBar_data() {
        QTest::addColumn<QString>("where");
        QTest::addColumn<bool>("ctrl");
        QTest::addColumn<QString>("tagsOfB");
        QTest::addColumn<QString>("tagsOfA");
        // A move takes item 1 out of a, leaving "2 3 4 5"; a copy in the next row leaves a
        // unchanged.
        QTest::addRow("move before the second") << "before 1" << false << "101 1 102"
                                                << "2 3 4 5";
        QTest::addRow("copy before the second") << "before 1" << true << "101 1 102"
                                                << "1 2 3 4 5";
        QTest::addRow("below the last") << "after" << false << "101 102 1"
                                        << "2 3 4 5";
        QTest::addRow("onto the first") << "onto 0" << false << "1 101 102"
                                        << "2 3 4 5";
        // fillB(0) leaves "Other" without items, and the drop point (40, 200) then falls into an
        // empty group.
        QTest::addRow("into an empty group") << "empty" << false << "1"
                                             << "2 3 4 5";
    }
    void dropsOnAnotherBar() {
        QFETCH(QString, where);
        QFETCH(bool, ctrl);
        QFETCH(QString, tagsOfB);
        QFETCH(QString, tagsOfA);
        if (where == QLatin1String("empty"))
            fillB(0);
        // Maps the row's where to a point on b; every value not named falls to (40, 200), which
        // the empty group takes.
        const QPoint target = where == QLatin1String("before 1") ? before(*b, 1)
                              : where == QLatin1String("after")  ? afterLast(*b)
                              : where == QLatin1String("onto 0") ? b->imageCentre(b->item(0))
                                                                 : QPoint(40, 200);
        const Qt::KeyboardModifiers mods = ctrl ? Qt::ControlModifier : Qt::NoModifier;
        TSideBarItem* source = a->item(0);
        // The pointer first moves over a itself, then over b with the modifiers held, and the drop
        // happens at the last step, so copy or move is set by Ctrl over b.
        drag(*a, 0,
             {{a->bar.get(), QPoint(40, 60)},
              {b->bar.get(), QPoint(40, 300), mods},
              {b->bar.get(), target, mods}});
        QCOMPARE(tagsOf(b->bar->ActiveGroup()), tagsOfB);
        QCOMPARE(tagsOf(a->bar->ActiveGroup()), tagsOfA);
        QCOMPARE(dropped.count, 1);
        QCOMPARE(dropped.source, source); // gone after a move: compared as an address only
        QCOMPARE(dropped.isCopy, ctrl);
        QVERIFY(dropped.target);
        // Checked by caption and image rather than by address, since a moved source no longer
        // exists.
        QCOMPARE(dropped.target->Caption(), QStringLiteral("HotKey Explorer"));
        QCOMPARE(dropped.target->LargeImage(), 0);
        // Once the drop is over, b's drop state is reset: position 2, the same value as after the
        // drop outside in theDropMarkShowsWhereTheItemWouldGo, and no target item.
        QCOMPARE(b->bar->DropPosition(), 2);
        QCOMPARE(b->bar->DropTargetItem(), nullptr);
    }

    void movesWithinAGroup_data() {
        QTest::addColumn<int>("from");
        QTest::addColumn<QString>("where");
        QTest::addColumn<bool>("ctrl");
        QTest::addColumn<QString>("tags");
        // Taken out and put back at the target's index: from above it lands after the item that was there.
        QTest::addRow("down, before the fourth") << 0 << "before 3" << false << "2 3 4 1 5";
        // Item 5 taken out of index 4 leaves "1 2 3 4"; put at index 1 it gives "1 5 2 3 4".
        QTest::addRow("up, before the second") << 4 << "before 1" << false << "1 5 2 3 4";
        QTest::addRow("below the last") << 1 << "after" << false << "1 3 4 5 2";
        // A copy leaves the original in place and adds a second item tagged 1 at index 2.
        QTest::addRow("copy before the third") << 0 << "before 2" << true << "1 2 1 3 4 5";
    }
    void movesWithinAGroup() {
        QFETCH(int, from);
        QFETCH(QString, where);
        QFETCH(bool, ctrl);
        QFETCH(QString, tags);
        const QPoint target =
            where == QLatin1String("after") ? afterLast(*a) : before(*a, where.back().digitValue());
        const Qt::KeyboardModifiers mods = ctrl ? Qt::ControlModifier : Qt::NoModifier;
        drag(*a, from, {{a->bar.get(), target, mods}});
        QCOMPARE(tagsOf(a->bar->ActiveGroup()), tags);
        QCOMPARE(dropped.count, 1);
        QCOMPARE(dropped.isCopy, ctrl);
        QVERIFY(dropped.target);
        if (!ctrl)
            QCOMPARE(dropped.target, dropped.source); // the item itself moved
    }

    void aDropOnItsOwnPlaceChangesNothing() {
        // Turned on so that the second drag below can check which item ends up selected.
        a->bar->SetCanSelected(true);
        // The drop point is on item 2's own image, two pixels under its centre, so the item is
        // dropped onto itself.
        drag(*a, 2, {{a->bar.get(), a->imageCentre(a->item(2)) + QPoint(0, 2)}});
        QCOMPARE(tagsOf(a->bar->ActiveGroup()), QStringLiteral("1 2 3 4 5"));
        QCOMPARE(dropped.count, 1);
        QCOMPARE(dropped.target, nullptr);
        QCOMPARE(dropped.source, a->item(2));
        // A drop that makes an item selects it where the bar allows selection.
        drag(*a, 2, {{a->bar.get(), before(*a, 0)}});
        QCOMPARE(a->bar->SelectedItem(), a->item(0));
        QCOMPARE(a->item(0)->Tag(), 3);
    }

    void aDropOutsideMovesNothing() {
        bool played = false;
        // The step with a null bar takes the pointer off every bar, so the drop lands nowhere.
        drag(*a, 0, {{a->bar.get(), QPoint(40, 60)}, {nullptr, QPoint()}}, &played);
        QVERIFY(played);
        QCOMPARE(tagsOf(a->bar->ActiveGroup()), QStringLiteral("1 2 3 4 5"));
        QCOMPARE(dropped.count, 0);
        // Outside the items area of a bar (on its border) nothing is accepted either.
        drag(*a, 0, {{b->bar.get(), QPoint(0, 300)}});
        QCOMPARE(tagsOf(b->bar->ActiveGroup()), QStringLiteral("101 102"));
        QCOMPARE(dropped.count, 0);
    }

    void aRefusedDropChangesNothing() {
        // A handler on b's OnDragOver marks the current drag as refused, and the drop that follows
        // must then change neither bar and report nothing.
        connect(b->bar.get(), &TSideBar::OnDragOver, this, [](QPoint, bool&) {
            if (TSideBarDragObject* drag = CurrentSideBarDragObject())
                drag->Refused = true;
        });
        drag(*a, 0, {{b->bar.get(), before(*b, 1)}});
        QCOMPARE(tagsOf(b->bar->ActiveGroup()), QStringLiteral("101 102"));
        QCOMPARE(tagsOf(a->bar->ActiveGroup()), QStringLiteral("1 2 3 4 5"));
        QCOMPARE(dropped.count, 0);
    }

    void hoveringAHeaderOpensItsGroup() {
        TSideGroup* first = b->bar->ActiveGroup();
        // Adding a group leaves the active group unchanged, as the next line checks.
        TSideGroup* second = b->addGroup(QStringLiteral("Second"), 1);
        second->Items()[0]->SetTag(201);
        QCOMPARE(b->bar->ActiveGroup(), first);
        const QPoint header = b->headerCentre(second);
        QPoint beforeOnly;
        // The callback runs while the pointer is on the second header, checks that hovering opened
        // its group, and keeps before(*b, 0) from that group's layout for the second drag; the
        // next step then drops on the first group's header.
        drag(*a, 0,
             {{b->bar.get(),
               header,
               {},
               [&] {
                   QCOMPARE(b->bar->ActiveGroup(), second);
                   beforeOnly = before(*b, 0);
               }},
              {b->bar.get(), b->headerCentre(first)}}); // dropped on a header: refused
        // Passing over the first header opens its group again.
        QCOMPARE(b->bar->ActiveGroup(), first);
        QCOMPARE(dropped.count, 0);
        QCOMPARE(tagsOf(second), QStringLiteral("201"));
        QCOMPARE(tagsOf(a->bar->ActiveGroup()), QStringLiteral("1 2 3 4 5"));
        // Opened by hovering, then dropped into.
        drag(*a, 0, {{b->bar.get(), b->headerCentre(second)}, {b->bar.get(), beforeOnly}});
        QCOMPARE(tagsOf(second), QStringLiteral("1 201"));
    }

    void theDragStartsAtTheSixthPixel_data() {
        QTest::addColumn<QPoint>("direction");
        QTest::addRow("right") << QPoint(1, 0);
        QTest::addRow("left") << QPoint(-1, 0);
        QTest::addRow("down") << QPoint(0, 1);
        QTest::addRow("up") << QPoint(0, -1);
    }
    void theDragStartsAtTheSixthPixel() {
        QFETCH(QPoint, direction);
        // The one step only takes the pointer off the bars; the test needs only to know whether
        // the drag started.
        ScriptedDrag script({{nullptr, QPoint()}});
        const QPoint start = a->imageCentre(a->item(1));
        QTest::mousePress(a->bar.get(), Qt::LeftButton, {}, start);
        // Five pixels in any of the four directions must not start the drag, and six must.
        QTest::mouseMove(a->bar.get(), start + direction * 5);
        QVERIFY(!script.played());
        QTest::mouseMove(a->bar.get(), start + direction * 6);
        QVERIFY(script.played());
        QTest::mouseRelease(a->bar.get(), Qt::LeftButton, {}, start + direction * 6);
    }

    void noDragWithoutAutomaticModeOrShownGroups_data() {
        QTest::addColumn<bool>("automatic");
        QTest::addColumn<bool>("showGroups");
        QTest::addRow("manual") << false << true;
        QTest::addRow("groups not shown") << true << false;
    }
    void noDragWithoutAutomaticModeOrShownGroups() {
        QFETCH(bool, automatic);
        QFETCH(bool, showGroups);
        a->bar->SetDragMode(automatic ? dmAutomatic : dmManual);
        a->bar->SetShowGroups(showGroups);
        // Starts true, so a false afterwards proves drag() wrote it.
        bool played = true;
        drag(*a, 1, {{nullptr, QPoint()}}, &played);
        QVERIFY(!played);
        QCOMPARE(tagsOf(a->bar->ActiveGroup()), QStringLiteral("1 2 3 4 5"));
    }

    void hoveringNearTheTopScrollsUp() {
        // Twelve items in a bar 300 pixels high can't all fit, and a top index of 3 hides three
        // items above, so the up button shows.
        fillB(12);
        b->bar->resize(92, 300);
        // A short scroll delay lets the scroll reach index 0 within the QTRY timeouts.
        b->bar->SetScrollDelay(10);
        TSideGroup* group = b->bar->ActiveGroup();
        group->SetTopIndex(3);
        QVERIFY(b->bar->ViewInfo().HasUpButton());
        const SideRect items = b->layout().itemsRect;
        drag(*a, 0,
             {{b->bar.get(),
               QPoint(40, items.top + 5),
               {},
               [&] {
                   QVERIFY(b->bar->ScrollUpPressed());
                   QTRY_COMPARE(group->TopIndex(), 0);
                   QTRY_VERIFY(!b->bar->scrollTimerRunning());
               }},
              {nullptr, QPoint()}});
        // The pointer left the bars after scrolling, so no drop happened.
        QCOMPARE(dropped.count, 0);
    }

    void theDropMarkShowsWhereTheItemWouldGo() {
        const QPoint gap = before(*b, 1);
        drag(*a, 0,
             {{b->bar.get(),
               gap,
               {},
               [&] {
                   // The gap above item 1 gives target item 1 and position 0, the value for a drop
                   // before it.
                   QCOMPARE(b->bar->DropTargetItem(), b->item(1));
                   QCOMPARE(b->bar->DropPosition(), 0);
                   const SideRect mark =
                       b->bar->ViewInfo().DropMarkRect(b->bar->ViewInfo().ItemLayoutOf(b->item(1)), 0);
                   const QImage image = b->picture();
                   // The mark is painted black: checked four pixels below its top, once at x 46
                   // and once in the arrow, eight pixels in from its left edge.
                   QCOMPARE(image.pixelColor(46, mark.top + 4), QColor(Qt::black));
                   QCOMPARE(image.pixelColor(mark.left + 7 + 1, mark.top + 4),
                            QColor(Qt::black)); // the arrow
               }},
              {nullptr, QPoint()}});
        // Once the drag is over, the position is back to 2 and the mark is erased: the same spot
        // above item 1 shows the bar colour again.
        QCOMPARE(b->bar->DropPosition(), 2);
        const ItemLayout& l = b->itemLayout(b->item(1));
        QCOMPARE(b->picture().pixelColor(46, l.top - 4), vx::test::kBarColor);
    }
};

QTEST_MAIN(TestSideBarDrag)
#include "tst_side_bar_drag.moc"
