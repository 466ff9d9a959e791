#pragma once
// A top-level window's place and size as the settings keep them: the place of its frame (so the title
// bar of a window at 0, 0 is on the screen) and the size of its client area, kept inside the screen's
// available area when they are applied and when they are read back, and the normal geometry kept apart
// from a maximised one, so that closing a maximised window saves the size it comes back to.

#include <QMargins>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <optional>

class QWidget;

namespace vx {

struct WindowPlace {
    QPoint frame; // top left of the frame
    QSize client; // size of the client area
    friend bool operator==(const WindowPlace&, const WindowPlace&) = default;
};

// The place kept inside the area: the client no larger than the area less the frame's margins (and no
// smaller than `minimum`), the frame moved in until it lies inside.
WindowPlace placeInside(WindowPlace place, const QRect& area, const QMargins& frame,
                        const QSize& minimum = {});

class SavedGeometry : public QObject {
    Q_OBJECT

public:
    // Watches the window, which must outlive this object (make it the parent).
    explicit SavedGeometry(QWidget* window);

    // Places the window as stored, inside the available area of the screen the place lies on (else the
    // window's screen), maximised when asked.
    void restore(WindowPlace stored, bool maximized);
    // The normal place, also while the window is maximised or minimised, inside the available area.
    WindowPlace normalPlace() const;

    // The decorations a window manager adds, used until the real ones are known.
    static QMargins assumedFrame();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The frame's margins while the window is shown and framed.
    std::optional<QMargins> shownFrame() const;
    // The frame's margins now, else as they were when it was last shown, else assumed.
    QMargins frameMargins() const;
    QRect areaFor(const WindowPlace& place) const;
    WindowPlace current() const;

    QWidget* m_window;
    WindowPlace m_normal; // the normal place the window returns to
    std::optional<QMargins> m_lastFrame;
};

} // namespace vx
