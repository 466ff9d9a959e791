#include "reporter/error_sending_report.h"

#include "platform/launcher.h"
#include "reporter/endpoints.h"
#include "reporter/options_form.h"
#include "ui_error_sending_report.h"

namespace vx::reporter {

TfrmErrorSendingReport::TfrmErrorSendingReport(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmErrorSendingReport>()) {
    ui->setupUi(this);
    auto link = [](const char* target, const char* text) {
        return u"<a href=\"%1\" style=\"color: blue\">%2</a>"_qs.arg(QString::fromLatin1(target),
                                                                     QString::fromLatin1(text));
    };
    ui->lblSendWebLink->setText(link(kBugReportPage, kBugReportPage));
    ui->lblSendEmailLink->setText(link(kBugReportMailbox, kBugReportMailbox));
    connect(ui->lblSendWebLink, &QLabel::linkActivated, this, &TfrmErrorSendingReport::lblSendWebLinkClick);
    connect(ui->lblSendEmailLink, &QLabel::linkActivated, this,
            &TfrmErrorSendingReport::lblSendEmailLinkClick);
    connect(ui->btnPreferences, &QPushButton::clicked, this, &TfrmErrorSendingReport::btnPreferencesClick);
}

TfrmErrorSendingReport::~TfrmErrorSendingReport() {
    // Its widgets go after this window's part: none of their signals may reach it then.
    for (QObject* child : findChildren<QObject*>())
        child->disconnect(this);
}

void TfrmErrorSendingReport::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    std::string text = "The report could not be sent due to the following error:\r\n" + ErrorText + "\r\n";
    text += "The most likely cause is a problem with the configuration. Please check the ";
    text += AuthenticationFailed ? "authentication settings for your outgoing email (SMTP) server."
                                 : "outgoing email (SMTP) settings.";
    text += " A firewall on your network may also prevent the sending of email.\r\n\r\n";
    if (!SavedCopy.empty())
        text += "A copy of the error report has been saved in " + SavedCopy + ". ";
    text +=
        "If you are unable to configure the Faultpost to automatically send the error report, you may send "
        "the report via one of the following alternate methods:\r\n\r\n";
    ui->Memo->setPlainText(QString::fromStdString(text).replace(u"\r\n"_qs, u"\n"_qs));
}

QString TfrmErrorSendingReport::memoText() const {
    return ui->Memo->toPlainText();
}

void TfrmErrorSendingReport::btnPreferencesClick() {
    TfrmOptions options(this);
    options.exec();
}

void TfrmErrorSendingReport::lblSendWebLinkClick() {
    platform::launcher().shellOpen(kBugReportPage, {}, {});
}

void TfrmErrorSendingReport::lblSendEmailLinkClick() {
    platform::launcher().shellOpen(std::string("mailto:") + kBugReportMailbox, {}, {});
}

} // namespace vx::reporter
