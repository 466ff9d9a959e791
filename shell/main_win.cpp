#include "shell/main_win.h"

#include "appkit/open_windows.h"
#include "editor/mod_hot_keys.h"
#include "editor/move_to_category.h"
#include "platform/clock.h"
#include "platform/key_injector.h"
#include "platform/screen_saver.h"
#include "platform/window_system.h"
#include "scheduler/schedule_text.h"
#include "shell/about_entries.h"
#include "shell/action_bar.h"
#include "shell/category_tree.h"
#include "shell/column_fit.h"
#include "shell/dialog_focus.h"
#include "shell/docked_views.h"
#include "shell/drag_order.h"
#include "shell/fatal_error.h"
#include "shell/first_start_size.h"
#include "shell/hook_library.h"
#include "shell/list_output.h"
#include "shell/macro_files.h"
#include "shell/macro_list.h"
#include "shell/macro_operations.h"
#include "shell/macro_transfer_entries.h"
#include "shell/open_warnings.h"
#include "shell/options_entry.h"
#include "shell/outside_messages.h"
#include "shell/saved_geometry.h"
#include "shell/tool_bar_fit.h"
#include "shell/tools_entries.h"
#include "shell/tray_icon.h"
#include "shell/vexaro_application.h"
#include "sidebar/side_bar.h"
#include "store/file_association.h"
#include "store/hot_keys.h"
#include "store/message_box.h"
#include "store/settings.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QFile>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace vx {

TMainWin::TMainWin(ConfigRec& config, HookShare& share, const HookLibrary& hooks, StartOptions options)
    : m_config(config), m_share(share), m_hooks(hooks), m_player(*this, config, share), m_file(share, config),
      m_scheduler(m_player, config, share), m_network(config, *this),
      m_start(std::make_unique<StartUp>(*this, std::move(options))),
      m_messages(std::make_unique<OutsideMessages>(*this)) {
    setObjectName(QStringLiteral("MainWin"));
    setWindowTitle(QStringLiteral("Vexaro"));
    buildClientArea();
    m_geometry = new SavedGeometry(this);
    m_file.setWriteGuard([this] { return m_network.writeAllowed(); });
    // Whatever found the file replaced holds slots of the old index: it gives up first, and the file is
    // read again once control is back in the event loop.
    m_file.setReplacedHandler([this] {
        if (std::exchange(m_replacedReloadPending, true))
            return;
        QTimer::singleShot(0, this, [this] {
            m_replacedReloadPending = false;
            if (DockableView* view = m_views->current())
                view->macroFileReplaced();
            reloadSharedFile();
        });
    });
    m_scheduler.DoCaption = [this] {
        DoCaption();
    };
    // Another instance's change of a shared file, which the lock counts, is read again by its own
    // handling: a read that finds it is no replacement to tell.
    m_file.setSharedChangeCheck([this] { return m_network.accountsForChange(); });
    // What plays by itself from a file others may change waits until the user has answered the warning.
    m_openWarnings = new OpenWarnings(*this);
    m_file.setOthersMayWriteHandler([this](const std::string& file, const OthersMayWrite& warning) {
        m_openWarnings->found(file, warning);
    });
    m_scheduler.HeldBack = [this] {
        return m_openWarnings->holdsBack(m_config.CurrentFile);
    };

    buildMenus();
    buildSortMenu();
    m_views =
        new DockedViews(*this, {findChild<QWidget*>(u"pnlViews"_qs), findChild<QWidget*>(u"pnlToolbar"_qs),
                                findChild<QToolBar*>(u"tbrMain"_qs), findChild<QMenu*>(u"MenuFile"_qs),
                                findChild<QMenu*>(u"MenuSort"_qs), findChild<QAction*>(u"tbtnExplorer"_qs)});
    m_views->setExplorerWidgets({findChild<QSplitter*>(u"Splitter1"_qs), m_listView});
    m_operations = new MacroOperations(*this);
    m_operations->addCommands(findChild<QToolBar*>(u"tbrMain"_qs), findChild<QMenu*>(u"MenuHotKey"_qs));
    m_actions->addCommands(findChild<QToolBar*>(u"tbrMain"_qs), findChild<QMenu*>(u"mnuView"_qs));
    m_categories->addCommands(findChild<QToolBar*>(u"tbrMain"_qs), menuBar(),
                              findChild<QMenu*>(u"mnuView"_qs)->menuAction(),
                              findChild<QMenu*>(u"MenuHotKey"_qs));
    connect(m_listView->selectionModel(), &QItemSelectionModel::selectionChanged, m_operations,
            &MacroOperations::selectionChanged);
    m_operations->selectionChanged();
    m_files = new MacroFiles(*this);
    m_files->addCommands(findChild<QMenu*>(u"MenuFile"_qs), findChild<QToolBar*>(u"tbrMain"_qs));
    m_output = new ListOutput(*this);
    m_output->addCommands(findChild<QMenu*>(u"MenuFile"_qs), findChild<QAction*>(u"MenuHide"_qs),
                          findChild<QToolBar*>(u"tbrMain"_qs));
    new OptionsEntry(*this);
    new MacroTransferEntries(*this);
    new TAboutEntries(*this);
    m_tools = new TToolsEntries(*this);
    TVexaroApplication::setExceptionHandler([this](std::exception_ptr error) { appEventsException(error); });
    m_tray = new TrayIcon(*this);
    m_dialogFocus = new DialogFocus(*this, [this] { return m_player.playsInto(); });
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationInactive)
            AppDeactivate();
    });

    m_start->FormCreate();
}

