#pragma once
// Dragging side-bar items. A bar whose DragMode is dmAutomatic lets the user drag an item to another place
// in its group, into another group (hovering over a header opens it) or onto another bar of the program.
// A plain drop moves the item; Ctrl held at the drop copies it (Qt's drag asks the bar under the mouse
// again when Ctrl goes down or up, so the cursor shows which at once). The drag runs through QDrag with a
// MIME type of its own; while it runs, exactly one TSideBarDragObject exists (CurrentSideBarDragObject).

#include <QPointer>
#include <Qt>

#include <functional>
#include <memory>

class QDrag;

namespace vx {

class TSideBar;
class TSideBarItem;
class TStoredSideItem;

// The MIME type of an item drag; its data is the process id, since the item itself never leaves the
// program.
inline constexpr char kSideBarItemMimeType[] = "application/x-vexaro-sidebar-item";

class TSideBarDragObject {
public:
    // Item is the dragged item, or nullptr when storedItem itself is dragged.
    TSideBarDragObject(TSideBar* source, TStoredSideItem* storedItem, TSideBarItem* item);
    ~TSideBarDragObject();
    TSideBarDragObject(const TSideBarDragObject&) = delete;
    TSideBarDragObject& operator=(const TSideBarDragObject&) = delete;

    TSideBar* Source() const { return m_source; }
    TStoredSideItem* StoredItem() const { return m_storedItem; }
    TSideBarItem* Item() const { return m_item; }
    // A bar the drag passes may ask for the delete cursor; nothing in the program does.
    bool DeleteCursor = false;
    // When set, the drop changes nothing.
    bool Refused = false;

    // Set by the bar the item is dropped on.
    QPointer<TSideBar> target;
    bool isCopy = false;

    // The dragged item or a bar went away during the drag.
    void itemGone(const TSideBarItem* item);
    void sideBarGone(const TSideBar* bar);

private:
    TSideBar* m_source;
    QPointer<TStoredSideItem> m_storedItem;
    TSideBarItem* m_item;
};

// The drag in progress, nullptr when none.
TSideBarDragObject* CurrentSideBarDragObject();

// Runs a started drag until the drop and returns the drop action: QDrag::exec, unless a test puts in a
// runner that plays the pointer's way as drag events (offscreen Qt has no drag of its own). An empty
// runner restores QDrag::exec.
using SideBarDragRunner = std::function<Qt::DropAction(QDrag& drag)>;
void setSideBarDragRunner(SideBarDragRunner runner);

} // namespace vx
