// The side bar as a user and its owner meet it, offscreen: which group is open, clicks on items and
// headers, the scroll buttons, selection, what a change of an item repaints, the item hint, and the
// bookkeeping when items and groups go away.

#include "sidebar/side_bar_hint.h"
#include "tests/sidebar/side_bar_fixture.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

using namespace vx;
using vx::test::BarFixture;

namespace {

// Collects the regions the bar paints.
class PaintSpy : public QObject {
public:
    // Counts paint events and unites their regions through an event filter; returning false lets
    // each event still reach the bar, so spying changes nothing the bar draws.
    explicit PaintSpy(QWidget* widget) { widget->installEventFilter(this); }
    QRegion painted;
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            painted += static_cast<QPaintEvent*>(event)->region();
            ++paints;
        }
        return false;
    }
    void reset() {
        painted = QRegion();
        paints = 0;
    }
};

// Waits until the window is exposed and then drains the event queue, so pending layout and first
// paints are done before a test starts spying or measuring.
void showAndSettle(QWidget* widget) {
    widget->show();
    QVERIFY(QTest::qWaitForWindowExposed(widget));
    QApplication::processEvents();
}

} // namespace

// Each private slot is a test; a slot ending in _data supplies rows that the slot of the same name
// reads with QFETCH.
class TestSideBar : public QObject {
    Q_OBJECT

private slots:
    void writingActiveGroupIndexPicksAVisibleGroup() {
        BarFixture f;
        TSideGroup* second = f.addGroup(QStringLiteral("Second"), 2);
        TSideGroup* third = f.addGroup(QStringLiteral("Third"), 2);
        QSignalSpy changes(f.bar.get(), &TSideBar::OnChangeActiveGroup);
        // All three groups are visible here, so visible index 2 is the third group, and the change
        // emits one signal.
        f.bar->SetActiveGroupIndex(2);
        QCOMPARE(f.bar->ActiveGroup(), third);
        QCOMPARE(changes.count(), 1);
        f.bar->SetActiveGroupIndex(7); // out of range: the first visible group
        QCOMPARE(f.bar->ActiveGroupIndex(), 0);
        QCOMPARE(f.bar->ActiveGroup(), f.group(0));
        // The index counts visible groups only.
        f.group(0)->SetVisible(false);
        // With the first group hidden, the visible indices are Second 0 and Third 1, so index 1
        // opens Third and visible index 2 names no group.
        f.bar->SetActiveGroupIndex(1);
        QCOMPARE(f.bar->ActiveGroup(), third);
        QCOMPARE(f.bar->VisibleIndexOf(second), 0);
        QCOMPARE(f.bar->VisibleIndexOf(f.group(0)), -1);
        QCOMPARE(f.bar->VisibleGroup(2), nullptr);
    }

    void aBarWithOnlyHiddenGroupsOpensNone() {
        TSideBar bar;
        bar.resize(100, 300);
        // Groups are added between BeginLoading and Loaded; with all three hidden, the layout has
        // no headers and no items.
        bar.BeginLoading();
        for (int i = 0; i < 3; ++i)
            bar.Groups().Add()->SetVisible(false);
        bar.Loaded();
        QCOMPARE(bar.ActiveGroup(), nullptr);
        QVERIFY(bar.ViewInfo().layout().headers.empty());
        QVERIFY(bar.ViewInfo().layout().items.empty());
        // The written index is kept as it is even though no group can open.
        bar.SetActiveGroupIndex(7);
        QCOMPARE(bar.ActiveGroupIndex(), 7);
        QCOMPARE(bar.ActiveGroup(), nullptr);
    }

