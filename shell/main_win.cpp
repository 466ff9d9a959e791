#include "shell/main_win.h"

#include "editor/mod_hot_keys.h"
#include "editor/move_to_category.h"
#include "editor/on_top_message.h"
#include "editor/open_windows.h"
#include "editor/pause_macro.h"
#include "editor/yes_no_box.h"
#include "platform/clock.h"
#include "platform/key_injector.h"
#include "platform/screen_saver.h"
#include "platform/text_codec.h"
#include "platform/window_system.h"
#include "scheduler/schedule_text.h"
#include "shell/about_entries.h"
#include "shell/action_bar.h"
#include "shell/category_tree.h"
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
#include "shell/options_entry.h"
#include "shell/saved_geometry.h"
#include "shell/tools_entries.h"
#include "shell/tray_icon.h"
#include "shell/vexaro_application.h"
#include "sidebar/side_bar.h"
#include "store/file_association.h"
#include "store/guide.h"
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
#include <QWindow>

#include <algorithm>
#include <filesystem>

namespace vx {

namespace {
constexpr std::uint32_t kReloadMessage = WM_USER + 0x200;

// A macro file named relative to the current folder, made absolute: the folder changes (a macro's
// change of folder, the next start from elsewhere), the file must not.
std::string absoluteFileName(std::string_view name) {
    std::error_code ec;
    const std::filesystem::path path = std::filesystem::absolute(std::filesystem::path(name), ec);
    return ec || name.empty() ? std::string(name) : path.lexically_normal().string();
}
} // namespace

TMainWin::TMainWin(ConfigRec& config, HookShare& share, const HookLibrary& hooks, StartOptions options)
    : m_config(config), m_share(share), m_hooks(hooks), m_options(std::move(options)),
      m_player(*this, config, share), m_file(share, config), m_scheduler(m_player, config, share),
      m_network(config, *this) {
    setObjectName(QStringLiteral("MainWin"));
    setWindowTitle(QStringLiteral("Vexaro"));
    buildClientArea();
    m_geometry = new SavedGeometry(this);
    m_file.setWriteGuard([this] { return m_network.writeAllowed(); });
    m_scheduler.DoCaption = [this] {
        DoCaption();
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
    new DialogFocus(*this,
                    [this] { return m_share.PlaybackRunning ? m_player.TargetWindow : WindowHandle{0}; });
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationInactive)
            AppDeactivate();
    });

    FormCreate();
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
    return m_messages ? m_messages->handle() : 0;
}
WindowHandle TMainWin::mainWindow() const {
    return static_cast<WindowHandle>(const_cast<TMainWin*>(this)->winId());
}

