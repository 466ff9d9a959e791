#include "editor/macro_export.h"

#include "editor/command_dialog.h"
#include "editor/macro_pick_list.h"
#include "store/file_dialog.h"
#include "store/help_topic.h"
#include "store/macro_file.h"
#include "store/macro_transfer.h"
#include "store/message_box.h"
#include "ui_macro_export.h"

namespace vx {

TMyExport::TMyExport(HookShare& share, ConfigRec& config, MacroFile& file, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TMyExport>()), m_share(share), m_config(config), m_file(file) {
    ui->setupUi(this);
    setFixedSize(size());
    makePickList(*ui->ListBox1);
    connect(ui->SaveFile, &QPushButton::clicked, this, &TMyExport::SaveFileClick);
    connect(ui->SelectAll, &QPushButton::clicked, this, &TMyExport::SelectAllClick);
    connect(ui->Clear, &QPushButton::clicked, this, &TMyExport::ClearClick);
    connect(ui->ExitButton, &QPushButton::clicked, this, &TMyExport::ExitButtonClick);
    connect(ui->btnHelp, &QPushButton::clicked, this, &TMyExport::btnHelpClick);
    FormShow();
}

TMyExport::~TMyExport() {
    for (QObject* child : findChildren<QObject*>())
        child->disconnect(this);
}

WindowHandle TMyExport::ownHandle() {
    return static_cast<WindowHandle>(winId());
}

void TMyExport::FormShow() {
    ui->ListBox1->clear();
    for (int slot = 1; slot <= m_share.slotLimit(); ++slot) {
        if (m_share.InRecycleBin[slot] != 0 || m_share.DeletedForGood[slot] != 0)
            continue;
        addPickRow(*ui->ListBox1,
                   {m_share.HotKey[slot], m_config.Nickname[static_cast<std::size_t>(slot - 1)],
                    m_share.Scope[slot], m_share.WinTitle[slot].str()},
                   slot);
    }
}

void TMyExport::SaveFileClick() {
    const std::vector<int> chosenSlots = pickedObjects(*ui->ListBox1);
    if (chosenSlots.empty()) {
        ShowMessageBox(ownHandle(), "No HotKey Macros have been selected for exporting.", "Error",
                       mb::Ok | mb::IconError);
        return;
    }
    FileDialogRequest request;
    request.kind = FileDialogRequest::Kind::Save;
    request.title = "Save Macro File";
    request.filter = kMacroFileFilter;
    request.defaultExtension = "vxm";
    request.overwritePrompt = true;
    const std::optional<std::string> chosen = ShowFileDialog(ownHandle(), request);
    if (!chosen)
        return;
    // By identity, not by name: a link or another spelling of the current file is the current file.
    if (sameFile(*chosen, m_config.CurrentFile)) {
        ShowMessageBox(ownHandle(), "The specified file is currently in use by Vexaro.", "Vexaro",
                       mb::Ok | mb::IconError);
        return;
    }
    std::vector<MacroRecord> records(chosenSlots.size());
    for (std::size_t i = 0; i < chosenSlots.size(); ++i)
        if (!m_file.ReadMacro(chosenSlots[i], records[i]))
            return; // the user has been told; nothing was written
    std::string error;
    if (!writeExportFile(*chosen, records, error)) {
        ShowMessageBox(ownHandle(),
                       "The following error occurred while saving the file, \"" + *chosen + "\":\r\n" + error,
                       "Vexaro", mb::Ok | mb::IconError);
        return;
    }
    ShowMessageBox(ownHandle(), "Export Complete", "Export HotKeys", mb::Ok);
    accept();
}

void TMyExport::SelectAllClick() {
    ui->ListBox1->selectAll();
}

void TMyExport::ClearClick() {
    ui->ListBox1->clearSelection();
}

void TMyExport::ExitButtonClick() {
    reject();
}

void TMyExport::btnHelpClick() {
    ShowHelpTopic("export_hotkeys");
}

} // namespace vx
