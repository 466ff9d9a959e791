#pragma once
// TSideBar: an owner-drawn column of collapsible groups of items. Exactly one visible group is open (the
// active group): the headers of the groups before it stand at the top, those after it at the bottom, and
// its items fill the space between, with scroll buttons when they do not fit. Clicking an item emits
// OnItemClick; clicking another header opens that group. Four paint styles draw the same layout; items
// can be dragged within and between bars (DragMode dmAutomatic, Ctrl copies); items may refer to the
// reusable items of a TSideBarStore; the groups and items can be kept in the registry.
//
// Use: create the bar, set its properties, add groups and items (Groups().Add(), group->Items().Add()),
// connect OnItemClick, then call Loaded(), which reads the saved groups when StoreInRegistry is set and
// opens the first group. The bar writes its groups back when it is destroyed (StoreInRegistry).

#include "sidebar/side_bar_items.h"
#include "sidebar/side_bar_store.h"
#include "sidebar/side_bar_types.h"
#include "sidebar/side_image_list.h"

#include <QFont>
#include <QMenu>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <memory>

namespace vx {

class TSideBarPainter;
class TSideBarViewInfo;
class TSideBarDragObject;
class SideBarHintWindow;

class TSideBar;

// The background fill of the items area: a gradient from BeginColor to EndColor in bands of Step
// pixels, in use only when FillStyle is not bfsNone and the two colours differ.
class TSideBarBackGround {
public:
    explicit TSideBarBackGround(TSideBar& owner) : m_owner(owner) {}

    SideColor BeginColor() const { return m_beginColor; }
    void SetBeginColor(SideColor value);
    SideColor EndColor() const { return m_endColor; }
    void SetEndColor(SideColor value);
    TSideBarFillStyle FillStyle() const { return m_fillStyle; }
    void SetFillStyle(TSideBarFillStyle value);
    int Step() const { return m_step; }
    // Values below 1 are ignored.
    void SetStep(int value);
    void Assign(const TSideBarBackGround& source);
    bool inUse() const { return m_fillStyle != bfsNone && !(m_beginColor == m_endColor); }

private:
    void changed();

    TSideBar& m_owner;
    SideColor m_beginColor = clGrayText;
    SideColor m_endColor = clGrayText;
    TSideBarFillStyle m_fillStyle = bfsNone;
    int m_step = 2;
};

class TSideBar : public QWidget {
    Q_OBJECT

public:
    explicit TSideBar(QWidget* parent = nullptr);
    ~TSideBar() override;

    // --- Properties. Setters ignore values out of range and repaint what the change affects.
    TSideBarBackGround& BkGround() { return m_bkGround; }
    const TSideBarBackGround& BkGround() const { return m_bkGround; }
    void SetBkGround(const TSideBarBackGround& value);
    // Tiled over the background when not null.
    const QPixmap& BkPicture() const { return m_bkPicture; }
    void SetBkPicture(const QPixmap& value);
    SideColor Color() const { return m_color; }
    void SetColor(SideColor value);
    bool CanSelected() const { return m_canSelected; }
    void SetCanSelected(bool value);
    const QFont& GroupFont() const { return m_groupFont; }
    void SetGroupFont(const QFont& value);
    SideColor GroupFontColor() const { return m_groupFontColor; }
    void SetGroupFontColor(SideColor value);
    TSideGroups& Groups() { return m_groups; }
    const TSideGroups& Groups() const { return m_groups; }
    void SetGroups(const TSideGroups& value);
    int ActiveGroupIndex() const { return m_activeGroupIndex; }
    void SetActiveGroupIndex(int value);
    QMenu* GroupPopupMenu() const { return m_groupPopupMenu; }
    void SetGroupPopupMenu(QMenu* value) { m_groupPopupMenu = value; }
    int GroupHeightOffSet() const { return m_groupHeightOffSet; }
    // 0 to 9: half the space around a header's caption; 0 takes the style's own.
    void SetGroupHeightOffSet(int value);
    const QFont& ItemFont() const { return m_itemFont; }
    void SetItemFont(const QFont& value);
    SideColor ItemFontColor() const { return m_itemFontColor; }
    void SetItemFontColor(SideColor value);
    QMenu* ItemPopupMenu() const { return m_itemPopupMenu; }
    void SetItemPopupMenu(QMenu* value) { m_itemPopupMenu = value; }
    TImageList* LargeImages() const { return m_largeImages; }
    void SetLargeImages(TImageList* value);
    TImageList* SmallImages() const { return m_smallImages; }
    void SetSmallImages(TImageList* value);
    TsbPaintStyle PaintStyle() const { return m_paintStyle; }
    void SetPaintStyle(TsbPaintStyle value);
    int ScrollDelay() const { return m_scrollDelay; }
    // Milliseconds between scroll steps while a scroll button is held; above 0.
    void SetScrollDelay(int value);
    int SpaceHeight() const { return m_spaceHeight; }
    // 5 and more: the gap between items and around images and captions.
    void SetSpaceHeight(int value);
    TSideBarStore* Store() const { return m_store; }
    void SetStore(TSideBarStore* value);
    bool TransparentImages() const { return m_transparentImages; }
    void SetTransparentImages(bool value);
    const QString& RegistryPath() const { return m_registryPath; }
    // A key under HKEY_CURRENT_USER.
    void SetRegistryPath(const QString& value) { m_registryPath = value; }
    bool ShowGroups() const { return m_showGroups; }
    void SetShowGroups(bool value);
    bool StoreInRegistry() const { return m_storeInRegistry; }
    void SetStoreInRegistry(bool value) { m_storeInRegistry = value; }
    TDragMode DragMode() const { return m_dragMode; }
    void SetDragMode(TDragMode value) { m_dragMode = value; }
    // The control's own hint (its status tip) and whether item hints show.
    const QString& Hint() const { return m_hint; }
    void SetHint(const QString& value);
    bool ShowHint() const { return m_showHint; }
    void SetShowHint(bool value) { m_showHint = value; }

