#include "editor/do_output.h"

#include "platform/atomic_file.h"
#include "platform/text_codec.h"
#include "scheduler/schedule_text.h"
#include "store/file_dialog.h"
#include "store/help_topic.h"
#include "store/hot_keys.h"
#include "store/message_box.h"
#include "ui_do_output.h"

#include <QPushButton>

#include <filesystem>

namespace vx {

bool OutputDialogOpen = false;

namespace {

constexpr std::string_view kLineEnd = "\r\n";

// A field of the record (Windows-1252) as the listing's UTF-8.
void line(std::string& out, std::string_view label, std::string_view value) {
    out.append(label).append(fromCp1252(value).toStdString()).append(kLineEnd);
}

} // namespace

std::string macroListing(std::span<const MacroRecord> macros, const ListingFields& fields,
                         const QLocale& locale) {
    std::string out;
    for (const MacroRecord& macro : macros) {
        const bool timed = macro.HotKey == kTimedMacroCode;
        if (fields.hotKey)
            line(out, "HotKey: ", timed ? std::string_view("Timed Macro") : hotKeyName(macro.HotKey));
        if (fields.name)
            line(out, "Name: ", macro.Nickname);
        if (fields.window) {
            if (macro.Scope == ScopeGlobal)
                line(out, "Window: ", "GLOBAL");
            else
                line(out, "Window: ",
                     std::string(macro.WindowTitle.view()) +
                         (macro.TopMostOnly ? ", Top Most Only" : ", If Active"));
        }
        if (fields.schedule && timed)
            out.append("Schedule: ").append(GetSched(macro, locale).toStdString()).append(kLineEnd);
        if (fields.text)
            line(out, "Text: ", macro.text());
        out.append(kLineEnd);
    }
    return out;
}

TDoOutput::TDoOutput(std::vector<int> listedSlots, MacroReader read, QWidget* owner)
    : QDialog(owner), m_ui(std::make_unique<Ui::TDoOutput>()), m_slots(std::move(listedSlots)),
      m_read(std::move(read)) {
    m_ui->setupUi(this);
    connect(m_ui->OkButton, &QPushButton::clicked, this, &TDoOutput::OkButtonClick);
    connect(m_ui->CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_ui->btnHelp, &QPushButton::clicked, this, [] { ShowHelpTopic("file_menu.htm#output_hotkey"); });
}

TDoOutput::~TDoOutput() = default;

ListingFields TDoOutput::checkedFields() const {
    return {m_ui->MacroKeys->isChecked(), m_ui->MacroName->isChecked(), m_ui->MacroWindow->isChecked(),
            m_ui->MacroText->isChecked(), m_ui->MacroSched->isChecked()};
}

void TDoOutput::OkButtonClick() {
    const ListingFields fields = checkedFields();
    if (!fields.hotKey && !fields.name && !fields.window && !fields.text && !fields.schedule) {
        ShowMessageBox(static_cast<WindowHandle>(winId()),
                       "Nothing has been checked for printing.  Please Correct.", "Error", mb::Ok);
        m_ui->MacroKeys->setFocus();
        return;
    }
    FileDialogRequest request;
    request.kind = FileDialogRequest::Kind::Save;
    request.title = "Write Hot Key Definitions to File";
    request.filter = "Text Files (*.txt)|*.txt|All Files (*.*)|*.*";
    request.defaultExtension = "TXT";
    request.overwritePrompt = true;
    const std::optional<std::string> chosen = ShowFileDialog(static_cast<WindowHandle>(winId()), request);
    if (chosen) {
        std::error_code ec;
        const std::filesystem::path full = std::filesystem::absolute(*chosen, ec);
        writeListing(ec ? *chosen : full.lexically_normal().string(), fields);
    }
    accept();
}

bool TDoOutput::writeListing(const std::string& path, const ListingFields& fields) {
    std::vector<MacroRecord> macros(m_slots.size());
    for (std::size_t i = 0; i < m_slots.size(); ++i)
        if (!m_read(m_slots[i], macros[i]))
            return false;
    std::string error;
    if (platform::writeUserFile(path, macroListing(macros, fields), 0644, &error))
        return true;
    ShowMessageBox(static_cast<WindowHandle>(winId()),
                   "The following error occurred while saving the file, \"" + path + "\":\r\n" + error,
                   "Vexaro", mb::Ok | mb::IconError);
    return false;
}

} // namespace vx
