#pragma once
// The layout of one side bar as its painter keeps it: the pure layout of side_bar_layout.h computed from
// the bar's state, with its headers and items mapped back to the groups and items they show. It is
// computed once per change and read by painting, hit testing and invalidation.

#include "sidebar/side_bar_layout.h"

namespace vx {

class TSideBar;
class TSideGroup;
class TSideBarItem;

class TSideBarViewInfo {
public:
    explicit TSideBarViewInfo(TSideBar& sideBar) : m_sideBar(sideBar) {}

    // Rebuilds the whole layout from the bar.
    void Calculate();
    // Marks the layout out of date; it is rebuilt before it is next read through TSideBar::ViewInfo().
    void Invalidate() { m_valid = false; }
    bool Valid() const { return m_valid; }

    const SideBarLayout& layout() const { return m_layout; }
    int GroupCount() const { return static_cast<int>(m_layout.headers.size()); }
    int ItemCount() const { return static_cast<int>(m_layout.items.size()); }
    TSideGroup* groupOf(const HeaderLayout& header) const;
    TSideBarItem* itemOf(const ItemLayout& item) const;

    // nullptr when the group or item is not shown.
    const HeaderLayout* HeaderLayoutOf(const TSideGroup* group) const;
    const ItemLayout* ItemLayoutOf(const TSideBarItem* item) const;
    const HeaderLayout* ActiveHeaderLayout() const;

    TSideGroup* GroupAt(QPoint p) const;
    TSideBarItem* ItemAt(QPoint p) const;
    // The item layout a drop at p goes before, after or onto (position), nullptr for none.
    const ItemLayout* DropTargetAt(QPoint p, int& position) const;
    SideRect DropMarkRect(const ItemLayout* layout, int position) const;
    bool HasUpButton() const { return m_layout.hasUpButton(); }
    bool HasDownButton() const { return m_layout.hasDownButton(); }

private:
    TSideBar& m_sideBar;
    SideBarLayout m_layout;
    TSideGroup* m_group = nullptr; // the group whose items were laid out
    bool m_valid = false;
};

} // namespace vx