TMainWin::~TMainWin() {
    TVexaroApplication::setExceptionHandler({});
}

void TMainWin::appEventsException(std::exception_ptr error) {
    m_hooks.KeyUnHook(m_share.KeyboardHook);
    m_hooks.KeyUnHook(m_share.MouseHook);
    m_scheduler.MyTimer.stop();
    m_scheduler.Timer2.stop();
    m_scheduler.CaptionTimer.stop();
    m_network.SyncTimer.stop();
    m_network.NetTimer.stop();
    if (m_views)
        m_views->SwitchTimer.stop();
    if (m_tray) {
        m_tray->HookTimer.stop();
        m_tray->TaskIcon1.setActive(false);
    }
    ReportFatalError(error, kApplicationTitle, {});
}

void TMainWin::buildClientArea() {
    // Above: the panel of the tool bars (the main bar, or a docked view's own); below: the explorer (the
    // category pane and the macro list, split) or a docked view.
    auto* client = new QWidget(this);
    client->setObjectName(u"pnlClient"_qs);
    auto* layout = new QVBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* toolbars = new QWidget(client);
    toolbars->setObjectName(u"pnlToolbar"_qs);
    auto* toolbarLayout = new QHBoxLayout(toolbars);
    toolbarLayout->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QToolBar(toolbars);
    bar->setObjectName(u"tbrMain"_qs);
    bar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    bar->setIconSize(QSize(16, 16));
    new ToolBarFit(*bar);
    toolbarLayout->addWidget(bar);
    auto* explorer = bar->addAction(
        QIcon::fromTheme(u"view-list-details"_qs, style()->standardIcon(QStyle::SP_FileDialogDetailedView)),
        u"HotKey Explorer"_qs);
    explorer->setObjectName(u"tbtnExplorer"_qs);
    connect(explorer, &QAction::triggered, this, [this] { m_views->btnExplorerClick(); });
    auto* modify = bar->addAction(
        QIcon::fromTheme(u"document-edit"_qs, style()->standardIcon(QStyle::SP_FileDialogContentsView)),
        u"Modify HotKey"_qs);
    modify->setObjectName(u"tbtnModify"_qs);
    modify->setEnabled(!browseMode());
    connect(modify, &QAction::triggered, this, [this] { m_operations->EnterKeyButtonClick(); });
    layout->addWidget(toolbars);

    auto* views = new QWidget(client);
    views->setObjectName(u"pnlViews"_qs);
    auto* viewsLayout = new QHBoxLayout(views);
    viewsLayout->setContentsMargins(0, 0, 0, 0);
    auto* splitter = new QSplitter(Qt::Horizontal, views);
    splitter->setObjectName(u"Splitter1"_qs);
    splitter->setChildrenCollapsible(false);
    m_categories = new CategoryTree(*this, splitter);
    splitter->addWidget(m_categories->pane());
    m_categories->setCategoryChooser([this](QWidget* owner) -> std::optional<std::int32_t> {
        TfrmMoveToCat picker(m_file.categories(), owner);
        if (picker.exec() != QDialog::Accepted)
            return std::nullopt;
        return picker.ChosenCategory;
    });
    m_list = new MacroListModel(m_share, m_config, this);
    m_listView = new QTreeView(splitter);
    m_listView->setObjectName(u"lvwHotKeys"_qs);
    m_listView->setModel(m_list);
    m_listView->setRootIsDecorated(false);
    m_listView->setUniformRowHeights(true);
    m_listView->setItemsExpandable(false);
    m_listView->setExpandsOnDoubleClick(false);
    m_listView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_listView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_listView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_listView->setItemDelegate(new MacroListDelegate(m_listView));
    m_columns = new ColumnFit(*m_listView);
    m_list->setScheduleDescriber([this](int slot) { return m_scheduler.describe(slot); });
    new DragOrder(*this, *m_listView);
    m_listView->installEventFilter(this);
    m_listView->viewport()->installEventFilter(this);
    splitter->addWidget(m_listView);
    // Tab from nowhere reaches the list first, then the tree beside it.
    setTabOrder(m_listView, m_categories->tree());
    splitter->setStretchFactor(1, 1);
    viewsLayout->addWidget(splitter);
    // The bar of actions stands on the right whatever the client area shows.
    auto* body = new QWidget(client);
    body->setObjectName(u"pnlBody"_qs);
    auto* bodyLayout = new QHBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->setSpacing(0);
    views->setParent(body);
    bodyLayout->addWidget(views, 1);
    m_actions = new ActionBar(*this, body);
    bodyLayout->addWidget(m_actions->bar());
    layout->addWidget(body, 1);
    setCentralWidget(client);

    auto* count = new QLabel(statusBar());
    count->setObjectName(u"sbrMainCount"_qs);
    auto* modified = new QLabel(statusBar());
    modified->setObjectName(u"sbrMainModified"_qs);
    modified->setMinimumWidth(70);
    auto* file = new QLabel(statusBar());
    file->setObjectName(u"sbrMainFile"_qs);
    statusBar()->setObjectName(u"sbrMain"_qs);
    statusBar()->addWidget(count);
    statusBar()->addWidget(modified);
    statusBar()->addWidget(file, 1);
}

