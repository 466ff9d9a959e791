#include "reporter/gradient_label.h"

#include <QEnterEvent>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPainter>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QShortcutEvent>
#include <QWindow>

#include <cmath>

namespace vx::reporter {

namespace {

constexpr int kStrip = 16;

QImage withTransparency(const QImage& picture, QColor transparent) {
    QImage out = picture.convertToFormat(QImage::Format_ARGB32);
    const QRgb key = transparent.rgb() & 0xFFFFFF;
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            if ((line[x] & 0xFFFFFF) == key)
                line[x] = 0;
    }
    return out;
}

QImage grayed(QImage picture) {
    for (int y = 0; y < picture.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            if (qAlpha(line[x]) == 0)
                continue;
            const int grey = (qRed(line[x]) + qGreen(line[x]) + qBlue(line[x])) / 3;
            line[x] = qRgba(grey, grey, grey, qAlpha(line[x]));
        }
    }
    return picture;
}

// The picture's own transparent colour: its bottom-left pixel.
QColor pictureTransparentColor(const QImage& picture) {
    return picture.isNull() ? QColor() : QColor(picture.pixel(0, picture.height() - 1));
}

void drawBevel(QPainter& p, QRect& rect, TPanelBevel bevel, int width, const QPalette& palette) {
    if (bevel == TPanelBevel::bvNone)
        return;
    const QColor topLeft =
        bevel == TPanelBevel::bvRaised ? palette.color(QPalette::Light) : palette.color(QPalette::Dark);
    const QColor bottomRight =
        bevel == TPanelBevel::bvRaised ? palette.color(QPalette::Dark) : palette.color(QPalette::Light);
    for (int i = 0; i < width && rect.width() > 1 && rect.height() > 1; ++i) {
        p.setPen(topLeft);
        p.drawLine(rect.topLeft(), rect.topRight());
        p.drawLine(rect.topLeft(), rect.bottomLeft());
        p.setPen(bottomRight);
        p.drawLine(rect.bottomLeft(), rect.bottomRight());
        p.drawLine(rect.topRight(), rect.bottomRight());
        rect.adjust(1, 1, -1, -1);
    }
}

} // namespace

QColor colorFromValue(unsigned value) {
    return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                  static_cast<int>((value >> 16) & 0xFF));
}

std::vector<QColor> gradientColors(QColor from, QColor to, int steps) {
    std::vector<QColor> colors;
    if (steps < 1)
        return colors;
    if (steps == 1)
        return {from};
    const double r = (to.red() - from.red()) / double(steps - 1);
    const double g = (to.green() - from.green()) / double(steps - 1);
    const double b = (to.blue() - from.blue()) / double(steps - 1);
    for (int i = 0; i < steps; ++i)
        colors.emplace_back(from.red() + static_cast<int>(std::lround(i * r)),
                            from.green() + static_cast<int>(std::lround(i * g)),
                            from.blue() + static_cast<int>(std::lround(i * b)));
    return colors;
}

