#include "shell/start_up.h"

#include "editor/yes_no_box.h"
#include "platform/message_queue.h"
#include "platform/window_system.h"
#include "shell/action_bar.h"
#include "shell/category_tree.h"
#include "shell/held_notices.h"
#include "shell/hook_library.h"
#include "shell/macro_files.h"
#include "shell/macro_operations.h"
#include "shell/main_win.h"
#include "shell/open_warnings.h"
#include "shell/outside_messages.h"
#include "shell/tray_icon.h"
#include "store/file_association.h"
#include "store/guide.h"
#include "store/message_box.h"
#include "store/settings.h"

#include <QAction>
#include <QMenu>
#include <QTimer>
#include <QWindow>

#include <iterator>
#include <utility>
#include <vector>

namespace vx {

StartUp::StartUp(TMainWin& main, StartOptions options)
    : m_main(main), m_options(std::move(options)), m_notices(std::exchange(m_options.notices, {})) {}

void StartUp::FormCreate() {
    TMainWin& w = m_main;
    HookShare& share = w.m_share;
    // The hook library must be the one this program was made with.
    if (w.m_hooks.version() != kHookLibraryVersion) {
        ShowMessageBox(0, "Invalid version of library, \"libinputtap.so\".\r\nVexaro will now halt.", "Error",
                       mb::IconError);
        return;
    }
    bool up = false;
    {
        HeldNotices notices;
        up = bringUp();
        std::vector<Notice> held = notices.take();
        m_notices.insert(m_notices.end(), std::make_move_iterator(held.begin()),
                         std::make_move_iterator(held.end()));
    }
    if (!up) {
        showNotices(); // why the program ends
        return;
    }

    // Last: the hooks, so no hot key arrives before the window can serve it.
    share.KeyboardHook = w.m_hooks.InputTapKeyboard();
    if (!w.m_config.NoMouseHook)
        share.MouseHook = w.m_hooks.InputTapMouse();
    w.m_tray->HookTimer.start();
    w.m_created = true;
    // The questions and notices of a start wait for the event loop: the hot keys play while one is on
    // screen, however long the user leaves it there (a start at log-in, a hidden start).
    QTimer::singleShot(0, &w, [this] { askAtStart(); });
}

bool StartUp::bringUp() {
    TMainWin& w = m_main;
    ConfigRec& config = w.m_config;
    HookShare& share = w.m_share;
    // Before anything makes the native window: placed before it exists, the place is the frame's, and
    // a window manager puts the title bar there.
    w.restoreGeometry(config.Maximized);
    w.m_progHotKey = config.ProgramHotKey;
    share.AbortKey = static_cast<std::uint32_t>(config.AbortKey);
    share.PauseKey = static_cast<std::uint32_t>(config.PauseKey);
    m_offerGuide = true;
    w.m_windowUp = false;
    if (config.ProgramHotKey > 7)
        config.ProgramHotKey = 0;
    w.findChild<QAction*>(QStringLiteral("MenuHide"))->setEnabled(config.ProgramHotKey != 0);

    w.m_messages->listen(m_options.quitSignals);
    share.CaptureAux = 0;
    share.CaptureOn = 0;
    share.CaptureState = 0;
    share.CaptureOption = 0;
    share.MainWnd = w.messageWindow();
    share.Reserved1[0] = 0;
    share.SecWnd = w.messageWindow();
    share.SecWndOn = 0;
    share.CaptureEndVK = 0;
    share.CaptureEndMod1 = share.CaptureEndMod2 = share.CaptureEndMod3 = 0;
    share.ProgHotKey = config.ProgramHotKey;
    share.TimedExist = 0;
    share.IdleSeconds = 0;
    share.Suspended = 0;
    share.PausedHotKey = -2;
    share.WaitingForKey = 0;

    // A shared file's counter is read before the file, so a change made in between is found later.
    w.m_network.followCurrentFile(config.CurrentFile);
    w.m_browseMode = w.m_browseAllMode = false;
    m_fileBeforeCommandLine = config.CurrentFile;
    for (const CommandParam& param : m_options.commandLine.params)
        ProcessParam(param);

    w.m_file.setOwner(w.mainWindow());
    if (!w.reopenMacroFile(true))
        return false; // the user chose to end the program rather than pick a macro file
    w.m_files->AddToRecentFiles();
    w.m_windowUp = true;
    if (config.ProgramHotKey == 7)
        config.UseTray = true;

    w.m_scheduler.setTickInterval();
    // The commands start in the state a refill of the list leaves them in: none offered that cannot act.
    w.m_operations->SetButtons(w.m_share.MacroCount > 0);
    w.m_operations->selectionChanged();
    applyBrowseModes();
    w.m_screen = platform::windowSystem().screenSize();
    w.m_activationKeyMode = config.ProgramHotKey != 0;
    w.m_mainHidden = !m_options.showAtStart;
    w.setColumnWidths(0);
    w.m_categories->applySettings();
    w.m_actions->applySettings();

    // The getting-started guide, unless the command line declined it or the editor is to show instead.
    const bool guideWanted = LoadShowGuide(kGuideProduct);
    if (w.m_activationKeyMode && guideWanted && config.ShowEditor)
        m_offerGuide = false;
    if (guideWanted && m_offerGuide && fileExists(guideDocumentPath(kGuideDocument)))
        StartLauncher(kGuideProduct, kGuideDocument);

    w.m_scheduler.CheckAndSetTime();
    w.m_network.updateSyncTimer();
    w.updateScreenSaver();
    w.DoCaption();
    w.m_scheduler.start();
    w.SetTrayIcon(0);
    return true;
}

void StartUp::showNotices() {
    for (const Notice& notice : std::exchange(m_notices, {}))
        if (!endingBySignal())
            ShowMessageBox(0, notice.text, notice.caption, notice.flags);
}

bool StartUp::endingBySignal() const {
    return m_main.endingBySignal();
}

void StartUp::askAtStart() {
    // A quit signal while one of them waited (a session that ends before anybody looked) ends the
    // program: nobody is there for the rest, and each box would only hold up the end.
    showNotices();
    // The warnings about the file opened, after what the settings had to tell.
    if (!endingBySignal())
        m_main.openWarnings().ready();
    if (!endingBySignal())
        askFileAssociation();
    if (!endingBySignal())
        m_main.m_tray->tellWhenNoArea();
}

void StartUp::ProcessParam(const CommandParam& param) {
    TMainWin& w = m_main;
    ConfigRec& config = w.m_config;
    switch (param.kind) {
    case CommandParam::BrowseMode:
        w.m_browseMode = true;
        break;
    case CommandParam::AutoSync:
        config.AutoSync = true;
        break;
    case CommandParam::BrowseAllMode:
        w.m_browseAllMode = true;
        break;
    case CommandParam::NoGuide:
        m_offerGuide = false;
        break;
    case CommandParam::OpenFile:
        // Whatever is at the path (nothing, a folder, another kind of file), the open tells the user
        // and offers what can be done, rather than passing over it to another file without a word.
        config.CurrentFile = absoluteFileName(param.path);
        w.m_network.followCurrentFile(config.CurrentFile);
        break;
    case CommandParam::NetworkMode:
        config.NetworkMode = true;
        w.m_network.followCurrentFile(config.CurrentFile);
        break;
    case CommandParam::ProgramHotKey:
        config.ProgramHotKey = static_cast<std::uint16_t>(param.value);
        w.SetProgHotKey(param.value);
        break;
    case CommandParam::SyncMinutes:
        config.SyncMinutes = static_cast<std::uint16_t>(param.value);
        break;
    }
}

void StartUp::showAtStart() {
    TMainWin& w = m_main;
    w.updateTaskbarEntry();
    if (m_options.showAtStart) {
        w.show();
        // A started program's window comes to the front. Window managers that keep new windows off the
        // task bar from the focus (openbox does, and an activation key keeps the main window off the
        // task bar) need to be asked, and so does one that comes up only after the window.
        w.activateWindow();
        platform::windowSystem().activateWhenManaged(w.mainWindow());
    } else if (!w.canHide()) {
        // Nothing would bring a hidden window back: it starts minimised, with its task-bar button. The
        // geometry set while the window was hidden goes to the window system first: Qt applies it while
        // mapping otherwise, and takes the minimised start back as it does.
        if (QWindow* native = w.windowHandle())
            native->setGeometry(w.geometry());
        w.showMinimized();
    } else {
        w.m_mainHidden = true;
    }
}

void StartUp::askFileAssociation() {
    ConfigRec& config = m_main.m_config;
    if (!config.AskFileAssociation || IsAssociated())
        return;
    bool doNotAsk = false;
    if (AskYesNo(
            "Some files may not be associated with Vexaro. It is recommended that .vxm files be "
            "associated with Vexaro to ensure full functionality.\r\n\r\nWould you like to associate these "
            "files with Vexaro now?",
            "Vexaro", doNotAsk) == IDYES)
        m_main.associateFiles();
    config.AskFileAssociation = !doNotAsk;
    SaveDialogSettings(config);
}

void StartUp::applyBrowseModes() {
    // Browse Mode switches off every command that changes the file; Browse All Mode also what opens
    // other files, prints, sorts, hides the window or changes the preferences. Entries not in this
    // window yet are passed over.
    static constexpr const char* kBrowse[] = {
        "NewFile1",     "MenuAddHotKey",  "MenuClearHot", "MenuCopyHot",    "MenuMoveHot",
        "MenuActivate", "MenuImport",     "MenuExport",   "MenuEnterKey",   "MenuCaptureKey",
        "mnuCatNew",    "mnuCatRename",   "mnuCatDelete", "pmnuNewCat",     "pmnuRename",
        "pmnuDelete",   "mnuViewRecycle", "tbtnNewCat",   "tbtnDelCat",     "tbtnRecapture",
        "ClearHotKey",  "CopyHotKey",     "MoveHotKey",   "ButtonActivate", "LaunchProgram",
        "AddHotKey",    "tbtnRecycle",    "btnNewFile",   "tbtnModify",     "tbtnCapture"};
    static constexpr const char* kBrowseAll[] = {
        "OpenFile1",     "MenuLastFile1",   "MenuLastFile2",   "MenuLastFile3",     "MenuLastFile4",
        "MenuLastFile5", "mnuPRecent",      "mnuRecent",       "mnuOptsPrefs",      "OutputHotKeyList1",
        "MenuPrint",     "PrinterSetup1",   "MenuPrinterFont", "MenuHide",          "MenuQuickOver",
        "MenuSort",      "mnuToolsDefault", "mnuToolsImport",  "pmnuToolsDefaults", "btnOpen",
        "btnPrint"};
    std::vector<const char*> off;
    if (m_main.browseMode())
        off.insert(off.end(), std::begin(kBrowse), std::end(kBrowse));
    if (m_main.m_browseAllMode)
        off.insert(off.end(), std::begin(kBrowseAll), std::end(kBrowseAll));
    // The tray menu belongs to no window: it is searched as well.
    const QObject* const owners[] = {&m_main, m_main.m_tray->MyPopUp.get()};
    for (const char* name : off) {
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

} // namespace vx
