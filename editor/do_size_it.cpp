#include "editor/do_size_it.h"

#include "editor/box_validators.h"
#include "editor/program_tag_writers.h"
#include "ui_do_size_it.h"

namespace vx {

bool DoSizeItOpen = false;

TDoSizeIt::TDoSizeIt(QWidget* parent)
    : CommandDialog(parent, &DoSizeItOpen, "sizeposition"), m_ui(std::make_unique<Ui::TDoSizeIt>()) {
    m_ui->setupUi(this);
    connectButtons();
    acceptCp1252Only(m_ui->edtTitle);
    for (QLineEdit* box : {m_ui->edtWidth, m_ui->edtHeight, m_ui->edtLeft, m_ui->edtTop})
        acceptDigitsOnly(box);
    connect(m_ui->cbxResize, &QCheckBox::toggled, this, &TDoSizeIt::CheckClick);
    connect(m_ui->cbxPosition, &QCheckBox::toggled, this, &TDoSizeIt::CheckClick);
    CheckClick();
}

TDoSizeIt::~TDoSizeIt() = default;

void TDoSizeIt::CheckClick() {
    const bool resize = m_ui->cbxResize->isChecked();
    const bool position = m_ui->cbxPosition->isChecked();
    m_ui->edtWidth->setEnabled(resize);
    m_ui->edtHeight->setEnabled(resize);
    m_ui->edtLeft->setEnabled(position);
    m_ui->edtTop->setEnabled(position);
}

TagResult TDoSizeIt::buildResult() {
    SizeValues values;
    values.title = boxText(m_ui->edtTitle);
    values.resize = m_ui->cbxResize->isChecked();
    values.position = m_ui->cbxPosition->isChecked();
    values.width = boxText(m_ui->edtWidth);
    values.height = boxText(m_ui->edtHeight);
    values.left = boxText(m_ui->edtLeft);
    values.top = boxText(m_ui->edtTop);
    return writeSizePosition(values);
}

QWidget* TDoSizeIt::fieldWidget(TagField field) {
    switch (field) {
    case TagField::Choice:
        return m_ui->cbxResize;
    case TagField::Title:
        return m_ui->edtTitle;
    case TagField::Width:
        return m_ui->edtWidth;
    case TagField::Height:
        return m_ui->edtHeight;
    case TagField::Left:
        return m_ui->edtLeft;
    case TagField::Top:
        return m_ui->edtTop;
    default:
        return nullptr;
    }
}

} // namespace vx
