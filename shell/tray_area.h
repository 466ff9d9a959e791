#pragma once
// The desktop's notification area, through one seam: the program shows its icon there with
// QSystemTrayIcon (a StatusNotifierItem where the desktop hosts them, an icon embedded in a system tray
// otherwise); tests install a recorder that shows what a user would see. One object is one icon.

#include "platform/win_types.h"

#include <QIcon>
#include <QString>

#include <functional>
#include <memory>

class QMenu;

namespace vx {

// The mouse messages of the notification area, as the icon reports them to its owner.
inline constexpr LParam kTrayLeftUp = 514;     // WM_LBUTTONUP
inline constexpr LParam kTrayLeftDouble = 515; // WM_LBUTTONDBLCLK
inline constexpr LParam kTrayRightUp = 517;    // WM_RBUTTONUP

class TrayArea {
public:
    virtual ~TrayArea() = default;

    // Whether the desktop has a notification area now.
    virtual bool available() const = 0;
    // Whether the desktop's host shows the icon's menu itself (a StatusNotifierItem host): the program
    // hands it the menu rather than opening it on a right click.
    virtual bool hostShowsMenu() const = 0;
    virtual void setMenu(QMenu* menu) = 0;

    // Puts the icon into the area, shows another picture or tip on it, takes it away.
    virtual void add(int id, const QIcon& icon, const QString& tip) = 0;
    virtual void modify(int id, const QIcon& icon, const QString& tip) = 0;
    virtual void remove() = 0;

    // Called for a click on the icon: the id it was added with and the mouse message.
    std::function<void(WParam id, LParam mouseMessage)> onMessage;
};

using TrayAreaFactory = std::function<std::unique_ptr<TrayArea>()>;
// Tests install a factory of their own; an empty one puts back the desktop's.
void installTrayAreaFactory(TrayAreaFactory factory);
std::unique_ptr<TrayArea> makeTrayArea();

} // namespace vx