void TMainWin::FormCreate() {
    // The hook library must be the one this program was made with.
    if (m_hooks.version() != kHookLibraryVersion) {
        ShowMessageBox(0, "Invalid version of library, \"INPUTTAP.dll\".\r\nVexaro will now halt.", "Error",
                       mb::IconError);
        return;
    }
    // Before anything makes the native window: placed before it exists, the place is the frame's, and
    // a window manager puts the title bar there.
    restoreGeometry(m_config.Maximized);
    m_progHotKey = m_config.ProgramHotKey;
    m_share.AbortKey = static_cast<std::uint32_t>(m_config.AbortKey);
    m_share.PauseKey = static_cast<std::uint32_t>(m_config.PauseKey);
    m_offerGuide = true;
    m_windowUp = false;
    if (m_config.ProgramHotKey > 7)
        m_config.ProgramHotKey = 0;
    findChild<QAction*>(QStringLiteral("MenuHide"))->setEnabled(m_config.ProgramHotKey != 0);

    // Messages come to a window of their own, whose id never changes while the program runs.
    m_messages = platform::messageQueue().createMessageWindow(
        [this](std::uint32_t message, WParam wParam, LParam lParam) { onMessage(message, wParam, lParam); });
    m_share.CaptureAux = 0;
    m_share.CaptureOn = 0;
    m_share.CaptureState = 0;
    m_share.CaptureOption = 0;
    m_share.MainWnd = messageWindow();
    m_share.Reserved1[0] = 0;
    m_share.SecWnd = messageWindow();
    m_share.SecWndOn = 0;
    m_share.CaptureEndVK = 0;
    m_share.CaptureEndMod1 = m_share.CaptureEndMod2 = m_share.CaptureEndMod3 = 0;
    m_share.ProgHotKey = m_config.ProgramHotKey;
    m_share.TimedExist = 0;
    m_share.IdleSeconds = 0;
    m_share.Suspended = 0;
    m_share.PausedHotKey = -2;
    m_share.WaitingForKey = 0;

    // A shared file's counter is read before the file, so a change made in between is found later.
    m_network.followCurrentFile(m_config.CurrentFile);
    m_browseMode = m_browseAllMode = false;
    m_fileBeforeCommandLine = m_config.CurrentFile;
    for (const CommandParam& param : m_options.commandLine.params)
        ProcessParam(param);

    m_file.setOwner(mainWindow());
    if (!reopenMacroFile(true))
        return; // the user chose to end the program rather than pick a macro file
    m_files->AddToRecentFiles();
    m_windowUp = true;
    if (m_config.ProgramHotKey == 7)
        m_config.UseTray = true;
    askFileAssociation();

    m_scheduler.setTickInterval();
    applyBrowseModes();
    const ScreenSize screen = platform::windowSystem().screenSize();
    m_screen = screen;
    m_activationKeyMode = m_config.ProgramHotKey != 0;
    m_mainHidden = !m_options.showAtStart;
    setColumnWidths(0);
    m_categories->applySettings();
    m_actions->applySettings();

    // The getting-started guide, unless the command line declined it or the editor is to show instead.
    const bool guideWanted = LoadShowGuide(kGuideProduct);
    if (m_activationKeyMode && guideWanted && m_config.ShowEditor)
        m_offerGuide = false;
    if (guideWanted && m_offerGuide && fileExists(guideDocumentPath(kGuideDocument)))
        StartLauncher(kGuideProduct, kGuideDocument);

    m_scheduler.CheckAndSetTime();
    m_network.updateSyncTimer();
    updateScreenSaver();
    DoCaption();
    m_scheduler.start();
    SetTrayIcon(0);
    m_tray->tellWhenNoArea();

    // Last: the hooks, so no hot key arrives before the window can serve it.
    m_share.KeyboardHook = m_hooks.InputTapKeyboard();
    if (!m_config.NoMouseHook)
        m_share.MouseHook = m_hooks.InputTapMouse();
    m_tray->HookTimer.start();
    m_created = true;
}

