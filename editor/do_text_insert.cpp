#include "editor/do_text_insert.h"

#include "editor/box_validators.h"
#include "editor/program_tag_writers.h"
#include "store/message_box.h"
#include "store/text_format.h"
#include "ui_do_text_insert.h"

namespace vx {

bool DoTextInsertOpen = false;

TDoTextInsert::TDoTextInsert(QWidget* parent)
    : CommandDialog(parent, &DoTextInsertOpen, "load_text"), m_ui(std::make_unique<Ui::TDoTextInsert>()) {
    m_ui->setupUi(this);
    connectButtons();
    acceptCp1252Only(m_ui->edtFile);
    connect(m_ui->btnBrowse, &QPushButton::clicked, this, &TDoTextInsert::btnBrowseClick);
}

TDoTextInsert::~TDoTextInsert() = default;

void TDoTextInsert::btnBrowseClick() {
    browseInto(m_ui->edtFile, "Text Files", "Text Files (*.txt)|*.txt|All Files (*.*)|*.*", "TXT");
}

TagResult TDoTextInsert::buildResult() {
    return writeTextFile(boxText(m_ui->edtFile), currentProgramSearch().currentFolder);
}

// A file that is not there yet may be meant (it is written before the macro plays): the user decides.
bool TDoTextInsert::confirm(const TagResult&) {
    if (isExistingFile(TrimBlanks(boxText(m_ui->edtFile)), currentProgramSearch().currentFolder))
        return true;
    if (ShowMessageBox(ownHandle(), "Specified Path and Program does not exist.  Do you wish to correct?",
                       "Warning", mb::YesNo | mb::IconWarning) != IDYES)
        return true;
    m_ui->edtFile->setFocus(Qt::OtherFocusReason);
    return false;
}

QWidget* TDoTextInsert::fieldWidget(TagField) {
    return m_ui->edtFile;
}

} // namespace vx