    // --- State.
    TSideGroup* ActiveGroup() const { return m_activeGroup; }
    // The group that was active before the last direct write of ActiveGroupIndex, until the slide ran.
    TSideGroup* PreviousGroup() const { return m_previousGroup; }
    void clearPreviousGroup() { m_previousGroup = nullptr; }
    // The item under the mouse, and whether the left button went down on it.
    TSideBarItem* FocusedItem() const { return m_focusedItem; }
    bool FocusedItemPressed() const { return m_focusedPressed; }
    TSideBarItem* SelectedItem() const { return m_selectedItem; }
    // The header under the mouse, and whether the left button went down on it.
    TSideGroup* HotGroup() const { return m_hotGroup; }
    bool HotGroupPressed() const { return m_hotPressed; }
    bool ScrollUpPressed() const { return m_scrollUpPressed; }
    bool ScrollDownPressed() const { return m_scrollDownPressed; }
    bool scrollTimerRunning() const { return m_scrollTimer.isActive(); }
    bool hintShown() const { return m_hintShown; }
    // Where a dragged item would go: before (0), after (1) or onto (2, also none) the target item.
    TSideBarItem* DropTargetItem() const { return m_dropTargetItem; }
    int DropPosition() const { return m_dropPosition; }
    bool Loading() const { return m_loading; }
    bool Destroying() const { return m_destroying; }

    // --- Operations.
    void SetActiveGroup(TSideGroup* group);
    int VisibleGroupCount() const;
    // nullptr past the end.
    TSideGroup* VisibleGroup(int n) const;
    // -1 when the group is not one of the visible ones.
    int VisibleIndexOf(const TSideGroup* group) const;
    TSideGroup* GroupAt(QPoint p);
    TSideBarItem* ItemAt(int x, int y);
    void SelectItem(TSideBarItem* item);

    // The layout, brought up to date first.
    TSideBarViewInfo& ViewInfo();
    TSideBarPainter& Painter();
    void LayoutChanged();
    void InvalidateItems(bool relayout);
    void InvalidateGroup(TSideGroup* group);
    void InvalidateItemFrame(TSideBarItem* item);

    // The image lists in use: the bar's own, else its store's. nullptr when there is none.
    TImageList* effectiveLargeImages() const;
    TImageList* effectiveSmallImages() const;
    // The stored item of the bar's store with that name (any case); nullptr without store or name.
    TStoredSideItem* FindStoredItem(const QString& name) const;

    // Copies another bar's groups, image lists and store.
    void Assign(const TSideBar& source);
    // Call once the bar is set up: with StoreInRegistry and a RegistryPath the saved groups and items
    // replace the set-up ones; then, without an active group, the first visible group opens.
    void Loaded();
    // Reads or writes the groups and items under RegistryPath (HKEY_CURRENT_USER). Loading takes a
    // damaged or missing value as its default and never fails; saving replaces what the key held.
    void LoadFromRegistry();
    bool SaveToRegistry();