    void aHiddenActiveGroupStaysOpenUntilAnotherIsChosen() {
        BarFixture f;
        TSideGroup* second = f.addGroup(QStringLiteral("Second"), 2);
        f.group(0)->SetVisible(false);
        // Hiding the open group does not close it: its five items stay in the layout.
        QCOMPARE(f.bar->ActiveGroup(), f.group(0));
        QCOMPARE(f.bar->ViewInfo().ItemCount(), 5); // its items still show
        f.bar->SetActiveGroup(f.group(0));          // a hidden group counts as none: the first visible opens
        QCOMPARE(f.bar->ActiveGroup(), second);
    }

    void removingGroupsMovesTheActiveOne() {
        BarFixture f;
        f.addGroup(QStringLiteral("Second"), 2);
        TSideGroup* third = f.addGroup(QStringLiteral("Third"), 3);
        f.bar->SetActiveGroup(third);
        third->SetTopIndex(2);
        // Removing the open group moves the bar back to the first group, at index 0.
        f.bar->Groups().Remove(third);
        QCOMPARE(f.bar->ActiveGroup(), f.group(0));
        QCOMPARE(f.bar->ActiveGroupIndex(), 0);
        // Deleting the open first group opens the group that moves into index 0.
        f.bar->Groups().Delete(0);
        QCOMPARE(f.bar->ActiveGroup(), f.group(0)); // "Second", now the first
        QCOMPARE(f.bar->ActiveGroup()->Caption(), QStringLiteral("Second"));
        // With the last group gone, the bar reports no group and index -1.
        f.bar->Groups().Delete(0);
        QCOMPARE(f.bar->ActiveGroup(), nullptr);
        QCOMPARE(f.bar->ActiveGroupIndex(), -1);
        // A group added to an empty bar opens.
        TSideGroup* fresh = f.bar->Groups().Add();
        QCOMPARE(f.bar->ActiveGroup(), fresh);
        QCOMPARE(fresh->Caption(), QStringLiteral("New Group"));
    }

    void aGroupOpensAtItsFirstItem() {
        BarFixture f;
        TSideGroup* second = f.addGroup(QStringLiteral("Second"), 9);
        f.bar->SetActiveGroup(second);
        second->SetTopIndex(4);
        second->SetTopIndex(9); // not an item: ignored
        QCOMPARE(second->TopIndex(), 4);
        // Closing and reopening the group resets its top index from 4 to 0.
        f.bar->SetActiveGroup(f.group(0));
        f.bar->SetActiveGroup(second);
        QCOMPARE(second->TopIndex(), 0);
        // Items removed from the end do not leave it scrolled past its last item.
        second->SetTopIndex(8);
        // Nine items become seven, indices 0 to 6; top index 8 is pulled back to 6, the last item,
        // and the layout's first item follows it.
        second->Items().Delete(8);
        second->Items().Delete(7);
        QCOMPARE(second->TopIndex(), 6);
        QCOMPARE(f.bar->ViewInfo().layout().items.front().item, 6);
    }

    void clickingAnItemReportsIt_data() {
        QTest::addColumn<int>("index");
        for (int i = 0; i < 5; ++i)
            QTest::addRow("item %d", i) << i;
    }
    void clickingAnItemReportsIt() {
        QFETCH(int, index);
        BarFixture f;
        QSignalSpy clicks(f.bar.get(), &TSideBar::OnItemClick);
        // Each row clicks the centre of one item's image; the signal's first argument carries the
        // item, whose tag is its index plus one.
        QTest::mouseClick(f.bar.get(), Qt::LeftButton, {}, f.imageCentre(f.item(index)));
        QCOMPARE(clicks.count(), 1);
        auto* clicked = clicks.at(0).at(0).value<TSideBarItem*>();
        QCOMPARE(clicked, f.item(index));
        QCOMPARE(clicked->Tag(), index + 1);
        // Between the items nothing is hit.
        const int gap = f.itemLayout(f.item(0)).bottom + 3;
        QTest::mouseClick(f.bar.get(), Qt::LeftButton, {}, QPoint(46, gap));
        QCOMPARE(clicks.count(), 1);
    }

