#include "editor/macro_import.h"

#include "editor/command_dialog.h"
#include "editor/macro_pick_list.h"
#include "platform/text_codec.h"
#include "store/file_dialog.h"
#include "store/help_topic.h"
#include "store/hot_keys.h"
#include "store/macro_file.h"
#include "store/message_box.h"
#include "store/text_format.h"
#include "ui_macro_import.h"

#include <algorithm>

namespace vx {

TMyImport::TMyImport(HookShare& share, ConfigRec& config, MacroFile& file, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TMyImport>()), m_share(share), m_config(config), m_file(file) {
    ui->setupUi(this);
    setFixedSize(size());
    makePickList(*ui->ListBox1);
    connect(ui->OpenFile, &QPushButton::clicked, this, &TMyImport::OpenFileClick);
    connect(ui->Ok, &QPushButton::clicked, this, &TMyImport::OkClick);
    connect(ui->SelectAll, &QPushButton::clicked, this, &TMyImport::SelectAllClick);
    connect(ui->Clear, &QPushButton::clicked, this, &TMyImport::ClearClick);
    connect(ui->Button1, &QPushButton::clicked, this, &TMyImport::Button1Click);
    connect(ui->btnHelp, &QPushButton::clicked, this, &TMyImport::btnHelpClick);
    FormShow();
}

TMyImport::~TMyImport() {
    for (QObject* child : findChildren<QObject*>())
        child->disconnect(this);
}

WindowHandle TMyImport::ownHandle() {
    return static_cast<WindowHandle>(winId());
}

void TMyImport::FormShow() {
    enableButtons(false);
}

void TMyImport::enableButtons(bool listed) {
    for (QPushButton* button : {ui->Ok, ui->SelectAll, ui->Clear})
        button->setEnabled(listed);
}

void TMyImport::OpenFileClick() {
    FileDialogRequest request;
    request.kind = FileDialogRequest::Kind::Open;
    request.title = "Import Macro Files";
    request.filter = kMacroOrOlderFileFilter;
    request.defaultExtension = "VXM";
    request.mustExist = true;
    const std::optional<std::string> chosen = ShowFileDialog(ownHandle(), request);
    if (!chosen)
        return;
    if (sameFile(*chosen, m_config.CurrentFile)) {
        ShowMessageBox(ownHandle(), "The specified file is already in use by Vexaro.", "Vexaro",
                       mb::Ok | mb::IconError);
        return;
    }
    listFile(*chosen);
}

void TMyImport::listFile(const std::string& fileName) {
    // What was listed before belongs to another file: it goes, whatever this one holds.
    ui->ListBox1->clear();
    m_fileName = fileName;
    m_listing = listMacroFile(fileName);
    for (const ImportEntry& entry : m_listing.entries)
        addPickRow(*ui->ListBox1, {entry.hotKey, entry.nickname, entry.scope, entry.winTitle}, entry.record);
    if (m_listing.error)
        ShowMessageBox(ownHandle(),
                       "The following error occurred while reading the file, \"" + fileName + "\":\r\n" +
                           *m_listing.error,
                       "Vexaro", mb::Ok | mb::IconError);
    enableButtons(m_listing.version > 0);
}

void TMyImport::OkClick() {
    const std::vector<int> rows = pickedRows(*ui->ListBox1);
    bool excluded = false;
    // A global hot key may be neither in the current file nor in an earlier pick, whatever their scopes.
    std::vector<std::uint16_t> taken;
    for (int slot = 1; slot <= m_share.slotLimit(); ++slot)
        if (m_share.InRecycleBin[slot] == 0 && m_share.DeletedForGood[slot] == 0)
            taken.push_back(m_share.HotKey[slot]);
    for (const int row : rows) {
        const ImportEntry& entry = m_listing.entries[static_cast<std::size_t>(row)];
        if (entry.scope == ScopeGlobal && entry.hotKey != kTimedMacroCode &&
            std::find(taken.begin(), taken.end(), entry.hotKey) != taken.end()) {
            ShowMessageBox(ownHandle(),
                           "A Global HotKey for " + std::string(hotKeyName(entry.hotKey)) +
                               " already exists.  This macro will not be imported.",
                           "Warning", mb::Ok | mb::IconWarning);
            ui->ListBox1->item(row)->setSelected(false);
            excluded = true;
            continue;
        }
        taken.push_back(entry.hotKey);
    }

    const auto selected = static_cast<int>(pickedRows(*ui->ListBox1).size());
    if (selected == 0) {
        ShowMessageBox(ownHandle(),
                       "No macros are flagged for import.  Click on the macros you wish to import.", "Error",
                       mb::Ok | mb::IconError);
        return;
    }
    const int over = m_share.slotLimit() + selected - kMaxMacros;
    if (over > 0) {
        ShowMessageBox(ownHandle(),
                       "The maximum capacity of macros per file will be exceeded. The last " +
                           utf8FromCp1252(FormatThousandsShort(over, 1, 0).view()) +
                           " macros selected will not be imported.",
                       "Warning", mb::Ok | mb::IconWarning);
        excluded = true;
    }
    if (excluded &&
        ShowMessageBox(ownHandle(),
                       "One or macro were flagged to be excluded from the import.  Continue import "
                       "anyway?",
                       "Warning", mb::YesNo | mb::IconWarning) != IDYES)
        return;
    importFile();
    accept();
}

void TMyImport::importFile() {
    auto fail = [this](const std::string& error) {
        ShowMessageBox(ownHandle(),
                       "The following error occurred while importing the file, \"" + m_fileName + "\":\r\n" +
                           error,
                       "Vexaro", mb::Ok | mb::IconError);
    };
    std::string error;
    const std::optional<ImportSource> source = ImportSource::open(m_fileName, m_listing.version, error);
    if (!source) {
        fail(error);
        return;
    }
    for (const int record : pickedObjects(*ui->ListBox1)) {
        if (m_share.slotLimit() >= kMaxMacros)
            break;
        std::optional<MacroRecord> macro = source->read(record, error);
        if (!macro) {
            fail(error);
            return;
        }
        // Categories belong to their file: an imported macro starts without one.
        macro->CategoryId = 0;
        m_share.MacroCount = m_share.MacroCount + 1;
        if (!m_file.WriteMacro(-1, *macro))
            return; // the count was put back and the user told; what was imported before stays
        ++m_imported;
    }
}

void TMyImport::SelectAllClick() {
    ui->ListBox1->selectAll();
}

void TMyImport::ClearClick() {
    ui->ListBox1->clearSelection();
}

void TMyImport::Button1Click() {
    reject();
}

void TMyImport::btnHelpClick() {
    ShowHelpTopic("import_hotkeys");
}

} // namespace vx