QImage paintGradient(QSize size, const GradientParams& params, const std::function<int(int)>& random) {
    QImage image(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    image.fill(params.startColor);
    const int steps = params.colorSteps;
    if (steps < 2)
        return image; // a flat fill
    const bool across = params.style == TGradientStyle::gsLeft || params.style == TGradientStyle::gsRight;
    const bool forward = params.style == TGradientStyle::gsLeft || params.style == TGradientStyle::gsTop;
    const std::vector<QColor> colors = gradientColors(forward ? params.startColor : params.endColor,
                                                      forward ? params.endColor : params.startColor, steps);
    const int extent = across ? image.width() : image.height();
    const int other = across ? image.height() : image.width();
    QPainter painter(&image);
    for (int i = 0; i < steps; ++i) {
        const int from = static_cast<int>(static_cast<long long>(extent) * i / steps);
        const int to = static_cast<int>(static_cast<long long>(extent) * (i + 1) / steps);
        if (to > from)
            painter.fillRect(across ? QRect(from, 0, to - from, other) : QRect(0, from, other, to - from),
                             colors[i]);
    }
    painter.end();
    if (!params.dithered)
        return image;

    // Scattered pixels of each band's predecessor in a strip of 16 rows (or columns)...
    const int n = extent / (steps - 1);
    const int strip = std::min(kStrip, other);
    for (int i = 1; i < steps; ++i) {
        const int start = static_cast<int>(static_cast<long long>(extent) * i / steps);
        const QRgb previous = colors[static_cast<std::size_t>(i - 1)].rgb();
        for (int row = 0; row < strip; ++row)
            for (int k = 0; k <= n; ++k) {
                const int at = start + (k > 0 ? random(k) : 0);
                if (at >= extent)
                    continue;
                if (across)
                    image.setPixel(at, row, previous);
                else
                    image.setPixel(row, at, previous);
            }
    }
    // ...then copied along in 16-pixel blocks.
    const QImage stripImage =
        across ? image.copy(0, 0, image.width(), strip) : image.copy(0, 0, strip, image.height());
    QPainter copier(&image);
    if (across) {
        for (int block = 1; block <= image.height() / kStrip; ++block)
            copier.drawImage(0, block * kStrip, stripImage);
    } else {
        for (int block = 0; block <= image.width() / kStrip; ++block)
            copier.drawImage(block * kStrip, 0, stripImage);
    }
    return image;
}

// --- settings objects ------------------------------------------------------------------------------

void TGradient::changed() {
    Rebuild();
    m_owner->update();
}
void TGradient::setColorSteps(int steps) {
    m_params.colorSteps = std::clamp(steps, 0, 255);
    changed();
}
void TGradient::setDithered(bool on) {
    m_params.dithered = on;
    changed();
}
void TGradient::setEnabled(bool on) {
    m_enabled = on;
    changed();
}
void TGradient::setEndColor(QColor color) {
    m_params.endColor = color;
    changed();
}
void TGradient::setStartColor(QColor color) {
    m_params.startColor = color;
    changed();
}
void TGradient::setStyle(TGradientStyle style) {
    m_params.style = style;
    changed();
}
void TGradient::Rebuild() {
    if (m_enabled)
        m_bitmap = paintGradient(m_owner->size(), m_params, m_owner->m_random);
}

void TGlyph::changed() {
    m_owner->update();
}
void TGlyph::setAlphaColor(QColor color) {
    m_alphaColor = color;
    if (m_alphaMode == TAlphaMode::amAuto && color != pictureTransparentColor(m_bitmap))
        m_alphaMode = TAlphaMode::amManual;
    changed();
}
void TGlyph::setAllowGrayed(bool on) {
    m_allowGrayed = on;
    changed();
}
void TGlyph::setAlphaMode(TAlphaMode mode) {
    m_alphaMode = mode;
    if (mode == TAlphaMode::amAuto && !m_bitmap.isNull())
        m_alphaColor = pictureTransparentColor(m_bitmap);
    changed();
}
void TGlyph::setBitmap(const QImage& bitmap) {
    m_bitmap = bitmap;
    if (!bitmap.isNull()) {
        if (m_alphaMode == TAlphaMode::amAuto)
            m_alphaColor = pictureTransparentColor(bitmap);
        m_numGlyphs = bitmap.height() > 0 && bitmap.width() % bitmap.height() == 0
                          ? bitmap.width() / bitmap.height()
                          : 1;
        m_numGlyphs = std::max(1, m_numGlyphs);
    }
    changed();
}
void TGlyph::setDisplayAlign(TDisplayAlign align) {
    m_displayAlign = align;
    changed();
}
void TGlyph::setImageIndex(int index) {
    m_imageIndex = index;
    changed();
}
void TGlyph::setImageList(const std::vector<QImage>* list) {
    m_imageList = list;
    changed();
}
void TGlyph::setLayout(TGlyphLayout layout) {
    m_layout = layout;
    changed();
}
void TGlyph::setMargin(int margin) {
    m_margin = margin;
    changed();
}
void TGlyph::setNumGlyphs(int count) {
    m_numGlyphs = std::max(1, count);
    changed();
}
void TGlyph::setVisible(bool on) {
    m_visible = on;
    changed();
}

TSubCaption::TSubCaption(TCustomGradientLabel* owner) : m_owner(owner) {}
void TSubCaption::changed() {
    m_owner->update();
}
void TSubCaption::setCaption(const QString& caption) {
    m_caption = caption;
    changed();
}
void TSubCaption::setFont(const QFont& font) {
    m_font = font;
    changed();
}
void TSubCaption::setFontColor(QColor color) {
    m_color = color;
    changed();
}
void TSubCaption::setHotTrack(bool on) {
    m_hotTrack = on;
    changed();
}
void TSubCaption::setMargin(int margin) {
    m_margin = margin;
    changed();
}
void TSubCaption::setVisible(bool on) {
    m_visible = on;
    changed();
}

// --- the control ----------------------------------------------------------------------------------

TCustomGradientLabel::TCustomGradientLabel(QWidget* parent) : QWidget(parent) {
    resize(289, 24);
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_color = palette().color(QPalette::Button);
    m_fontColor = palette().color(QPalette::WindowText);
    m_subCaption.m_font = font();
    m_subCaption.m_color = m_fontColor;
    m_random = [](int k) {
        return k > 0 ? static_cast<int>(QRandomGenerator::global()->bounded(k)) : 0;
    };
}

void TCustomGradientLabel::setRandomSource(std::function<int(int)> random) {
    m_random = std::move(random);
    RebuildAndRepaint();
}

void TCustomGradientLabel::RebuildAndRepaint() {
    m_gradient.Rebuild();
    update();
}

void TCustomGradientLabel::setCaption(const QString& caption) {
    m_caption = caption;
    updateAccelerator();
    update();
}
void TCustomGradientLabel::setFontColor(QColor color) {
    m_fontColor = color;
    update();
}
void TCustomGradientLabel::setBevelInner(TPanelBevel bevel) {
    m_bevelInner = bevel;
    update();
}
void TCustomGradientLabel::setBevelOuter(TPanelBevel bevel) {
    m_bevelOuter = bevel;
    update();
}
void TCustomGradientLabel::setBevelWidth(int width) {
    m_bevelWidth = std::max(1, width);
    update();
}
void TCustomGradientLabel::setBorderSingle(bool single) {
    m_borderSingle = single;
    update();
}
void TCustomGradientLabel::setBorderWidth(int width) {
    m_borderWidth = std::max(0, width);
    update();
}
void TCustomGradientLabel::setBoundColor(QColor color) {
    m_boundColor = color;
    update();
}
void TCustomGradientLabel::setBoundLines(int lines) {
    m_boundLines = lines;
    update();
}
void TCustomGradientLabel::setColor(QColor color) {
    m_color = color;
    update();
}
void TCustomGradientLabel::setFocusControl(QWidget* control) {
    m_focusControl = control;
    updateAccelerator();
}
void TCustomGradientLabel::setHotTrack(bool on) {
    m_hotTrack = on;
}
void TCustomGradientLabel::setHotTrackColor(QColor color) {
    m_hotTrackColor = color;
}
void TCustomGradientLabel::setLayout(TTextLayout layout) {
    m_layout = layout;
    update();
}
void TCustomGradientLabel::setMargin(int margin) {
    m_margin = margin;
    update();
}
void TCustomGradientLabel::setOptions(int options) {
    m_options = options;
    if ((options & loEmulateFormCaption) && parentWidget()) {
        // As the caption bar: along the top of the parent.
        setGeometry(0, 0, parentWidget()->width(), height());
    }
    update();
}
void TCustomGradientLabel::setShowAccelChar(bool on) {
    m_showAccelChar = on;
    updateAccelerator();
    update();
}

void TCustomGradientLabel::Loaded() {
    m_gradient.Rebuild();
    if (m_options & loEmulateFormCaption) {
        if (QWidget* form = window(); form != this)
            form->setWindowFlag(Qt::FramelessWindowHint, true);
        m_bevelInner = m_bevelOuter = TPanelBevel::bvRaised;
        m_bevelWidth = 1;
        m_boundLines = blLeft | blTop | blRight | blBottom;
    }
    update();
}

void TCustomGradientLabel::updateAccelerator() {
    if (m_shortcutId) {
        releaseShortcut(m_shortcutId);
        m_shortcutId = 0;
    }
    if (m_focusControl && m_showAccelChar) {
        const QKeySequence mnemonic = QKeySequence::mnemonic(m_caption);
        if (!mnemonic.isEmpty())
            m_shortcutId = grabShortcut(mnemonic);
    }
}

bool TCustomGradientLabel::event(QEvent* e) {
    if (e->type() == QEvent::Shortcut && static_cast<QShortcutEvent*>(e)->shortcutId() == m_shortcutId) {
        if (isEnabled() && m_focusControl && m_focusControl->isEnabled() &&
            m_focusControl->focusPolicy() != Qt::NoFocus)
            m_focusControl->setFocus(Qt::ShortcutFocusReason);
        return true;
    }
    return QWidget::event(e);
}

void TCustomGradientLabel::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    if (e->type() == QEvent::EnabledChange)
        update();
}

