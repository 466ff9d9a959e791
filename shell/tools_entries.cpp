#include "shell/tools_entries.h"

#include "appkit/version_info.h"
#include "appkit/web_addresses.h"
#include "editor/wait_cursor.h"
#include "platform/launcher.h"
#include "shell/docked_views.h"
#include "shell/fatal_error.h"
#include "shell/macro_files.h"
#include "shell/main_win.h"
#include "store/desktop_folders.h"
#include "store/file_access.h"
#include "store/file_dialog.h"
#include "store/guide.h"
#include "store/help_topic.h"
#include "store/hot_keys.h"
#include "store/message_box.h"
#include "store/settings.h"
#include "store/settings_text.h"

#include <QMenu>
#include <QMenuBar>

#include <algorithm>
#include <cctype>

namespace vx {

namespace {

constexpr const char* kConfigurationFilter = "Configuration Files (*.vxc)|*.vxc|All Files (*.*)|*.*";

QAction* addEntry(QMenu* menu, QAction* before, const char* name, const QString& caption) {
    auto* action = new QAction(caption, menu);
    action->setObjectName(QString::fromLatin1(name));
    menu->insertAction(before, action);
    return action;
}

} // namespace

std::string updatePageAddress(std::string_view site, std::string_view shortVersion) {
    const auto first = shortVersion.find_first_not_of(' ');
    std::string text =
        first == std::string_view::npos
            ? std::string()
            : std::string(shortVersion.substr(first, shortVersion.find_last_not_of(' ') - first + 1));
    if (const auto v = text.find("v "); v != std::string::npos)
        text.erase(v + 1, 1);
    std::replace_if(
        text.begin(), text.end(), [](char c) { return c == ' ' || c == '.'; }, '_');
    std::string page = "upd/vx" + text + ".htm";
    for (char& c : page)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return std::string(site) + page;
}

std::string defaultsProgramPath() {
    return GetProgramDir() + "brisel";
}

TToolsEntries::TToolsEntries(TMainWin& main) : QObject(&main), m_main(main) {
    QMenu* help = m_main.menuBar()->findChild<QMenu*>(u"MenuHelp"_qs);
    if (!help) {
        help = m_main.menuBar()->addMenu(u"&Help"_qs);
        help->setObjectName(u"MenuHelp"_qs);
    }
    addToolsMenu(help);
    addHelpEntries(help);
}

void TToolsEntries::addHelpEntries(QMenu* help) {
    QAction* first = help->actions().value(0);
    connect(addEntry(help, first, "mnuHelp", u"&Vexaro Help..."_qs), &QAction::triggered, this,
            &TToolsEntries::mnuHelpClick);
    connect(addEntry(help, first, "mnuTutorial", u"&Tutorial..."_qs), &QAction::triggered, this,
            &TToolsEntries::mnuTutorialClick);
    help->insertSeparator(first);

    auto* web = new QMenu(u"On the &Web"_qs, help);
    web->setObjectName(u"mnuWeb"_qs);
    help->insertMenu(first, web);
    connect(addEntry(web, nullptr, "mnuHomePage", u"&Home Page"_qs), &QAction::triggered, this,
            &TToolsEntries::mnuHomePageClick);
    connect(addEntry(web, nullptr, "mnuCheckforUpdate", u"&Check for Update"_qs), &QAction::triggered, this,
            &TToolsEntries::mnuCheckforUpdateClick);
    connect(addEntry(web, nullptr, "mnuKnowledgebase", u"&Knowledgebase"_qs), &QAction::triggered, this,
            &TToolsEntries::mnuKnowledgebaseClick);
    connect(addEntry(web, nullptr, "mnuSupport", u"&Support"_qs), &QAction::triggered, this,
            &TToolsEntries::mnuSupportClick);

    // The guide is offered only where it is installed.
    QAction* guide = addEntry(help, first, "mnuLumoraGuide", u"&Lumora Guide..."_qs);
    guide->setVisible(guideInstalled());
    connect(guide, &QAction::triggered, this, &TToolsEntries::mnuLumoraGuideClick);
    if (first)
        help->insertSeparator(first);
}

void TToolsEntries::addToolsMenu(QMenu* before) {
    auto* tools = new QMenu(u"&Tools"_qs, m_main.menuBar());
    tools->setObjectName(u"mnuTools"_qs);
    m_main.menuBar()->insertMenu(before->menuAction(), tools);
    connect(addEntry(tools, nullptr, "mnuToolsDefault", u"Restore Program &Defaults..."_qs),
            &QAction::triggered, this, &TToolsEntries::mnuToolsDefaultClick);
    connect(addEntry(tools, nullptr, "mnuToolsFile", u"Restore &File Associations"_qs), &QAction::triggered,
            this, &TToolsEntries::mnuToolsFileClick);
    tools->addSeparator();
    connect(addEntry(tools, nullptr, "mnuToolsExport", u"E&xport Program Configuration..."_qs),
            &QAction::triggered, this, &TToolsEntries::mnuToolsExportClick);
    connect(addEntry(tools, nullptr, "mnuToolsImport", u"&Import Program Configuration..."_qs),
            &QAction::triggered, this, &TToolsEntries::mnuToolsImportClick);
}

void TToolsEntries::openPage(const std::string& address) {
    platform::launcher().shellOpen(address, {}, {});
}

void TToolsEntries::mnuHelpClick() {
    ShowHelpTopic();
}

void TToolsEntries::mnuTutorialClick() {
    ShowHelpTopic("tutorial_introduction");
}

void TToolsEntries::mnuHomePageClick() {
    openPage(kProductWebSite + GetLinkIdSuffix());
}

void TToolsEntries::pmnuHomePageClick() {
    openPage(kProductWebSite);
}

void TToolsEntries::mnuCheckforUpdateClick() {
    openPage(updatePageAddress(kProductWebSite, TVersionInfo().GetVersionText()) + GetLinkIdSuffix());
}

void TToolsEntries::mnuKnowledgebaseClick() {
    openPage(kProductWebSite + std::string("kb.htm") + GetLinkIdSuffix());
}

void TToolsEntries::mnuSupportClick() {
    openPage(kProductWebSite + std::string("support.htm") + GetLinkIdSuffix());
}

void TToolsEntries::mnuLumoraGuideClick() {
    StartLauncher(kGuideProduct, kGuideDocument);
}

void TToolsEntries::mnuToolsDefaultClick() {
    const std::string program = defaultsProgramPath();
    if (!fileExists(program)) {
        ShowMessageBox(
            m_main.mainWindow(),
            "The file \"" + program +
                "\" does not exist.\r\nPlease reinstall the program in order to install this file.",
            "Error", mb::Ok);
        return;
    }
    // The program asks the window to reload its settings through its message window. Its path is the
    // system's bytes, in whatever script the programs were installed under.
    const std::string arguments[] = {std::to_string(m_main.messageWindow())};
    platform::launcher().startProgram(program, arguments, {});
}

void TToolsEntries::mnuToolsFileClick() {
    if (ShowMessageBox(
            m_main.mainWindow(),
            "This will restore the .vxm file extension to be\r\nassociated with Vexaro.\r\nWould you "
            "like to continue?",
            kApplicationTitle, mb::YesNo | mb::IconWarning) == IDYES)
        m_main.associateFiles();
}

void TToolsEntries::mnuRestoreFileClick() {
    m_main.associateFiles();
}

void TToolsEntries::mnuToolsExportClick() {
    FileDialogRequest request;
    request.kind = FileDialogRequest::Kind::Save;
    request.title = "Export Program Configuration";
    request.filter = kConfigurationFilter;
    request.defaultExtension = "vxc";
    request.overwritePrompt = true;
    if (const std::optional<std::string> file = ShowFileDialog(m_main.mainWindow(), request))
        ExportSettings(m_main.config(), *file);
}

void TToolsEntries::mnuToolsImportClick() {
    // An editor docked in the window works on the current file, which the import may change: it closes
    // first, with its consent.
    if (m_main.views().current()) {
        m_main.views().btnExplorerClick();
        if (m_main.views().current())
            return;
    }
    FileDialogRequest request;
    request.kind = FileDialogRequest::Kind::Open;
    request.title = "Import Program Configuration";
    request.filter = kConfigurationFilter;
    request.defaultExtension = "vxc";
    request.mustExist = true;
    const std::optional<std::string> file = ShowFileDialog(m_main.mainWindow(), request);
    if (!file || m_main.FileInUse())
        return;
    const std::string fileBefore = m_main.config().CurrentFile;
    {
        WaitCursor busy;
        ImportSettings(m_main.config(), *file);
        applyImportedSettings(fileBefore);
    }
    m_main.ReleaseSyncFile(0);
}

void TToolsEntries::applyImportedSettings(const std::string& fileBefore) {
    ConfigRec& config = m_main.config();
    // The imported settings take effect as saved preferences do, the tray's picture with them.
    m_main.applySettings();
    m_main.SetTrayIcon(m_main.share().PlaybackRunning);
    // The settings' current file; when it cannot be opened the file that was open stays current.
    if (!m_main.files().openAsCurrent(config.CurrentFile)) {
        config.CurrentFile = fileBefore;
        SaveMiscSettings(config);
        m_main.files().BuildRecentFilesMenu();
    }
    m_main.networkSettingsChanged();
    if (!m_main.isMaximized())
        m_main.restoreGeometry(false);
}

} // namespace vx