    // Marks the bar as being set up: no active group is chosen until Loaded().
    void BeginLoading() { m_loading = true; }

signals:
    void OnItemClick(vx::TSideBarItem* item);
    void OnDeleteItem(vx::TSideBarItem* item);
    void OnChangeActiveGroup();
    void OnChangeFocusedItem();
    void OnChangeGroupCaption(vx::TSideGroup* group);
    void OnChangeSelectedItem();
    // An item drag ended on this bar: source is the dragged item (nullptr for a stored item, and gone
    // after a move), target the item that now stands at the drop place (nullptr when nothing changed).
    void OnDragDropItem(vx::TSideBarDragObject* sender, vx::TSideBarItem* source, vx::TSideBarItem* target,
                        bool isCopy);
    // A drag moves over the bar; accept holds the bar's own answer and may be changed (connect in the
    // bar's thread, so that the call is direct).
    void OnDragOver(QPoint pos, bool& accept);
    void OnMouseEnter();
    void OnMouseLeave();

protected:
    // Runs the item's stored action or emits OnItemClick; nothing for a disabled item.
    virtual void DoItemClick(TSideBarItem* item);
    virtual std::unique_ptr<TSideBarPainter> CreatePainter();

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class TSideBarItem;
    friend class TSideBarItems;
    friend class TSideGroup;
    friend class TSideGroups;
    friend class TSideBarDragObject;
    friend class TSideBarStore;
    friend class TStoredSideItem;

    // Notes from the object model.
    void layoutOutOfDate();
    void groupCreated(TSideGroup* group);
    void groupDestroying(TSideGroup* group);
    void groupRemoved(TSideGroup* group);
    void groupsChanged();
    void itemsChanged(TSideGroup* group);
    void itemDestroying(TSideBarItem* item, bool& wasSelected, bool& wasShown);
    void itemRemoved(bool wasSelected, bool wasShown);

    void SetFocusedItem(TSideBarItem* item, bool pressed);
    void SetHotGroup(TSideGroup* group, bool pressed);
    void SetDropTarget(TSideBarItem* item, int position);
    void ScrollTimerProc();
    void startScrollTimer();
    void ShowItemHint(bool show);
    void hideItemHint();
    void HintTimerProc();
    void updateCursor();
    void watchImageList(TImageList* list, QPointer<TImageList>& slot, QMetaObject::Connection& link);

    // Item drag and drop.
    void startItemDragIfMoved(QPoint pos, TSideBarItem* previouslyFocused);
    void DoStartDrag();
    void EndItemDrag(TSideBar* target, bool isCopy);

    TSideBarBackGround m_bkGround{*this};
    QPixmap m_bkPicture;
    SideColor m_color = clGrayText;
    bool m_canSelected = false;
    QFont m_groupFont;
    SideColor m_groupFontColor = clWindowText;
    QFont m_itemFont;
    SideColor m_itemFontColor = clWindow;
    TSideGroups m_groups{this};
    int m_activeGroupIndex = 0;
    QPointer<QMenu> m_groupPopupMenu;
    QPointer<QMenu> m_itemPopupMenu;
    int m_groupHeightOffSet = 0;
    QPointer<TImageList> m_largeImages;
    QPointer<TImageList> m_smallImages;
    QMetaObject::Connection m_largeImagesLink;
    QMetaObject::Connection m_smallImagesLink;
    TsbPaintStyle m_paintStyle = sbpsFlat;
    int m_scrollDelay = 300;
    int m_spaceHeight = 7;
    QPointer<TSideBarStore> m_store;
    bool m_transparentImages = false;
    QString m_registryPath;
    bool m_showGroups = true;
    bool m_storeInRegistry = false;
    TDragMode m_dragMode = dmManual;
    QString m_hint;
    bool m_showHint = true;

    TSideGroup* m_activeGroup = nullptr;
    TSideGroup* m_previousGroup = nullptr;
    TSideBarItem* m_focusedItem = nullptr;
    bool m_focusedPressed = false;
    TSideBarItem* m_selectedItem = nullptr;
    TSideGroup* m_hotGroup = nullptr;
    bool m_hotPressed = false;
    bool m_scrollUpPressed = false;
    bool m_scrollDownPressed = false;
    QTimer m_scrollTimer;
    bool m_itemPressed = false;
    QPoint m_pressPoint;
    TSideBarItem* m_dropTargetItem = nullptr;
    int m_dropPosition = 2;
    SideBarHintWindow* m_hintWindow = nullptr; // a child of the bar
    bool m_hintShown = false;
    QTimer m_hintTimer;
    std::unique_ptr<TSideBarPainter> m_painter;
    bool m_assigning = false;
    bool m_loading = false;
    bool m_destroying = false;
};

} // namespace vx