void TMainWin::ProcessParam(const CommandParam& param) {
    switch (param.kind) {
    case CommandParam::BrowseMode:
        m_browseMode = true;
        break;
    case CommandParam::AutoSync:
        m_config.AutoSync = true;
        break;
    case CommandParam::BrowseAllMode:
        m_browseAllMode = true;
        break;
    case CommandParam::NoGuide:
        m_offerGuide = false;
        break;
    case CommandParam::OpenFile:
        // Whatever is at the path (nothing, a folder, another kind of file), the open tells the user
        // and offers what can be done, rather than passing over it to another file without a word.
        m_config.CurrentFile = absoluteFileName(param.path);
        m_network.followCurrentFile(m_config.CurrentFile);
        break;
    case CommandParam::NetworkMode:
        m_config.NetworkMode = true;
        m_network.followCurrentFile(m_config.CurrentFile);
        break;
    case CommandParam::ProgramHotKey:
        m_config.ProgramHotKey = static_cast<std::uint16_t>(param.value);
        SetProgHotKey(param.value);
        break;
    case CommandParam::SyncMinutes:
        m_config.SyncMinutes = static_cast<std::uint16_t>(param.value);
        break;
    }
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
    updateTaskbarEntry();
    if (m_options.showAtStart) {
        show();
        // A started program's window comes to the front. Window managers that keep new windows off the
        // task bar from the focus (openbox does, and an activation key keeps the main window off the
        // task bar) need to be asked, and so does one that comes up only after the window.
        activateWindow();
        platform::windowSystem().activateWhenManaged(mainWindow());
    } else if (!canHide()) {
        // Nothing would bring a hidden window back: it starts minimised, with its task-bar button. The
        // geometry set while the window was hidden goes to the window system first: Qt applies it while
        // mapping otherwise, and takes the minimised start back as it does.
        if (QWindow* native = windowHandle())
            native->setGeometry(geometry());
        showMinimized();
    } else {
        m_mainHidden = true;
    }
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
    // A docked view has the status bar meanwhile; the count comes back with the explorer.
    if (!m_views || !m_views->current())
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

void TMainWin::setColumnWidths(int less) {
    if (auto* list = findChild<QTreeView*>(QStringLiteral("lvwHotKeys"))) {
        // The HotKey column as first set up is as wide as its longest name in the list's font.
        const int hotKeys = m_config.Col1Width == ConfigRec{}.Col1Width
                                ? hotKeyColumnWidth(list->fontMetrics())
                                : m_config.Col1Width;
        list->setColumnWidth(0, std::max(0, hotKeys - less));
        list->setColumnWidth(1, std::max(0, m_config.Col2Width - less));
        list->setColumnWidth(2, std::max(0, m_config.Col3Width - less));
    }
}

void TMainWin::applyBrowseModes() {
    // Browse All Mode switches off, beyond what Browse Mode's commands refuse, what opens other files,
    // prints, sorts, hides the window or changes the preferences. Entries not in this window yet are
    // passed over.
    static constexpr const char* kBrowseAll[] = {
        "OpenFile1",     "MenuLastFile1",   "MenuLastFile2",   "MenuLastFile3",     "MenuLastFile4",
        "MenuLastFile5", "mnuPRecent",      "mnuRecent",       "mnuOptsPrefs",      "OutputHotKeyList1",
        "MenuPrint",     "PrinterSetup1",   "MenuPrinterFont", "MenuHide",          "MenuQuickOver",
        "MenuSort",      "mnuToolsDefault", "mnuToolsImport",  "pmnuToolsDefaults", "btnOpen",
        "btnPrint"};
    if (!m_browseAllMode)
        return;
    // The tray menu belongs to no window: it is searched as well.
    const QObject* const owners[] = {this, m_tray->MyPopUp.get()};
    for (const char* name : kBrowseAll) {
        const QString objectName = QString::fromLatin1(name);
        for (const QObject* owner : owners) {
            for (QAction* action : owner->findChildren<QAction*>(objectName))
                action->setEnabled(false);
            for (QWidget* widget : owner->findChildren<QWidget*>(objectName)) {
                if (auto* menu = qobject_cast<QMenu*>(widget))
                    menu->menuAction()->setEnabled(false);
                else
                    widget->setEnabled(false);
            }
        }
    }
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
    if (!m_activationKeyMode || m_pauseBox || anySecondaryWindowOpen() || QApplication::activeModalWidget() ||
        !isVisible())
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
        m_closeAfterPlayback = true;
        event->ignore();
        return;
    }
    // A docked view with unsaved changes asks first, and may keep the program open.
    if (!m_views->FormCloseQuery()) {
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
    if (auto* list = findChild<QTreeView*>(QStringLiteral("lvwHotKeys"))) {
        m_config.Col1Width = list->columnWidth(0);
        m_config.Col2Width = list->columnWidth(1);
        m_config.Col3Width = list->columnWidth(2);
    }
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
}

void TMainWin::finishDeferredClose() {
    if (m_player.runDepth() > 0 || m_share.PlaybackRunning)
        return;
    if (m_closeAfterPlayback) {
        m_closeAfterPlayback = false;
        m_closing = true;
        QTimer::singleShot(0, this, [this] { close(); });
    } else if (m_reloadAfterPlayback) {
        m_reloadAfterPlayback = false;
        QTimer::singleShot(0, this, [this] { ReloadMessage(); });
    }
}

void TMainWin::onMessage(std::uint32_t message, WParam wParam, LParam lParam) {
    switch (message) {
    case WM_USER + 1:
        ActivateMe();
        break;
    case WM_USER + 2:
        m_player.HotKeyMessage(wParam, lParam);
        break;
    case WM_USER + 3:
        m_player.CapturedKeyMessage(wParam, lParam);
        break;
    case WM_USER + 4:
        m_player.CaptureDoneMessage(wParam);
        break;
    case WM_USER + 5:
        m_player.AbortMessage();
        break;
    case WM_USER + 6:
        m_player.CapsLockMessage(wParam);
        break;
    case WM_USER + 7:
        m_player.PauseMessage();
        break;
    case WM_USER + 20:
        m_player.PageTracking = wParam == 1;
        break;
    case WM_USER + 21:
        m_player.LoadProgress = static_cast<std::int32_t>(wParam);
        m_player.LoadMaximum = lParam;
        break;
    case WM_USER + 22:
        m_player.BrowserBusy = wParam == 1;
        break;
    case WM_USER + 30:
        m_player.LastReportedKey = lParam;
        break;
    case kReloadMessage:
        if (m_player.runDepth() > 0 || m_share.PlaybackRunning) {
            m_player.AbortRequested = 1;
            m_reloadAfterPlayback = true;
        } else {
            ReloadMessage();
        }
        break;
    default:
        break;
    }
    finishDeferredClose();
}

void TMainWin::ReloadMessage() {
    closeSecondaryWindows();
    LoadSettings(m_config);
    if (!isMaximized())
        restoreGeometry(false);
    applySettings();
    show();
    m_mainHidden = false;
    setColumnWidths(2);
    raise();
    ForceForeground(mainWindow()); // in front, so it does not take the focus later from under the user
    reopenMacroFile(false);
    m_network.updateSyncTimer();
}

OpenResult TMainWin::openCurrentFile(const std::string& name, bool skipReadOnlyTest, bool atStartup) {
    const NetworkFile::Binding previous = m_network.followCurrentFile(name);
    m_network.loadingFile(name);
    const OpenResult result = m_file.OpenMacroFile(
        name, skipReadOnlyTest, atStartup, [this] { SaveMiscSettings(m_config); },
        atStartup ? m_fileBeforeCommandLine : std::string());
    if (result == OpenResult::Loaded)
        m_network.fileLoaded();
    else
        m_network.restoreBinding(previous);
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
    m_player.PauseBoxShown = 1;
    if (!m_mainHidden) {
        if (isMinimized()) {
            showNormal();
            m_player.AppWasMinimised = 1;
        }
        hide();
    } else {
        setSkipTaskbar(false);
    }
    TPauseMacro::PausedMacro paused;
    const int slot = m_player.CurrentSlot;
    if (slot >= 1 && slot <= kSlotCount) {
        paused.nickname = m_config.Nickname[static_cast<std::size_t>(slot - 1)];
        if (m_share.HotKey[slot] != kTimedMacroCode)
            paused.hotKeyName = std::string(hotKeyName(m_share.HotKey[slot]));
    }
    paused.resumeCode = m_player.CurrentMacro.HotKey;
    m_share.PausedHotKey = m_player.CurrentMacro.HotKey;

    TPauseMacro box(m_share, paused);
    m_pauseBox = &box;
    m_player.PauseActive = 1;
    box.move(left, top);
    box.setMessage(fromCp1252(message));
    box.FocusSelf = focusSelf ? 1 : 0;
    box.exec();
    const bool resumed = box.Resumed != 0;
    m_pauseBox = nullptr;
    m_player.PauseActive = 0;

    if (!m_mainHidden) {
        if (m_player.TargetWindow)
            platform::windowSystem().activate(m_player.TargetWindow);
    } else {
        updateTaskbarEntry();
    }
    return resumed;
}

void TMainWin::resumePauseBox() {
    if (m_pauseBox)
        m_pauseBox->resume();
}

void TMainWin::DoAMessage(std::string_view caption, std::string_view message) {
    if (OnTopMessageOpen)
        return;
    WindowHandle previous = 0;
    // Only a window that was on screen comes back afterwards: a message at start-up or while the
    // window is hidden must not show it.
    const bool wasShown = isVisible();
    if (!m_config.UseTray) {
        previous = platform::windowSystem().foregroundWindow();
        if (isMinimized())
            showNormal();
        hide();
    } else {
        setSkipTaskbar(false);
    }
    {
        TOnTopMessage box(this);
        box.setWindowTitle(fromCp1252(caption));
        box.setMessage(fromCp1252(message));
        box.exec();
    }
    if (!m_config.UseTray) {
        if (wasShown)
            show();
        if (previous)
            platform::windowSystem().activate(previous);
    } else {
        updateTaskbarEntry();
    }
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

void TMainWin::askFileAssociation() {
    if (!m_config.AskFileAssociation || IsAssociated())
        return;
    bool doNotAsk = false;
    if (AskYesNo(
            "Some files may not be associated with Vexaro.It is recommended that .VXM files be "
            "associatedwith Vexaro to ensure full functionality.\r\n\r\nWould you like to associate these "
            "files with Vexaro now?",
            "Vexaro", doNotAsk) == IDYES)
        associateFiles();
    m_config.AskFileAssociation = !doNotAsk;
    SaveDialogSettings(m_config);
}

void TMainWin::associateFiles() {
    const AssociationResult result = AssociateFiles();
    if (result.kind != AssociationResult::Done)
        DoAMessage("Vexaro", associationFailureText(result));
}

bool TMainWin::networkReloadIfChanged() {
    return m_network.reloadIfChanged();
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
    for (int column = 0; column < 3; ++column)
        m_listView->setColumnWidth(column, widths[static_cast<std::size_t>(column)]);
}

} // namespace vx
