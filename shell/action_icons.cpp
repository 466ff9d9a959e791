#include "shell/action_icons.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace vx {

namespace {

constexpr int kSize = 32;

// A sheet of paper with a folded corner.
void paper(QPainter& p, const QRectF& r) {
    QPainterPath sheet;
    sheet.moveTo(r.topLeft());
    sheet.lineTo(r.right() - 6, r.top());
    sheet.lineTo(r.right(), r.top() + 6);
    sheet.lineTo(r.bottomRight());
    sheet.lineTo(r.bottomLeft());
    sheet.closeSubpath();
    p.setPen(QPen(QColor(90, 100, 115), 1));
    p.setBrush(Qt::white);
    p.drawPath(sheet);
    p.setBrush(QColor(220, 225, 232));
    p.drawPolygon(QPolygonF({QPointF(r.right() - 6, r.top()), QPointF(r.right() - 6, r.top() + 6),
                             QPointF(r.right(), r.top() + 6)}));
}

void textLines(QPainter& p, const QRectF& r, int lines, const QColor& color) {
    p.setPen(QPen(color, 1.5));
    for (int i = 0; i < lines; ++i) {
        const double y = r.top() + 3.5 + i * 4;
        p.drawLine(QPointF(r.left() + 3, y), QPointF(r.right() - (i % 2 ? 6 : 3), y));
    }
}

void explorer(QPainter& p) {
    // A window holding a tree on the left and a list on the right.
    p.setPen(QPen(QColor(40, 70, 120), 1));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(2.5, 4.5, 27, 23));
    QLinearGradient title(0, 4, 0, 9);
    title.setColorAt(0, QColor(90, 140, 220));
    title.setColorAt(1, QColor(40, 90, 180));
    p.fillRect(QRectF(3, 5, 26, 4), title);
    p.setPen(QPen(QColor(170, 180, 195), 1));
    p.drawLine(QPointF(11.5, 9), QPointF(11.5, 27));
    p.setBrush(QColor(240, 200, 80));
    p.setPen(QPen(QColor(170, 130, 30), 1));
    for (int i = 0; i < 3; ++i)
        p.drawRect(QRectF(4.5 + (i ? 2 : 0), 11.5 + i * 5, 4, 3));
    textLines(p, QRectF(12, 9, 17, 18), 4, QColor(60, 90, 140));
}

void editor(QPainter& p) {
    paper(p, QRectF(4.5, 2.5, 20, 27));
    textLines(p, QRectF(5, 5, 19, 20), 4, QColor(120, 130, 145));
    // A pencil across the sheet.
    p.save();
    p.translate(21, 19);
    p.rotate(-45);
    p.setPen(QPen(QColor(120, 80, 20), 1));
    p.setBrush(QColor(250, 190, 50));
    p.drawRect(QRectF(-3, -12, 6, 16));
    p.setBrush(QColor(235, 120, 120));
    p.drawRect(QRectF(-3, -15, 6, 3));
    p.setBrush(QColor(240, 220, 180));
    p.drawPolygon(QPolygonF({QPointF(-3, 4), QPointF(3, 4), QPointF(0, 10)}));
    p.setBrush(QColor(50, 50, 50));
    p.drawPolygon(QPolygonF({QPointF(-1, 8), QPointF(1, 8), QPointF(0, 10)}));
    p.restore();
}

