#pragma once
// The painters of the four paint styles. A painter owns the bar's layout and draws what it holds: the
// group headers, the border, the scroll buttons, the items, then the background into whatever no element
// covered, and last the drop mark of a drag. Each element, once drawn, is taken out of the clipping
// region, so that nothing drawn later paints over it.

#include "sidebar/side_bar_layout.h"
#include "sidebar/side_bar_types.h"
#include "sidebar/side_bar_view_info.h"

#include <QElapsedTimer>
#include <QPixmap>
#include <QRegion>
#include <QTimer>

#include <memory>

class QPainter;

namespace vx {

class TSideBar;
class TSideGroup;
class TSideBarItem;

// A painter with a clipping region that shrinks as elements are drawn.
class SideCanvas {
public:
    SideCanvas(QPainter& painter, const QRegion& clip) : m_painter(painter), m_clip(clip) {}
    // The painter, clipped to what is left.
    QPainter& painter();
    void exclude(const SideRect& r);
    void narrow(const SideRect& r);
    const QRegion& clip() const { return m_clip; }

private:
    QPainter& m_painter;
    QRegion m_clip;
    bool m_dirty = true;
};

// The distance the group slide has moved the picture after that many milliseconds: it starts at one
// pixel per step and every 50 ms each step grows by two pixels.
int slideDistance(qint64 elapsedMs);

class TSideBarPainter {
public:
    explicit TSideBarPainter(TSideBar& sideBar);
    virtual ~TSideBarPainter();
    TSideBarPainter(const TSideBarPainter&) = delete;
    TSideBarPainter& operator=(const TSideBarPainter&) = delete;

    TSideBar& SideBar() const { return m_sideBar; }
    // The layout as it stands, up to date or not (TSideBar::ViewInfo() brings it up to date).
    TSideBarViewInfo& ViewInfo() { return m_viewInfo; }
    // Whether headers show the mouse over them and the button held on them.
    virtual bool HotTracksGroups() const { return false; }

    void Paint(QPainter& painter, const QRegion& region);
    // Paints the whole bar as it stands, without the group slide.
    void paintContent(QPainter& painter, const QRegion& region);

    void InvalidateGroup(const TSideGroup* group);
    void InvalidateItemsArea();
    void InvalidateScrollButtons();
    void InvalidateItem(const TSideBarItem* item);
    virtual void InvalidateItemFrame(const TSideBarItem* item);
    void InvalidateDropMark(const TSideBarItem* item, int position);

    // Fills r with the bar's picture, gradient or colour, aligned to the bar's origin.
    void DrawBackground(SideCanvas& canvas, const SideRect& r);

    // Keeps the bar as it looks now, for the slide to the group that is about to open.
    void keepPictureForSlide();
    bool sliding() const { return m_slideTimer.isActive(); }

protected:
    virtual void DrawBorder(SideCanvas&) {}
    virtual void DrawGroup(SideCanvas&, const HeaderLayout&) {}
    virtual void DrawItem(SideCanvas& canvas, const ItemLayout& layout);
    virtual void DrawItemText(SideCanvas& canvas, const ItemLayout& layout);
    virtual void DrawItemBackground(SideCanvas& canvas, const ItemLayout& layout, const SideRect& r);
    virtual void DrawItemImage(SideCanvas& canvas, const ItemLayout& layout);
    virtual void DrawItemFrame(SideCanvas& canvas, const ItemLayout& layout);
    virtual void DrawScrollButtons(SideCanvas& canvas);
    virtual void DrawDropMark(SideCanvas& canvas);

    QColor color(SideColor c) const;
    void FillGradient(SideCanvas& canvas, const SideRect& r);

private:
    bool startSlide();
    void paintSlide(QPainter& painter);
    void slideTick();

    TSideBar& m_sideBar;
    TSideBarViewInfo m_viewInfo;

    QPixmap m_slidePicture;
    SideRect m_slideRegion;
    int m_slideEnd = 0;
    QElapsedTimer m_slideClock;
    QTimer m_slideTimer;
};

class TSideBarStandardPainter : public TSideBarPainter {
public:
    using TSideBarPainter::TSideBarPainter;

protected:
    void DrawGroup(SideCanvas& canvas, const HeaderLayout& header) override;
};

class TSideBarFlatPainter : public TSideBarPainter {
public:
    using TSideBarPainter::TSideBarPainter;
    bool HotTracksGroups() const override { return true; }

protected:
    void DrawBorder(SideCanvas& canvas) override;
    void DrawGroup(SideCanvas& canvas, const HeaderLayout& header) override;
    // The flat style underlines the active group's header.
    virtual bool marksActiveHeader() const { return true; }
};

class TSideBarW2KPainter : public TSideBarFlatPainter {
public:
    using TSideBarFlatPainter::TSideBarFlatPainter;
};

class TSideBarXPPainter : public TSideBarFlatPainter {
public:
    using TSideBarFlatPainter::TSideBarFlatPainter;
    void InvalidateItemFrame(const TSideBarItem* item) override;

protected:
    bool marksActiveHeader() const override { return false; }
    void DrawItemBackground(SideCanvas& canvas, const ItemLayout& layout, const SideRect& r) override;
    void DrawItemFrame(SideCanvas& canvas, const ItemLayout& layout) override;
};

std::unique_ptr<TSideBarPainter> makeSideBarPainter(TsbPaintStyle style, TSideBar& sideBar);

} // namespace vx