void TMainWin::buildMenus() {
    auto* fileMenu = menuBar()->addMenu(u"&File"_qs);
    fileMenu->setObjectName(u"MenuFile"_qs);
    auto* hide = fileMenu->addAction(u"&Hide Vexaro"_qs);
    hide->setObjectName(u"MenuHide"_qs);
    connect(hide, &QAction::triggered, this, [this] { hideToActivationKey(); });
    auto* terminate = fileMenu->addAction(u"&Terminate Vexaro"_qs);
    terminate->setObjectName(u"MenuTerminate"_qs);
    connect(terminate, &QAction::triggered, this, &TMainWin::terminate);

    auto* hotKeyMenu = menuBar()->addMenu(u"Hot&Key"_qs);
    hotKeyMenu->setObjectName(u"MenuHotKey"_qs);
    auto* modify = hotKeyMenu->addAction(u"&Modify HotKey..."_qs);
    modify->setObjectName(u"MenuEnterKey"_qs);
    connect(modify, &QAction::triggered, this, [this] { DoModify(false); });

    auto* viewMenu = menuBar()->addMenu(u"&View"_qs);
    viewMenu->setObjectName(u"mnuView"_qs);
    auto* explorer = viewMenu->addAction(u"HotKey &Explorer"_qs);
    explorer->setObjectName(u"mnuViewExplorer"_qs);
    connect(explorer, &QAction::triggered, this, [this] { m_views->btnExplorerClick(); });
}

WindowHandle TMainWin::messageWindow() const {
    return m_messages->handle();
}
WindowHandle TMainWin::mainWindow() const {
    return static_cast<WindowHandle>(const_cast<TMainWin*>(this)->winId());
}

HotKeySet TMainWin::refusedHotKeys() const {
    return m_messages->refusedHotKeys();
}

