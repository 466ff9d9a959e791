#pragma once
// The main window: it owns the playback engine and serves it, and composes the window's parts: the start
// (StartUp), what arrives from outside (OutsideMessages), the list, the views, the menus and the tray. It
// keeps the window's life itself: activation key and hiding, closing.

#include "editor/editor_host.h"
#include "editor/recycle_host.h"
#include "platform/message_queue.h"
#include "playback/macro_player.h"
#include "playback/playback_host.h"
#include "scheduler/scheduler.h"
#include "shell/command_line.h"
#include "shell/network_file.h"
#include "shell/start_up.h"
#include "store/hot_keys.h"
#include "store/macro_file.h"

#include <QMainWindow>

#include <exception>
#include <memory>
#include <vector>

class QTreeView;

namespace vx {

class ActionBar;
class CategoryTree;
class ColumnFit;
class DialogFocus;
class DockedViews;
class HookLibrary;
class ListOutput;
class MacroFiles;
class MacroListModel;
class MacroOperations;
class OpenWarnings;
class OutsideMessages;
class SavedGeometry;
class TToolsEntries;
class TrayIcon;

class TMainWin : public QMainWindow,
                 public PlaybackHost,
                 public NetworkFileHost,
                 public EditorHost,
                 public RecycleHost {
    Q_OBJECT

public:
    using StartOptions = vx::StartOptions;

    TMainWin(ConfigRec& config, HookShare& share, const HookLibrary& hooks, StartOptions options);
    ~TMainWin() override;

    // False when the window could not come up (wrong hook library): the program ends.
    bool created() const { return m_created; }
    // Once created: shown and in front, unless the start asked for it hidden (see StartUp).
    void showAtStart();

    MacroPlayer& player() { return m_player; }
    MacroFile& macroFile() override { return m_file; }
    Scheduler& scheduler() { return m_scheduler; }
    // The caption with the view and the clock, and the current file in the status bar.
    void DoCaption() override;
    WindowHandle messageWindow() const;

    // Rebuilds the list of macros from the macro index.
    void FillList() override;
    // The status bar's count of the listed macros.
    void showMacroCount();
    int rowCount() const;
    // The selected rows of the list, in row order.
    std::vector<int> selectedRows() const;
    int slotOfRow(int row) const;

    // Opens the macro editor, docked in the window in place of the macro list: on the selected macro,
    // or (isNew) on the new macro that the current-macro buffer holds (the hot-key picker filled it;
    // the macro file is claimed already). Nothing while an editor is open.
    void DoModify(bool isNew);
    // The current-macro buffer: the record the editor edits and the hot-key picker fills. It is not
    // the playback's, so a macro that plays meanwhile (a timed one) cannot change it under the editor.
    MacroRecord& currentMacro() override { return m_currentMacro; }
    DockedViews& views() { return *m_views; }
    CategoryTree& categories() { return *m_categories; }
    ActionBar& actions() { return *m_actions; }
    MacroOperations& operations() { return *m_operations; }
    // New, Open and the recent files.
    MacroFiles& files() { return *m_files; }
    // The Tools, Help and web entries, also for the notification area's menu.
    TToolsEntries& tools() { return *m_tools; }
    // Printing and listing the macros of the list.
    ListOutput& output() { return *m_output; }
    TrayIcon& tray() { return *m_tray; }
    HookShare& share() override { return m_share; }
    ConfigRec& config() override { return m_config; }
    // Browse Mode or Browse All Mode: nothing may be changed.
    bool browseMode() const override { return m_browseMode || m_browseAllMode; }
    bool browseAllMode() const { return m_browseAllMode; }
    // Selects, focuses and shows a row; the last row when there are fewer, none for -1.
    void selectRow(int row);
    void SetProgHotKey(int value);
    // Takes up the settings that the window shows or hands on, after the preferences were saved or the
    // settings loaded anew. Network mode has its own: networkSettingsChanged.
    void applySettings();
    void ActivateMe();
    void AppDeactivate();
    // An exception that reached the event loop: the hooks and timers stop, then the crash hand-off.
    [[noreturn]] void appEventsException(std::exception_ptr error);
    // The connection to the X server broke (a logout ended the server): nothing can be shown and nobody
    // answers, so the window's close runs at once, under whatever plays or waits; the program ends next.
    void connectionLost();
    // A quit signal came: the program ends as soon as what runs gives way, and nobody answers boxes.
    bool endingBySignal() const;
    // The warnings about opened macro files that others may change, and what waits for their answers.
    OpenWarnings& openWarnings() { return *m_openWarnings; }
    // Whether the window may hide: only where it is found again, by the notification-area icon or the
    // activation key. Elsewhere "hiding" minimises it and it keeps its task-bar button.
    bool canHide() const;
    // The hot keys the hook library found held by another program.
    HotKeySet refusedHotKeys() const;
    // Whether the window's button is on the task bar (while the window is on screen).
    bool taskbarEntry() const { return !m_skipTaskbar; }

    // Every change of the macro file goes between these two. FileInUse: false when the change may go
    // on (in network mode this instance now holds the shared file's lock), true when it must not start
    // (the user has been told why). ReleaseSyncFile, once after each FileInUse that answered false:
    // count is 1 when the file was changed and 0 when not (cancelled).
    bool FileInUse() override;
    void ReleaseSyncFile(std::uint32_t count) override;
    NetworkFile& networkFile() { return m_network; }
    // Opens a macro file and makes it current. Every open goes through here, so that in network mode
    // the lock follows the file: the counter of a new file's lock is read before the file itself, a
    // held lock is given back first, and a failed open leaves the lock as it was.
    OpenResult openCurrentFile(const std::string& name, bool skipReadOnlyTest, bool atStartup);
    // Shows what the current macro file holds: hot keys, list, buttons, schedule, screen saver, caption.
    void showMacroFile();
    // The window's place and size from the settings, kept inside the screen.
    void restoreGeometry(bool maximized);
    // Associates the macro file types with the program, telling the user when it could not.
    void associateFiles();
    // After the network settings changed (preferences, settings import): network mode switched on
    // reads the shared file's lock, switched off gives a held lock back; SyncTimer follows.
    void networkSettingsChanged();

    // PlaybackHost
    bool ShowPauseBox(int top, int left, bool focusSelf, std::string_view message) override;
    bool activationKeyMode() const override { return m_activationKeyMode; }
    void showMainWindow(bool minimiseApplication) override;
    ScreenSize screenAtStart() const override { return m_screen; }
    void SetTrayIcon(int playbackState) override;
    void HookTheKeyboard() override;
    void UnHookTheKeyboard() override;
    WindowHandle mainWindow() const override;
    void DoAMessage(std::string_view caption, std::string_view message) override;
    bool ReadMacro(int slot, MacroRecord& record) override;
    bool WriteMacro(int slot, const MacroRecord& record) override;
    bool networkReloadIfChanged() override;
    unsigned dialogsShown() const override;
    bool SwapMacroFile(std::string_view fileName) override;
    void resumePauseBox() override;
    void captureFinished(int slot, bool saved) override;

    // NetworkFileHost
    bool reloadSharedFile() override;

    // EditorHost
    QWidget* ownerWidget() override { return this; }
    int rowOfSlot(int slot) const override;
    void CheckTimeItem(int row) override;
    void CheckAndSetTime() override;
    void setStatusPanel(const QString& text) override;
    bool activationKeySet() const override { return m_activationKeyMode; }
    void hideMainWindow() override { hideToActivationKey(); }
    void terminate() override;
    void switchLater(Switch to) override;
    bool canSwitch(Switch to) const override;
    void closeEditor() override;

    // RecycleHost
    bool reopenCurrentFile() override;
    void showMacroCountText(const QString& text) override;
    void showRecycleBinFull(bool full) override;
    std::array<int, 3> listColumnWidths() const override;
    void setListColumnWidths(const std::array<int, 3>& widths) override;
    void explorerLater() override { switchLater(Switch::Explorer); }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class StartUp;
    friend class OutsideMessages;

    void FormShow();
    void FormClose();
    // Opens the current macro file again and shows what it holds.
    bool reopenMacroFile(bool atStartup, bool skipReadOnlyTest = false);
    int selectedRow() const;
    // The screen saver is held off while timed macros may run and the settings ask for it.
    void updateScreenSaver();
    void hideToActivationKey();
    // The list's columns as the settings say, each the user sized `less` pixels narrower.
    void setColumnWidths(int less);
    void setSkipTaskbar(bool skip);
    // The task-bar button is left out while an activation key is chosen and the window can hide.
    void updateTaskbarEntry();
    void buildClientArea();
    void buildMenus();
    void buildSortMenu();
    void sortBy(int method, bool saveAtOnce);
    void saveSettings();

    ConfigRec& m_config;
    HookShare& m_share;
    const HookLibrary& m_hooks;
    MacroPlayer m_player;
    MacroFile m_file;
    Scheduler m_scheduler;
    NetworkFile m_network;
    std::unique_ptr<StartUp> m_start;
    std::unique_ptr<OutsideMessages> m_messages;
    MacroListModel* m_list = nullptr;
    QTreeView* m_listView = nullptr;
    ColumnFit* m_columns = nullptr;
    DockedViews* m_views = nullptr;
    CategoryTree* m_categories = nullptr;
    ActionBar* m_actions = nullptr;
    MacroOperations* m_operations = nullptr;
    MacroFiles* m_files = nullptr;
    TToolsEntries* m_tools = nullptr;
    ListOutput* m_output = nullptr;
    TrayIcon* m_tray = nullptr;
    DialogFocus* m_dialogFocus = nullptr;
    OpenWarnings* m_openWarnings = nullptr;
    MacroRecord m_currentMacro{};
    SavedGeometry* m_geometry = nullptr;

    bool m_created = false;
    bool m_windowUp = false;
    bool m_shownOnce = false;
    bool m_activationKeyMode = false;
    int m_progHotKey = -1; // the choice in force; -1 until the first is applied
    bool m_browseMode = false;
    bool m_browseAllMode = false;
    bool m_mainHidden = false;
    bool m_skipTaskbar = false;
    bool m_closing = false;
    bool m_formClosed = false; // FormClose has stored the settings and removed the hooks
    ScreenSize m_screen;
    std::string m_loadedFile; // the macro file the index was last loaded from
    bool m_replacedReloadPending = false;
};

} // namespace vx