    void aClickGoesToTheItemUnderTheRelease() {
        BarFixture f;
        QSignalSpy clicks(f.bar.get(), &TSideBar::OnItemClick);
        // The press only marks the item as pressed; the click is judged at the release, so item 2
        // is reported, not item 0.
        QTest::mousePress(f.bar.get(), Qt::LeftButton, {}, f.imageCentre(f.item(0)));
        QVERIFY(f.bar->FocusedItemPressed());
        QTest::mouseMove(f.bar.get(), f.imageCentre(f.item(2)));
        QTest::mouseRelease(f.bar.get(), Qt::LeftButton, {}, f.imageCentre(f.item(2)));
        QCOMPARE(clicks.count(), 1);
        QCOMPARE(clicks.at(0).at(0).value<TSideBarItem*>(), f.item(2));
        QVERIFY(!f.bar->FocusedItemPressed());
    }

    // Rows: a disabled item reports nothing; a stored item with an OnClick handler fires that
    // handler even when it also has an action, and neither the bar's signal nor the action runs;
    // with an action only, both the bar's signal and the action fire once; a disabled item fires
    // nothing even with a stored handler.
    void disabledAndStoredItemsClick_data() {
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("storedOnClick");
        QTest::addColumn<bool>("storedAction");
        QTest::addColumn<int>("itemClicks");
        QTest::addColumn<int>("storedClicks");
        QTest::addColumn<int>("triggers");
        QTest::addRow("disabled") << false << false << false << 0 << 0 << 0;
        QTest::addRow("stored item with OnClick") << true << true << true << 0 << 1 << 0;
        QTest::addRow("stored item with an action") << true << false << true << 1 << 0 << 1;
        QTest::addRow("stored item, disabled") << false << true << false << 0 << 0 << 0;
    }
    void disabledAndStoredItemsClick() {
        QFETCH(bool, enabled);
        QFETCH(bool, storedOnClick);
        QFETCH(bool, storedAction);
        QFETCH(int, itemClicks);
        QFETCH(int, storedClicks);
        QFETCH(int, triggers);
        BarFixture f;
        TSideBarStore store;
        QAction action(QStringLiteral("Run"));
        TStoredSideItem* stored = nullptr;
        int storedCount = 0;
        if (storedOnClick || storedAction) {
            // After the store empties the bar, the one-item Stored group is the only group, and a
            // group added to an empty bar opens, so f.item(0) is its item.
            f.bar->SetStore(&store); // a new store empties the bar
            f.addGroup(QStringLiteral("Stored"), 1);
            stored = new TStoredSideItem(&store);
            if (storedAction)
                stored->SetAction(&action);
            if (storedOnClick)
                connect(stored, &TStoredSideItem::OnClick, this, [&] { ++storedCount; });
            f.item(0)->SetStoredItem(stored);
        }
        f.item(0)->SetIsDefault(false);
        f.item(0)->SetEnabled(enabled);
        QSignalSpy clicks(f.bar.get(), &TSideBar::OnItemClick);
        QSignalSpy triggered(&action, &QAction::triggered);
        QTest::mouseClick(f.bar.get(), Qt::LeftButton, {}, f.imageCentre(f.item(0)));
        QCOMPARE(clicks.count(), itemClicks);
        QCOMPARE(storedCount, storedClicks);
        QCOMPARE(triggered.count(), triggers);
    }

