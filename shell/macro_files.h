#pragma once
// The main window's switching of its current macro file: a new file, another file chosen in the open
// dialog, a file by its path (a recent file, a macro's file switch), and the list of the six files
// opened last, shown under the File menu's "Recent Files" and as the drop-down menu of the Open
// button. Opening a file itself (its checks, conversion and the questions about it) is the macro
// file's; this makes the opened file current and shows it.

#include "store/config_rec.h"

#include <QObject>
#include <QString>

#include <array>
#include <string>
#include <string_view>
#include <vector>

class QAction;
class QMenu;
class QToolBar;
class QToolButton;

namespace vx {

class TMainWin;

using RecentFiles = std::array<std::string, 6>;

// Whether a file name ends in ".vxm", or with `olderFormat` also ".vx2", in any case.
bool hasMacroFileExtension(std::string_view name, bool olderFormat);
// The name without its folder and its last four characters (the extension with its dot).
std::string macroFileTitle(std::string_view path);
// Whether two paths name the same file: equal once made absolute with links and "." and ".." resolved
// (a part that does not exist is taken as written).
bool sameFilePath(std::string_view a, std::string_view b);
// Puts `current` first in the list: an entry naming the same file gives its place up, else the last
// entry falls off.
void addToRecentFiles(RecentFiles& files, const std::string& current);

struct RecentEntry {
    int place = 0;   // its place in the list, 0 to 5
    QString caption; // "&1 /path", with the path's own "&" doubled
};
// The entries the menus show: the filled entries other than the current file, numbered from 1.
std::vector<RecentEntry> recentMenuEntries(const RecentFiles& files, const std::string& current);

class MacroFiles : public QObject {
    Q_OBJECT

public:
    explicit MacroFiles(TMainWin& main);
    ~MacroFiles() override;

    // Adds "New File...", "Open File..." and "Recent Files" at the top of the File menu and the New and
    // Open buttons (Open with the recent files as its drop-down menu) at the front of the tool bar.
    void addCommands(QMenu* fileMenu, QToolBar* bar);

    // "New File...": a new, empty macro file chosen in the save dialog becomes current.
    void NewFile1Click() { DoNew(); }
    // "Open File...": a file chosen in the open dialog becomes current.
    void OpenFile1Click() { DoOpen(false); }
    void DoNew();
    // With useCurrent the current file is opened again, without a dialog.
    void DoOpen(bool useCurrent);
    // Opens an existing file without any dialog; a missing file changes nothing and shows nothing.
    bool OpenSaveFile(const std::string& path);
    // Makes a file current: the open with its questions, then the list, hot keys, buttons, schedule,
    // caption and the recent files follow it. On failure the previous file stays current.
    bool openAsCurrent(const std::string& path);
    // A recent-files entry: the file at that place of the list.
    void recentFileClick(int place);

    // Moves the current file to the front of the recent files, saves them and rebuilds the menus.
    void AddToRecentFiles();
    // Rebuilds both recent-file menus, and sets the file commands as the browse modes allow.
    void BuildRecentFilesMenu();

    QMenu* recentMenu() const { return m_recent; }
    QMenu* recentPopupMenu() const { return m_popupRecent; }

private:
    std::string dialogFolder() const;

    TMainWin& m_main;
    ConfigRec& m_config;
    QMenu* m_recent = nullptr;      // mnuRecent
    QMenu* m_popupRecent = nullptr; // mnuPRecent
};

} // namespace vx