void TMainWin::SetProgHotKey(int value) {
    if (value == m_progHotKey)
        return;
    m_activationKeyMode = value != 0;
    if (auto* hide = findChild<QAction*>(QStringLiteral("MenuHide")))
        hide->setEnabled(value != 0 && !m_browseAllMode);
    m_share.MainWnd = messageWindow();
    m_share.ProgHotKey = static_cast<std::uint16_t>(value);
    NotifyHookLibrary(m_share);
    m_progHotKey = value;
    updateTaskbarEntry();
    SaveMiscSettings(m_config);
    SetTrayIcon(m_share.PlaybackRunning);
}

void TMainWin::applySettings() {
    DoCaption();
    SetProgHotKey(m_config.ProgramHotKey);
    m_scheduler.setTickInterval();
    m_share.AbortKey = static_cast<std::uint32_t>(m_config.AbortKey);
    m_share.PauseKey = static_cast<std::uint32_t>(m_config.PauseKey);
    NotifyHookLibrary(m_share);
    m_tray->TaskIcon1.setActive(m_config.UseTray);
    m_categories->showAsSettingsSay();
    m_actions->showAsSettingsSay();
    updateTaskbarEntry();
    updateScreenSaver();
}

// Called before the window is shown: a window manager clears the window's states when it is withdrawn,
// and rewriting them while Qt maps the window would undo the states Qt sets (a minimised start).
void TMainWin::setSkipTaskbar(bool skip) {
    m_skipTaskbar = skip;
    if (testAttribute(Qt::WA_WState_Created))
        platform::windowSystem().setSkipTaskbar(mainWindow(), skip);
}

void TMainWin::showAtStart() {
    m_start->showAtStart();
}

bool TMainWin::canHide() const {
    // With no notification area at all the task bar is the one place left where a user finds the
    // window, whatever key he may have forgotten.
    const bool activationKey = m_progHotKey >= 1 && m_progHotKey <= 6;
    return m_tray->areaAvailable() && (m_config.UseTray || activationKey);
}

void TMainWin::updateTaskbarEntry() {
    setSkipTaskbar(m_activationKeyMode && canHide());
}

void TMainWin::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (!m_shownOnce) {
        m_shownOnce = true;
        FormShow();
    }
}

void TMainWin::FormShow() {
    FillList();
    m_categories->FillCategoryTree();
    m_player.CapsLockOn = platform::keyInjector().capsLockOn() ? 1 : 0;
    if (auto* list = findChild<QTreeView*>(QStringLiteral("lvwHotKeys")))
        list->setFocus();
}

void TMainWin::FillList() {
    m_actions->showRecycleBinFull(m_list->FillList().recycleBinNotEmpty);
    m_columns->fit();
    // A view with a count of its own keeps the panel; the list's count comes back with the explorer.
    if (!m_views || !m_views->current() || !m_views->current()->countsInStatusBar())
        showMacroCount();
}

void TMainWin::showMacroCount() {
    if (auto* count = findChild<QLabel*>(u"sbrMainCount"_qs))
        count->setText(macroCountText(m_list->rowCount()));
}

int TMainWin::rowCount() const {
    return m_list->rowCount();
}

