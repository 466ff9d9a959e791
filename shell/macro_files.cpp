#include "shell/macro_files.h"

#include "shell/main_win.h"
#include "store/file_dialog.h"
#include "store/message_box.h"
#include "store/settings.h"

#include <QFile>
#include <QMenu>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace vx {

namespace fs = std::filesystem;

namespace {

std::string upper(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

std::string trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    return std::string(text.substr(first, text.find_last_not_of(" \t") - first + 1));
}

void invalidFileType(WindowHandle owner) {
    ShowMessageBox(owner, "Invalid file type selected.", "Error", mb::Ok);
}

} // namespace

bool hasMacroFileExtension(std::string_view name, bool olderFormat) {
    if (name.size() < 4)
        return false;
    const std::string extension = upper(name.substr(name.size() - 4));
    return extension == ".VXM" || (olderFormat && extension == ".VX2");
}

std::string macroFileTitle(std::string_view path) {
    const auto slash = path.find_last_of('/');
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    return std::string(name.substr(0, name.size() >= 4 ? name.size() - 4 : 0));
}

bool sameFilePath(std::string_view a, std::string_view b) {
    const auto canonical = [](std::string_view path) {
        std::error_code ec;
        const fs::path resolved = fs::weakly_canonical(fs::absolute(fs::path(path), ec), ec);
        return ec ? fs::path(path).lexically_normal() : resolved;
    };
    const std::string ta = trimmed(a), tb = trimmed(b);
    if (ta.empty() || tb.empty())
        return ta == tb;
    return canonical(ta) == canonical(tb);
}

void addToRecentFiles(RecentFiles& files, const std::string& current) {
    const auto found = std::find_if(files.begin(), files.end(),
                                    [&](const std::string& f) { return sameFilePath(f, current); });
    // The entries before it (or all of them) move one place down over it; the last falls off.
    const auto end = found == files.end() ? files.end() - 1 : found;
    std::move_backward(files.begin(), end, end + 1);
    files.front() = current;
}

std::vector<RecentEntry> recentMenuEntries(const RecentFiles& files, const std::string& current) {
    std::vector<RecentEntry> entries;
    for (int place = 0; place < static_cast<int>(files.size()); ++place) {
        const std::string& file = files[static_cast<std::size_t>(place)];
        if (trimmed(file).empty() || sameFilePath(file, current))
            continue;
        QString path = QFile::decodeName(QByteArray::fromStdString(file));
        path.replace(u'&', u"&&"_qs);
        entries.push_back({place, u"&%1 %2"_qs.arg(entries.size() + 1).arg(path)});
    }
    return entries;
}

MacroFiles::MacroFiles(TMainWin& main) : QObject(&main), m_main(main), m_config(main.config()) {
    // Every chooser that names no folder of its own opens beside the current macro file.
    setDefaultDialogFolder([this] { return dialogFolder(); });
}

MacroFiles::~MacroFiles() {
    setDefaultDialogFolder({});
}

void MacroFiles::addCommands(QMenu* fileMenu, QToolBar* bar) {
    QAction* first = fileMenu->actions().value(0);
    auto* newFile = new QAction(u"&New File..."_qs, fileMenu);
    newFile->setObjectName(u"NewFile1"_qs);
    connect(newFile, &QAction::triggered, this, &MacroFiles::NewFile1Click);
    auto* openFile = new QAction(u"&Open File..."_qs, fileMenu);
    openFile->setObjectName(u"OpenFile1"_qs);
    connect(openFile, &QAction::triggered, this, &MacroFiles::OpenFile1Click);
    fileMenu->insertAction(first, newFile);
    fileMenu->insertAction(first, openFile);
    m_recent = new QMenu(u"&Recent Files"_qs, fileMenu);
    m_recent->setObjectName(u"mnuRecent"_qs);
    fileMenu->insertMenu(first, m_recent);
    fileMenu->insertSeparator(first);

    QAction* firstButton = bar->actions().value(0);
    auto* newButton =
        new QAction(QIcon::fromTheme(u"document-new"_qs, bar->style()->standardIcon(QStyle::SP_FileIcon)),
                    u"New"_qs, bar);
    newButton->setObjectName(u"btnNewFile"_qs);
    newButton->setToolTip(u"New Macro File"_qs);
    connect(newButton, &QAction::triggered, this, &MacroFiles::NewFile1Click);
    auto* openButton = new QAction(
        QIcon::fromTheme(u"document-open"_qs, bar->style()->standardIcon(QStyle::SP_DialogOpenButton)),
        u"Open"_qs, bar);
    openButton->setObjectName(u"btnOpen"_qs);
    openButton->setToolTip(u"Open Macro File"_qs);
    connect(openButton, &QAction::triggered, this, &MacroFiles::OpenFile1Click);
    m_popupRecent = new QMenu(bar);
    m_popupRecent->setObjectName(u"mnuPRecent"_qs);
    openButton->setMenu(m_popupRecent);
    bar->insertAction(firstButton, newButton);
    bar->insertAction(firstButton, openButton);
    if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(openButton)))
        button->setPopupMode(QToolButton::MenuButtonPopup);
    bar->insertSeparator(firstButton);
}

