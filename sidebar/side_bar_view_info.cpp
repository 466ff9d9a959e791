#include "sidebar/side_bar_view_info.h"

#include "sidebar/caption_text.h"
#include "sidebar/side_bar.h"
#include "sidebar/side_image_list.h"

#include <QFontMetrics>

namespace vx {

void TSideBarViewInfo::Calculate() {
    TSideBar& bar = m_sideBar;
    LayoutInput in;
    in.style = bar.PaintStyle();
    in.client = bar.size();
    in.showGroups = bar.ShowGroups();
    in.groupHeightOffset = bar.GroupHeightOffSet();
    in.groupFontHeight = QFontMetrics(bar.GroupFont()).height();
    in.spaceHeight = bar.SpaceHeight();
    if (const TImageList* large = bar.effectiveLargeImages())
        in.largeImage = QSize(large->Width(), large->Height());
    if (const TImageList* small = bar.effectiveSmallImages())
        in.smallImage = QSize(small->Width(), small->Height());
    in.itemFontHeight = QFontMetrics(bar.ItemFont()).height();
    const TSideGroups& groups = bar.Groups();
    in.groupVisible.reserve(static_cast<std::size_t>(groups.Count()));
    for (int i = 0; i < groups.Count(); ++i)
        in.groupVisible.push_back(groups[i]->Visible());
    m_group = bar.ActiveGroup();
    if (m_group) {
        in.activeGroup = m_group->Index();
        in.iconType = m_group->IconType();
        in.topIndex = m_group->TopIndex();
        const TSideBarItems& items = m_group->Items();
        in.captions.reserve(static_cast<std::size_t>(items.Count()));
        for (int i = 0; i < items.Count(); ++i)
            in.captions.push_back(items[i]->Caption());
    }
    const QFont font = bar.ItemFont();
    m_layout = calculateLayout(in, [&font](const QString& caption, int width, TSideGroupIconType type) {
        return measureCaption(font, caption, width, type);
    });
    m_valid = true;
}

TSideGroup* TSideBarViewInfo::groupOf(const HeaderLayout& header) const {
    return m_sideBar.Groups()[header.group];
}

TSideBarItem* TSideBarViewInfo::itemOf(const ItemLayout& item) const {
    return m_group ? m_group->Items()[item.item] : nullptr;
}

const HeaderLayout* TSideBarViewInfo::HeaderLayoutOf(const TSideGroup* group) const {
    if (!group)
        return nullptr;
    for (const HeaderLayout& header : m_layout.headers)
        if (groupOf(header) == group)
            return &header;
    return nullptr;
}

const ItemLayout* TSideBarViewInfo::ItemLayoutOf(const TSideBarItem* item) const {
    if (!item || !m_group || item->Group() != m_group)
        return nullptr;
    const int index = item->Index();
    for (const ItemLayout& layout : m_layout.items)
        if (layout.item == index)
            return &layout;
    return nullptr;
}

const HeaderLayout* TSideBarViewInfo::ActiveHeaderLayout() const {
    return HeaderLayoutOf(m_sideBar.ActiveGroup());
}

TSideGroup* TSideBarViewInfo::GroupAt(QPoint p) const {
    const int i = headerAt(m_layout, p);
    return i < 0 ? nullptr : groupOf(m_layout.headers[static_cast<std::size_t>(i)]);
}

TSideBarItem* TSideBarViewInfo::ItemAt(QPoint p) const {
    const int i = itemLayoutAt(m_layout, p);
    return i < 0 ? nullptr : itemOf(m_layout.items[static_cast<std::size_t>(i)]);
}

const ItemLayout* TSideBarViewInfo::DropTargetAt(QPoint p, int& position) const {
    const DropTarget target = dropTargetAt(m_layout, p);
    position = target.position;
    return target.layout < 0 ? nullptr : &m_layout.items[static_cast<std::size_t>(target.layout)];
}

SideRect TSideBarViewInfo::DropMarkRect(const ItemLayout* layout, int position) const {
    const int index = layout ? static_cast<int>(layout - m_layout.items.data()) : -1;
    return dropMarkRect(m_layout, index, position);
}

} // namespace vx
