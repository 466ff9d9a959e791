/*
 * Item drag and drop between side bars. A press on an item that then moves starts a QDrag tagged
 * with the item mime type, and a TSideBarDragObject registers itself as the one current drag,
 * tracking the dragged item and its source bar. Bars under the mouse answer each move by opening a
 * group, scrolling or marking a drop target. A drop only records the target bar and the copy flag.
 * Once the drag loop returns, the source bar calls EndItemDrag, which moves or copies the item
 * into the target's active group and emits OnDragDropItem.
 */
#include "sidebar/side_bar_drag.h"

#include "sidebar/side_bar.h"
#include "sidebar/side_bar_painter.h"
#include "sidebar/side_bar_store.h"
#include "sidebar/side_bar_view_info.h"
#include "sidebar/side_image_list.h"

#include <QApplication>
#include <QCursor>
#include <QDrag>
#include <QDragMoveEvent>
#include <QMimeData>

namespace vx {

namespace {

// The drag in progress: set by the drag object's constructor and cleared by its destructor;
// DoStartDrag starts no other drag while it is set.
TSideBarDragObject* g_current = nullptr;
// When set, DoStartDrag hands the QDrag to it instead of calling exec.
SideBarDragRunner g_runner;
// Pixels the mouse may move from the press point, over an item, before a drag starts.
constexpr int kDragThreshold = 5;

// Ctrl counts whether it is in the event's modifiers or in the keyboard state queried now.
bool ctrlHeld(const QDropEvent* event) {
    return event->modifiers().testFlag(Qt::ControlModifier) ||
           QGuiApplication::queryKeyboardModifiers().testFlag(Qt::ControlModifier);
}

// Only a drag that carries the item mime type while a drag object exists counts; any other drag is
// ignored.
bool isItemDrag(const QDropEvent* event) {
    return g_current && event->mimeData() &&
           event->mimeData()->hasFormat(QLatin1String(kSideBarItemMimeType));
}

} // namespace

TSideBarDragObject* CurrentSideBarDragObject() {
    return g_current;
}

void setSideBarDragRunner(SideBarDragRunner runner) {
    g_runner = std::move(runner);
}

TSideBarDragObject::TSideBarDragObject(TSideBar* source, TStoredSideItem* storedItem, TSideBarItem* item)
    : m_source(source), m_storedItem(storedItem), m_item(item) {
    g_current = this;
}

TSideBarDragObject::~TSideBarDragObject() {
    if (g_current == this)
        g_current = nullptr;
}

// Clearing the item and refusing the drop keeps EndItemDrag from using a destroyed item.
void TSideBarDragObject::itemGone(const TSideBarItem* item) {
    if (item && item == m_item) {
        m_item = nullptr;
        Refused = true;
    }
}

void TSideBarDragObject::sideBarGone(const TSideBar* bar) {
    if (bar == m_source) {
        m_source = nullptr;
        m_item = nullptr;
        Refused = true;
    }
}

// --- The bar's side of the drag

void TSideBar::startItemDragIfMoved(QPoint pos, TSideBarItem* previouslyFocused) {
    // Cleared before the drag starts, so one press starts at most one drag.
    if (!m_itemPressed)
        return;
    TSideBarItem* under = ItemAt(pos.x(), pos.y());
    const bool outside =
        pos.x() < m_pressPoint.x() - kDragThreshold || pos.x() > m_pressPoint.x() + kDragThreshold ||
        pos.y() < m_pressPoint.y() - kDragThreshold || pos.y() > m_pressPoint.y() + kDragThreshold;
    // For example, a press at (40,60) and a move to (46,60) over an item: 46 > 45, so the drag
    // starts; leaving the item that had the focus also starts it.
    if ((!under && previouslyFocused) || (under && outside)) {
        // Leaving the item may already have cleared the focus, so the item the move started from
        // is restored.
        if (!m_focusedItem)
            m_focusedItem = previouslyFocused;
        m_itemPressed = false;
        DoStartDrag();
    }
}

void TSideBar::DoStartDrag() {
    if (!m_focusedItem || g_current)
        return;
    hideItemHint();
    TSideBarItem* item = m_focusedItem;
    // Lives only for this call; its destructor clears g_current after EndItemDrag has run.
    auto dragObject = std::make_unique<TSideBarDragObject>(this, item->StoredItem(), item);
    auto* drag = new QDrag(this); // Qt frees it once the drag is over
    auto* mime = new QMimeData;
    // The process id serves only as content; isItemDrag looks at the format alone.
    mime->setData(QLatin1String(kSideBarItemMimeType),
                  QByteArray::number(QCoreApplication::applicationPid()));
    drag->setMimeData(mime);
    // The drag image matches how the active group shows its items: large when no group is active.
    const bool large = !m_activeGroup || m_activeGroup->IconType() == sgLargeIcon;
    const TImageList* list = large ? effectiveLargeImages() : effectiveSmallImages();
    if (list) {
        const QPixmap image = list->image(large ? item->LargeImage() : item->SmallImage());
        if (!image.isNull()) {
            drag->setPixmap(image);
            drag->setHotSpot(QPoint(image.width() / 2, image.height() / 2));
        }
    }
    Painter().InvalidateScrollButtons();
    QPointer<TSideBar> self(this);
    if (g_runner) {
        // The unique_ptr frees the drag, so it loses its parent to avoid a second delete.
        drag->setParent(nullptr);
        const std::unique_ptr<QDrag> played(drag);
        g_runner(*played);
    } else {
        drag->exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
    }
    // Set by the dropEvent of the bar that took the drop; nullptr when nothing took it.
    TSideBar* target = dragObject->target;
    // The bar may have been destroyed while the drag ran.
    if (self) {
        EndItemDrag(target, dragObject->isCopy);
        if (!target)
            LayoutChanged();
        // The mouse went its way during the drag: the item under it now is the one under the mouse.
        const QPoint p = mapFromGlobal(QCursor::pos());
        SetFocusedItem(rect().contains(p) ? ItemAt(p.x(), p.y()) : nullptr, false);
    }
}

void TSideBar::EndItemDrag(TSideBar* target, bool isCopy) {
    TSideBarDragObject* drag = g_current;
    if (!drag || !target)
        return;
    if (drag->Refused) {
        target->LayoutChanged();
        return;
    }
    // If no group is active after Add, nothing is inserted and only the layout is refreshed.
    if (!target->m_activeGroup)
        target->m_groups.Add();
    TSideGroup* group = target->m_activeGroup;
    if (!group) {
        target->LayoutChanged();
        return;
    }
    TSideBarItem* item = drag->Item();
    // -1 inserts nothing: a non-empty group takes a drop only onto one of its own items, and an
    // empty group takes it at 0.
    int index = group->Items().Count() == 0 ? 0 : -1;
    if (target->m_dropTargetItem && target->m_dropTargetItem->Group() == group)
        index = target->m_dropTargetItem->Index();
    TSideBarItem* result = nullptr;
    bool movedInPlace = false;
    if (index >= 0) {
        const bool sameGroup = item && item->Group() == group;
        // A move onto the item's own place changes nothing.
        if (!isCopy && sameGroup && item->Index() == index) {
            index = -1;
        } else if (!isCopy && sameGroup) {
            result = item;
            item->SetIndex(index);
            movedInPlace = true;
        } else {
            result = group->Items().Add();
            // For example, a drop after the item at 3 inserts at 4; Add appends and SetIndex moves
            // the new item into place.
            if (target->m_dropPosition == dpAfter)
                ++index;
            if (item)
                result->Assign(*item);
            else
                result->SetStoredItem(drag->StoredItem());
            result->SetIndex(index);
        }
    }
    target->SetDropTarget(nullptr, dpNone);
    QPointer<TSideBar> alive(target);
    emit target->OnDragDropItem(drag, item, result, isCopy);
    // A handler may destroy the target bar.
    if (!alive)
        return;
    if (result && result->Collection())
        target->SelectItem(result);
    // A plain drop elsewhere moves the item: the original goes.
    if (!movedInPlace && index >= 0 && !isCopy && item && drag->Item() == item)
        item->Collection()->Remove(item);
    target->m_focusedItem = nullptr;
    target->LayoutChanged();
}

void TSideBar::dragEnterEvent(QDragEnterEvent* event) {
    if (!isItemDrag(event)) {
        event->ignore();
        return;
    }
    // Accepted whatever the place, or no moves would follow; each move then says whether a drop may
    // happen where the mouse is.
    dragMoveEvent(event);
    event->accept();
}

void TSideBar::dragMoveEvent(QDragMoveEvent* event) {
    const QPoint p = event->position().toPoint();
    TSideBarDragObject* drag = isItemDrag(event) ? g_current : nullptr;
    const auto answer = [&](bool accept) {
        emit OnDragOver(p, accept);
        if (!accept) {
            event->ignore();
            return;
        }
        // A stored item has no original to move, so its drag always copies.
        const bool copy = event->modifiers().testFlag(Qt::ControlModifier) || (drag && !drag->Item());
        event->setDropAction(copy ? Qt::CopyAction : Qt::MoveAction);
        event->accept();
    };
    // With no active group, any item drag is accepted, since EndItemDrag creates a group.
    if (!drag || !m_activeGroup) {
        answer(drag && !m_activeGroup);
        return;
    }
    // Hovering a header opens its group; no drop can happen on a header.
    if (TSideGroup* group = GroupAt(p)) {
        SetActiveGroup(group);
        answer(false);
        return;
    }
    // The timer keeps running during the drag, so the scroll flags set below scroll the items.
    if (!m_scrollTimer.isActive())
        startScrollTimer();
    m_scrollUpPressed = false;
    m_scrollDownPressed = false;
    TSideBarViewInfo& info = ViewInfo();
    const SideRect& items = info.layout().itemsRect;
    // With SpaceHeight 7, the top and bottom 23 pixels of the items area scroll instead of taking
    // a drop.
    const int zone = m_spaceHeight + 16;
    if (info.HasUpButton() && items.top < p.y() && p.y() < items.top + zone) {
        m_scrollUpPressed = true;
        SetFocusedItem(nullptr, false);
        answer(false);
        return;
    }
    if (info.HasDownButton() && items.bottom - zone < p.y() && p.y() < items.bottom) {
        m_scrollDownPressed = true;
        SetFocusedItem(nullptr, false);
        answer(false);
        return;
    }
    SetFocusedItem(ItemAt(p.x(), p.y()), false);
    int position = dpNone;
    const ItemLayout* layout = info.DropTargetAt(p, position);
    SetDropTarget(layout ? info.itemOf(*layout) : nullptr, position);
    // Refused only when there is neither a target item nor a drop position.
    answer(!(position == dpNone && !layout));
}

void TSideBar::dragLeaveEvent(QDragLeaveEvent* event) {
    SetDropTarget(nullptr, dpNone);
    m_scrollUpPressed = false;
    m_scrollDownPressed = false;
    event->accept();
}

void TSideBar::dropEvent(QDropEvent* event) {
    TSideBarDragObject* drag = isItemDrag(event) ? g_current : nullptr;
    if (!drag) {
        event->ignore();
        return;
    }
    m_scrollUpPressed = false;
    m_scrollDownPressed = false;
    // Only recorded here; the source bar makes the change in EndItemDrag once its drag loop
    // returns.
    drag->target = this;
    drag->isCopy = ctrlHeld(event);
    event->setDropAction(drag->isCopy || !drag->Item() ? Qt::CopyAction : Qt::MoveAction);
    event->accept();
}

} // namespace vx
