#include "editor/do_pause_pos.h"

#include "editor/box_validators.h"
#include "ui_do_pause_pos.h"

namespace vx {

bool DoPausePosOpen = false;

TDoPausePos::TDoPausePos(QWidget* parent)
    : CommandDialog(parent, &DoPausePosOpen, "pause"), m_ui(std::make_unique<Ui::TDoPausePos>()) {
    m_ui->setupUi(this);
    connectButtons();
    acceptDigitsOnly(m_ui->edtTop);
    acceptDigitsOnly(m_ui->edtLeft);
    acceptCp1252Only(m_ui->edtMessage);
    m_ui->edtTop->setFocus();
}

TDoPausePos::~TDoPausePos() = default;

TagResult TDoPausePos::buildResult() {
    return writePause(boxText(m_ui->edtTop), boxText(m_ui->edtLeft), boxText(m_ui->edtMessage),
                      m_ui->cbxKeepFocus->isChecked());
}

QWidget* TDoPausePos::fieldWidget(TagField field) {
    switch (field) {
    case TagField::Top:
        return m_ui->edtTop;
    case TagField::Left:
        return m_ui->edtLeft;
    default:
        return m_ui->edtMessage;
    }
}

} // namespace vx
