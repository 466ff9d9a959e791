/*
 * Implements the side-bar widget: a column of group headers, one active group whose items are
 * shown and scrolled, and a background. Property setters store the value and call LayoutChanged,
 * which invalidates the painter's view info and schedules a repaint; ViewInfo recalculates it on
 * demand at the next hit test or paint. The painter is created on demand from the paint style and
 * dropped when the style changes. The object model reports group and item changes into
 * groupCreated, itemDestroying and the like, which clear any focused, selected, hot or drop-target
 * pointer that names the vanishing object. Mouse handlers drive the hot header, the repeating
 * scroll buttons, item focus, selection and clicks, and an item hint window.
 */
#include "sidebar/side_bar.h"

#include "sidebar/side_bar_drag.h"
#include "sidebar/side_bar_hint.h"
#include "sidebar/side_bar_painter.h"
#include "sidebar/side_bar_store.h"
#include "sidebar/side_bar_view_info.h"
#include "sidebar/side_image_list.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace vx {

// --- TSideBarBackGround

void TSideBarBackGround::changed() {
    // Every background change relayouts the owner. The setters skip unchanged values; Assign does
    // not.
    m_owner.LayoutChanged();
}

void TSideBarBackGround::SetBeginColor(SideColor value) {
    // SideColor is compared with == only.
    if (!(value == m_beginColor)) {
        m_beginColor = value;
        changed();
    }
}

void TSideBarBackGround::SetEndColor(SideColor value) {
    if (!(value == m_endColor)) {
        m_endColor = value;
        changed();
    }
}

void TSideBarBackGround::SetFillStyle(TSideBarFillStyle value) {
    if (value != m_fillStyle) {
        m_fillStyle = value;
        changed();
    }
}

void TSideBarBackGround::SetStep(int value) {
    // Steps below 1 are ignored.
    if (value >= 1 && value != m_step) {
        m_step = value;
        changed();
    }
}

void TSideBarBackGround::Assign(const TSideBarBackGround& source) {
    m_beginColor = source.m_beginColor;
    m_endColor = source.m_endColor;
    m_fillStyle = source.m_fillStyle;
    m_step = source.m_step;
    changed();
}

// --- TSideBar: creation and properties

TSideBar::TSideBar(QWidget* parent) : QWidget(parent), m_groupFont(font()), m_itemFont(font()) {
    // Qt does not clear the widget before painting, so the painter must fill the whole region it
    // is given.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Move events also arrive without a button pressed, which the hot header and the focused item
    // follow.
    setMouseTracking(true);
    setAcceptDrops(true);
    resize(150, 300);
    // Keeps the repeat of a held scroll button even.
    m_scrollTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_scrollTimer, &QTimer::timeout, this, &TSideBar::ScrollTimerProc);
    m_hintTimer.setSingleShot(true);
    connect(&m_hintTimer, &QTimer::timeout, this, &TSideBar::HintTimerProc);
}

// Order matters. The layout is saved while the groups still exist. m_destroying is set before the
// groups are cleared, so the notes that clearing triggers (groupRemoved, itemRemoved,
// LayoutChanged) return early. The drag object and the store are told before the groups go.
TSideBar::~TSideBar() {
    if (m_storeInRegistry && !m_registryPath.isEmpty())
        SaveToRegistry();
    m_destroying = true;
    hideItemHint();
    if (TSideBarDragObject* drag = CurrentSideBarDragObject())
        drag->sideBarGone(this);
    if (m_store)
        m_store->removeSideBar(this);
    m_groups.Clear();
    m_painter.reset();
}

void TSideBar::SetBkGround(const TSideBarBackGround& value) {
    m_bkGround.Assign(value);
}

void TSideBar::SetBkPicture(const QPixmap& value) {
    m_bkPicture = value;
    LayoutChanged();
}

void TSideBar::SetColor(SideColor value) {
    if (!(value == m_color)) {
        m_color = value;
        update();
    }
}

// SelectItem acts only while selection is allowed, so the selection is cleared under the old
// setting, before the flag changes.
void TSideBar::SetCanSelected(bool value) {
    if (value == m_canSelected)
        return;
    SelectItem(nullptr);
    m_canSelected = value;
}

