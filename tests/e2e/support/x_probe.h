#pragma once
// What a user sees on the desktop and what he does with the keyboard, on a connection of the test's own:
// the managed windows with their titles, owning processes and kinds, the active window, the frame a
// window occupies, activation through the window manager, and keys pressed with XTest as from a
// keyboard, independent of the programs under test.

#include "platform/win_types.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <vector>

// Xlib's own name for a connection; its header is left to the sources (its macros break Qt headers).
struct _XDisplay;

namespace vx::test {

struct ClientWindow {
    unsigned long id = 0;
    QString title;
    qint64 pid = 0;      // _NET_WM_PID; 0 when the window does not name its process
    bool dialog = false; // a dialog or message box rather than a main window
};

class XProbe {
public:
    XProbe();
    ~XProbe();
    XProbe(const XProbe&) = delete;
    XProbe& operator=(const XProbe&) = delete;

    bool ok() const { return m_display != nullptr; }
    _XDisplay* display() const { return m_display; }

    // The windows the window manager manages now (mapped, minimised ones included), oldest first.
    std::vector<ClientWindow> clientWindows() const;
    // The first managed window with exactly this title (of that process when pid > 0; a dialog or a
    // main window when `dialog` says which).
    std::optional<ClientWindow> findWindow(const QString& title, qint64 pid = 0,
                                           std::optional<bool> dialog = std::nullopt) const;
    std::optional<ClientWindow> waitForWindow(const QString& title, qint64 pid, std::optional<bool> dialog,
                                              int timeoutMs) const;
    // The titles of every managed window, for failure messages.
    QString describeWindows() const;

    // A menu of the process open on screen (menus are not managed windows: any such window of the
    // process is taken for one); 0 when none is.
    unsigned long openMenu(qint64 pid) const;

    unsigned long activeWindow() const;
    // Whether keys pressed now reach the window: it is the active window and the input focus is inside
    // it. openbox may mark a window active a moment before the focus gets there (or after it left).
    bool holdsKeyboard(unsigned long window) const;
    // The managed window on top of all the others (stay-on-top ones included); 0 when there is none.
    unsigned long topWindow() const;
    // Asks the window manager to activate the window and waits until it is active with the focus.
    bool activate(unsigned long window) const;
    // Asks the window manager to close the window, as its close button does.
    void close(unsigned long window) const;
    // The outer rectangle of the window's frame on the screen.
    Rect frameRect(unsigned long window) const;
    // The frame's place and size as text, for failure messages.
    QString frameText(unsigned long window) const;
    bool exists(unsigned long window) const;
    // Whether the window is on screen (mapped) as the X server sees it now; false once it has gone.
    bool mapped(unsigned long window) const;
    // Whether the window's _NET_WM_STATE holds the state (such as "_NET_WM_STATE_ABOVE").
    bool hasState(unsigned long window, const char* state) const;
    // A property of format 32 of the window, of its own name as type ("_MOTIF_WM_HINTS"); empty when
    // it has none.
    std::vector<unsigned long> hints(unsigned long window, const char* name) const;
    // The names of the atoms of an atom list property ("_NET_WM_ALLOWED_ACTIONS").
    QStringList atomNames(unsigned long window, const char* name) const;

    // The notification-area icon of the process: its small window embedded in a panel's tray; 0 when
    // it shows none.
    unsigned long trayIcon(qint64 pid) const;
    // What the screen shows of the window now, as 0xRRGGBB values row by row; empty when it is not
    // on screen.
    std::vector<std::uint32_t> screenPixels(unsigned long window) const;
    // Writes what the screen shows of the window with its frame to a PNG file; false when it could not.
    bool saveScreenshot(unsigned long window, const QString& path) const;
    // The window's own width (without the window manager's frame): the length of a row of screenPixels.
    int width(unsigned long window) const;
    // Clicks a mouse button (1 left, 3 right) in the middle of the window, as a user's mouse does.
    void click(unsigned long window, unsigned button) const;
    // Clicks the left button `count` times at a point of the window (from its top left corner): 2 is a
    // double click.
    void clickAt(unsigned long window, int x, int y, int count = 1) const;
    // Presses the left button at one point of the window, moves the mouse to the other and lets go.
    void drag(unsigned long window, int fromX, int fromY, int toX, int toY) const;
    // Takes the keyboard focus from every window: keys pressed now reach no program (unless one grabs
    // the keyboard, as an open menu does).
    void dropFocus() const;
    // Whether a client holds the whole keyboard now (an open menu takes it a moment after it shows); tried
    // and given back at once.
    bool keyboardGrabbed() const;

    // Keys by keysym: a chord goes down in order and up in reverse, as a user's fingers do.
    void press(std::initializer_list<unsigned long> chord) const;
    // Types the text key by key: letters, digits, spaces and the characters of a path.
    void type(const QString& text) const;
    void keyDown(unsigned long keysym) const;
    void keyUp(unsigned long keysym) const;
    // Whether the lock key's modifier (Caps Lock, Num Lock: XK_Caps_Lock, XK_Num_Lock) is locked on.
    bool lockOn(unsigned long lockKeysym) const;
    // Waits until the X server has handled everything sent on this connection.
    void sync() const;

private:
    _XDisplay* m_display = nullptr;
};

// Asks the window manager to activate the window and waits until it is the active window with the
// input focus.
bool activateWindow(_XDisplay* display, unsigned long window);

} // namespace vx::test
