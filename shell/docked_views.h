#pragma once
// The client area of the main window shows one view at a time: the explorer (the main window's own
// category tree and macro list, never freed, only hidden) or a docked view (the macro editor, the
// recycle bin), which the main window creates, docks and frees when the user switches away. This is the
// switching: the view slot, closing the current view with its consent, the docked view's tool bar
// borrowed into the main window's tool-bar panel, its menus in place of the main window's File menu,
// and the deferred call through which a docked view's own buttons switch views (the switch frees the
// view, so it runs after the view's event has returned).

#include "editor/dockable_view.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>

class QMenu;
class QToolBar;

namespace vx {

class TMainWin;

class DockedViews : public QObject {
    Q_OBJECT

public:
    struct Parts {
        QWidget* clientArea = nullptr; // the docked view goes into its layout
        QWidget* pnlToolbar = nullptr; // the panel of the tool bars
        QToolBar* tbrMain = nullptr;
        QMenu* fileMenu = nullptr; // gives its place to the docked view's menus
        QMenu* sortMenu = nullptr; // MenuSort: shown with the explorer only
        QAction* tbtnExplorer = nullptr;
    };
    DockedViews(TMainWin& main, Parts parts);

    // The explorer's widgets (category pane, splitter, macro list), hidden while a view is docked.
    void setExplorerWidgets(QList<QWidget*> widgets) { m_explorer = std::move(widgets); }

    DockableView* current() const { return m_view; }
    // The parent of a docked view: create a view there, so it never becomes a window of its own.
    QWidget* clientArea() const { return m_parts.clientArea; }
    // Docks a new view (taking it over) in place of the explorer; the current view must be closed.
    void dock(DockableView* view);
    // Closes the current view after its consent (unless it was asked already); false (and nothing
    // changed) when it refused.
    bool closeCurrentView(bool ask = true);
    // The main window's close asks the docked view first.
    bool FormCloseQuery();

    // Shows the explorer (the macro list).
    void btnExplorerClick();
    // Shows the recycle bin; refused in the browse modes, nothing when it shows already.
    void btnRecycleBinClick();
    // The capture road; empty until the main window offers it.
    std::function<void()> btnCaptureClick;

    // Runs a call from SwitchTimer, after the current event has returned.
    void deferCall(std::function<void()> call);
    QTimer SwitchTimer;

private:
    void SwitchTimerTimer();
    void updateToolbars();
    void mergeMenus();
    void unmergeMenus();

    TMainWin& m_main;
    Parts m_parts;
    QList<QWidget*> m_explorer;
    QPointer<DockableView> m_view;
    QPointer<QToolBar> m_borrowed;
    QList<QMenu*> m_mergedMenus;
    std::function<void()> m_deferred;
};

} // namespace vx