    void aHeaderClickOpensItsGroup() {
        BarFixture f;
        TSideGroup* second = f.addGroup(QStringLiteral("Second"), 2);
        // Pressing a header makes its group hot and pressed and shows a pointing-hand cursor; the
        // group opens only on release.
        QTest::mousePress(f.bar.get(), Qt::LeftButton, {}, f.headerCentre(second));
        QCOMPARE(f.bar->HotGroup(), second);
        QVERIFY(f.bar->HotGroupPressed());
        QCOMPARE(f.bar->cursor().shape(), Qt::PointingHandCursor);
        QTest::mouseRelease(f.bar.get(), Qt::LeftButton, {}, f.headerCentre(second));
        QCOMPARE(f.bar->ActiveGroup(), second);
        QVERIFY(!f.bar->HotGroupPressed());
        // Pressed on a header, released elsewhere: nothing opens.
        QTest::mousePress(f.bar.get(), Qt::LeftButton, {}, f.headerCentre(f.group(0)));
        // Moving to 40,200 before releasing leaves the header, so the open group stays and no
        // group is hot.
        QTest::mouseMove(f.bar.get(), QPoint(40, 200));
        QTest::mouseRelease(f.bar.get(), Qt::LeftButton, {}, QPoint(40, 200));
        QCOMPARE(f.bar->ActiveGroup(), second);
        QCOMPARE(f.bar->HotGroup(), nullptr);
    }

    void holdingAScrollButtonScrollsUntilTheEnd_data() {
        QTest::addColumn<bool>("down");
        QTest::addRow("down") << true;
        QTest::addRow("up") << false;
    }
    void holdingAScrollButtonScrollsUntilTheEnd() {
        QFETCH(bool, down);
        // 200 pixels of height fit only two of the five items, so there is room to scroll.
        BarFixture f(sbpsXP, QSize(92, 200)); // room for two of the five items
        // A 20 ms delay lets the timer reach the end well inside QTRY_VERIFY's default five-second
        // wait.
        f.bar->SetScrollDelay(20);
        TSideGroup* group = f.bar->ActiveGroup();
        if (!down)
            group->SetTopIndex(4);
        const SideRect button = down ? f.layout().downButton : f.layout().upButton;
        QVERIFY(!button.isEmpty());
        const QPoint at((button.left + button.right) / 2, (button.top + button.bottom) / 2);
        QTest::mousePress(f.bar.get(), Qt::LeftButton, {}, at);
        // The press scrolls one item at once: top index 0 becomes 1 going down, and 4 becomes 3
        // going up; the timer does the rest and stops at the end.
        QCOMPARE(group->TopIndex(), down ? 1 : 3); // the first step comes with the press
        QVERIFY(f.bar->scrollTimerRunning());
        QTRY_VERIFY(!f.bar->scrollTimerRunning());
        if (down) {
            // Scrolling down ends when item 4 is fully shown and the down button is gone;
            // scrolling up ends at top index 0 with no up button.
            QVERIFY(!f.bar->ViewInfo().HasDownButton());
            QVERIFY(f.layout().items.back().item == 4 && !f.layout().items.back().cutOff);
        } else {
            QCOMPARE(group->TopIndex(), 0);
            QVERIFY(!f.bar->ViewInfo().HasUpButton());
        }
        QTest::mouseRelease(f.bar.get(), Qt::LeftButton, {}, at);
        QVERIFY(!f.bar->ScrollUpPressed() && !f.bar->ScrollDownPressed());
    }

    void itemsAreSelectedOnlyWhenTheBarAllowsIt() {
        BarFixture f;
        QSignalSpy selections(f.bar.get(), &TSideBar::OnChangeSelectedItem);
        // Selection is off by default, so this click selects nothing and emits no selection
        // signal.
        QTest::mouseClick(f.bar.get(), Qt::LeftButton, {}, f.imageCentre(f.item(1)));
        QCOMPARE(f.bar->SelectedItem(), nullptr);
        f.bar->SetCanSelected(true);
        QTest::mouseClick(f.bar.get(), Qt::LeftButton, {}, f.imageCentre(f.item(1)));
        QCOMPARE(f.bar->SelectedItem(), f.item(1));
        QCOMPARE(selections.count(), 1);
        // Switching selection off clears the selected item and emits a second change.
        f.bar->SetCanSelected(false);
        QCOMPARE(f.bar->SelectedItem(), nullptr);
        QCOMPARE(selections.count(), 2);
    }

