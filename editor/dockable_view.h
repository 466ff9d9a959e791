#pragma once
// A view the main window docks into its client area in place of the macro list (the macro editor, the
// recycle bin). The main window asks it before closing it, lends its tool bar (the first QToolBar among
// its direct children) a place above the client area, and shows its menus in place of its own File menu.

#include "scheduler/schedule_text.h"

#include <QList>
#include <QWidget>

class QMenu;

namespace vx {

class DockableView : public QWidget {
    Q_OBJECT

public:
    using QWidget::QWidget;

    // Asked before the view is closed; false keeps it (and whatever switch asked for the close).
    virtual bool CloseQuery() { return true; }
    // Called once when the main window takes the view away, before it is freed.
    virtual void FormClose() {}
    // The menus the main window's menu bar shows in place of its File menu while the view is docked.
    virtual QList<QMenu*> menus() const { return {}; }
    // What the main window's caption says of the view.
    virtual DockedView captionKind() const { return DockedView::Other; }
    virtual QString captionNickname() const { return {}; }
    // Whether the view shows a count of its own in the status bar's first panel (the recycle bin counts
    // what it holds); else that panel keeps the count of the listed macros while the view is docked.
    virtual bool countsInStatusBar() const { return false; }
    // The main window has read the macro file anew (another user's change, another file): what the view
    // lists of it may stand for other slots now.
    virtual void macroFileShown() {}
    // Another file was found at the macro file's path, in place of the one read (it is read next): the
    // slots the view holds stand for that file's macros, not the ones it shows.
    virtual void macroFileReplaced() {}
};

} // namespace vx
