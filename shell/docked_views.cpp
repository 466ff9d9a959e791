#include "shell/docked_views.h"

#include "editor/recycle_bin.h"
#include "shell/main_win.h"
#include "store/hot_keys.h"
#include "store/message_box.h"

#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

namespace vx {

DockedViews::DockedViews(TMainWin& main, Parts parts) : QObject(&main), m_main(main), m_parts(parts) {
    SwitchTimer.setSingleShot(true);
    SwitchTimer.setInterval(10);
    connect(&SwitchTimer, &QTimer::timeout, this, &DockedViews::SwitchTimerTimer);
    m_parts.tbtnExplorer->setEnabled(false);
}

void DockedViews::deferCall(std::function<void()> call) {
    m_deferred = std::move(call);
    SwitchTimer.start();
}

void DockedViews::SwitchTimerTimer() {
    SwitchTimer.stop();
    if (std::function<void()> call = std::exchange(m_deferred, nullptr))
        call();
}

void DockedViews::dock(DockableView* view) {
    m_view = view;
    if (view->parentWidget() != m_parts.clientArea || view->isWindow())
        view->setParent(m_parts.clientArea, Qt::Widget); // a borderless child filling the client area
    m_parts.clientArea->layout()->addWidget(view);
    for (QWidget* w : m_explorer)
        w->hide();
    m_parts.tbtnExplorer->setEnabled(true);
    // The explorer's menus act on the list and the tree it hides.
    m_parts.sortMenu->menuAction()->setVisible(false);
    if (QMenu* categories = m_main.findChild<QMenu*>(QStringLiteral("mnuCat")))
        categories->menuAction()->setVisible(false);
    view->show();
    mergeMenus();
    updateToolbars();
}

bool DockedViews::closeCurrentView(bool ask) {
    if (!m_view)
        return true;
    if (ask && !m_view->CloseQuery())
        return false;
    DockableView* view = m_view;
    if (m_borrowed) {
        m_borrowed->setParent(view);
        m_borrowed = nullptr;
    }
    unmergeMenus();
    m_view = nullptr;
    view->FormClose();
    view->hide();
    // Freed once the event that asked for the switch has returned: it may be one of the view's own.
    view->deleteLater();
    return true;
}

bool DockedViews::FormCloseQuery() {
    return !m_view || m_view->CloseQuery();
}

void DockedViews::btnExplorerClick() {
    if (!closeCurrentView())
        return;
    SetHotKeys(m_main.share());
    for (QWidget* w : m_explorer)
        w->show();
    m_parts.tbtnExplorer->setEnabled(false);
    if (QAction* recycle = m_parts.tbrMain->findChild<QAction*>(QStringLiteral("tbtnRecycle")))
        recycle->setEnabled(!m_main.browseMode());
    m_parts.sortMenu->menuAction()->setVisible(true);
    if (QMenu* categories = m_main.findChild<QMenu*>(QStringLiteral("mnuCat")))
        categories->menuAction()->setVisible(m_main.config().ShowCategories);
    updateToolbars();
    m_main.DoCaption();
    m_main.setStatusPanel({});
    m_main.showMacroCount();
    // The keys go to the list again, not to whatever the closed view left the focus with.
    if (auto* list = m_main.findChild<QWidget*>(QStringLiteral("lvwHotKeys")))
        list->setFocus();
}

void DockedViews::btnRecycleBinClick() {
    if (m_main.browseMode()) {
        ShowMessageBox(m_main.mainWindow(), "Recycle Bin access is not allowed in Browse Mode.",
                       "Information", mb::Ok | mb::IconInformation);
        return;
    }
    if (m_view && m_view->captionKind() == DockedView::RecycleBin)
        return;
    if (!closeCurrentView())
        return;
    dock(new TfrmRecycle(m_main));
    if (QAction* recycle = m_parts.tbrMain->findChild<QAction*>(QStringLiteral("tbtnRecycle")))
        recycle->setEnabled(false);
    m_main.setStatusPanel({});
    m_main.DoCaption();
}

void DockedViews::updateToolbars() {
    m_borrowed = nullptr;
    if (m_view) {
        if (auto* bar = m_view->findChild<QToolBar*>(QString(), Qt::FindDirectChildrenOnly)) {
            m_parts.pnlToolbar->layout()->addWidget(bar);
            m_parts.pnlToolbar->show();
            m_parts.tbrMain->hide();
            bar->show();
            m_borrowed = bar;
        } else {
            m_parts.pnlToolbar->hide();
        }
    } else {
        m_parts.pnlToolbar->show();
        m_parts.tbrMain->show();
    }
}

void DockedViews::mergeMenus() {
    // Qt has no menu merging: the view's menus stand where the File menu stood, which hides meanwhile.
    QMenuBar* bar = m_main.menuBar();
    QAction* file = m_parts.fileMenu->menuAction();
    m_mergedMenus = m_view->menus();
    for (QMenu* menu : m_mergedMenus)
        bar->insertMenu(file, menu);
    file->setVisible(false);
}

void DockedViews::unmergeMenus() {
    QMenuBar* bar = m_main.menuBar();
    for (QMenu* menu : std::exchange(m_mergedMenus, {}))
        bar->removeAction(menu->menuAction());
    m_parts.fileMenu->menuAction()->setVisible(true);
}

} // namespace vx