void TSideBar::SetGroupFont(const QFont& value) {
    m_groupFont = value;
    LayoutChanged();
}

void TSideBar::SetGroupFontColor(SideColor value) {
    m_groupFontColor = value;
    LayoutChanged();
}

void TSideBar::SetItemFont(const QFont& value) {
    m_itemFont = value;
    LayoutChanged();
}

void TSideBar::SetItemFontColor(SideColor value) {
    m_itemFontColor = value;
    LayoutChanged();
}

void TSideBar::SetGroups(const TSideGroups& value) {
    m_groups.Assign(value);
    // After new groups are set, the first visible group becomes active.
    SetActiveGroupIndex(0);
    LayoutChanged();
}

void TSideBar::SetGroupHeightOffSet(int value) {
    // Only offsets from 0 to 9 are taken.
    if (value < 0 || value > 9 || value == m_groupHeightOffSet)
        return;
    m_groupHeightOffSet = value;
    LayoutChanged();
}

// The guarded pointer becomes null when the list is destroyed, and the effective list then falls
// back to the store's. The changed link is replaced with each new list. The destroyed connection
// stays once made, and UniqueConnection keeps it single.
void TSideBar::watchImageList(TImageList* list, QPointer<TImageList>& slot, QMetaObject::Connection& link) {
    if (list == slot)
        return;
    disconnect(link);
    slot = list;
    if (list) {
        link = connect(list, &TImageList::changed, this, &TSideBar::LayoutChanged);
        connect(list, &QObject::destroyed, this, &TSideBar::LayoutChanged, Qt::UniqueConnection);
    }
    LayoutChanged();
}

void TSideBar::SetLargeImages(TImageList* value) {
    watchImageList(value, m_largeImages, m_largeImagesLink);
}

void TSideBar::SetSmallImages(TImageList* value) {
    watchImageList(value, m_smallImages, m_smallImagesLink);
}

void TSideBar::SetPaintStyle(TsbPaintStyle value) {
    if (value == m_paintStyle)
        return;
    m_paintStyle = value;
    m_painter.reset();
    LayoutChanged();
}

// Non-positive delays are ignored. A running timer picks up the new interval at once; otherwise
// the next start uses it.
void TSideBar::SetScrollDelay(int value) {
    if (value <= 0)
        return;
    m_scrollDelay = value;
    if (m_scrollTimer.isActive())
        m_scrollTimer.setInterval(value);
}

void TSideBar::SetSpaceHeight(int value) {
    // Values below 5 are ignored. A change relayouts only the items area.
    if (value < 5 || value == m_spaceHeight)
        return;
    m_spaceHeight = value;
    InvalidateItems(true);
}

// The active and hot groups are reset before the switch. The bar leaves the old store's list and
// joins the new one. While loading, the groups are kept.
void TSideBar::SetStore(TSideBarStore* value) {
    if (value == m_store)
        return;
    if (!m_loading)
        m_groups.Clear();
    m_activeGroup = nullptr;
    m_hotGroup = nullptr;
    if (!m_destroying)
        LayoutChanged();
    if (m_store)
        m_store->removeSideBar(this);
    m_store = value;
    if (value)
        value->addSideBar(this);
}

void TSideBar::SetTransparentImages(bool value) {
    if (value == m_transparentImages)
        return;
    m_transparentImages = value;
    LayoutChanged();
}

void TSideBar::SetShowGroups(bool value) {
    if (value == m_showGroups)
        return;
    m_showGroups = value;
    LayoutChanged();
}

void TSideBar::SetHint(const QString& value) {
    m_hint = value;
    setStatusTip(value);
}

// The bar's own list wins over the store's; with neither, the result is null.
TImageList* TSideBar::effectiveLargeImages() const {
    if (m_largeImages)
        return m_largeImages;
    return m_store ? m_store->LargeImages() : nullptr;
}

TImageList* TSideBar::effectiveSmallImages() const {
    if (m_smallImages)
        return m_smallImages;
    return m_store ? m_store->SmallImages() : nullptr;
}