void TCustomGradientLabel::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    RebuildAndRepaint();
}

QImage TCustomGradientLabel::GlyphPicture() const {
    if (const auto* list = m_glyph.ImageList())
        if (m_glyph.ImageIndex() >= 0 && m_glyph.ImageIndex() < static_cast<int>(list->size()))
            return (*list)[static_cast<std::size_t>(m_glyph.ImageIndex())];
    const QImage& bitmap = m_glyph.Bitmap();
    if (bitmap.isNull())
        return {};
    return bitmap.copy(0, 0, bitmap.width() / std::max(1, m_glyph.NumGlyphs()), bitmap.height());
}

QImage TCustomGradientLabel::renderedGlyph() const {
    QImage picture = GlyphPicture();
    if (picture.isNull())
        return picture;
    const bool fromList = m_glyph.ImageList() && m_glyph.ImageIndex() >= 0 &&
                          m_glyph.ImageIndex() < static_cast<int>(m_glyph.ImageList()->size());
    if (!fromList)
        picture = withTransparency(picture, m_glyph.AlphaColor());
    if (!isEnabled() && m_glyph.AllowGrayed())
        picture = grayed(picture.convertToFormat(QImage::Format_ARGB32));
    return picture;
}

GradientLabelLayout TCustomGradientLabel::computeLayout() const {
    GradientLabelLayout layout;
    layout.client = rect();
    const int width = layout.client.width(), height = layout.client.height();
    int glyphReserve = 0;
    const QImage picture = m_glyph.Visible() ? GlyphPicture() : QImage();
    const bool glyphRight = m_glyph.DisplayAlign() == TDisplayAlign::daRight;
    if (!picture.isNull()) {
        const int gm = m_glyph.Margin();
        const int x = glyphRight ? width - picture.width() - gm : gm;
        int y = (height - picture.height()) / 2;
        if (m_glyph.Layout() == TGlyphLayout::glTop)
            y = gm;
        else if (m_glyph.Layout() == TGlyphLayout::glBottom)
            y = height - picture.height() - gm;
        layout.glyph = QRect(x, y, picture.width(), picture.height());
        glyphReserve = picture.width() + gm;
    }
    const QFontMetrics captionMetrics(font());
    int subRoom = 0;
    if (!m_subCaption.Caption().isEmpty() && m_subCaption.Visible()) {
        const QFontMetrics subMetrics(m_subCaption.Font());
        const int textWidth = subMetrics.horizontalAdvance(m_subCaption.Caption());
        int left = std::max(width - textWidth - m_subCaption.Margin(), m_margin + glyphReserve);
        subRoom = width - left;
        if (glyphRight)
            left -= glyphReserve;
        const int halfDifference = (captionMetrics.height() - subMetrics.height()) / 2;
        int top = 0, h = height;
        if (m_layout == TTextLayout::tlTop) {
            top = halfDifference;
            h = subMetrics.height();
        } else if (m_layout == TTextLayout::tlCenter) {
            top = (height - subMetrics.height()) / 2;
            h = subMetrics.height();
        } else {
            top = height - subMetrics.height() - halfDifference;
            h = subMetrics.height();
        }
        layout.subCaption = QRect(left, top, width - left - (glyphRight ? glyphReserve : 0), h);
    }
    const int left = m_margin + (glyphRight ? 0 : glyphReserve);
    const int right = width - (glyphRight ? glyphReserve : 0) - subRoom;
    layout.caption = QRect(left, 0, std::max(0, right - left), height);
    return layout;
}