    void changingAnImageRepaintsOnlyTheItemsArea() {
        BarFixture f;
        showAndSettle(f.bar.get());
        PaintSpy spy(f.bar.get());
        f.item(4)->SetLargeImage(4); // the value it has
        // Writing the value an item already has queues no paint at all.
        QApplication::processEvents();
        QCOMPARE(spy.paints, 0);
        f.item(4)->SetLargeImage(5); // the bin fills
        // The repaint is queued, so QTRY waits for it; it covers the bar rectangle minus the group
        // header, the whole items area and not just item 4.
        QTRY_COMPARE(spy.paints, 1);
        const SideRect bar = f.layout().barRect;
        const SideRect header = f.layout().headers.at(0).rect;
        QCOMPARE(spy.painted, QRegion(bar.toQRect()) - QRegion(header.toQRect()));
        QCOMPARE(f.item(4)->LargeImage(), 5);
    }

    void theItemHintShowsBelowTheItem() {
        BarFixture f;
        // Text before the bar goes to the hint window, and text after it becomes the bar's Hint();
        // item 0 has no hint, so hovering it shows no window.
        f.item(1)->SetHint(QStringLiteral("Add a macro|Adds a new macro to the file"));
        showAndSettle(f.bar.get());
        QTest::mouseMove(f.bar.get(), f.imageCentre(f.item(0)));
        QVERIFY(!f.bar->hintShown()); // no hint, no window
        QTest::mouseMove(f.bar.get(), f.imageCentre(f.item(1)));
        QVERIFY(f.bar->hintShown());
        auto* hint = f.bar->findChild<SideBarHintWindow*>();
        QVERIFY(hint && hint->isVisible());
        QCOMPARE(hint->text(), QStringLiteral("Add a macro"));
        QCOMPARE(f.bar->Hint(), QStringLiteral("Adds a new macro to the file"));
        // Two pixels below the caption (the border included), centred on the bar.
        const SideRect caption = f.itemLayout(f.item(1)).captionRect;
        // The window's top is one pixel above the point two pixels under the caption, both in
        // global coordinates; its centre may miss half the bar width by one pixel.
        QCOMPARE(hint->geometry().top(), f.bar->mapToGlobal(QPoint(0, caption.bottom + 2)).y() - 1);
        const int centre = hint->geometry().center().x() - f.bar->mapToGlobal(QPoint(0, 0)).x();
        QVERIFY(qAbs(centre - f.bar->width() / 2) <= 1);
        // A key or a button anywhere hides it; so does another item.
        QTest::keyClick(f.bar.get(), Qt::Key_A);
        QVERIFY(!hint->isVisible());
        // Leaving and re-entering item 1 shows the hint again; moving to item 2, which has no
        // hint, hides it.
        QTest::mouseMove(f.bar.get(), f.imageCentre(f.item(0)));
        QTest::mouseMove(f.bar.get(), f.imageCentre(f.item(1)));
        QVERIFY(hint->isVisible());
        QTest::mouseMove(f.bar.get(), f.imageCentre(f.item(2)));
        QVERIFY(!hint->isVisible());
    }

    void itemsThatGoTakeFocusAndSelectionWithThem() {
        BarFixture f;
        f.bar->SetCanSelected(true);
        QTest::mouseClick(f.bar.get(), Qt::LeftButton, {}, f.imageCentre(f.item(2)));
        // The move makes item 2 focused as well as selected, so the removal below has both to
        // clear.
        QTest::mouseMove(f.bar.get(), f.imageCentre(f.item(2)));
        QCOMPARE(f.bar->FocusedItem(), f.item(2));
        QSignalSpy deleted(f.bar.get(), &TSideBar::OnDeleteItem);
        QSignalSpy selections(f.bar.get(), &TSideBar::OnChangeSelectedItem);
        TSideBarItem* gone = f.item(2);
        // Removing the item emits OnDeleteItem with its pointer, clears focus and selection with
        // one selection signal, and leaves four items in the layout.
        f.bar->ActiveGroup()->Items().Remove(gone);
        QCOMPARE(deleted.count(), 1);
        QCOMPARE(deleted.at(0).at(0).value<TSideBarItem*>(), gone);
        QCOMPARE(f.bar->FocusedItem(), nullptr);
        QCOMPARE(f.bar->SelectedItem(), nullptr);
        QCOMPARE(selections.count(), 1);
        QCOMPARE(f.bar->ViewInfo().ItemCount(), 4);
    }