// Matches object names regardless of case; an empty name or a missing store never matches.
TStoredSideItem* TSideBar::FindStoredItem(const QString& name) const {
    if (!m_store || name.isEmpty())
        return nullptr;
    for (int i = 0; i < m_store->ItemCount(); ++i) {
        TStoredSideItem* item = m_store->Items(i);
        if (item->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return item;
    }
    return nullptr;
}

void TSideBar::Assign(const TSideBar& source) {
    if (&source == this)
        return;
    // Set for the whole copy so that paintEvent draws nothing from a half-copied bar; a single
    // LayoutChanged follows at the end.
    m_assigning = true;
    m_hotGroup = nullptr;
    SetStore(source.m_store);
    SetGroups(source.m_groups);
    SetSmallImages(source.m_smallImages);
    SetLargeImages(source.m_largeImages);
    m_assigning = false;
    LayoutChanged();
}

// Ends loading, applies the registry state if asked, and makes sure some group is active.
void TSideBar::Loaded() {
    m_loading = false;
    if (m_storeInRegistry && !m_registryPath.isEmpty())
        LoadFromRegistry();
    if (!m_activeGroup)
        SetActiveGroupIndex(0);
    LayoutChanged();
}

// --- Groups and the active group

int TSideBar::VisibleGroupCount() const {
    int count = 0;
    for (int i = 0; i < m_groups.Count(); ++i)
        count += m_groups[i]->Visible() ? 1 : 0;
    return count;
}

// The n-th visible group counted from 0: with A hidden, then B and C, n = 1 gives C.
TSideGroup* TSideBar::VisibleGroup(int n) const {
    if (n < 0)
        return nullptr;
    for (int i = 0; i < m_groups.Count(); ++i) {
        if (!m_groups[i]->Visible())
            continue;
        if (n-- == 0)
            return m_groups[i];
    }
    return nullptr;
}

int TSideBar::VisibleIndexOf(const TSideGroup* group) const {
    int rank = 0;
    for (int i = 0; i < m_groups.Count(); ++i) {
        if (!m_groups[i]->Visible())
            continue;
        if (m_groups[i] == group)
            return rank;
        ++rank;
    }
    return -1;
}

void TSideBar::SetActiveGroupIndex(int value) {
    if (value != m_activeGroupIndex) {
        m_previousGroup = m_activeGroup;
        // The old group's picture is kept for the slide to the new one, and only while the bar is
        // visible.
        if (m_previousGroup && !m_destroying && isVisible())
            Painter().keepPictureForSlide();
        const int visible = VisibleGroupCount();
        // An out-of-range index becomes 0 when any group is visible; with none, the value stays as
        // given, for example -1. With 3 visible groups, 5 becomes 0.
        m_activeGroupIndex = (value >= 0 && value < visible) ? value : (visible > 0 ? 0 : value);
    }
    // SetActiveGroup and SetActiveGroupIndex call each other. The loop ends because SetActiveGroup
    // returns when the group is already active: SetActiveGroup(B) sets B, calls
    // SetActiveGroupIndex(1), which calls SetActiveGroup(B) again, and that returns.
    if (VisibleGroupCount() > m_activeGroupIndex)
        SetActiveGroup(VisibleGroup(m_activeGroupIndex));
}

void TSideBar::SetActiveGroup(TSideGroup* group) {
    if (group && !group->Visible())
        group = nullptr;
    // A hidden group was turned into null above, so asking for one falls back to the first visible
    // group.
    if (m_destroying || (group == m_activeGroup && (!group || group->Visible())))
        return;
    // Focus, the pressed state and the drop mark belong to the old group's items, so they are
    // cleared first.
    SetFocusedItem(nullptr, false);
    m_focusedItem = nullptr;
    m_focusedPressed = false;
    SetDropTarget(nullptr, dpNone);
    m_activeGroup = group ? group : VisibleGroup(0);
    if (m_activeGroup) {
        SetActiveGroupIndex(VisibleIndexOf(m_activeGroup));
        // A newly active group starts scrolled to its top.
        m_activeGroup->m_topIndex = 0;
    } else {
        SetActiveGroupIndex(-1);
    }
    emit OnChangeActiveGroup();
    LayoutChanged();
}

// --- Notes from the object model

void TSideBar::layoutOutOfDate() {
    // Only marks the layout stale; no repaint is scheduled.
    if (!m_destroying)
        Painter().ViewInfo().Invalidate();
}

void TSideBar::groupCreated(TSideGroup* group) {
    if (m_loading || m_destroying)
        return;
    // The first group created becomes active.
    if (!m_activeGroup)
        SetActiveGroup(group);
    LayoutChanged();
}

// Runs even while the bar is being destroyed, so the hot and previous group pointers never outlive
// their group.
void TSideBar::groupDestroying(TSideGroup* group) {
    if (m_hotGroup == group) {
        m_hotGroup = nullptr;
        updateCursor();
    }
    if (m_previousGroup == group)
        m_previousGroup = nullptr;
}

void TSideBar::groupRemoved(TSideGroup* group) {
    if (m_destroying)
        return;
    if (m_activeGroup == group)
        SetActiveGroup(nullptr);
    // Removing a group before the active one shifts the visible ranks, so the index is recomputed.
    if (m_activeGroup)
        m_activeGroupIndex = VisibleIndexOf(m_activeGroup);
    LayoutChanged();
}

void TSideBar::groupsChanged() {
    if (m_loading || m_destroying || m_groups.Count() == 0)
        return;
    // When the active group is dying, the first group takes its place.
    if (m_activeGroup && !m_activeGroup->Destroying())
        LayoutChanged();
    else
        SetActiveGroup(m_groups[0]);
}

void TSideBar::itemsChanged(TSideGroup* group) {
    if (m_loading || m_destroying || !group)
        return;
    // Items removed from the end must not leave the group scrolled past its last item.
    const int count = group->Items().Count();
    // For example, a top index of 7 with 5 items left becomes 4; with no items left it becomes 0.
    if (group->m_topIndex > 0 && group->m_topIndex >= count)
        group->m_topIndex = std::max(0, count - 1);
    if (group == m_activeGroup)
        InvalidateItems(true);
}

// Pairs with itemRemoved: the two flags are worked out while the item still exists and used after
// it has gone. OnDeleteItem is emitted even during the bar's destruction.
void TSideBar::itemDestroying(TSideBarItem* item, bool& wasSelected, bool& wasShown) {
    if (!m_destroying) {
        wasSelected = item == m_selectedItem;
        // True when the item has a layout in the current view, so its removal needs a relayout.
        wasShown = m_activeGroup && ViewInfo().ItemLayoutOf(item) != nullptr;
        if (item == m_focusedItem) {
            hideItemHint();
            m_focusedItem = nullptr;
            m_focusedPressed = false;
            m_itemPressed = false;
        }
        if (item == m_dropTargetItem) {
            m_dropTargetItem = nullptr;
            m_dropPosition = dpNone;
        }
        if (TSideBarDragObject* drag = CurrentSideBarDragObject())
            drag->itemGone(item);
    }
    emit OnDeleteItem(item);
}

void TSideBar::itemRemoved(bool wasSelected, bool wasShown) {
    if (m_destroying)
        return;
    if (wasSelected) {
        m_selectedItem = nullptr;
        emit OnChangeSelectedItem();
    }
    if (wasShown)
        InvalidateItems(true);
}

// --- Layout and painting

TSideBarPainter& TSideBar::Painter() {
    // Created on first use, and again after SetPaintStyle drops it.
    if (!m_painter)
        m_painter = CreatePainter();
    return *m_painter;
}

std::unique_ptr<TSideBarPainter> TSideBar::CreatePainter() {
    return makeSideBarPainter(m_paintStyle, *this);
}

TSideBarViewInfo& TSideBar::ViewInfo() {
    TSideBarViewInfo& info = Painter().ViewInfo();
    // Recalculated only when invalid, so repeated hit tests share one layout.
    if (!info.Valid())
        info.Calculate();
    return info;
}

void TSideBar::LayoutChanged() {
    if (m_destroying)
        return;
    Painter().ViewInfo().Invalidate();
    update();
}

void TSideBar::InvalidateItems(bool relayout) {
    if (m_destroying)
        return;
    if (relayout)
        Painter().ViewInfo().Invalidate();
    Painter().InvalidateItemsArea();
}

void TSideBar::InvalidateGroup(TSideGroup* group) {
    if (!m_destroying && group)
        Painter().InvalidateGroup(group);
}

void TSideBar::InvalidateItemFrame(TSideBarItem* item) {
    if (!m_destroying && item)
        Painter().InvalidateItemFrame(item);
}

TSideGroup* TSideBar::GroupAt(QPoint p) {
    return ViewInfo().GroupAt(p);
}

TSideBarItem* TSideBar::ItemAt(int x, int y) {
    return ViewInfo().ItemAt(QPoint(x, y));
}

void TSideBar::paintEvent(QPaintEvent* event) {
    // Nothing is drawn while Assign is copying.
    if (m_assigning)
        return;
    QPainter painter(this);
    Painter().Paint(painter, event->region());
}

void TSideBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Qt repaints after a resize by itself; the layout only needs marking stale.
    Painter().ViewInfo().Invalidate();
}

