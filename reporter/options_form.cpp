#include "reporter/options_form.h"

#include "reporter/configs.h"
#include "reporter/method_names.h"
#include "reporter/reporter_boxes.h"
#include "store/help_topic.h"
#include "ui_options_form.h"

#include <QRegularExpressionValidator>

#include <charconv>

namespace vx::reporter {

namespace {

constexpr const char* kPageTopics[] = {"faultpost_Delays", "faultpost_Dialogs", "faultpost_Email_Settings",
                                       "faultpost_Miscellaneous_Preferences"};

std::optional<std::int32_t> wholeNumber(const QString& text, std::int32_t low, std::int32_t high) {
    const std::string digits = text.trimmed().toStdString();
    std::int32_t value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size() || value < low ||
        value > high)
        return std::nullopt;
    return value;
}

} // namespace

TfrmOptions::TfrmOptions(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TfrmOptions>()) {
    ui->setupUi(this);
    setFixedSize(size());
    // Digits only (Backspace and Enter act as ever).
    ui->edtClip->setValidator(new QRegularExpressionValidator(QRegularExpression(u"[0-9]*"_qs), ui->edtClip));
    connect(ui->lbxOptions, &QListWidget::currentRowChanged, this, &TfrmOptions::lbxOptionsClick);
    connect(ui->cbxSMTPAuthReq, &QCheckBox::clicked, this, &TfrmOptions::cbxSMTPAuthReqClick);
    connect(ui->cboxReportMethod, &QComboBox::activated, this, &TfrmOptions::cboxReportMethodChange);
    connect(ui->btnApply, &QPushButton::clicked, this, &TfrmOptions::btnApplyClick);
    connect(ui->btnOK, &QPushButton::clicked, this, &TfrmOptions::btnOKClick);
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->btnDefs, &QPushButton::clicked, this, &TfrmOptions::btnDefsClick);
    connect(ui->btnHelp, &QPushButton::clicked, this, &TfrmOptions::btnHelpClick);
    loadControls();
    ui->lbxOptions->setCurrentRow(3);
    showPage(3);
}

TfrmOptions::~TfrmOptions() {
    // Its widgets go after this window's part: none of their signals may reach it then.
    for (QObject* child : findChildren<QObject*>())
        child->disconnect(this);
}

void TfrmOptions::loadControls() {
    const ConfigRec& c = Config();
    ui->edtClip->setText(QString::number(c.ClipDelay));
    ui->cbxHighSpeed->setChecked(c.HighSpeedTimer);
    ui->cbxWarnName->setChecked(c.WarnName);
    ui->cbxWarnEmailAddress->setChecked(c.WarnEmailAddress);
    ui->cbxWarnWhatHappened->setChecked(c.WarnWhatHappened);
    ui->edtSMTPHost->setText(QString::fromStdString(c.SMTPServer));
    ui->edtSMTPPort->setText(QString::number(c.SMTPPort));
    ui->cbxSMTPAuthReq->setChecked(c.SMTPAuthorizationRequired);
    ui->edtSMTPLogin->setText(QString::fromStdString(c.SMTPUserName));
    ui->edtSMTPPassword->setText(QString::fromStdString(c.SMTPPassword));
    ui->edtEmailName->setText(QString::fromStdString(c.EMailName));
    ui->edtAddress->setText(QString::fromStdString(c.EMailAddress));
    ui->edtYourName->setText(QString::fromStdString(c.Name));
    ui->cboxReportMethod->clear();
    for (const char* name : kReportMethodNames)
        ui->cboxReportMethod->addItem(QString::fromLatin1(name));
    ui->cboxReportMethod->setCurrentIndex(c.ReportMethod >= 0 && c.ReportMethod < 4 ? c.ReportMethod : -1);
    fillRestartMethods();
    ui->cboxRestartMethod->setCurrentIndex(
        c.RestartMethod >= 0 && c.RestartMethod < ui->cboxRestartMethod->count() ? c.RestartMethod : -1);
}

void TfrmOptions::fillRestartMethods() {
    const int selected = ui->cboxRestartMethod->currentIndex();
    ui->cboxRestartMethod->clear();
    const int count = ui->cboxReportMethod->currentIndex() == 1 ? 4 : 3;
    for (int i = 0; i < count; ++i)
        ui->cboxRestartMethod->addItem(QString::fromLatin1(kRestartMethodNames[i]));
    ui->cboxRestartMethod->setCurrentIndex(selected < count ? selected : -1);
}