    void movingAnItemTakesItOutAndPutsItBack() {
        BarFixture f;
        TSideBarItems& items = f.bar->ActiveGroup()->Items();
        TSideBarItem* b = items[1];
        // Tags 1 to 5 sit at indices 0 to 4; moving tag 2 from index 1 to 3 takes it out, giving 1
        // 3 4 5, and inserts it at 3, giving 1 3 4 2 5.
        b->SetIndex(3);
        QStringList tags;
        for (int i = 0; i < items.Count(); ++i)
            tags << QString::number(items[i]->Tag());
        QCOMPARE(tags.join(QLatin1Char(' ')), QStringLiteral("1 3 4 2 5"));
        QCOMPARE(b->Index(), 3);
        b->SetIndex(99);
        QCOMPARE(b->Index(), 4);
    }

    void settersIgnoreValuesOutOfRange() {
        BarFixture f;
        // Each of these values is out of range and ignored, so the defaults asserted below remain:
        // space height 7, scroll delay 300, offset 0 and top index 0.
        f.bar->SetSpaceHeight(4);
        f.bar->SetScrollDelay(0);
        f.bar->SetGroupHeightOffSet(10);
        f.bar->SetGroupHeightOffSet(-1);
        f.bar->ActiveGroup()->SetTopIndex(-1);
        QCOMPARE(f.bar->SpaceHeight(), 7);
        QCOMPARE(f.bar->ScrollDelay(), 300);
        QCOMPARE(f.bar->GroupHeightOffSet(), 0);
        QCOMPARE(f.bar->ActiveGroup()->TopIndex(), 0);
        // Values in range do take effect, and the two layout checks below depend on the offset 9
        // and the space height 5.
        f.bar->SetSpaceHeight(5);
        f.bar->SetGroupHeightOffSet(9);
        QCOMPARE(f.layout().headerHeight, 18 + QFontMetrics(f.bar->GroupFont()).height());
        QCOMPARE(f.itemLayout(f.item(0)).imageRect.top, f.layout().itemsRect.top + 5 + 5);
    }