std::string MacroFiles::dialogFolder() const {
    const fs::path folder = fs::path(m_config.CurrentFile).parent_path();
    std::error_code ec;
    return fs::is_directory(folder, ec) ? folder.string() : std::string();
}

void MacroFiles::DoOpen(bool useCurrent) {
    std::string chosen = m_config.CurrentFile;
    if (!useCurrent) {
        FileDialogRequest request;
        request.kind = FileDialogRequest::Kind::Open;
        request.title = "Open Vexaro Macro File";
        request.filter = kMacroOrOlderFileFilter;
        request.defaultExtension = "vx2";
        request.mustExist = true;
        const std::optional<std::string> name = ShowFileDialog(m_main.mainWindow(), request);
        if (!name)
            return;
        if (!hasMacroFileExtension(*name, true)) {
            invalidFileType(m_main.mainWindow());
            return;
        }
        chosen = *name;
    }
    openAsCurrent(chosen);
}

void MacroFiles::DoNew() {
    FileDialogRequest request;
    request.kind = FileDialogRequest::Kind::Save;
    request.title = "New Vexaro Macro File";
    request.filter = kMacroFileFilter;
    request.defaultExtension = "vxm";
    request.overwritePrompt = true;
    const std::optional<std::string> name = ShowFileDialog(m_main.mainWindow(), request);
    if (!name)
        return;
    if (!hasMacroFileExtension(*name, false)) {
        invalidFileType(m_main.mainWindow());
        return;
    }
    if (!m_main.macroFile().CreateMacroFile(*name))
        return; // the user has been told why; the current file stays
    openAsCurrent(*name);
}

bool MacroFiles::OpenSaveFile(const std::string& path) {
    if (!fileExists(path))
        return false;
    return openAsCurrent(path);
}

bool MacroFiles::openAsCurrent(const std::string& path) {
    // The file becomes current only once it is loaded: while the open asks (an older format, a
    // read-only file) and after it failed, the status bar and every read of a macro still mean the
    // file whose macros are listed.
    if (m_main.openCurrentFile(path, false, false) != OpenResult::Loaded)
        return false;
    m_main.showMacroFile();
    AddToRecentFiles();
    return true;
}

void MacroFiles::recentFileClick(int place) {
    if (place < 0 || place >= static_cast<int>(m_config.LastFiles.size()))
        return;
    // A copy: the open rewrites the list.
    const std::string file = m_config.LastFiles[static_cast<std::size_t>(place)];
    OpenSaveFile(file);
}

void MacroFiles::AddToRecentFiles() {
    addToRecentFiles(m_config.LastFiles, m_config.CurrentFile);
    SaveMiscSettings(m_config);
    BuildRecentFilesMenu();
}

void MacroFiles::BuildRecentFilesMenu() {
    const bool browseAll = m_main.browseAllMode();
    for (QMenu* menu : {m_recent, m_popupRecent}) {
        if (!menu)
            continue;
        menu->clear();
        int number = 0;
        for (const RecentEntry& entry : recentMenuEntries(m_config.LastFiles, m_config.CurrentFile)) {
            QAction* item = menu->addAction(entry.caption);
            ++number;
            if (menu == m_recent)
                item->setObjectName(u"MenuLastFile%1"_qs.arg(number));
            item->setEnabled(!browseAll);
            connect(item, &QAction::triggered, this, [this, place = entry.place] { recentFileClick(place); });
        }
    }
    if (m_recent)
        m_recent->setEnabled(!browseAll && !m_recent->isEmpty());
    for (const char* name : {"NewFile1", "btnNewFile"})
        if (auto* action = m_main.findChild<QAction*>(QString::fromLatin1(name)))
            action->setEnabled(!m_main.browseMode());
    for (const char* name : {"OpenFile1", "btnOpen"})
        if (auto* action = m_main.findChild<QAction*>(QString::fromLatin1(name)))
            action->setEnabled(!browseAll);
}

} // namespace vx