// --- Focus, selection, hot header

void TSideBar::SetFocusedItem(TSideBarItem* item, bool pressed) {
    // A call with the same item and pressed state changes nothing.
    if (item == m_focusedItem && pressed == m_focusedPressed)
        return;
    const bool changed = item != m_focusedItem;
    // The old item's frame is redrawn unless it is the selected item, whose frame stays drawn.
    if (m_focusedItem && changed && m_focusedItem != m_selectedItem)
        InvalidateItemFrame(m_focusedItem);
    // The hint is hidden on every change of item and shown again only when hints are on and the
    // item is not pressed.
    if (changed)
        ShowItemHint(false);
    m_focusedItem = item;
    if (changed)
        emit OnChangeFocusedItem();
    if (m_showHint && !pressed && changed)
        ShowItemHint(true);
    m_focusedPressed = pressed;
    // The new item's frame is drawn only when it is enabled and not already drawn as selected.
    if (item && item->Enabled() && item != m_selectedItem)
        InvalidateItemFrame(item);
}

void TSideBar::SelectItem(TSideBarItem* item) {
    if (!m_canSelected)
        return;
    if (m_selectedItem && m_selectedItem != item)
        InvalidateItemFrame(m_selectedItem);
    const bool changed = item != m_selectedItem;
    m_selectedItem = item;
    if (changed)
        emit OnChangeSelectedItem();
    // Drawn only for an enabled item that belongs to a collection.
    if (item && item->Collection() && item->Enabled())
        InvalidateItemFrame(item);
}

