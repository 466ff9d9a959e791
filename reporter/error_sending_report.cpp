#include "reporter/error_sending_report.h"

#include "platform/launcher.h"
#include "reporter/endpoints.h"
#include "reporter/options_form.h"
#include "ui_error_sending_report.h"

#include <QAbstractTextDocumentLayout>
#include <QScreen>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>
#include <cmath>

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
    // Two entries of the memo, each ending in a line break of its own: a blank line follows the error.
    std::string text =
        "The report could not be sent due to the following error:\r\n" + ErrorText + "\r\n\r\n";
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
    fitMemo();
}

void TfrmErrorSendingReport::fitMemo() {
    // The memo is as tall as its text, so the links follow it; a text taller than most of the screen
    // scrolls instead.
    QPlainTextEdit* memo = ui->Memo;
    QTextDocument* document = memo->document();
    qreal textHeight = 2 * document->documentMargin();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        textHeight += document->documentLayout()->blockBoundingRect(block).height();
    const int frame = memo->height() - memo->viewport()->height();
    int height = static_cast<int>(std::ceil(textHeight)) + frame;
    if (const QScreen* screen = this->screen())
        height = std::min(height, screen->availableGeometry().height() * 3 / 5);
    memo->setFixedHeight(height);
    layout()->activate();
    resize(width(), sizeHint().height());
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