void capture(QPainter& p) {
    // A key cap with a red recording dot.
    QLinearGradient cap(0, 8, 0, 30);
    cap.setColorAt(0, QColor(250, 250, 250));
    cap.setColorAt(1, QColor(190, 195, 205));
    p.setPen(QPen(QColor(80, 85, 95), 1));
    p.setBrush(cap);
    p.drawRoundedRect(QRectF(2.5, 10.5, 20, 19), 3, 3);
    p.setBrush(QColor(235, 238, 242));
    p.drawRoundedRect(QRectF(5.5, 12.5, 14, 12), 2, 2);
    QFont font = p.font();
    font.setPixelSize(10);
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(60, 60, 70));
    p.drawText(QRectF(5.5, 12.5, 14, 12), Qt::AlignCenter, QStringLiteral("A"));
    QRadialGradient dot(QPointF(23, 8), 8);
    dot.setColorAt(0, QColor(255, 120, 110));
    dot.setColorAt(1, QColor(190, 20, 20));
    p.setPen(QPen(QColor(130, 10, 10), 1));
    p.setBrush(dot);
    p.drawEllipse(QPointF(24, 9), 6.5, 6.5);
}

void bin(QPainter& p, bool full) {
    if (full) {
        // Sheets of paper sticking out well above the rim, so a full bin is told at a glance.
        p.setPen(QPen(QColor(70, 75, 85), 1));
        p.setBrush(Qt::white);
        p.drawPolygon(QPolygonF({QPointF(6, 2), QPointF(16, 0.5), QPointF(17.5, 11), QPointF(7.5, 12)}));
        p.setBrush(QColor(255, 236, 150));
        p.drawPolygon(QPolygonF({QPointF(14, 3), QPointF(25.5, 1.5), QPointF(26, 11), QPointF(15, 11.5)}));
        p.setPen(QPen(QColor(120, 125, 135), 1));
        p.drawLine(QPointF(8.5, 4.5), QPointF(14.5, 3.5));
        p.drawLine(QPointF(9, 7), QPointF(15, 6));
        p.drawLine(QPointF(16.5, 5), QPointF(23.5, 4));
        p.drawLine(QPointF(17, 7.5), QPointF(24, 6.5));
    }
    QLinearGradient body(6, 0, 26, 0);
    body.setColorAt(0, QColor(150, 165, 185));
    body.setColorAt(0.45, QColor(225, 232, 242));
    body.setColorAt(1, QColor(130, 145, 165));
    p.setPen(QPen(QColor(60, 70, 85), 1));
    p.setBrush(body);
    p.drawPolygon(
        QPolygonF({QPointF(6.5, 10.5), QPointF(25.5, 10.5), QPointF(23.5, 29.5), QPointF(8.5, 29.5)}));
    p.setPen(QPen(QColor(95, 108, 125), 1));
    for (const double x : {12.0, 16.0, 20.0})
        p.drawLine(QPointF(x, 13), QPointF(x + (x - 16) * 0.1, 27));
    p.setPen(QPen(QColor(60, 70, 85), 1));
    p.setBrush(QColor(175, 188, 205));
    p.drawRoundedRect(QRectF(4.5, 8.5, 23, 3), 1.5, 1.5);
}

void add(QPainter& p) {
    paper(p, QRectF(3.5, 2.5, 19, 25));
    textLines(p, QRectF(4, 5, 18, 16), 3, QColor(120, 130, 145));
    // A green plus over the lower right corner.
    p.setPen(QPen(QColor(20, 100, 30), 1));
    p.setBrush(QColor(60, 170, 70));
    QPainterPath plus;
    plus.addRect(QRectF(20, 14, 5, 15));
    plus.addRect(QRectF(15, 19, 15, 5));
    plus.setFillRule(Qt::WindingFill);
    p.drawPath(plus.simplified());
}

} // namespace

QPixmap actionIcon(ActionIcon which) {
    QPixmap pixmap(kSize, kSize);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    switch (which) {
    case ActionIcon::Explorer:
        explorer(p);
        break;
    case ActionIcon::Editor:
        editor(p);
        break;
    case ActionIcon::Capture:
        capture(p);
        break;
    case ActionIcon::EmptyBin:
        bin(p, false);
        break;
    case ActionIcon::Add:
        add(p);
        break;
    case ActionIcon::FullBin:
        bin(p, true);
        break;
    }
    return pixmap;
}

} // namespace vx