void TSideBar::SetHotGroup(TSideGroup* group, bool pressed) {
    if (group == m_hotGroup && pressed == m_hotPressed)
        return;
    TSideGroup* previous = m_hotGroup;
    m_hotGroup = group;
    m_hotPressed = pressed;
    // Headers are redrawn only when the painter style draws hot headers.
    if (Painter().HotTracksGroups()) {
        if (previous)
            InvalidateGroup(previous);
        if (group && group != previous)
            InvalidateGroup(group);
    }
    updateCursor();
}

void TSideBar::updateCursor() {
    if (m_hotGroup)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
}

void TSideBar::SetDropTarget(TSideBarItem* item, int position) {
    if (item == m_dropTargetItem && position == m_dropPosition)
        return;
    Painter().InvalidateDropMark(m_dropTargetItem, m_dropPosition);
    m_dropTargetItem = item;
    m_dropPosition = position;
    Painter().InvalidateDropMark(item, position);
}

// --- Mouse

void TSideBar::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint p = event->position().toPoint();
    // A press on a header only makes it hot and pressed; the group becomes active on release over
    // the same header.
    if (TSideGroup* group = GroupAt(p)) {
        SetHotGroup(group, true);
        return;
    }
    TSideBarViewInfo& info = ViewInfo();
    if (m_activeGroup && info.layout().upButton.contains(p)) {
        m_scrollUpPressed = true;
        // One step now; then the timer repeats a step every m_scrollDelay milliseconds while the
        // button stays pressed.
        startScrollTimer();
        m_activeGroup->SetTopIndex(m_activeGroup->TopIndex() - 1);
        Painter().InvalidateScrollButtons();
        return;
    }
    if (m_activeGroup && info.layout().downButton.contains(p)) {
        m_scrollDownPressed = true;
        startScrollTimer();
        m_activeGroup->SetTopIndex(m_activeGroup->TopIndex() + 1);
        Painter().InvalidateScrollButtons();
        return;
    }
    // The press focuses and selects the item; the click itself comes on release.
    if (TSideBarItem* item = ItemAt(p.x(), p.y())) {
        SetFocusedItem(item, true);
        if (m_canSelected)
            SelectItem(item);
        m_itemPressed = true;
        m_pressPoint = p;
    }
}

