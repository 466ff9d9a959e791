#pragma once
// One icon in the desktop's notification area, with the properties and events its owner uses: whether
// it is shown, its picture and tip, its identifier, and the left, double and right clicks on it.

#include "platform/win_types.h"
#include "shell/tray_area.h"

#include <QIcon>
#include <QObject>
#include <QPoint>
#include <QString>

#include <functional>
#include <memory>

namespace vx {

class TTaskIcon : public QObject {
    Q_OBJECT

public:
    // The longest tip the notification area takes.
    static constexpr qsizetype kMaxToolTip = 63;

    explicit TTaskIcon(QObject* parent = nullptr);
    // Takes the icon out of the notification area when it is there.
    ~TTaskIcon() override;

    // Setting true puts the icon into the area, or refreshes it when it is there already; false takes
    // it away. The flag takes the value asked for even when the area could not show the icon.
    bool Active() const { return m_active; }
    void setActive(bool active);
    const QIcon& Icon() const { return m_icon; }
    void setIcon(const QIcon& icon);
    // Longer text is cut to kMaxToolTip characters.
    const QString& ToolTip() const { return m_toolTip; }
    void setToolTip(const QString& text);
    int TaskIconID() const { return m_id; }
    void setTaskIconID(int id);

    // A mouse message from the area: acts only on this icon's identifier; a left button release calls
    // OnClick, a left double click OnDblClick, a right button release OnRightClick with the cursor's
    // position on the screen. Anything else, or an event nobody assigned, is ignored.
    void WMUser(WParam id, LParam mouseMessage);

    std::function<void()> OnClick;
    std::function<void()> OnDblClick;
    std::function<void(Qt::MouseButton button, Qt::KeyboardModifiers shift, QPoint position)> OnRightClick;

    TrayArea& area() { return *m_area; }
    const TrayArea& area() const { return *m_area; }

private:
    void modify();

    std::unique_ptr<TrayArea> m_area;
    bool m_active = false;
    QIcon m_icon;
    QString m_toolTip;
    int m_id = 0;
};

} // namespace vx
