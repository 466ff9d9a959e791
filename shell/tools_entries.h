#pragma once
// The main window's entries of the Tools and Help menus and of the Help menu's "On the Web": the help
// pages, the product's web pages, the getting-started guide, restoring the program's defaults (the
// program "brisel" beside this one) and the file association, and the export and import of the
// settings. The notification area's menu calls the same handlers.

#include <QObject>

#include <string>
#include <string_view>

class QMenu;

namespace vx {

class TMainWin;

// The update page for a short version text (" v 3.5a"): the site's "upd/vx" + "v3_5a" + ".htm",
// lower-cased.
std::string updatePageAddress(std::string_view site, std::string_view shortVersion);
// The defaults program: "brisel" in the program's folder.
std::string defaultsProgramPath();

class TToolsEntries : public QObject {
    Q_OBJECT

public:
    // Adds the Tools menu before the Help menu, and the help, web and guide entries at the top of the
    // Help menu.
    explicit TToolsEntries(TMainWin& main);

    // Help: the contents, and the tutorial.
    void mnuHelpClick();
    void mnuTutorialClick();
    // The product's pages; the main menu's carry the installer's link id, the tray's home page not.
    void mnuHomePageClick();
    void pmnuHomePageClick();
    void mnuCheckforUpdateClick();
    void mnuKnowledgebaseClick();
    void mnuSupportClick();
    void mnuLumoraGuideClick();
    // Starts the defaults program with the main window's handle, or says it is missing.
    void mnuToolsDefaultClick();
    // Asks, then associates the macro file types with the program.
    void mnuToolsFileClick();
    // Associates without asking (the tray's entry).
    void mnuRestoreFileClick();
    // Exports the settings to a file the user names.
    void mnuToolsExportClick();
    // Imports the settings from a file the user picks and applies them to the window.
    void mnuToolsImportClick();

private:
    void addHelpEntries(QMenu* help);
    void addToolsMenu(QMenu* before);
    void openPage(const std::string& address);
    void applyImportedSettings(const std::string& fileBefore);

    TMainWin& m_main;
};

} // namespace vx