void TSideBar::mouseMoveEvent(QMouseEvent* event) {
    const QPoint p = event->position().toPoint();
    TSideGroup* group = GroupAt(p);
    // With the button held, leaving the pressed header unpresses it but keeps it hot, and coming
    // back presses it again. Without a button, the hot header simply follows the mouse.
    if (event->buttons() & Qt::LeftButton) {
        if (group != m_hotGroup) {
            if (m_hotGroup && m_hotPressed) {
                m_hotPressed = false;
                InvalidateGroup(m_hotGroup);
            }
        } else if (group) {
            SetHotGroup(group, true);
        }
    } else {
        SetHotGroup(group, false);
    }
    TSideBarItem* old = m_focusedItem;
    TSideBarItem* item = ItemAt(p.x(), p.y());
    // While an item is pressed, focus stays on it.
    if (!m_itemPressed)
        SetFocusedItem(item, false);
    // old is the item that was focused before this move.
    if (m_dragMode == dmAutomatic && m_showGroups && (event->buttons() & Qt::LeftButton))
        startItemDragIfMoved(p, old);
}

void TSideBar::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint p = event->position().toPoint();
    if (m_hotGroup) {
        SetHotGroup(m_hotGroup, false);
        // Released away from the pressed header: its hot state is dropped and no group becomes
        // active.
        if (GroupAt(p) != m_hotGroup) {
            TSideGroup* group = m_hotGroup;
            m_hotGroup = nullptr;
            InvalidateGroup(group);
            updateCursor();
        } else {
            SetActiveGroup(m_hotGroup);
        }
    }
    if (m_scrollUpPressed || m_scrollDownPressed) {
        m_scrollUpPressed = false;
        m_scrollDownPressed = false;
        Painter().InvalidateScrollButtons();
    } else if (!CurrentSideBarDragObject() && m_itemPressed) {
        m_itemPressed = false;
        // A click handler may delete the bar, so after the click the bar is touched only if it
        // still exists.
        QPointer<TSideBar> self(this);
        if (TSideBarItem* item = ItemAt(p.x(), p.y()))
            DoItemClick(item);
        // The pressed look goes with the click, not with the next move of the mouse.
        if (self && !m_destroying)
            SetFocusedItem(ItemAt(p.x(), p.y()), false);
    }
}

// A stored item that has its own click handler takes the click. OnItemClick is emitted only when
// it has none, though the stored item's Click runs whenever there is a stored item.
void TSideBar::DoItemClick(TSideBarItem* item) {
    if (!item->Enabled())
        return;
    TStoredSideItem* stored = item->StoredItem();
    const bool storedHandles = stored && stored->hasOnClick();
    if (stored)
        stored->Click(this, item);
    if (!storedHandles)
        emit OnItemClick(item);
}

void TSideBar::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = nullptr;
    // The stored item's own menu comes first, then the bar's item menu. If neither exists, or the
    // click is not on an item, the group menu is used.
    if (TSideBarItem* item = ItemAt(event->pos().x(), event->pos().y())) {
        if (item->StoredItem() && item->StoredItem()->PopupMenu())
            menu = item->StoredItem()->PopupMenu();
        else
            menu = m_itemPopupMenu;
    }
    if (!menu)
        menu = m_groupPopupMenu;
    if (menu)
        menu->popup(event->globalPos());
}

void TSideBar::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    emit OnMouseEnter();
}

void TSideBar::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    // During a drag only the drop mark is cleared; otherwise the focused item is.
    if (CurrentSideBarDragObject())
        SetDropTarget(nullptr, dpNone);
    else
        SetFocusedItem(nullptr, false);
    emit OnMouseLeave();
    if (m_hotGroup) {
        TSideGroup* group = m_hotGroup;
        m_hotGroup = nullptr;
        InvalidateGroup(group);
        updateCursor();
    }
}

