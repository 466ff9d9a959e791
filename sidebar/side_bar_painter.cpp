/*
 * Paints a side bar in one of four styles and animates the change from one group to another.
 * paintContent draws headers, border, scroll buttons and items through a SideCanvas whose clip
 * loses each part once it is drawn, so the closing background fill covers only what is left. The
 * Invalidate methods turn the current layout's rectangles into repaint regions. A slide needs a
 * picture of the bar, taken by keepPictureForSlide; the next Paint consumes it in startSlide, and
 * timer ticks then repaint the slid region until the distance reaches its end. The style
 * subclasses override group drawing, the border, item backgrounds and item frames, and
 * makeSideBarPainter picks the subclass.
 */
#include "sidebar/side_bar_painter.h"

#include "sidebar/caption_text.h"
#include "sidebar/side_bar.h"
#include "sidebar/side_bar_drag.h"
#include "sidebar/side_bar_edges.h"
#include "sidebar/side_image_list.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <cmath>

namespace vx {

namespace {

// Period of the slide timer; each tick repaints the slid region.
constexpr int kSlideFrameMs = 10;
constexpr int kDropMarkHeight = 8;

// Converts the exclusive right and bottom edges into QRect's inclusive corners; a zero-sized rect
// gives an empty QRect.
QRect qrect(const SideRect& r) {
    return r.toQRect();
}

} // namespace

// --- SideCanvas

QPainter& SideCanvas::painter() {
    // The clip is applied lazily, so several exclusions between two drawing calls cost only one
    // setClipRegion.
    if (m_dirty) {
        m_painter.setClipRegion(m_clip);
        m_dirty = false;
    }
    return m_painter;
}

// Removes an already drawn part from the clip so that later fills, above all the final background,
// leave it alone; empty rects are ignored.
void SideCanvas::exclude(const SideRect& r) {
    if (r.isEmpty())
        return;
    m_clip -= QRegion(qrect(r));
    m_dirty = true;
}

// Intersects rather than subtracts: only the area inside r stays paintable.
void SideCanvas::narrow(const SideRect& r) {
    m_clip &= QRegion(qrect(r));
    m_dirty = true;
}

int slideDistance(qint64 elapsedMs) {
    // The steps follow each other every half millisecond.
    const qint64 n = elapsedMs / 50;
    // The distance grows by 2(1+2n) pixels per millisecond within each 50 ms step n, and is 100·n²
    // at every multiple of 50, so the motion speeds up. For example, 49 ms gives 98, 50 ms gives
    // 100, and 75 ms gives 100 + 2·3·25 = 250.
    return static_cast<int>(100 * n * n + 2 * (1 + 2 * n) * (elapsedMs - 50 * n));
}

// --- TSideBarPainter

TSideBarPainter::TSideBarPainter(TSideBar& sideBar) : m_sideBar(sideBar), m_viewInfo(sideBar) {
    m_slideTimer.setInterval(kSlideFrameMs);
    // The bar is the connection's context, so the tick stops being delivered once the bar is
    // destroyed.
    QObject::connect(&m_slideTimer, &QTimer::timeout, &sideBar, [this] { slideTick(); });
}

TSideBarPainter::~TSideBarPainter() = default;

QColor TSideBarPainter::color(SideColor c) const {
    // Resolves against the bar's palette, so system colours follow palette changes.
    return c.resolve(m_sideBar.palette());
}

void TSideBarPainter::Paint(QPainter& painter, const QRegion& region) {
    // startSlide runs only when no slide is under way. It consumes any kept picture and either
    // starts a slide or clears the previous group, so a later Paint draws normal content.
    if (sliding() || startSlide()) {
        paintSlide(painter);
        return;
    }
    paintContent(painter, region);
}

void TSideBarPainter::paintContent(QPainter& painter, const QRegion& region) {
    TSideBar& bar = m_sideBar;
    TSideBarViewInfo& info = bar.ViewInfo();
    const QRect client = bar.rect();
    const QRegion clip = region.intersected(client);
    // The window is erased in the bar's colour before anything is drawn.
    painter.fillRect(client, color(bar.Color()));
    SideCanvas canvas(painter, clip);
    // Order matters: each call excludes what it drew, so the later DrawBackground over the whole
    // client paints only the gaps. The border's narrowing keeps items and background off the
    // frame.
    for (const HeaderLayout& header : info.layout().headers)
        DrawGroup(canvas, header);
    DrawBorder(canvas);
    DrawScrollButtons(canvas);
    for (const ItemLayout& item : info.layout().items)
        DrawItem(canvas, item);
    DrawBackground(canvas, {0, 0, client.width(), client.height()});
    // Drawn last, under the clip the earlier steps left, so it never covers drawn images,
    // captions, headers or buttons.
    DrawDropMark(canvas);
    painter.setClipping(false);
}

void TSideBarPainter::DrawBackground(SideCanvas& canvas, const SideRect& r) {
    if (r.isEmpty())
        return;
    TSideBar& bar = m_sideBar;
    QPainter& painter = canvas.painter();
    const QPixmap& picture = bar.BkPicture();
    if (!picture.isNull()) {
        // The offset is taken from the widget origin, so tiles line up whether the whole bar or
        // only one item's rect is repainted.
        const QPoint offset(r.left % picture.width(), r.top % picture.height());
        painter.drawTiledPixmap(qrect(r), picture, offset);
    } else if (bar.BkGround().inUse()) {
        FillGradient(canvas, r);
    } else {
        painter.fillRect(qrect(r), color(bar.Color()));
    }
}

void TSideBarPainter::FillGradient(SideCanvas& canvas, const SideRect& r) {
    const TSideBarBackGround& fill = m_sideBar.BkGround();
    const QColor begin = color(fill.BeginColor());
    const QColor end = color(fill.EndColor());
    const bool horizontal = fill.FillStyle() == bfsHorz;
    // bfsHorz varies the colour down the bar's height in horizontal strips; otherwise it varies
    // across the width.
    const int span = horizontal ? m_sideBar.height() : m_sideBar.width();
    QPainter& painter = canvas.painter();
    if (span <= 0) {
        painter.fillRect(qrect(r), begin);
        return;
    }
    const int step = fill.Step();
    const double beginRgb[3] = {double(begin.red()), double(begin.green()), double(begin.blue())};
    double delta[3];
    const int endRgb[3] = {end.red(), end.green(), end.blue()};
    for (int c = 0; c < 3; ++c)
        delta[c] = (endRgb[c] - beginRgb[c]) * step / span;
    const int from = horizontal ? r.top : r.left;
    const int to = horizontal ? r.bottom : r.right;
    double current[3];
    for (int c = 0; c < 3; ++c)
        current[c] = beginRgb[c] + from * delta[c] / step;
    const auto channel = [](double v) {
        // Channels are rounded and clamped to 0..255 because accumulated deltas can drift past the
        // end colour.
        return std::clamp(static_cast<int>(std::nearbyint(v)), 0, 255);
    };
    for (int pos = from; pos < to;) {
        const int bandEnd = std::min(pos + step, to);
        const QColor band(channel(current[0]), channel(current[1]), channel(current[2]));
        if (horizontal)
            painter.fillRect(QRect(r.left, pos, r.width(), bandEnd - pos), band);
        else
            painter.fillRect(QRect(pos, r.top, bandEnd - pos, r.height()), band);
        // Band boundaries snap to multiples of step. With step 4 and from 6, the first band is
        // 6..8 and the next starts at 8, so partial repaints match a full one.
        pos = pos / step * step + step;
        for (int c = 0; c < 3; ++c)
            current[c] += delta[c];
    }
}

void TSideBarPainter::DrawItem(SideCanvas& canvas, const ItemLayout& layout) {
    DrawItemImage(canvas, layout);
    DrawItemText(canvas, layout);
}

void TSideBarPainter::DrawItemText(SideCanvas& canvas, const ItemLayout& layout) {
    TSideBar& bar = m_sideBar;
    const TSideBarItem* item = m_viewInfo.itemOf(layout);
    const SideRect& r = layout.captionRect;
    // The caption area is repainted first, because text is drawn over it without its own fill.
    DrawBackground(canvas, r);
    const QString caption = item ? item->Caption() : QString();
    // A null item yields an empty caption, so item is known to be non-null below.
    if (!r.isEmpty() && !caption.isEmpty()) {
        QPainter& painter = canvas.painter();
        painter.setFont(bar.ItemFont());
        const QFontMetrics metrics(bar.ItemFont());
        // Without an active group, items are drawn as large icons.
        const bool large = !bar.ActiveGroup() || bar.ActiveGroup()->IconType() == sgLargeIcon;
        const auto draw = [&](int dx, int dy, const QColor& pen) {
            painter.setPen(pen);
            if (large) {
                int y = r.top;
                for (const CaptionLine& line :
                     wrapCaption(bar.ItemFont(), caption, m_viewInfo.layout().itemsRect.width())) {
                    painter.drawText(
                        QPoint(r.left + (r.width() - line.width) / 2 + dx, y + metrics.ascent() + dy),
                        line.text);
                    y += metrics.height();
                }
            } else {
                const QString text =
                    metrics.elidedText(singleLineCaption(caption), Qt::ElideRight, r.width());
                const int y = r.top + (r.height() - metrics.height()) / 2;
                painter.drawText(QPoint(r.left + dx, y + metrics.ascent() + dy), text);
            }
        };
        if (item->Enabled()) {
            draw(0, 0, color(bar.ItemFontColor()));
        } else {
            // A disabled caption is embossed: a highlight copy offset by one pixel, then the
            // shadow copy on top.
            draw(1, 1, color(clBtnHighlight));
            draw(0, 0, color(clBtnShadow));
        }
    }
    canvas.exclude(r);
}

void TSideBarPainter::DrawItemBackground(SideCanvas& canvas, const ItemLayout&, const SideRect& r) {
    DrawBackground(canvas, r);
}

void TSideBarPainter::DrawItemImage(SideCanvas& canvas, const ItemLayout& layout) {
    TSideBar& bar = m_sideBar;
    SideRect r = layout.imageMarginRect;
    // The margin rect is filled before the image, so the style's highlight, such as XP's, sits
    // under the image.
    DrawItemBackground(canvas, layout, r);
    const TSideBarItem* item = m_viewInfo.itemOf(layout);
    const bool large = !bar.ActiveGroup() || bar.ActiveGroup()->IconType() == sgLargeIcon;
    const TImageList* list = large ? bar.effectiveLargeImages() : bar.effectiveSmallImages();
    const int index = !item ? -1 : large ? item->LargeImage() : item->SmallImage();
    // With no image to show, the margin rect is not excluded, and the final background fill paints
    // it once more.
    if (!list || index < 0 || index >= list->Count())
        return;
    canvas.painter().drawPixmap(layout.imageRect.left, layout.imageRect.top, list->image(index));
    DrawItemFrame(canvas, layout);
    // The exclusion stops at the items area's bottom, so a cut-off item's overhang below it stays
    // in the clip.
    r.bottom = std::min(r.bottom, m_viewInfo.layout().itemsRect.bottom);
    canvas.exclude(r);
}

void TSideBarPainter::DrawItemFrame(SideCanvas& canvas, const ItemLayout& layout) {
    const TSideBar& bar = m_sideBar;
    const TSideBarItem* item = m_viewInfo.itemOf(layout);
    if (!item || !item->Enabled())
        return;
    unsigned edge = 0;
    // The selected item shows sunken. The focused item shows sunken while pressed and raised
    // otherwise. Any other item gets no frame.
    if (item == bar.SelectedItem())
        edge = BDR_SUNKENINNER;
    else if (item == bar.FocusedItem())
        edge = bar.FocusedItemPressed() ? BDR_SUNKENINNER : BDR_RAISEDOUTER;
    else
        return;
    const SideRect r = layout.imageHitRect;
    drawEdge(canvas.painter(), bar.palette(), r, edge, BF_RECT);
    const SideRect& margin = layout.imageMarginRect;
    // When the hit rect reaches beyond the margin, as a band across the items area does, the frame
    // lies outside the later exclusion. Only its one-pixel lines are excluded, so the final fill
    // keeps them while painting the rest of the band.
    if (r.left < margin.left || r.top < margin.top) {
        // A band wider than the image: its edges stay, though the rest of it is background.
        canvas.exclude({r.left, r.top, r.right, r.top + 1});
        canvas.exclude({r.left, r.bottom - 1, r.right, r.bottom});
        canvas.exclude({r.left, r.top, r.left + 1, r.bottom});
        canvas.exclude({r.right - 1, r.top, r.right, r.bottom});
    }
}

void TSideBarPainter::DrawScrollButtons(SideCanvas& canvas) {
    const TSideBar& bar = m_sideBar;
    const SideBarLayout& layout = m_viewInfo.layout();
    // While a drag is under way, the buttons never look pressed.
    const bool dragging = CurrentSideBarDragObject() != nullptr;
    if (layout.hasUpButton()) {
        drawScrollButton(canvas.painter(), bar.palette(), layout.upButton, true,
                         bar.ScrollUpPressed() && !dragging);
        canvas.exclude(layout.upButton);
    }
    if (layout.hasDownButton()) {
        drawScrollButton(canvas.painter(), bar.palette(), layout.downButton, false,
                         bar.ScrollDownPressed() && !dragging);
        canvas.exclude(layout.downButton);
    }
}

void TSideBarPainter::DrawDropMark(SideCanvas& canvas) {
    const TSideBar& bar = m_sideBar;
    const int position = bar.DropPosition();
    if (position != dpBefore && position != dpAfter)
        return;
    const ItemLayout* target = m_viewInfo.ItemLayoutOf(bar.DropTargetItem());
    SideRect r = m_viewInfo.DropMarkRect(target, position);
    // The mark is inset from both sides by the space height.
    r.left += bar.SpaceHeight();
    r.right -= bar.SpaceHeight();
    QPainter& painter = canvas.painter();
    painter.save();
    painter.setPen(Qt::black);
    painter.setBrush(Qt::black);
    // The line runs through the middle of the mark band, four pixels from its top, and stops 9
    // pixels short of each end where the triangles sit.
    const int mid = r.top + 4;
    painter.drawLine(r.left + 9, mid, r.right - 9, mid);
    const auto& items = m_viewInfo.layout().items;
    const bool first = !target || (!items.empty() && target == &items.front());
    const bool last = target && !items.empty() && target == &items.back();
    // Before the first item, or with no target at all, each triangle keeps only its lower half.
    // After the last item it keeps only its upper half. This keeps the mark inside the space next
    // to the items.
    const int top = position == dpBefore && first ? mid : r.top;
    const int bottom = position == dpAfter && last ? mid : r.bottom;
    painter.drawPolygon(QPolygon({QPoint(r.left, top), QPoint(r.left, bottom), QPoint(r.left + 8, mid)}));
    painter.drawPolygon(QPolygon({QPoint(r.right, top), QPoint(r.right, bottom), QPoint(r.right - 8, mid)}));
    painter.restore();
}

// --- Invalidation

void TSideBarPainter::InvalidateGroup(const TSideGroup* group) {
    if (const HeaderLayout* header = m_sideBar.ViewInfo().HeaderLayoutOf(group))
        m_sideBar.update(qrect(header->rect));
}

void TSideBarPainter::InvalidateItemsArea() {
    const SideBarLayout& layout = m_sideBar.ViewInfo().layout();
    // The whole bar rect minus every header: items, gaps and scroll buttons.
    QRegion region(qrect(layout.barRect));
    for (const HeaderLayout& header : layout.headers)
        region -= QRegion(qrect(header.rect));
    m_sideBar.update(region);
}

void TSideBarPainter::InvalidateScrollButtons() {
    const SideBarLayout& layout = m_sideBar.ViewInfo().layout();
    if (layout.hasUpButton() || layout.hasDownButton())
        m_sideBar.update(QRegion(qrect(layout.upButton)) + QRegion(qrect(layout.downButton)));
}

void TSideBarPainter::InvalidateItem(const TSideBarItem* item) {
    const TSideBarViewInfo& info = m_sideBar.ViewInfo();
    if (const ItemLayout* layout = info.ItemLayoutOf(item)) {
        const QRegion region =
            (QRegion(qrect(layout->imageRect.grown(1, 1))) + QRegion(qrect(layout->captionRect)))
                .intersected(qrect(info.layout().itemsRect));
        m_sideBar.update(region);
    }
}

void TSideBarPainter::InvalidateItemFrame(const TSideBarItem* item) {
    const TSideBarViewInfo& info = m_sideBar.ViewInfo();
    if (const ItemLayout* layout = info.ItemLayoutOf(item)) {
        const QRegion ring =
            QRegion(qrect(layout->imageHitRect.grown(1, 1))) - QRegion(qrect(layout->imageRect));
        m_sideBar.update(ring.intersected(qrect(info.layout().itemsRect)));
    }
}

void TSideBarPainter::InvalidateDropMark(const TSideBarItem* item, int position) {
    if (position != dpBefore && position != dpAfter)
        return;
    const TSideBarViewInfo& info = m_sideBar.ViewInfo();
    // Grown by one pixel vertically to cover the line and triangles at the band's edges.
    const SideRect mark = info.DropMarkRect(info.ItemLayoutOf(item), position).grown(0, 1);
    m_sideBar.update(qrect(mark));
}

// --- The group slide

void TSideBarPainter::keepPictureForSlide() {
    // A bar of empty size keeps no picture, so startSlide will find none and not slide.
    if (m_sideBar.size().isEmpty())
        return;
    QPixmap picture(m_sideBar.size());
    QPainter painter(&picture);
    // Renders the current content, before the group changes, into the picture that the slide
    // moves.
    paintContent(painter, QRegion(m_sideBar.rect()));
    m_slidePicture = picture;
}

bool TSideBarPainter::startSlide() {
    TSideBar& bar = m_sideBar;
    const TSideGroup* previous = bar.PreviousGroup();
    const TSideGroup* active = bar.ActiveGroup();
    // The picture is taken out at once, so it serves at most one slide even when no slide starts.
    QPixmap picture = std::exchange(m_slidePicture, QPixmap());
    if (!previous || !active || previous == active) {
        bar.clearPreviousGroup();
        return false;
    }
    TSideBarViewInfo& info = bar.ViewInfo();
    const HeaderLayout* header = info.ActiveHeaderLayout();
    // Direction 1 means the new group comes earlier in the collection. The slid region then starts
    // below the active header; otherwise it ends at that header's bottom.
    const int direction = previous->Index() > active->Index() ? 1 : -1;
    SideRect region = info.layout().itemsRect;
    region.left = info.layout().barRect.left;
    region.right = info.layout().barRect.right;
    if (header && direction > 0)
        region.top = header->rect.bottom;
    else if (header)
        region.bottom = header->rect.bottom;
    // Only a slide downward leaves room to move; the picture must be of the bar's present size.
    if (info.GroupCount() == 0 || region.height() <= info.layout().headerHeight || picture.isNull() ||
        picture.size() != bar.size()) {
        bar.clearPreviousGroup();
        return false;
    }
    m_slidePicture = picture;
    m_slideRegion = region;
    // The slide ends when the moved distance equals the region's height less one header. For
    // example, a region 200 high with 20-pixel headers ends at 180, reached after 64 ms (100 +
    // 6·14 = 184).
    m_slideEnd = region.height() - info.layout().headerHeight;
    m_slideClock.start();
    m_slideTimer.start();
    return true;
}

void TSideBarPainter::paintSlide(QPainter& painter) {
    const SideRect& s = m_slideRegion;
    const int moved = std::min(slideDistance(m_slideClock.elapsed()), m_slideEnd);
    painter.drawPixmap(0, 0, m_slidePicture);
    // The old picture is drawn whole, and then its slid part is drawn again shifted down by moved
    // and cut at the region's bottom.
    painter.drawPixmap(QRect(s.left, s.top + moved, s.width(), s.height() - moved), m_slidePicture,
                       QRect(s.left, s.top, s.width(), s.height() - moved));
    SideCanvas canvas(painter, QRegion(m_sideBar.rect()));
    // The strip uncovered above the moved picture is filled with the background.
    DrawBackground(canvas, {s.left, s.top, s.right, s.top + moved});
    painter.setClipping(false);
}

void TSideBarPainter::slideTick() {
    // The same distance test as paintSlide's clamp. When the end is reached, the slide is finished
    // and a full update lets Paint draw the new content.
    if (slideDistance(m_slideClock.elapsed()) >= m_slideEnd) {
        m_slideTimer.stop();
        m_slidePicture = QPixmap();
        m_sideBar.clearPreviousGroup();
        m_sideBar.update();
        return;
    }
    // Between ticks only the slid region changes.
    m_sideBar.update(qrect(m_slideRegion));
}

// --- Standard

void TSideBarStandardPainter::DrawGroup(SideCanvas& canvas, const HeaderLayout& header) {
    TSideBar& bar = SideBar();
    const TSideGroup* group = ViewInfo().groupOf(header);
    const SideRect h = header.rect;
    QPainter& painter = canvas.painter();
    const QFontMetrics metrics(bar.GroupFont());
    // The caption is cut to the header width here and again below to the inner face width.
    const QString caption = cutCaption(group ? group->Caption() : QString(), h.width(), metrics);
    // Three edge passes build a raised button: an outer right and bottom line, an inner left and
    // top line one pixel in, then an inner right and bottom line whose BF_MIDDLE fills the face.
    drawEdge(painter, bar.palette(), h, BDR_RAISEDOUTER, BF_RIGHT | BF_BOTTOM);
    SideRect face{h.left, h.top, h.right - 1, h.bottom - 1};
    drawEdge(painter, bar.palette(), face, BDR_RAISEDINNER, BF_LEFT | BF_TOP);
    face.left += 1;
    face.top += 1;
    drawEdge(painter, bar.palette(), face, BDR_RAISEDINNER, BF_RIGHT | BF_BOTTOM | BF_MIDDLE);
    const SideRect inner{face.left, face.top, face.right - 1, face.bottom - 1};
    painter.setFont(bar.GroupFont());
    painter.setPen(color(bar.GroupFontColor()));
    painter.drawText(qrect(inner), Qt::AlignCenter | Qt::TextSingleLine,
                     cutCaption(caption, inner.width(), metrics));
    canvas.exclude(h);
}

// --- Flat, W2K and XP

void TSideBarFlatPainter::DrawBorder(SideCanvas& canvas) {
    TSideBar& bar = SideBar();
    const SideRect client{0, 0, bar.width(), bar.height()};
    drawEdge(canvas.painter(), bar.palette(), client, BDR_SUNKENOUTER, BF_RECT);
    // Later drawing stays inside the one-pixel frame, so items and background cannot cover it.
    canvas.narrow(client.grown(-1, -1));
}

void TSideBarFlatPainter::DrawGroup(SideCanvas& canvas, const HeaderLayout& header) {
    TSideBar& bar = SideBar();
    const TSideGroup* group = ViewInfo().groupOf(header);
    const SideRect h = header.rect;
    const SideRect inner = h.grown(-1, -1);
    QPainter& painter = canvas.painter();
    const QFontMetrics metrics(bar.GroupFont());
    painter.fillRect(qrect(inner), color(clBtnFace));
    painter.setFont(bar.GroupFont());
    painter.setPen(color(bar.GroupFontColor()));
    painter.drawText(qrect(inner), Qt::AlignCenter | Qt::TextSingleLine,
                     cutCaption(group ? group->Caption() : QString(), h.width(), metrics));
    const QPalette& palette = bar.palette();
    const SideRect in1 = h.grown(-1, -1);
    // Normal headers get a thin raised edge. A hot header gets a sunken double edge while pressed
    // and a raised edge with a thicker right and bottom otherwise.
    if (group != bar.HotGroup()) {
        drawEdge(painter, palette, h, BDR_RAISEDINNER, BF_LEFT | BF_TOP);
        drawEdge(painter, palette, h, BDR_RAISEDINNER, BF_RIGHT | BF_BOTTOM);
    } else if (bar.HotGroupPressed()) {
        drawEdge(painter, palette, h, BDR_SUNKENINNER, BF_LEFT | BF_TOP);
        drawEdge(painter, palette, h, BDR_SUNKENOUTER, BF_RIGHT | BF_BOTTOM);
        drawEdge(painter, palette, in1, BDR_SUNKENOUTER, BF_LEFT | BF_TOP);
    } else {
        drawEdge(painter, palette, h, BDR_RAISEDINNER, BF_LEFT | BF_TOP);
        drawEdge(painter, palette, h, BDR_RAISEDOUTER, BF_RIGHT | BF_BOTTOM);
        drawEdge(painter, palette, in1, BDR_RAISEDINNER, BF_RIGHT | BF_BOTTOM);
    }
    if (marksActiveHeader() && group == bar.ActiveGroup())
        drawEdge(painter, palette, h.moved(0, 1), BDR_RAISEDOUTER, BF_BOTTOM);
    canvas.exclude(h);
}

void TSideBarXPPainter::DrawItemBackground(SideCanvas& canvas, const ItemLayout& layout, const SideRect& r) {
    const TSideBar& bar = SideBar();
    const TSideBarItem* item = ViewInfo().itemOf(layout);
    // Enabled selected or focused items get a highlight blended from the face, highlight and
    // window colours instead of the background.
    if (item && item->Enabled() && (item == bar.SelectedItem() || item == bar.FocusedItem())) {
        canvas.painter().fillRect(qrect(r),
                                  xpHighlightColor(color(clBtnFace), color(clHighlight), color(clWindow)));
        return;
    }
    DrawBackground(canvas, r);
}

void TSideBarXPPainter::DrawItemFrame(SideCanvas& canvas, const ItemLayout& layout) {
    const TSideBar& bar = SideBar();
    const TSideBarItem* item = ViewInfo().itemOf(layout);
    if (!item || !item->Enabled() || (item != bar.SelectedItem() && item != bar.FocusedItem()))
        return;
    // XP frames the margin rect with one-pixel lines and no pressed or raised state, so its
    // invalidation covers only that rect.
    const SideRect r = layout.imageMarginRect;
    QPainter& painter = canvas.painter();
    const QColor frame = color(clActiveCaption);
    painter.fillRect(r.left, r.top, r.width(), 1, frame);
    painter.fillRect(r.left, r.bottom - 1, r.width(), 1, frame);
    painter.fillRect(r.left, r.top, 1, r.height(), frame);
    painter.fillRect(r.right - 1, r.top, 1, r.height(), frame);
}

void TSideBarXPPainter::InvalidateItemFrame(const TSideBarItem* item) {
    const TSideBarViewInfo& info = SideBar().ViewInfo();
    if (const ItemLayout* layout = info.ItemLayoutOf(item))
        SideBar().update(qrect(layout->imageMarginRect));
}

std::unique_ptr<TSideBarPainter> makeSideBarPainter(TsbPaintStyle style, TSideBar& sideBar) {
    switch (style) {
    case sbpsStandard:
        return std::make_unique<TSideBarStandardPainter>(sideBar);
    case sbpsFlat:
        return std::make_unique<TSideBarFlatPainter>(sideBar);
    case sbpsW2K:
        return std::make_unique<TSideBarW2KPainter>(sideBar);
    case sbpsXP:
        return std::make_unique<TSideBarXPPainter>(sideBar);
    }
    // A style value outside the four cases falls back to the flat painter.
    return std::make_unique<TSideBarFlatPainter>(sideBar);
}

} // namespace vx