void TfrmOptions::showPage(int page) {
    QWidget* const panels[] = {ui->pnlDelays, ui->pnlDialogs, ui->pnlEMailSettings, ui->pnlMisc};
    for (QWidget* panel : panels)
        panel->hide();
    ui->btnDefs->setEnabled(true);
    if (page >= 0 && page < 4) {
        panels[page]->show();
        m_page = page;
    }
    const bool login = ui->cbxSMTPAuthReq->isChecked();
    ui->edtSMTPLogin->setEnabled(login);
    ui->edtSMTPPassword->setEnabled(login);
    if (page == 0) {
        const int blank = ui->lblClip->fontMetrics().horizontalAdvance(u' ');
        const int labelWidth = ui->lblClip->fontMetrics().horizontalAdvance(ui->lblClip->text());
        ui->lblClip->resize(labelWidth, ui->lblClip->height());
        ui->edtClip->move(ui->lblClip->x() + labelWidth + blank, ui->edtClip->y());
    }
}

void TfrmOptions::lbxOptionsClick(int page) {
    if (page != m_page)
        showPage(page);
}

void TfrmOptions::cbxSMTPAuthReqClick() {
    showPage(m_page);
}

void TfrmOptions::cboxReportMethodChange() {
    fillRestartMethods();
}

bool TfrmOptions::btnApplyClick() {
    // Every field is checked before any is stored.
    const auto clip = wholeNumber(ui->edtClip->text(), 0, 600000);
    const auto port = wholeNumber(ui->edtSMTPPort->text(), 1, 65535);
    auto refuse = [this](int page, QWidget* field, const QString& text, const char* what) {
        ui->lbxOptions->setCurrentRow(page);
        showPage(page);
        field->setFocus();
        showBox(this, "'" + text.toStdString() + "' is not a valid " + what + ".", "Error",
                mb::Ok | mb::IconError);
        return false;
    };
    if (!clip)
        return refuse(0, ui->edtClip, ui->edtClip->text(), "delay (0 to 600000 milliseconds)");
    if (!port)
        return refuse(2, ui->edtSMTPPort, ui->edtSMTPPort->text(), "port number (1 to 65535)");

    ConfigRec& c = Config();
    c.ClipDelay = *clip;
    c.HighSpeedTimer = ui->cbxHighSpeed->isChecked();
    c.WarnName = ui->cbxWarnName->isChecked();
    c.WarnEmailAddress = ui->cbxWarnEmailAddress->isChecked();
    c.WarnWhatHappened = ui->cbxWarnWhatHappened->isChecked();
    c.EMailAddress = ui->edtAddress->text().toStdString();
    c.EMailName = ui->edtEmailName->text().toStdString();
    c.SMTPServer = ui->edtSMTPHost->text().toStdString();
    c.SMTPPort = *port;
    c.SMTPAuthorizationRequired = ui->cbxSMTPAuthReq->isChecked();
    c.SMTPUserName = ui->edtSMTPLogin->text().toStdString();
    c.SMTPPassword = ui->edtSMTPPassword->text().toStdString();
    c.Name = ui->edtYourName->text().toStdString();
    c.ReportMethod = ui->cboxReportMethod->currentIndex();
    fillRestartMethods();
    c.RestartMethod = ui->cboxRestartMethod->currentIndex();
    if (!SaveConfig())
        showBox(this, "The settings could not be saved; they hold until Faultpost ends.", "Error",
                mb::Ok | mb::IconError);
    return true;
}

void TfrmOptions::btnOKClick() {
    if (btnApplyClick())
        accept();
}

void TfrmOptions::btnDefsClick() {
    if (showBox(
            this,
            "This will reset the settings on this page back to their defaults.\n\rDo you want to continue?",
            "Confirm Reset", mb::YesNo | mb::IconWarning) != IDYES)
        return;
    switch (m_page) {
    case 0:
        ui->edtClip->setText(u"250"_qs);
        ui->cbxHighSpeed->setChecked(true);
        break;
    case 1:
        ui->cbxWarnName->setChecked(true);
        ui->cbxWarnEmailAddress->setChecked(true);
        ui->cbxWarnWhatHappened->setChecked(true);
        break;
    case 2:
        ui->edtSMTPHost->clear();
        ui->edtSMTPPort->setText(u"25"_qs);
        ui->cbxSMTPAuthReq->setChecked(false);
        ui->edtSMTPLogin->clear();
        ui->edtSMTPPassword->clear();
        ui->edtEmailName->clear();
        ui->edtAddress->clear();
        showPage(2);
        break;
    case 3:
        ui->edtYourName->clear();
        ui->cboxReportMethod->setCurrentIndex(0);
        fillRestartMethods();
        ui->cboxRestartMethod->setCurrentIndex(0);
        break;
    default:
        break;
    }
}

void TfrmOptions::btnHelpClick() {
    if (m_page >= 0 && m_page < 4)
        ShowHelpTopic(kPageTopics[m_page]);
}

} // namespace vx::reporter
