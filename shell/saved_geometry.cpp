#include "shell/saved_geometry.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace vx {

WindowPlace placeInside(WindowPlace place, const QRect& area, const QMargins& frame, const QSize& minimum) {
    const int widest = std::max(1, area.width() - frame.left() - frame.right());
    const int highest = std::max(1, area.height() - frame.top() - frame.bottom());
    place.client.setWidth(std::clamp(place.client.width(), std::min(minimum.width(), widest), widest));
    place.client.setHeight(std::clamp(place.client.height(), std::min(minimum.height(), highest), highest));
    const int frameWidth = place.client.width() + frame.left() + frame.right();
    const int frameHeight = place.client.height() + frame.top() + frame.bottom();
    place.frame.setX(std::clamp(place.frame.x(), area.left(), area.left() + area.width() - frameWidth));
    place.frame.setY(std::clamp(place.frame.y(), area.top(), area.top() + area.height() - frameHeight));
    return place;
}

SavedGeometry::SavedGeometry(QWidget* window) : QObject(window), m_window(window) {
    window->installEventFilter(this);
}

QMargins SavedGeometry::assumedFrame() {
    // Room for a title bar and thin borders, more than most window managers take.
    return {4, 32, 4, 4};
}

std::optional<QMargins> SavedGeometry::shownFrame() const {
    const QRect frame = m_window->frameGeometry();
    const QRect client = m_window->geometry();
    if (!m_window->isVisible() || frame == client)
        return std::nullopt; // not known until a window manager has framed the window
    return QMargins(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                    frame.bottom() - client.bottom());
}

QMargins SavedGeometry::frameMargins() const {
    return shownFrame().value_or(m_lastFrame.value_or(assumedFrame()));
}

QRect SavedGeometry::areaFor(const WindowPlace& place) const {
    const QPoint centre = place.frame + QPoint(place.client.width() / 2, place.client.height() / 2);
    QScreen* screen = QGuiApplication::screenAt(centre);
    if (!screen)
        screen = m_window->screen() ? m_window->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect(0, 0, 640, 480);
}

WindowPlace SavedGeometry::current() const {
    return {m_window->pos(), m_window->size()};
}

void SavedGeometry::restore(WindowPlace stored, bool maximized) {
    const WindowPlace place =
        placeInside(stored, areaFor(stored), frameMargins(), m_window->minimumSizeHint());
    if (m_window->testAttribute(Qt::WA_WState_Created) && !m_window->isVisible()) {
        // A withdrawn window has no frame Qt knows of: QWidget::move would put the client where the
        // frame belongs, and the window manager the title bar above it, off the screen. The client goes
        // inside the frame the window had when it was last shown.
        const QMargins frame = frameMargins();
        m_window->setGeometry(QRect(place.frame + QPoint(frame.left(), frame.top()), place.client));
    } else {
        m_window->resize(place.client);
        m_window->move(place.frame); // the frame's place, as a top-level window's pos is
    }
    m_normal = place;
    if (maximized)
        m_window->setWindowState(m_window->windowState() | Qt::WindowMaximized);
}

WindowPlace SavedGeometry::normalPlace() const {
    const bool normal =
        !(m_window->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen));
    const WindowPlace place = normal ? current() : m_normal;
    return placeInside(place, areaFor(place), frameMargins());
}

bool SavedGeometry::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_window || (event->type() != QEvent::Move && event->type() != QEvent::Resize))
        return false;
    if (const std::optional<QMargins> frame = shownFrame())
        m_lastFrame = frame;
    // A window manager may resize a window it maximises before it says so, and restore the size before
    // it says the window is normal again: a place that fills the screen is not taken for the normal one.
    constexpr int kSlack = 8;
    const Qt::WindowStates special = Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen;
    const QRect frame = m_window->frameGeometry();
    const QRect area = areaFor(current());
    const bool fillsArea = frame.width() >= area.width() - kSlack && frame.height() >= area.height() - kSlack;
    if (!(m_window->windowState() & special) && !fillsArea)
        m_normal = current();
    return false;
}

} // namespace vx