void TCustomGradientLabel::paintEvent(QPaintEvent*) {
    QPixmap buffer(size());
    QPainter p(&buffer);
    const GradientLabelLayout layout = computeLayout();
    if (m_gradient.Enabled() && !m_gradient.bitmap().isNull())
        p.drawImage(0, 0, m_gradient.bitmap());
    else
        p.fillRect(rect(), m_color);

    QRect frame = rect();
    if (m_borderSingle) {
        p.setPen(palette().color(QPalette::Shadow));
        p.drawRect(frame.adjusted(0, 0, -1, -1));
        frame.adjust(1, 1, -1, -1);
    }
    drawBevel(p, frame, m_bevelOuter, m_bevelWidth, palette());
    for (int i = 0; i < m_borderWidth && frame.width() > 1; ++i) {
        p.setPen(m_color);
        p.drawRect(frame.adjusted(0, 0, -1, -1));
        frame.adjust(1, 1, -1, -1);
    }
    drawBevel(p, frame, m_bevelInner, m_bevelWidth, palette());
    p.setPen(m_boundColor);
    const QRect r = rect();
    if (m_boundLines & blLeft)
        p.drawLine(r.topLeft(), r.bottomLeft());
    if (m_boundLines & blTop)
        p.drawLine(r.topLeft(), r.topRight());
    if (m_boundLines & blRight)
        p.drawLine(r.topRight(), r.bottomRight());
    if (m_boundLines & blBottom)
        p.drawLine(r.bottomLeft(), r.bottomRight());

    if (!layout.glyph.isEmpty())
        p.drawImage(layout.glyph.topLeft(), renderedGlyph());

    const int mnemonic = m_showAccelChar ? Qt::TextShowMnemonic : 0;
    auto drawText = [&](const QRect& box, const QString& text, const QFont& font, QColor color,
                        int vertical) {
        if (text.isEmpty())
            return;
        const QFontMetrics metrics(font);
        QString shown = m_showAccelChar ? QString(text).remove(QRegularExpression(u"&(?!&)"_qs)) : text;
        if (box.width() < metrics.horizontalAdvance(shown.left(1)))
            return; // no room even for the first character
        const QString elided = metrics.elidedText(m_showAccelChar ? text : shown, Qt::ElideRight, box.width(),
                                                  mnemonic | Qt::TextExpandTabs);
        p.setFont(font);
        const int flags = Qt::AlignLeft | vertical | Qt::TextSingleLine | Qt::TextExpandTabs | mnemonic;
        if (!isEnabled()) {
            p.setPen(palette().color(QPalette::Light));
            p.drawText(box.translated(1, 1), flags, elided);
            p.setPen(palette().color(QPalette::Dark));
            p.drawText(box, flags, elided);
            return;
        }
        p.setPen(color);
        p.drawText(box, flags, elided);
    };
    if (!layout.subCaption.isEmpty())
        drawText(layout.subCaption, m_subCaption.Caption(), m_subCaption.Font(), m_subCaption.FontColor(),
                 Qt::AlignVCenter);
    const int vertical = m_layout == TTextLayout::tlTop      ? Qt::AlignTop
                         : m_layout == TTextLayout::tlBottom ? Qt::AlignBottom
                                                             : Qt::AlignVCenter;
    drawText(layout.caption, m_caption, font(), m_fontColor, vertical);
    p.end();
    QPainter(this).drawPixmap(0, 0, buffer);
}

