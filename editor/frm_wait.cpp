#include "editor/frm_wait.h"

#include "editor/box_validators.h"
#include "platform/text_codec.h"
#include "ui_frm_wait.h"

namespace vx {

bool FrmWaitOpen = false;

TfrmWait::TfrmWait(QWidget* parent)
    : CommandDialog(parent, &FrmWaitOpen, "wait"), m_ui(std::make_unique<Ui::TfrmWait>()) {
    m_ui->setupUi(this);
    connectButtons();
    acceptCp1252Only(m_ui->edtTitle);
    acceptCp1252Only(m_ui->edtURL);
    for (QLineEdit* box : {m_ui->edtMinutes, m_ui->edtSeconds, m_ui->edtMaxMinutes, m_ui->edtMaxSeconds})
        acceptDigitsOnly(box);
    for (const std::string_view key : WaitKeyNames)
        m_ui->cbxKey->addItem(fromCp1252(key));
    m_ui->cbxKey->setCurrentIndex(kWaitKeyEnter);
    for (QWidget* panel : {m_ui->pnlTitle, m_ui->pnlURL, m_ui->pnlTime, m_ui->pnlKey})
        panel->layout()->setContentsMargins(0, 0, 0, 0);
    // The form's height follows the boxes the choice shows; its width stays that of the widest.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    m_ui->grpChoice->setMinimumWidth(
        std::max(m_ui->grpMaximum->sizeHint().width(), m_ui->pnlTitle->sizeHint().width()));
    for (QRadioButton* option : {m_ui->rbtnAppear, m_ui->rbtnLoseFocus, m_ui->rbtnPlayBack, m_ui->rbtnTime,
                                 m_ui->rbtnWebPage, m_ui->rbtnKeyPress})
        connect(option, &QRadioButton::toggled, this, &TfrmWait::ChoiceClick);
    connect(m_ui->rbtnMaximum, &QRadioButton::toggled, this, &TfrmWait::MaximumClick);
    ChoiceClick();
    MaximumClick();
}

TfrmWait::~TfrmWait() = default;

WaitChoice TfrmWait::choice() const {
    if (m_ui->rbtnLoseFocus->isChecked())
        return WaitChoice::LoseFocus;
    if (m_ui->rbtnPlayBack->isChecked())
        return WaitChoice::PlayBack;
    if (m_ui->rbtnTime->isChecked())
        return WaitChoice::Time;
    if (m_ui->rbtnWebPage->isChecked())
        return WaitChoice::WebPage;
    if (m_ui->rbtnKeyPress->isChecked())
        return WaitChoice::KeyPress;
    return WaitChoice::Appear;
}

void TfrmWait::ChoiceClick() {
    const WaitChoice c = choice();
    m_ui->pnlTitle->setVisible(c == WaitChoice::Appear || c == WaitChoice::LoseFocus);
    m_ui->pnlURL->setVisible(c == WaitChoice::WebPage);
    m_ui->pnlTime->setVisible(c == WaitChoice::Time);
    m_ui->pnlKey->setVisible(c == WaitChoice::KeyPress);
    m_ui->grpMaximum->setVisible(waitHasMaximum(c));
}

void TfrmWait::MaximumClick() {
    const bool maximum = m_ui->rbtnMaximum->isChecked();
    m_ui->edtMaxMinutes->setEnabled(maximum);
    m_ui->edtMaxSeconds->setEnabled(maximum);
}

TagResult TfrmWait::buildResult() {
    WaitValues values;
    values.choice = choice();
    values.title = boxText(m_ui->edtTitle);
    values.url = boxText(m_ui->edtURL);
    values.minutes = boxText(m_ui->edtMinutes);
    values.seconds = boxText(m_ui->edtSeconds);
    values.key = m_ui->cbxKey->currentIndex();
    values.maximum = m_ui->rbtnMaximum->isChecked();
    values.maxMinutes = boxText(m_ui->edtMaxMinutes);
    values.maxSeconds = boxText(m_ui->edtMaxSeconds);
    return writeWait(values);
}

QWidget* TfrmWait::fieldWidget(TagField field) {
    switch (field) {
    case TagField::Title:
        return m_ui->edtTitle;
    case TagField::Minutes:
        return m_ui->edtMinutes;
    case TagField::Seconds:
        return m_ui->edtSeconds;
    case TagField::MaxMinutes:
        return m_ui->edtMaxMinutes;
    case TagField::MaxSeconds:
        return m_ui->edtMaxSeconds;
    case TagField::Address:
        return m_ui->edtURL;
    default:
        return nullptr;
    }
}

} // namespace vx