std::vector<int> TMainWin::selectedRows() const {
    std::vector<int> rows;
    if (!m_listView->selectionModel())
        return rows;
    for (const QModelIndex& index : m_listView->selectionModel()->selectedRows())
        rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

int TMainWin::slotOfRow(int row) const {
    return m_list->slotOfRow(row);
}

int TMainWin::rowOfSlot(int slot) const {
    for (int row = 0; row < m_list->rowCount(); ++row)
        if (m_list->slotOfRow(row) == slot)
            return row;
    return -1;
}

void TMainWin::DoModify(bool isNew) {
    m_operations->DoModify(isNew);
}

void TMainWin::CheckTimeItem(int row) {
    m_operations->CheckTimeItem(row);
}

void TMainWin::CheckAndSetTime() {
    m_scheduler.CheckAndSetTime();
}

void TMainWin::setStatusPanel(const QString& text) {
    if (auto* panel = findChild<QLabel*>(u"sbrMainModified"_qs))
        panel->setText(text);
}

void TMainWin::terminate() {
    m_closing = true;
    close();
}

void TMainWin::switchLater(Switch to) {
    switch (to) {
    case Switch::Explorer:
        m_views->deferCall([this] { m_views->btnExplorerClick(); });
        break;
    case Switch::RecycleBin:
        m_views->deferCall([this] { m_views->btnRecycleBinClick(); });
        break;
    case Switch::Capture:
        if (m_views->btnCaptureClick)
            m_views->deferCall(m_views->btnCaptureClick);
        break;
    }
}

bool TMainWin::canSwitch(Switch to) const {
    switch (to) {
    case Switch::Explorer:
        return true;
    case Switch::RecycleBin:
        return true;
    case Switch::Capture:
        return bool(m_views->btnCaptureClick);
    }
    return false;
}

void TMainWin::closeEditor() {
    m_views->btnExplorerClick();
}

void TMainWin::buildSortMenu() {
    struct Entry {
        const char* name;
        const char* caption;
    };
    static constexpr Entry kEntries[] = {{"MenuOrderEntered", "By &Order Entered"},
                                         {"MenuHotKeyTimedFirst", "By &HotKey, Timed First"},
                                         {"MenuHotKeyTimedLast", "By Hot&Key, Timed Last"},
                                         {"MenuWindowGlobalFirst", "By &Window, Global First"},
                                         {"MenuWindowGlobalLast", "By Window, &Global Last"},
                                         {"MenuNickname", "By &Nickname"},
                                         {"mnuWinAlpha", "By Window (Alphab&etical)"},
                                         {"mnuSortDrag", "&Drag and Drop Order"}};
    auto* menu = menuBar()->addMenu(QStringLiteral("&Sort"));
    menu->setObjectName(QStringLiteral("MenuSort"));
    auto* group = new QActionGroup(menu);
    const int current = (m_config.SortMethod >= 1 && m_config.SortMethod <= 8) ? m_config.SortMethod : 1;
    for (int method = 1; method <= 8; ++method) {
        const Entry& e = kEntries[method - 1];
        auto* action = menu->addAction(QString::fromLatin1(e.caption));
        action->setObjectName(QString::fromLatin1(e.name));
        action->setCheckable(true);
        action->setChecked(method == current);
        group->addAction(action);
        // The last two orders are saved when the window closes, the others at once.
        connect(action, &QAction::triggered, this, [this, method] { sortBy(method, method <= 6); });
    }
}

void TMainWin::sortBy(int method, bool saveAtOnce) {
    if (method == m_config.SortMethod)
        return;
    m_config.SortMethod = static_cast<std::uint16_t>(method);
    FillList();
    if (saveAtOnce)
        saveSettings();
}

void TMainWin::restoreGeometry(bool maximized) {
    const QSize size = storedWindowSize(m_config) ? QSize(m_config.WindowWidth, m_config.WindowHeight)
                                                  : firstStartSize(*this, m_config);
    m_geometry->restore({QPoint(m_config.WindowLeft, m_config.WindowTop), size}, maximized);
}

namespace {

ColumnFit::Widths storedColumnWidths(const ConfigRec& config) {
    return {config.Col1Width, config.Col2Width, config.Col3Width};
}

} // namespace

void TMainWin::setColumnWidths(int less) {
    m_columns->setStored(storedColumnWidths(m_config), storedColumnWidths(ConfigRec{}), less);
}

void TMainWin::hideToActivationKey() {
    if (!m_activationKeyMode)
        return;
    if (!canHide()) {
        updateTaskbarEntry();
        if (!isMinimized())
            showMinimized();
        return;
    }
    setSkipTaskbar(true);
    hide();
    m_mainHidden = true;
}

void TMainWin::AppDeactivate() {
    if (!m_activationKeyMode || m_messages->pauseBoxOpen() || anySecondaryWindowOpen() ||
        QApplication::activeModalWidget() || !isVisible())
        return;
    if (isMinimized() && canHide())
        showNormal();
    hideToActivationKey();
}

void TMainWin::ActivateMe() {
    if (m_player.PauseActive) {
        DoAMessage("Warning",
                   "A current playback macro is in the middle of a PAUSE. Vexaro cannot be invoked "
                   "until the PAUSE is either cancelled or resumed.");
        return;
    }
    if (!isVisible()) {
        updateTaskbarEntry();
        show();
        m_mainHidden = false;
    }
    if (isMinimized())
        showNormal();
    raise();
    // Not Qt's activateWindow: for a window just shown it waits for the window to be mapped and would
    // take the focus back from whatever the user turned to meanwhile.
    ForceForeground(mainWindow());
}

bool TMainWin::eventFilter(QObject* watched, QEvent* event) {
    if (m_listView && (watched == m_listView->viewport() || watched == m_listView)) {
        const bool doubleClick = event->type() == QEvent::MouseButtonDblClick &&
                                 watched == m_listView->viewport() &&
                                 static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
        const bool enter = event->type() == QEvent::KeyPress && watched == m_listView &&
                           (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Return ||
                            static_cast<QKeyEvent*>(event)->key() == Qt::Key_Enter);
        if (doubleClick || enter) {
            m_operations->lvwHotKeysDblClick();
            return true;
        }
        if (event->type() == QEvent::KeyPress && watched == m_listView &&
            static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
            m_operations->lvwHotKeysKeyDown(Qt::Key_Delete, static_cast<QKeyEvent*>(event)->modifiers());
            return true;
        }
        // After the press has selected the row under the pointer.
        if (event->type() == QEvent::ContextMenu && watched == m_listView->viewport()) {
            m_operations->lvwHotKeysMouseDown(static_cast<QContextMenuEvent*>(event)->pos());
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

void TMainWin::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && isMinimized() && m_activationKeyMode)
        QTimer::singleShot(0, this, [this] { AppDeactivate(); });
    // Shown again with nothing holding the keys (hiding took the focus away): the list takes them.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && !m_views->current() &&
        !isAncestorOf(QApplication::focusWidget()))
        m_listView->setFocus();
}

void TMainWin::closeEvent(QCloseEvent* event) {
    // With "Use Close" closing only hides or minimises the window, and a macro that plays goes on.
    if (!m_closing && m_config.UseClose) {
        event->ignore();
        if (m_activationKeyMode && !QApplication::activeModalWidget() && !anySecondaryWindowOpen())
            hideToActivationKey();
        else
            showMinimized();
        return;
    }
    // Closing under a playing macro would free what it plays with: stop it, then close.
    if (m_player.runDepth() > 0 || m_share.PlaybackRunning) {
        m_player.AbortRequested = 1;
        m_messages->closeAfterPlayback();
        event->ignore();
        return;
    }
    // A docked view with unsaved changes asks first, and may keep the program open; ended by a signal
    // nobody is there to answer, and its changes go.
    if (!m_messages->endingBySignal() && !m_views->FormCloseQuery()) {
        m_closing = false;
        event->ignore();
        return;
    }
    FormClose();
    event->accept();
    QCoreApplication::quit(); // the main window's close ends the program
}

void TMainWin::FormClose() {
    m_views->closeCurrentView(false); // it has been asked: it closes before what it uses goes
    SetHotKeys(m_share);
    // A column the user never sized keeps the default, so that the next start fits it again.
    const ColumnFit::Widths widths = m_columns->toStore(storedColumnWidths(ConfigRec{}));
    m_config.Col1Width = widths[0];
    m_config.Col2Width = widths[1];
    m_config.Col3Width = widths[2];
    m_categories->saveSettings();
    // The size the window comes back to, not the maximised one, and a place on the screen.
    m_config.Maximized = isMaximized();
    const WindowPlace place = m_geometry->normalPlace();
    m_config.WindowLeft = place.frame.x();
    m_config.WindowTop = place.frame.y();
    m_config.WindowWidth = place.client.width();
    m_config.WindowHeight = place.client.height();
    m_scheduler.MyTimer.stop();
    m_scheduler.Timer2.stop();
    m_scheduler.CaptionTimer.stop();
    SaveSettings(m_config);
    platform::screenSaver().setInhibited(false);
    m_tray->HookTimer.stop();
    m_tray->TaskIcon1.setActive(false);
    m_hooks.KeyUnHook(m_share.KeyboardHook);
    m_hooks.KeyUnHook(m_share.MouseHook);
    m_formClosed = true;
}

bool TMainWin::endingBySignal() const {
    return m_messages->endingBySignal();
}

void TMainWin::connectionLost() {
    if (!m_formClosed)
        FormClose();
}

OpenResult TMainWin::openCurrentFile(const std::string& name, bool skipReadOnlyTest, bool atStartup) {
    const NetworkFile::Binding previous = m_network.followCurrentFile(name);
    m_network.loadingFile(name);
    const OpenResult result = m_file.OpenMacroFile(
        name, skipReadOnlyTest, atStartup, [this] { SaveMiscSettings(m_config); },
        atStartup ? m_start->fileBeforeCommandLine() : std::string());
    if (result == OpenResult::Loaded) {
        m_network.fileLoaded();
        m_loadedFile = m_config.CurrentFile;
        return result;
    }
    m_network.restoreBinding(previous);
    // The file whose macros are listed and played stays current, whatever name the settings were given
    // meanwhile (a reload of the settings names the file before it is opened).
    if (!m_loadedFile.empty())
        m_config.CurrentFile = m_loadedFile;
    DoCaption();
    return result;
}

bool TMainWin::reopenMacroFile(bool atStartup, bool skipReadOnlyTest) {
    const OpenResult result = openCurrentFile(m_config.CurrentFile, skipReadOnlyTest, atStartup);
    if (result == OpenResult::EndProgram)
        return false;
    if (m_windowUp)
        showMacroFile();
    else
        SetHotKeys(m_share); // the window's creation shows the rest itself
    return true;
}

void TMainWin::showMacroFile() {
    SetHotKeys(m_share);
    FillList();
    m_operations->SetButtons(m_share.MacroCount > 0);
    m_operations->selectionChanged();
    if (m_shownOnce)
        m_categories->FillCategoryTree(); // the file's own categories
    if (DockableView* view = m_views->current())
        view->macroFileShown();
    m_scheduler.CheckAndSetTime();
    updateScreenSaver();
    DoCaption();
}

void TMainWin::DoCaption() {
    CaptionState state;
    state.showDate = m_config.ShowDate;
    state.now = platform::clock().localNow();
    state.browseMode = m_browseMode;
    state.browseAllMode = m_browseAllMode;
    if (const DockableView* view = m_views ? m_views->current() : nullptr) {
        state.view = view->captionKind();
        state.editorNickname = view->captionNickname();
    }
    setWindowTitle(captionText(state));
    if (auto* file = findChild<QLabel*>(QStringLiteral("sbrMainFile")))
        file->setText(QFile::decodeName(QByteArray::fromStdString(m_config.CurrentFile)));
}

void TMainWin::updateScreenSaver() {
    bool timedMacro = false;
    for (int slot = 1; slot <= m_share.slotLimit() && !timedMacro; ++slot)
        timedMacro = m_share.HotKey[slot] == kTimedMacroCode && m_share.Enabled[slot] == 1;
    platform::screenSaver().setInhibited(m_config.DisableScreenSaver && timedMacro);
}

// ---------------------------------------------------------------- services to the playback

bool TMainWin::ShowPauseBox(int top, int left, bool focusSelf, std::string_view message) {
    return m_messages->ShowPauseBox(top, left, focusSelf, message);
}

void TMainWin::resumePauseBox() {
    m_messages->resumePauseBox();
}

void TMainWin::DoAMessage(std::string_view caption, std::string_view message) {
    m_messages->DoAMessage(caption, message);
}

void TMainWin::showMainWindow(bool minimiseApplication) {
    show();
    m_mainHidden = false;
    if (minimiseApplication)
        showMinimized();
}

void TMainWin::SetTrayIcon(int playbackState) {
    m_tray->SetTrayIcon(playbackState);
}

void TMainWin::HookTheKeyboard() {
    // No hot key plays while a macro is being edited: nothing installs the hook while the editor is
    // open (the editor does when it closes). Installing twice would leave the first hook behind.
    if (EditorOpen || m_share.KeyboardHook != 0)
        return;
    m_share.KeyboardHook = m_hooks.InputTapKeyboard();
}
void TMainWin::UnHookTheKeyboard() {
    m_hooks.KeyUnHook(m_share.KeyboardHook);
    m_share.KeyboardHook = 0;
}

bool TMainWin::ReadMacro(int slot, MacroRecord& record) {
    return m_file.ReadMacro(slot, record);
}

bool TMainWin::WriteMacro(int slot, const MacroRecord& record) {
    return m_file.WriteMacro(slot, record); // an append goes to MacroCount, raised when the capture began
}

void TMainWin::associateFiles() {
    const AssociationResult result = AssociateFiles();
    if (result.kind != AssociationResult::Done)
        DoAMessage("Vexaro", associationFailureText(result));
}

bool TMainWin::networkReloadIfChanged() {
    return m_network.reloadIfChanged();
}

unsigned TMainWin::dialogsShown() const {
    return m_dialogFocus->shownCount();
}

bool TMainWin::FileInUse() {
    return m_network.FileInUse();
}

void TMainWin::ReleaseSyncFile(std::uint32_t count) {
    m_network.ReleaseSyncFile(count);
}

void TMainWin::networkSettingsChanged() {
    m_network.followCurrentFile(m_config.CurrentFile);
    m_network.updateSyncTimer();
}

bool TMainWin::reloadSharedFile() {
    const int row = selectedRow();
    const OpenResult result = openCurrentFile(m_config.CurrentFile, true, false);
    if (result == OpenResult::Loaded && m_windowUp)
        showMacroFile();
    selectRow(row);
    return result == OpenResult::Loaded;
}

int TMainWin::selectedRow() const {
    const auto* list = findChild<QTreeView*>(QStringLiteral("lvwHotKeys"));
    if (!list || !list->selectionModel())
        return -1;
    const QModelIndexList rows = list->selectionModel()->selectedRows();
    if (rows.isEmpty())
        return -1;
    const QModelIndex current = list->currentIndex();
    return current.isValid() && list->selectionModel()->isRowSelected(current.row()) ? current.row()
                                                                                     : rows.first().row();
}

void TMainWin::selectRow(int row) {
    auto* list = findChild<QTreeView*>(QStringLiteral("lvwHotKeys"));
    if (!list || !list->selectionModel())
        return;
    list->selectionModel()->clearSelection();
    const int count = m_list->rowCount();
    if (row < 0 || count == 0)
        return;
    const QModelIndex index = m_list->index(std::min(row, count - 1), 0);
    list->selectionModel()->setCurrentIndex(index,
                                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    list->setFocus();
    list->scrollTo(index);
}

bool TMainWin::SwapMacroFile(std::string_view fileName) {
    return m_files->openAsCurrent(absoluteFileName(fileName));
}
void TMainWin::saveSettings() {
    SaveSettings(m_config);
}

void TMainWin::captureFinished(int slot, bool saved) {
    // In front first, so the box below is seen; the capture ends and the claim goes back before the user
    // is told, and the list shows the slot last.
    ActivateMe();
    SetCapture(m_share, false, slot, false);
    ReleaseSyncFile(saved ? 1 : 0);
    if (saved)
        ShowMessageBox(mainWindow(),
                       "Vexaro capture is complete for " + std::string(hotKeyName(m_share.HotKey[slot])) +
                           ".",
                       "Capture", mb::Ok);
    ActivateMe();
    FillList();
    selectRow(rowOfSlot(slot));
}

// ---------------------------------------------------------------- services to the recycle bin

bool TMainWin::reopenCurrentFile() {
    return openCurrentFile(m_config.CurrentFile, true, false) == OpenResult::Loaded;
}

void TMainWin::showMacroCountText(const QString& text) {
    if (auto* count = findChild<QLabel*>(u"sbrMainCount"_qs))
        count->setText(text);
}

void TMainWin::showRecycleBinFull(bool full) {
    m_actions->showRecycleBinFull(full);
}

std::array<int, 3> TMainWin::listColumnWidths() const {
    return {m_listView->columnWidth(0), m_listView->columnWidth(1), m_listView->columnWidth(2)};
}

void TMainWin::setListColumnWidths(const std::array<int, 3>& widths) {
    m_columns->takeWidths(widths);
}

} // namespace vx
