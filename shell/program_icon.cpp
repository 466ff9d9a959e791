#include "shell/program_icon.h"

#include <QIconEngine>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <algorithm>

namespace vx {

namespace {

struct Palette {
    QColor base, faceTop, faceBottom, bolt;
};

Palette paletteOf(IconPicture picture) {
    switch (picture) {
    case IconPicture::Running:
        return {QColor(0x17, 0x61, 0x27), QColor(0x5c, 0xd0, 0x6a), QColor(0x24, 0x91, 0x3a), Qt::white};
    case IconPicture::Disabled:
        return {QColor(0x5e, 0x5e, 0x5e), QColor(0xc4, 0xc4, 0xc4), QColor(0x8c, 0x8c, 0x8c),
                QColor(255, 255, 255, 190)};
    case IconPicture::Normal:
        break;
    }
    return {QColor(0x1d, 0x4a, 0x96), QColor(0x6a, 0x9e, 0xf4), QColor(0x2f, 0x6f, 0xd6), Qt::white};
}

// Draws in a 64-unit square; the caller scales.
void paintUnits(QPainter& p, IconPicture picture) {
    const Palette c = paletteOf(picture);
    p.setPen(Qt::NoPen);
    // The key cap: its side, then its top face, lit from above.
    p.setBrush(c.base);
    p.drawRoundedRect(QRectF(3, 5, 58, 56), 11, 11);
    QLinearGradient face(0, 7, 0, 49);
    face.setColorAt(0, c.faceTop);
    face.setColorAt(1, c.faceBottom);
    p.setBrush(face);
    p.drawRoundedRect(QRectF(8, 7, 48, 42), 8, 8);

    // The bolt: a hot key fires a macro.
    QPainterPath bolt;
    bolt.moveTo(37, 9);
    bolt.lineTo(18, 31);
    bolt.lineTo(30, 31);
    bolt.lineTo(25, 47);
    bolt.lineTo(46, 23);
    bolt.lineTo(34, 23);
    bolt.lineTo(40, 9);
    bolt.closeSubpath();
    p.setBrush(c.bolt);
    p.drawPath(bolt);

    if (picture == IconPicture::Disabled) {
        // A stop badge at the lower right: the hot keys do nothing now.
        p.setBrush(QColor(0xd9, 0x30, 0x25));
        p.setPen(QPen(Qt::white, 2.5));
        p.drawEllipse(QRectF(35, 35, 27, 27));
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(40.5, 46, 16, 5), 1.5, 1.5);
    }
}

class DrawnIconEngine final : public QIconEngine {
public:
    explicit DrawnIconEngine(IconPicture picture) : m_picture(picture) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        painter->save();
        if (mode == QIcon::Disabled)
            painter->setOpacity(painter->opacity() * 0.45);
        paintProgramIcon(*painter, rect, m_picture);
        painter->restore();
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        QPixmap pixmap(size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        paint(&painter, QRect(QPoint(0, 0), size), mode, state);
        return pixmap;
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
        QPixmap pixmap = this->pixmap(size * scale, mode, state);
        pixmap.setDevicePixelRatio(scale);
        return pixmap;
    }
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
        const int side = std::min(size.width(), size.height());
        return {side, side};
    }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return programIconSizes(); }
    QIconEngine* clone() const override { return new DrawnIconEngine(m_picture); }
    QString key() const override { return QStringLiteral("VexaroDrawnIcon"); }

private:
    IconPicture m_picture;
};

} // namespace

void paintProgramIcon(QPainter& painter, const QRectF& bounds, IconPicture picture) {
    const qreal side = std::min(bounds.width(), bounds.height());
    if (side <= 0)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(bounds.center().x() - side / 2, bounds.center().y() - side / 2);
    painter.scale(side / 64.0, side / 64.0);
    paintUnits(painter, picture);
    painter.restore();
}

QIcon programIcon(IconPicture picture) {
    // QIcon takes the engine; one icon per picture lives as long as the program.
    static const QIcon icons[] = {QIcon(new DrawnIconEngine(IconPicture::Normal)),
                                  QIcon(new DrawnIconEngine(IconPicture::Running)),
                                  QIcon(new DrawnIconEngine(IconPicture::Disabled))};
    return icons[static_cast<int>(picture)];
}

QList<QSize> programIconSizes() {
    return {{16, 16}, {22, 22}, {24, 24}, {32, 32}, {48, 48}, {64, 64}, {128, 128}, {256, 256}};
}

} // namespace vx
