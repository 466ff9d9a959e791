#pragma once
// The main window's notification-area icon and what hangs on it: the picture that shows the program's
// state (idle, playing, suspended), the clicks and the tray menu, suspending and resuming the hot keys,
// and the upkeep of the keyboard hook (once 30 seconds after start, and on demand from the menus).

#include "shell/task_icon.h"

#include <QIcon>
#include <QObject>
#include <QTimer>

#include <memory>

class QAction;
class QMenu;

namespace vx {

class TMainWin;

class TrayIcon : public QObject {
    Q_OBJECT

public:
    explicit TrayIcon(TMainWin& main);
    ~TrayIcon() override;

    // The picture and whether the icon shows: suspended, playing (shown even when "Use Tray" is off) or
    // idle.
    void SetTrayIcon(int running);
    // A left click: ends a running capture, else brings the main window to the front.
    void TaskIcon1Click();
    // A right click: ends a running capture, stops a playing macro, else opens the tray menu.
    void TaskIcon1RightClick(Qt::MouseButton button, Qt::KeyboardModifiers shift, QPoint position);
    // "Suspend Vexaro" / "Resume Vexaro".
    void pmnuSuspendClick();
    // The tray's "Restore Keyboard Hooks": renews the keyboard hook without asking.
    void MenuHooksClick();
    // The main menu's "Restore Keyboard Hooks": asks first.
    void RestoreKeyboardHooks1Click();
    // Once, 30 seconds after start: the hook goes in after the programs started together with this one.
    void HookTimerTimer();

    // Whether the desktop has a notification area at all.
    bool areaAvailable() const { return TaskIcon1.area().available(); }
    // At start: tells the user, once, when the icon was asked for and the desktop has nowhere to show it.
    void tellWhenNoArea();

    TTaskIcon TaskIcon1;
    // It belongs to no window: the notification area's menu opens wherever the icon is.
    std::unique_ptr<QMenu> MyPopUp;
    QTimer HookTimer;
    const QIcon imgRunning, imgNormal, imgDisabled;

private:
    void buildMenu();
    void renewKeyboardHook();
    // A click on the icon during a capture ends it; true when one ran.
    bool endCapture();
    // What a right click or the host's opening of the menu does first: ends a capture or stops a
    // playing macro; true when it did either instead of the menu.
    bool endCaptureOrPlayback();

    TMainWin& m_main;
    QAction* m_suspend = nullptr;
};

} // namespace vx
