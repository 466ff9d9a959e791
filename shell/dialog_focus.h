#pragma once
// The keyboard focus around the program's dialogs and its other windows beside the main window (the help
// window). Every dialog that opens takes the focus, and when one of them closes the focus goes back to the
// window it came from, or, for a box shown while a macro plays, to the window the macro types into. Window
// managers do neither for us: openbox gives the focus of a closed dialog to the window focused before in its
// own order, which leaves out windows kept off the task bar (the main window while it hides to the
// notification area), and it refuses a newly mapped window the focus when the user's last input was
// elsewhere.

#include "platform/win_types.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <map>
#include <optional>
#include <vector>

class QWidget;

namespace vx {

class DialogFocus : public QObject {
    Q_OBJECT

public:
    // Watches every dialog of the application while it lives. `main` is the owner of dialogs that name
    // none; `playbackTarget` says which window a playing macro types into (0 while none plays).
    DialogFocus(QWidget& main, std::function<WindowHandle()> playbackTarget);
    ~DialogFocus() override;
    // How many dialogs have shown so far.
    unsigned shownCount() const { return m_shownCount; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Where the focus goes back to once a dialog closes.
    struct ReturnTo {
        // The window of the program it came from, then the window that one came from, and so on: the
        // first still on screen takes the keys (help left open after the dialog it came from closed).
        std::vector<QPointer<QWidget>> windows;
        WindowHandle other = 0; // or the window a macro plays into, or the user worked in
        // A window of the program that has come in front of `other` meanwhile takes the keys instead: the
        // user looks at it (the main window shown at start under the question the start asks).
        bool oursInFront = false;
    };

    void shown(QWidget* dialog);
    // The window is about to leave the screen.
    void closing(QWidget* dialog);
    void hidden(QWidget* dialog);
    // The window of the program the keys go to when a window closes; nullptr for none.
    QWidget* returnWindow(const ReturnTo& to, const QWidget* closing) const;
    void giveBack();
    QWidget* ownerOf(QWidget* dialog) const;

    QWidget& m_main;
    std::function<WindowHandle()> m_playbackTarget;
    std::map<QWidget*, ReturnTo> m_open;
    std::map<QWidget*, QMetaObject::Connection> m_closing; // to each open window's native visibility
    std::optional<ReturnTo> m_pending; // the focus to give back once the closing code has gone on
    QPointer<QWidget> m_pendingFrom;   // the window whose close that is
    QTimer m_giveBack;
    QPointer<QWidget> m_givenTo;  // the window the focus was given back to last
    QPointer<QWidget> m_passedTo; // the window a closing window passed the keys to, not yet given back
    unsigned m_shownCount = 0;
};

// Whether a window of the application is a dialog (or message box) rather than a main window, menu or
// tool tip.
bool isDialogWindow(const QWidget* widget);

} // namespace vx
