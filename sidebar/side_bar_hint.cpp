/*
 * Shows hint text in a frameless tool-tip window that never takes focus and lets mouse events pass
 * through. CalcHintRect measures the wrapped text so the caller can size the window. ActivateHint
 * stores the text, places the window and shows it. paintEvent fills the tool-tip background, draws
 * a one-pixel border and draws the text inset from it.
 */
#include "sidebar/side_bar_hint.h"

#include "sidebar/side_bar_types.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace vx {

namespace {

constexpr int kTextFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;

} // namespace

SideBarHintWindow::SideBarHintWindow(QWidget* owner)
    : QWidget(owner, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus) {
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

QSize SideBarHintWindow::CalcHintRect(int maxWidth, const QString& text) const {
    // std::max keeps the wrap width at least 1 when maxWidth is zero or negative.
    const QRect bounds =
        QFontMetrics(font()).boundingRect(QRect(0, 0, std::max(1, maxWidth), 0), kTextFlags, text);
    return QSize(bounds.width() + 6, bounds.height() + 2);
}

void SideBarHintWindow::ActivateHint(const QRect& rect, const QString& text) {
    m_text = text;
    setGeometry(rect);
    show();
    raise();
    update();
}

void SideBarHintWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QPalette& p = palette();
    painter.fillRect(rect(), clInfoBk.resolve(p));
    painter.setPen(clInfoText.resolve(p));
    // The rectangle is shrunk by one pixel so that the one-pixel pen draws the right and bottom
    // border lines inside the widget.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    painter.setFont(font());
    painter.drawText(rect().adjusted(3, 2, -1, -1), kTextFlags, m_text);
}

} // namespace vx
