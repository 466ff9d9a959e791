/*
 * Computes a side bar's geometry from a LayoutInput. The bar rectangle follows the paint style.
 * Headers of visible groups are stacked at the top up to and including the active group, and at
 * the bottom for the groups after it. The items rectangle lies between the two stacks. Items are
 * laid out from topIndex downwards until that rectangle is full, and scroll buttons are added when
 * items lie above or below. The hit tests turn a point into a header, an item or a drop position
 * in that layout.
 */
#include "sidebar/side_bar_layout.h"

#include <algorithm>

namespace vx {

namespace {

constexpr int kScrollButtonSize = 16;

void calculateGroups(const LayoutInput& in, SideBarLayout& out) {
    // Without groups or an active group no headers are made, and the items fill the whole bar.
    if (!in.showGroups || in.activeGroup < 0)
        return;
    const SideRect r = out.barRect;
    const int h = out.headerHeight;
    const int spacing = viewMetricsOf(in.style).groupSpacing;
    const int count = static_cast<int>(in.groupVisible.size());
    int y = r.top;
    // Groups up to and including the active one stack from the top, each header h high with
    // spacing below it.
    for (int i = 0; i <= in.activeGroup && i < count; ++i) {
        if (!in.groupVisible[static_cast<std::size_t>(i)])
            continue;
        out.headers.push_back({i, {r.left, y, r.right, y + h}});
        y += h + spacing;
    }
    y = r.bottom;
    // Later groups stack upwards from the bottom, starting with the last. With bottom 300, h 20
    // and spacing 1, the last group gets 280 to 300 and the one before it 259 to 279. The last
    // header pushed is therefore the topmost of the bottom stack.
    for (int i = count - 1; i > in.activeGroup; --i) {
        if (!in.groupVisible[static_cast<std::size_t>(i)])
            continue;
        out.headers.push_back({i, {r.left, y - h, r.right, y}});
        y -= h + spacing;
    }
}

void calculateItemsRect(const LayoutInput& in, SideBarLayout& out) {
    // By default the items take the bar rectangle grown by -1 on both axes.
    out.itemsRect = out.barRect.grown(-1, -1);
    const auto active = std::find_if(out.headers.begin(), out.headers.end(),
                                     [&](const HeaderLayout& h) { return h.group == in.activeGroup; });
    if (active == out.headers.end())
        return;
    out.itemsRect.top = active->rect.bottom;
    // A header pushed after the active one means a bottom stack exists. headers.back() is the
    // topmost header of that stack, so the items end at its top.
    if (active + 1 != out.headers.end())
        out.itemsRect.bottom = out.headers.back().rect.top;
}

ItemLayout layoutItem(const LayoutInput& in, const SideBarLayout& out, const CaptionMeasure& measure,
                      int index, int y1) {
    const ViewMetrics metrics = viewMetricsOf(in.style);
    const int space = in.spaceHeight;
    const SideRect& items = out.itemsRect;
    const QString& caption = in.captions[static_cast<std::size_t>(index)];
    ItemLayout l{};
    l.item = index;

    const SideRect r = out.barRect;
    // The image is placed at a y offset of 0 (top = space) and only then moved down by y1, so it
    // starts two spaces below the previous item's bottom. With space 4 and a previous bottom of
    // 50, y1 is 54 and the image top is 58.
    SideRect image{r.left, space, r.right, r.bottom};
    const int lineHeight = std::max(in.itemFontHeight + 2, in.smallImage.height());
    // A large icon is centred horizontally in the bar. A small icon is indented by space and, when
    // the line is taller than the icon, centred vertically in the line.
    if (in.iconType == sgLargeIcon) {
        image.bottom = image.top + in.largeImage.height();
        image.left += (image.right - image.left - in.largeImage.width()) / 2;
        image.right = image.left + in.largeImage.width();
    } else {
        image.left += space;
        image.right = image.left + in.smallImage.width();
        if (lineHeight > in.smallImage.height())
            image.top += (lineHeight - in.smallImage.height()) / 2;
        image.bottom = image.top + in.smallImage.height();
    }
    l.imageRect = image.moved(0, y1);

    if (in.iconType == sgLargeIcon) {
        // A large-icon caption sits space below the image, wraps to the items width and is centred
        // horizontally.
        const int top = l.imageRect.bottom + space;
        const QSize size = measure(caption, items.width(), sgLargeIcon);
        l.captionRect = {items.left, top, items.left + size.width(), top + size.height()};
        l.captionRect = l.captionRect.moved((items.width() - size.width()) / 2, 0);
    } else {
        int top = y1 + space;
        if (lineHeight < in.smallImage.height())
            top += (in.smallImage.height() - lineHeight) / 2;
        const int left = l.imageRect.right + space;
        const QSize size = measure(caption, items.right - left, sgSmallIcon);
        l.captionRect = {left, top, left + size.width(), top + size.height()};
        // A small-icon caption is clipped so it ends at least space before the items' right edge.
        l.captionRect.right = std::min(l.captionRect.right, items.right - space);
    }

    l.imageMarginRect = l.imageRect.grown(metrics.imageMargin, metrics.imageMargin);
    // In a banded style the hit area spans the full items width, from one pixel plus space above
    // the image down to the lower of image and caption plus space - 1, so any click in the item's
    // band hits it.
    if (metrics.itemBandHit) {
        SideRect band = l.imageRect.grown(1, 1);
        band.left = items.left;
        band.right = items.right;
        band.bottom = std::max(band.bottom, l.captionRect.bottom);
        band.top -= space;
        band.bottom += space - 1;
        l.imageHitRect = band;
    } else {
        l.imageHitRect = l.imageMarginRect;
    }
    l.bottom = std::max(l.captionRect.bottom, l.imageHitRect.bottom);
    l.top = std::min(l.captionRect.top, l.imageHitRect.top);
    // An item that reaches below the items rectangle is marked cut off; a down button is then
    // needed even if it is the last item.
    l.cutOff = l.bottom > items.bottom;
    l.captionHitRect = l.captionRect;
    // The caption hit area stretches back to the image, so the gap between image and caption
    // counts as the caption.
    if (in.iconType == sgLargeIcon)
        l.captionHitRect.top = l.imageRect.bottom;
    else
        l.captionHitRect.left = l.imageRect.right;
    return l;
}

void calculateItems(const LayoutInput& in, SideBarLayout& out, const CaptionMeasure& measure) {
    if (in.activeGroup < 0)
        return;
    const int count = static_cast<int>(in.captions.size());
    int y = out.itemsRect.top;
    // Layout stops once the next item's start would reach the bottom, so the last item placed may
    // still extend past it. Each item starts from the previous item's bottom.
    for (int i = std::max(0, in.topIndex); i < count; ++i) {
        const int y1 = y + in.spaceHeight;
        if (y1 >= out.itemsRect.bottom)
            break;
        out.items.push_back(layoutItem(in, out, measure, i, y1));
        y = out.items.back().bottom;
    }
}

void calculateScrollButtons(const LayoutInput& in, SideBarLayout& out) {
    if (out.items.empty())
        return;
    const SideRect& items = out.itemsRect;
    const int space = in.spaceHeight;
    // There is an up button when the first item laid out is not item 0, and a down button when the
    // last item laid out is not the group's last or is cut off. Each button is 16 pixels square
    // and inset by space: with items right 200, top 50 and space 4, the up button spans x 180 to
    // 196 and y 54 to 70.
    if (out.items.front().item > 0)
        out.upButton =
            SideRect{items.right - kScrollButtonSize, items.top, items.right, items.top + kScrollButtonSize}
                .moved(-space, space);
    const ItemLayout& last = out.items.back();
    if (last.item != static_cast<int>(in.captions.size()) - 1 || last.cutOff)
        out.downButton = SideRect{items.right - kScrollButtonSize, items.bottom - kScrollButtonSize,
                                  items.right, items.bottom}
                             .moved(-space, -space);
}

} // namespace

SideRect SideRect::intersected(const SideRect& o) const {
    return {std::max(left, o.left), std::max(top, o.top), std::min(right, o.right),
            std::min(bottom, o.bottom)};
}

ViewMetrics viewMetricsOf(TsbPaintStyle style) {
    switch (style) {
    case sbpsStandard:
        return {4, 1, 1, false};
    case sbpsFlat:
        return {8, 1, 1, false};
    case sbpsW2K:
        return {8, 1, 1, true};
    case sbpsXP:
        return {8, 0, 5, false};
    }
    // Used for a style value outside the four listed.
    return {8, 1, 1, false};
}

int groupHeaderHeight(TsbPaintStyle style, int groupHeightOffset, int groupFontHeight) {
    // A non-zero offset counts on both sides: offset 3 with font height 13 gives 19.
    const int padding = groupHeightOffset != 0 ? 2 * groupHeightOffset : viewMetricsOf(style).headerPadding;
    return padding + groupFontHeight;
}

SideRect barRectOf(TsbPaintStyle style, QSize client, bool showGroups) {
    const int w = client.width();
    const int h = client.height();
    switch (style) {
    case sbpsStandard:
        // Inside the panel's bevel of one pixel, moved down by one.
        return showGroups ? SideRect{1, 2, w - 1, h} : SideRect{0, 0, w, h};
    case sbpsFlat:
    case sbpsW2K:
        return showGroups ? SideRect{1, 1, w - 1, h} : SideRect{1, 0, w - 1, h};
    case sbpsXP:
        return showGroups ? SideRect{1, 1, w - 1, h - 1} : SideRect{1, 0, w - 1, h};
    }
    return {0, 0, w, h};
}

SideBarLayout calculateLayout(const LayoutInput& in, const CaptionMeasure& measure) {
    SideBarLayout out;
    out.barRect = barRectOf(in.style, in.client, in.showGroups);
    out.headerHeight = groupHeaderHeight(in.style, in.groupHeightOffset, in.groupFontHeight);
    // The order matters: the items rectangle depends on the headers, the items depend on that
    // rectangle, and the buttons depend on the items.
    calculateGroups(in, out);
    calculateItemsRect(in, out);
    calculateItems(in, out, measure);
    calculateScrollButtons(in, out);
    return out;
}

// Returns a position in layout.headers, not a group index; the group is that header's group field.
int headerAt(const SideBarLayout& layout, QPoint p) {
    for (std::size_t i = 0; i < layout.headers.size(); ++i)
        if (layout.headers[i].rect.contains(p))
            return static_cast<int>(i);
    return -1;
}

// Returns a position in layout.items, not an item index; the first item whose caption or image hit
// area contains p wins.
int itemLayoutAt(const SideBarLayout& layout, QPoint p) {
    for (std::size_t i = 0; i < layout.items.size(); ++i) {
        const ItemLayout& l = layout.items[i];
        if (l.captionHitRect.contains(p) || l.imageHitRect.contains(p))
            return static_cast<int>(i);
    }
    return -1;
}

// A point outside the items rectangle is no target, and an empty group gives before with index -1.
// The first item whose bottom reaches p.y decides the result: on the item itself it is none (drop
// onto it), and in the gap above it is before. With one item spanning 10 to 40 and the next 48 to
// 80, y = 44 gives the second item and before. A point below all items gives after the last item.
DropTarget dropTargetAt(const SideBarLayout& layout, QPoint p) {
    if (!layout.itemsRect.contains(p))
        return {-1, dpNone};
    if (layout.items.empty())
        return {-1, dpBefore};
    for (std::size_t i = 0; i < layout.items.size(); ++i) {
        const ItemLayout& l = layout.items[i];
        if (l.bottom >= p.y())
            return {static_cast<int>(i), l.top <= p.y() ? dpNone : dpBefore};
    }
    return {static_cast<int>(layout.items.size()) - 1, dpAfter};
}

// The mark is a band 8 pixels high: above the item for before, below it for after, and the item's
// own extent otherwise. An invalid index gives the top 8 pixels of the items rectangle.
SideRect dropMarkRect(const SideBarLayout& layout, int layoutIndex, int position) {
    SideRect r = layout.itemsRect;
    if (layoutIndex < 0 || layoutIndex >= static_cast<int>(layout.items.size())) {
        r.bottom = r.top + 8;
        return r;
    }
    const ItemLayout& l = layout.items[static_cast<std::size_t>(layoutIndex)];
    switch (position) {
    case dpBefore:
        r.top = l.top - 8;
        r.bottom = l.top;
        break;
    case dpAfter:
        r.top = l.bottom;
        r.bottom = l.bottom + 8;
        break;
    default:
        r.top = l.top;
        r.bottom = l.bottom;
        break;
    }
    return r;
}

} // namespace vx
