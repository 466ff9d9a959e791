/*
 * Builds the side bar the tests poke at, with everything that affects pixels or positions fixed: a
 * palette, a bar colour, two lists of six solid-colour images, a size and a paint style.
 * BarFixture owns the image lists and the bar; because the lists are declared first, they are
 * destroyed after the bar, which is handed raw pointers to them. The constructor configures the
 * bar, adds the five-item Actions group and calls Loaded() last. The helpers read rectangles back
 * from the bar's view info, so tests click or measure where the layout really put an item or
 * header, and picture() paints the bar into an image.
 */
#pragma once
// Side bars for the tests: the main window's bar of actions (XP, 92 x 412, one group of five large-icon
// items), other groups on demand, solid-colour images, a fixed palette, and where things lie.

#include "sidebar/side_bar.h"
#include "sidebar/side_bar_painter.h"
#include "sidebar/side_bar_view_info.h"
#include "sidebar/side_image_list.h"

#include <QPainter>
#include <QPalette>

#include <memory>

namespace vx::test {

// The classic desktop colours, so that pixels can be compared.
inline QPalette classicPalette() {
    QPalette p;
    // Only the Active and Inactive groups get these colours; the Disabled group changes just
    // WindowText, so disabled text differs from normal text by colour.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        p.setColor(group, QPalette::Button, QColor(212, 208, 200));
        p.setColor(group, QPalette::Light, QColor(255, 255, 255));
        p.setColor(group, QPalette::Midlight, QColor(230, 228, 224));
        p.setColor(group, QPalette::Dark, QColor(128, 128, 128));
        p.setColor(group, QPalette::Shadow, QColor(64, 64, 64));
        p.setColor(group, QPalette::Highlight, QColor(10, 36, 106));
        p.setColor(group, QPalette::Base, QColor(255, 255, 255));
        p.setColor(group, QPalette::WindowText, QColor(0, 0, 0));
        p.setColor(group, QPalette::ButtonText, QColor(0, 0, 0));
    }
    p.setColor(QPalette::Disabled, QPalette::WindowText, QColor(128, 128, 128));
    return p;
}

inline const QColor kBarColor(0, 128, 128);

// Six 32 x 32 (or 16 x 16) images of one colour each.
inline std::unique_ptr<TImageList> solidImages(int size) {
    auto list = std::make_unique<TImageList>(size, size);
    const QColor colors[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::magenta, Qt::cyan};
    // The order fixes which colour an image index gets: index 0 is red and index 5 is cyan.
    for (const QColor& color : colors) {
        QPixmap image(size, size);
        image.fill(color);
        list->Add(image);
    }
    return list;
}

struct BarFixture {
    // Declared before bar, so C++ destroys these lists after the bar that was given their raw
    // pointers.
    std::unique_ptr<TImageList> large = solidImages(32);
    std::unique_ptr<TImageList> small = solidImages(16);
    std::unique_ptr<TSideBar> bar = std::make_unique<TSideBar>();

    // The main window's bar of actions; the image of item i is i (-1 would show none).
    explicit BarFixture(TsbPaintStyle style = sbpsXP, QSize size = QSize(92, 412)) {
        bar->SetPaintStyle(style);
        bar->SetColor(kBarColor);
        bar->setPalette(classicPalette());
        bar->SetLargeImages(large.get());
        bar->SetSmallImages(small.get());
        bar->resize(size);
        TSideGroup* actions = bar->Groups().Add();
        actions->SetCaption(QStringLiteral("Actions"));
        const char* captions[] = {"HotKey Explorer", "Add HotKey", "HotKey Editor", "Capture Keystrokes",
                                  "HotKey Recycle Bin"};
        for (int i = 0; i < 5; ++i) {
            TSideBarItem* item = actions->Items().Add();
            item->SetCaption(QString::fromLatin1(captions[i]));
            // Tags run 1 to 5 rather than 0 to 4, so a test can tell a tag from an index.
            item->SetTag(i + 1);
            item->SetLargeImage(i);
        }
        bar->Loaded();
    }

    TSideGroup* group(int i) const { return bar->Groups()[i]; }
    TSideBarItem* item(int i, int group = -1) const {
        return (group < 0 ? bar->ActiveGroup() : bar->Groups()[group])->Items()[i];
    }
    TSideGroup* addGroup(const QString& caption, int items, TSideGroupIconType type = sgLargeIcon) {
        TSideGroup* g = bar->Groups().Add();
        g->SetCaption(caption);
        g->SetIconType(type);
        for (int i = 0; i < items; ++i) {
            TSideBarItem* it = g->Items().Add();
            it->SetCaption(QStringLiteral("%1 %2").arg(caption).arg(i));
            // With only six images the index wraps: item 7 gets image 1.
            it->SetLargeImage(i % 6);
            it->SetSmallImage(i % 6);
        }
        return g;
    }

    const SideBarLayout& layout() const { return bar->ViewInfo().layout(); }
    const ItemLayout& itemLayout(const TSideBarItem* it) const { return *bar->ViewInfo().ItemLayoutOf(it); }
    QPoint imageCentre(const TSideBarItem* it) const {
        const SideRect& r = itemLayout(it).imageRect;
        // Integer centre of the image rectangle; for example, left 8 and right 41 give x 24.
        return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    QPoint headerCentre(const TSideGroup* g) const {
        const SideRect& r = bar->ViewInfo().HeaderLayoutOf(g)->rect;
        return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    // The bar as painted now.
    QImage picture() const {
        // Paints straight into an RGB32 image of the bar's size, over the whole bar rectangle,
        // without the widget being shown.
        QImage image(bar->size(), QImage::Format_RGB32);
        QPainter painter(&image);
        bar->Painter().paintContent(painter, QRegion(bar->rect()));
        return image;
    }
};

} // namespace vx::test