    void rightClicksOpenTheMenuOfWhatIsUnder_data() {
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("menu");
        QTest::addRow("an item") << "item"
                                 << "items";
        QTest::addRow("an item of a stored item with a menu") << "stored item"
                                                              << "stored";
        QTest::addRow("a header") << "header"
                                  << "groups";
        QTest::addRow("between items") << "gap"
                                       << "groups";
    }
    void rightClicksOpenTheMenuOfWhatIsUnder() {
        QFETCH(QString, where);
        QFETCH(QString, menu);
        BarFixture f;
        QMenu items, groups, stored;
        f.bar->SetItemPopupMenu(&items);
        f.bar->SetGroupPopupMenu(&groups);
        TSideBarStore store;
        // Only the stored-item row gives item 1 a stored item carrying its own menu; the other
        // rows leave item 1 plain.
        if (where == QLatin1String("stored item")) {
            auto* storedItem = new TStoredSideItem(&store);
            storedItem->SetPopupMenu(&stored);
            f.item(1)->SetStoredItem(storedItem);
        }
        const QPoint at = where == QLatin1String("header") ? f.headerCentre(f.group(0))
                          : where == QLatin1String("gap")  ? QPoint(46, f.itemLayout(f.item(0)).bottom + 3)
                                                           : f.imageCentre(f.item(1));
        // A context-menu event is sent directly with the local point and its global counterpart,
        // so no real right button is needed.
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, f.bar->mapToGlobal(at));
        QApplication::sendEvent(f.bar.get(), &event);
        QCOMPARE(items.isVisible(), menu == QLatin1String("items"));
        QCOMPARE(groups.isVisible(), menu == QLatin1String("groups"));
        QCOMPARE(stored.isVisible(), menu == QLatin1String("stored"));
        for (QMenu* m : {&items, &groups, &stored})
            m->hide();
    }

    void aDirectWriteOfTheIndexSlidesThePicture() {
        BarFixture f;
        f.addGroup(QStringLiteral("Second"), 2);
        TSideGroup* third = f.addGroup(QStringLiteral("Third"), 2);
        showAndSettle(f.bar.get());
        // To a later group the picture would move up: nothing to see, no slide.
        f.bar->SetActiveGroupIndex(2);
        QCOMPARE(f.bar->PreviousGroup(), f.group(0));
        QApplication::processEvents();
        QVERIFY(!f.bar->Painter().sliding());
        QCOMPARE(f.bar->PreviousGroup(), nullptr);
        // Back to the first: the items area slides down, then the new layout shows.
        f.bar->SetActiveGroupIndex(0);
        QCOMPARE(f.bar->PreviousGroup(), third);
        QTRY_VERIFY(f.bar->Painter().sliding());
        QTRY_VERIFY(!f.bar->Painter().sliding());
        QCOMPARE(f.bar->PreviousGroup(), nullptr);
        // A header click records the group itself: never a slide.
        QTest::mouseClick(f.bar.get(), Qt::LeftButton, {}, f.headerCentre(third));
        QCOMPARE(f.bar->ActiveGroup(), third);
        QCOMPARE(f.bar->PreviousGroup(), third);
        QApplication::processEvents();
        QVERIFY(!f.bar->Painter().sliding());
    }

    void theSlideSpeedsUp_data() {
        QTest::addColumn<int>("ms");
        QTest::addColumn<int>("distance");
        QTest::addRow("start") << 0 << 0;
        QTest::addRow("a step a half millisecond") << 25 << 50;
        QTest::addRow("50 ms") << 50 << 100;
        QTest::addRow("three pixels a step") << 75 << 250;
        QTest::addRow("100 ms") << 100 << 400;
    }
    // slideDistance grows faster than time: 25 ms give 50 pixels, 50 ms give 100, 75 ms give 250
    // and 100 ms give 400.
    void theSlideSpeedsUp() {
        QFETCH(int, ms);
        QFETCH(int, distance);
        QCOMPARE(slideDistance(ms), distance);
    }

    void changingThePaintStyleMakesANewPainter() {
        BarFixture f;
        // The fixture's XP style gives an XP painter and, for a 92 x 412 bar, a bar rect from 1,1
        // to 91,411.
        QVERIFY(dynamic_cast<TSideBarXPPainter*>(&f.bar->Painter()));
        QCOMPARE(f.layout().barRect, (SideRect{1, 1, 91, 411}));
        // Changing the style swaps in a painter of another class and redoes the layout.
        f.bar->SetPaintStyle(sbpsStandard);
        QVERIFY(dynamic_cast<TSideBarStandardPainter*>(&f.bar->Painter()));
        // The standard layout: bar rect inside the bevel, headers 4 + font height.
        QCOMPARE(f.layout().barRect, (SideRect{1, 2, 91, 412}));
        QCOMPARE(f.layout().headerHeight, 4 + QFontMetrics(f.bar->GroupFont()).height());
    }
};

// QTEST_MAIN supplies main, creating the application and running every test slot; the moc include
// is needed because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TestSideBar)
#include "tst_side_bar.moc"