void TCustomGradientLabel::enterEvent(QEnterEvent* e) {
    QWidget::enterEvent(e);
    bool changed = false;
    if (m_hotTrack && isVisible() && !m_caption.isEmpty()) {
        m_savedFontColor = m_fontColor;
        m_fontColor = m_hotTrackColor;
        changed = true;
    }
    if (m_subCaption.HotTrack() && m_subCaption.Visible() && !m_subCaption.Caption().isEmpty()) {
        m_subCaption.m_savedColor = m_subCaption.m_color;
        m_subCaption.m_color = m_hotTrackColor;
        changed = true;
    }
    if (changed)
        update();
    emit OnMouseEnter();
}

void TCustomGradientLabel::leaveEvent(QEvent* e) {
    QWidget::leaveEvent(e);
    if (m_savedFontColor.isValid()) {
        m_fontColor = m_savedFontColor;
        m_savedFontColor = QColor();
    }
    if (m_subCaption.m_savedColor.isValid()) {
        m_subCaption.m_color = m_subCaption.m_savedColor;
        m_subCaption.m_savedColor = QColor();
    }
    update();
    emit OnMouseLeave();
}

void TCustomGradientLabel::mousePressEvent(QMouseEvent* e) {
    m_pressedForClick = false;
    if (e->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(e);
        return;
    }
    const GradientLabelLayout layout = computeLayout();
    if (!layout.glyph.isEmpty() && layout.glyph.contains(e->position().toPoint())) {
        emit OnGlyphClick();
        if (m_options & loReplyGlyphClick)
            emit clicked();
        return;
    }
    if (m_options & loEmulateFormCaption) {
        // The form follows the mouse, as when its caption bar is dragged.
        if (QWindow* handle = window()->windowHandle())
            handle->startSystemMove();
        if (m_options & loReplyFormDragClick)
            emit clicked();
        return;
    }
    m_pressedForClick = true;
}

void TCustomGradientLabel::mouseReleaseEvent(QMouseEvent* e) {
    if (m_pressedForClick && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()))
        emit clicked();
    m_pressedForClick = false;
    QWidget::mouseReleaseEvent(e);
}

void TCustomGradientLabel::mouseDoubleClickEvent(QMouseEvent* e) {
    const GradientLabelLayout layout = computeLayout();
    if (!layout.glyph.isEmpty() && layout.glyph.contains(e->position().toPoint())) {
        const bool handled =
            isSignalConnected(QMetaMethod::fromSignal(&TCustomGradientLabel::OnGlyphDblClick));
        emit OnGlyphDblClick();
        if (m_options & loReplyGlyphDblClick)
            QWidget::mouseDoubleClickEvent(e);
        else if (!handled && (m_options & loEmulateFormCaption) && window() != this)
            window()->close();
        return;
    }
    QWidget::mouseDoubleClickEvent(e);
}

} // namespace vx::reporter
