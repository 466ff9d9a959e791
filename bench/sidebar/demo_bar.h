/*
 * Fills image lists and side bars with the same contents for the side-bar benchmark and the
 * gallery. drawIcons paints six icons into a list at that list's own size, and fillActions and
 * fillMany add groups of items to a bar. The image indices the items are given, 0 to 5, point at
 * those six icons in the order drawIcons adds them, so the lists they use need all six.
 */
#pragma once
// Bars filled as the benchmark and the gallery show them: drawn stand-in icons and groups of items.

#include "sidebar/side_bar.h"
#include "sidebar/side_image_list.h"

#include <QPainter>
#include <QPainterPath>

namespace vx::demo {

// Six plain icons (a list, a plus, a pen, a dot, an empty and a full bin) at the given size.
inline void drawIcons(TImageList& list) {
    // All geometry is a fraction of the width s, so the same drawing fits the 16 and the 32 pixel
    // list; the pen width s/16 gives 1 pixel at 16 and 2 at 32.
    const int s = list.Width();
    // The last two colours are the same; the two bins differ only by the fill chosen in the
    // default case.
    const QColor colors[] = {QColor(40, 90, 170), QColor(30, 140, 60),   QColor(200, 120, 20),
                             QColor(190, 30, 40), QColor(110, 110, 110), QColor(110, 110, 110)};
    for (int i = 0; i < 6; ++i) {
        QPixmap icon(s, s);
        icon.fill(Qt::transparent);
        QPainter p(&icon);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(colors[i].darker(150), s / 16.0));
        p.setBrush(colors[i]);
        // r is the centred square with 15% margins on each side: at s = 32 it runs from 4.8 to
        // 27.2 on both axes.
        const QRectF r(s * 0.15, s * 0.15, s * 0.7, s * 0.7);
        switch (i) {
        case 0:
            p.drawRoundedRect(r, s / 10.0, s / 10.0);
            p.setPen(QPen(Qt::white, s / 16.0));
            // Three white lines at heights s*0.325, s*0.5 and s*0.675, which is 10.4, 16 and 21.6
            // at s = 32.
            for (int line = 1; line <= 3; ++line)
                p.drawLine(QPointF(s * 0.28, s * (0.15 + 0.175 * line)),
                           QPointF(s * 0.72, s * (0.15 + 0.175 * line)));
            break;
        case 1:
            // The plus is two bars 16% wide that cross at the centre.
            p.drawRect(QRectF(s * 0.42, s * 0.15, s * 0.16, s * 0.7));
            p.drawRect(QRectF(s * 0.15, s * 0.42, s * 0.7, s * 0.16));
            break;
        case 2: {
            QPainterPath pen;
            pen.moveTo(s * 0.2, s * 0.8);
            pen.lineTo(s * 0.3, s * 0.55);
            pen.lineTo(s * 0.7, s * 0.15);
            pen.lineTo(s * 0.85, s * 0.3);
            pen.lineTo(s * 0.45, s * 0.7);
            pen.closeSubpath();
            p.drawPath(pen);
            break;
        }
        case 3:
            p.drawEllipse(r);
            break;
        // Reached for i = 4 and 5: a bin body under a lid line, and for the full bin a yellowish
        // fill with three slanted strokes from above the lid down into the body.
        default:
            p.setBrush(i == 5 ? QColor(230, 230, 200) : QColor(240, 240, 240));
            p.drawRect(QRectF(s * 0.25, s * 0.3, s * 0.5, s * 0.55));
            p.drawLine(QPointF(s * 0.18, s * 0.25), QPointF(s * 0.82, s * 0.25));
            if (i == 5)
                for (int k = 0; k < 3; ++k)
                    p.drawLine(QPointF(s * (0.35 + 0.1 * k), s * 0.15),
                               QPointF(s * (0.4 + 0.1 * k), s * 0.45));
            break;
        }
        p.end();
        // Icons are appended in drawing order, so index i in the list is drawing i.
        list.Add(icon);
    }
}

// The bar of actions as the main window has it: one group "Actions" of five large-icon items.
inline void fillActions(TSideBar& bar) {
    TSideGroup* actions = bar.Groups().Add();
    actions->SetCaption(QStringLiteral("Actions"));
    const struct {
        const char* caption;
        int image;
    } items[] = {{"HotKey Explorer", 0},
                 {"Add HotKey", 1},
                 {"HotKey Editor", 2},
                 {"Capture Keystrokes", 3},
                 {"HotKey Recycle Bin", 4}};
    for (int i = 0; i < 5; ++i) {
        TSideBarItem* item = actions->Items().Add();
        item->SetCaption(QString::fromLatin1(items[i].caption));
        // Tags run from 1 to 5, one more than the item's position in the group.
        item->SetTag(i + 1);
        item->SetLargeImage(items[i].image);
    }
}

// groups x items items with captions of one and two words.
inline void fillMany(TSideBar& bar, int groups, int items) {
    for (int g = 0; g < groups; ++g) {
        TSideGroup* group = bar.Groups().Add();
        group->SetCaption(QStringLiteral("Group %1").arg(g + 1));
        // Even-numbered groups use large icons and odd ones small, so one bar exercises both
        // layouts.
        group->SetIconType(g % 2 == 0 ? sgLargeIcon : sgSmallIcon);
        // The adds are bracketed by BeginUpdate and EndUpdate on the same collection; keep the two
        // calls paired.
        group->Items().BeginUpdate();
        for (int i = 0; i < items; ++i) {
            TSideBarItem* item = group->Items().Add();
            // Every third item (i = 0, 3, 6, ...) gets the longer caption, so caption widths vary
            // within a group.
            item->SetCaption(i % 3 == 0 ? QStringLiteral("Macro %1 of the day").arg(i)
                                        : QStringLiteral("Item %1").arg(i));
            // Images cycle through 0 to 5, so every item has a valid icon in both lists.
            item->SetLargeImage(i % 6);
            item->SetSmallImage(i % 6);
        }
        group->Items().EndUpdate();
    }
}

} // namespace vx::demo