// --- Scrolling

void TSideBar::startScrollTimer() {
    // Restarting uses the current delay.
    m_scrollTimer.start(m_scrollDelay);
}

void TSideBar::ScrollTimerProc() {
    TSideBarViewInfo& info = ViewInfo();
    // A pressed flag drops once its button is gone at the end of the list, and with both flags
    // dropped the timer stops.
    m_scrollUpPressed = m_scrollUpPressed && info.HasUpButton();
    m_scrollDownPressed = m_scrollDownPressed && info.HasDownButton();
    if (!m_scrollUpPressed && !m_scrollDownPressed) {
        m_scrollTimer.stop();
        return;
    }
    // The items move under the mouse, so the drop mark is cleared.
    SetDropTarget(nullptr, dpNone);
    if (!m_activeGroup)
        return;
    if (m_scrollUpPressed)
        m_activeGroup->SetTopIndex(m_activeGroup->TopIndex() - 1);
    if (m_scrollDownPressed)
        m_activeGroup->SetTopIndex(m_activeGroup->TopIndex() + 1);
}

// --- The item hint

void TSideBar::ShowItemHint(bool show) {
    m_hintShown = false;
    const ItemLayout* layout = nullptr;
    // Shown only for a focused item that has hint text and a layout in the current view, and only
    // while no drag is running.
    if (show && m_focusedItem && !m_focusedItem->Hint().isEmpty() && !CurrentSideBarDragObject())
        layout = ViewInfo().ItemLayoutOf(m_focusedItem);
    if (!layout) {
        hideItemHint();
        return;
    }
    const QString hint = m_focusedItem->Hint();
    // The hint is split at the first bar: "Open|Opens the file" shows "Open" in the window and
    // sets "Opens the file" as the status tip. Without a bar, both are the whole hint.
    const qsizetype bar = hint.indexOf(QLatin1Char('|'));
    const QString shortHint = bar < 0 ? hint : hint.left(bar);
    const QString longHint = bar < 0 ? hint : hint.mid(bar + 1);

    if (!m_hintWindow)
        m_hintWindow = new SideBarHintWindow(this);
    // An item whose layout is cut off is anchored below its image rather than its caption.
    const SideRect& reference = layout->cutOff ? layout->imageRect : layout->captionRect;
    const QSize size = m_hintWindow->CalcHintRect(width() - 2 * m_spaceHeight, shortHint);
    // Centred under large icons; otherwise indented by m_spaceHeight.
    const int left = m_activeGroup && m_activeGroup->IconType() == sgLargeIcon ? (width() - size.width()) / 2
                                                                               : m_spaceHeight;
    const QPoint topLeft = mapToGlobal(QPoint(left, reference.bottom + 2));
    // One pixel bigger on each side than the text's size.
    const QRect rect = QRect(topLeft, size).adjusted(-1, -1, 1, 1);
    m_hintWindow->ActivateHint(rect, shortHint);
    m_hintShown = true;
    // After 3 seconds HintTimerProc hides the hint and clears the status tip.
    m_hintTimer.start(3000);
    SetHint(longHint);
    // The application-wide filter lets any key, click, wheel or activation change hide the hint;
    // hideItemHint removes the filter again.
    qApp->installEventFilter(this);
}

void TSideBar::hideItemHint() {
    m_hintShown = false;
    m_hintTimer.stop();
    // Skipped when there is no application object.
    if (qApp)
        qApp->removeEventFilter(this);
    if (m_hintWindow && m_hintWindow->isVisible())
        m_hintWindow->hide();
}

void TSideBar::HintTimerProc() {
    hideItemHint();
    SetHint(QString());
}

bool TSideBar::eventFilter(QObject* watched, QEvent* event) {
    if (m_hintShown) {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::WindowActivate:
        case QEvent::WindowDeactivate:
        case QEvent::ApplicationActivate:
        case QEvent::ApplicationDeactivate:
        case QEvent::NonClientAreaMouseMove:
            hideItemHint();
            break;
        default:
            break;
        }
    }
    // The filter never consumes events; each one goes on to its receiver.
    return QWidget::eventFilter(watched, event);
}

} // namespace vx
