#pragma once
// The geometry of a side bar as pure functions: where the group headers, the items area, each shown item
// (image and caption) and the two scroll buttons lie, and which of them a point hits. The input is a
// snapshot of the bar; groups and items are named by their collection index.
//
// Rectangles are kept as left, top, right, bottom with the right and bottom edges outside, and a point
// lies in one when left <= x < right and top <= y < bottom. Every halving truncates toward zero.

#include "sidebar/side_bar_types.h"

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <functional>
#include <vector>

namespace vx {

struct SideRect {
    int left = 0, top = 0, right = 0, bottom = 0;

    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool isEmpty() const { return right <= left || bottom <= top; }
    bool contains(QPoint p) const { return p.x() >= left && p.x() < right && p.y() >= top && p.y() < bottom; }
    SideRect grown(int dx, int dy) const { return {left - dx, top - dy, right + dx, bottom + dy}; }
    SideRect moved(int dx, int dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }
    SideRect intersected(const SideRect& o) const;
    QRect toQRect() const { return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)); }
    friend bool operator==(const SideRect&, const SideRect&) = default;
};

// What the layouts of the paint styles differ in.
struct ViewMetrics {
    int headerPadding; // added to the group font's height when GroupHeightOffSet is 0
    int groupSpacing;  // between stacked headers
    int imageMargin;   // around an image, for its highlight and hit area
    bool itemBandHit;  // an item is hit across the whole width of the items area
};
ViewMetrics viewMetricsOf(TsbPaintStyle style);

struct LayoutInput {
    TsbPaintStyle style = sbpsFlat;
    QSize client;
    bool showGroups = true;
    int groupHeightOffset = 0;
    int groupFontHeight = 13;
    int spaceHeight = 7;
    QSize largeImage{32, 32};
    QSize smallImage{16, 16};
    int itemFontHeight = 13;
    std::vector<bool> groupVisible; // by collection index
    int activeGroup = -1;           // collection index; -1 without an active group
    TSideGroupIconType iconType = sgLargeIcon;
    int topIndex = 0;
    std::vector<QString> captions; // every item of the active group
};

// The size a caption takes: large icons wrap it into width (breaking a word that is wider than that),
// small icons keep it on one line. An empty caption is width wide and 0 high.
using CaptionMeasure = std::function<QSize(const QString& caption, int width, TSideGroupIconType type)>;

struct HeaderLayout {
    int group; // collection index
    SideRect rect;
};

struct ItemLayout {
    int item; // collection index in the active group
    SideRect imageRect;
    SideRect captionRect;
    SideRect imageMarginRect; // the image grown by the style's margin: its highlight and frame
    SideRect imageHitRect;    // what hits the item besides its caption (a band across in sbpsW2K)
    SideRect captionHitRect;
    int top;    // ItemTop
    int bottom; // ItemBottom
    bool cutOff;
};

struct SideBarLayout {
    SideRect barRect;
    SideRect itemsRect;
    SideRect upButton;
    SideRect downButton;
    int headerHeight = 0;
    // The headers above the items in index order, then those below from the last group upward.
    std::vector<HeaderLayout> headers;
    // The shown items of the active group from its TopIndex on.
    std::vector<ItemLayout> items;

    bool hasUpButton() const { return upButton.left < upButton.right; }
    bool hasDownButton() const { return downButton.left < downButton.right; }
};

int groupHeaderHeight(TsbPaintStyle style, int groupHeightOffset, int groupFontHeight);
SideRect barRectOf(TsbPaintStyle style, QSize client, bool showGroups);
SideBarLayout calculateLayout(const LayoutInput& input, const CaptionMeasure& measure);

// Indexes into layout.headers and layout.items; -1 when nothing is hit.
int headerAt(const SideBarLayout& layout, QPoint p);
int itemLayoutAt(const SideBarLayout& layout, QPoint p);

enum DropPositionKind { dpBefore = 0, dpAfter = 1, dpNone = 2 };
struct DropTarget {
    int layout = -1; // index into layout.items
    int position = dpNone;
};
DropTarget dropTargetAt(const SideBarLayout& layout, QPoint p);
// The band the drop mark is drawn in; layoutIndex -1 gives the top of the items area.
SideRect dropMarkRect(const SideBarLayout& layout, int layoutIndex, int position);

} // namespace vx
