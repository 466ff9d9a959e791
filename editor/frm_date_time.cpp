#include "editor/frm_date_time.h"

#include "editor/box_validators.h"
#include "editor/date_wait_tag_writers.h"
#include "ui_frm_date_time.h"

namespace vx {

bool FrmDateTimeOpen = false;

TfrmDateTime::TfrmDateTime(QWidget* parent, const QLocale& locale)
    : CommandDialog(parent, &FrmDateTimeOpen, "date_time"), m_ui(std::make_unique<Ui::TfrmDateTime>()),
      m_locale(locale) {
    m_ui->setupUi(this);
    connectButtons();
    for (const auto& [kind, form] : {std::pair{0, QLocale::LongFormat}, std::pair{0, QLocale::ShortFormat},
                                     std::pair{1, QLocale::LongFormat}, std::pair{1, QLocale::ShortFormat}})
        m_ui->cbxFormat->addItem(pictureOfLocaleFormat(
            kind == 0 ? m_locale.dateFormat(form) : m_locale.timeFormat(form), m_locale));
    m_ui->cbxFormat->setCurrentIndex(0);
    acceptCp1252Only(m_ui->cbxFormat->lineEdit());
    for (QLineEdit* box : {m_ui->edtDays, m_ui->edtMonths, m_ui->edtHours, m_ui->edtMinutes})
        acceptDigitsOnly(box);
    m_ui->dtpDate->setDate(QDate::currentDate());
    m_ui->dtpTime->setTime(QTime(0, 0));
    for (QRadioButton* choice : {m_ui->rbtnCurrent, m_ui->rbtnSpecific, m_ui->rbtnAdjust})
        connect(choice, &QRadioButton::toggled, this, &TfrmDateTime::ChoiceClick);
    ChoiceClick();
}

TfrmDateTime::~TfrmDateTime() = default;

void TfrmDateTime::ChoiceClick() {
    const bool specific = m_ui->rbtnSpecific->isChecked();
    const bool adjust = m_ui->rbtnAdjust->isChecked();
    m_ui->dtpDate->setEnabled(specific);
    m_ui->dtpTime->setEnabled(specific);
    for (QWidget* w :
         std::initializer_list<QWidget*>{m_ui->edtDays, m_ui->edtMonths, m_ui->edtHours, m_ui->edtMinutes,
                                         m_ui->cbxDays, m_ui->cbxMonths, m_ui->cbxHours, m_ui->cbxMinutes})
        w->setEnabled(adjust);
}

TagResult TfrmDateTime::buildResult() {
    const QString format = m_ui->cbxFormat->currentText();
    // A regional format may hold characters a macro cannot type; the box's text is shown in Unicode.
    if (const QString bad = firstUnencodable(format); !bad.isEmpty())
        return TagResult::refuse(TagField::Format,
                                 "The format holds a character that Vexaro cannot type (U+" +
                                     QString::number(bad.toUcs4().value(0), 16).toUpper().toStdString() +
                                     ").\r\nPlease correct.");
    DateTimeValues values;
    values.format = boxText(m_ui->cbxFormat->lineEdit());
    values.choice = m_ui->rbtnSpecific->isChecked() ? DateTimeChoice::Specific
                    : m_ui->rbtnAdjust->isChecked() ? DateTimeChoice::Adjust
                                                    : DateTimeChoice::Current;
    values.date = m_ui->dtpDate->date();
    values.time = m_ui->dtpTime->time();
    const QLineEdit* amounts[] = {m_ui->edtDays, m_ui->edtMonths, m_ui->edtHours, m_ui->edtMinutes};
    const QComboBox* directions[] = {m_ui->cbxDays, m_ui->cbxMonths, m_ui->cbxHours, m_ui->cbxMinutes};
    for (std::size_t k = 0; k < 4; ++k) {
        values.adjust[k] = boxText(amounts[k]);
        values.future[k] = directions[k]->currentIndex() == 1;
    }
    return writeDateTime(values, m_locale);
}

QWidget* TfrmDateTime::fieldWidget(TagField field) {
    switch (field) {
    case TagField::Format:
        return m_ui->cbxFormat;
    case TagField::Days:
        return m_ui->edtDays;
    case TagField::Months:
        return m_ui->edtMonths;
    case TagField::Hours:
        return m_ui->edtHours;
    case TagField::Minutes:
        return m_ui->edtMinutes;
    default:
        return nullptr;
    }
}

} // namespace vx
