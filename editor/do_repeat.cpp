#include "editor/do_repeat.h"

#include "editor/box_validators.h"
#include "ui_do_repeat.h"

namespace vx {

bool DoRepeatOpen = false;

TDoRepeat::TDoRepeat(QWidget* parent)
    : CommandDialog(parent, &DoRepeatOpen, "repeat"), m_ui(std::make_unique<Ui::TDoRepeat>()) {
    m_ui->setupUi(this);
    connectButtons();
    acceptDigitsOnly(m_ui->edtValue);
    // The form grows for the counter's explanation and shrinks again without it.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    for (QRadioButton* choice : {m_ui->rbtnStart, m_ui->rbtnEnd, m_ui->rbtnCounter})
        connect(choice, &QRadioButton::toggled, this, &TDoRepeat::ChoiceClick);
    ChoiceClick();
}

TDoRepeat::~TDoRepeat() = default;

RepeatChoice TDoRepeat::choice() const {
    if (m_ui->rbtnCounter->isChecked())
        return RepeatChoice::Counter;
    if (m_ui->rbtnEnd->isChecked())
        return RepeatChoice::End;
    return RepeatChoice::Start;
}

void TDoRepeat::ChoiceClick() {
    const RepeatChoice c = choice();
    const bool end = c == RepeatChoice::End;
    m_ui->lblValue->setText(c == RepeatChoice::Counter ? QStringLiteral("Counter Width")
                                                       : QStringLiteral("Repeat Count"));
    m_ui->lblValue->setVisible(!end);
    m_ui->edtValue->setVisible(!end);
    m_ui->edtValue->setEnabled(!end);
    m_ui->lblExplain->setVisible(c == RepeatChoice::Counter);
}

TagResult TDoRepeat::buildResult() {
    return writeRepeat(choice(), boxText(m_ui->edtValue));
}

QWidget* TDoRepeat::fieldWidget(TagField) {
    return m_ui->edtValue;
}

} // namespace vx
