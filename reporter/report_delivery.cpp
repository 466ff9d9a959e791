// The report window's delivery: by the user's mail program, by an SMTP server, through the bug-report
// web page with the report on the clipboard, or into a file; and what follows a send.

#include "reporter/fatal_error_form.h"

#include "platform/atomic_file.h"
#include "platform/clipboard.h"
#include "platform/launcher.h"
#include "platform/registry.h"
#include "reporter/endpoints.h"
#include "reporter/error_sending_report.h"
#include "reporter/mail_client.h"
#include "reporter/mail_message.h"
#include "reporter/report_text.h"
#include "reporter/reporter_boxes.h"
#include "reporter/smtp_client.h"
#include "store/file_dialog.h"
#include "store/text_format.h"
#include "ui_fatal_error_form.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QUuid>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

namespace vx::reporter {

namespace {

bool isUnder(int method, std::initializer_list<int> methods) {
    return std::find(methods.begin(), methods.end(), method) != methods.end();
}

// The file name the save method writes: the chosen one with its extension replaced by ".txt".
std::string withTxtExtension(const std::string& chosen) {
    std::filesystem::path path(chosen);
    path.replace_extension(".txt");
    return path.string();
}

// The sender's name: the e-mail name, else the name (each trimmed).
std::string senderName(const ConfigRec& c) {
    const std::string name = TrimBlanks(c.EMailName);
    return name.empty() ? TrimBlanks(c.Name) : name;
}

} // namespace

void TfrmFatalError::SendReport() {
    m_lastSendSucceeded = false;
    const int method = reportMethod();
    switch (method) {
    case 0:
        m_lastSendSucceeded = SendViaEmailClient();
        break;
    case 1:
        m_lastSendSucceeded = SendViaSMTPServer();
        break;
    case 2:
        m_lastSendSucceeded = SendViaWebPage();
        break;
    case 3:
        m_lastSendSucceeded = SendViaSaveFile();
        break;
    default:
        return;
    }
    const int restart = restartMethod();
    if (!m_lastSendSucceeded) {
        if (isUnder(method, {0, 1}) && isUnder(restart, {2, 3}))
            RestartProgram();
        return;
    }
    if (!m_automaticSend && isUnder(method, {0, 1}))
        showBox(this, "Report sent successfully.", "Notice", mb::Ok | mb::IconInformation);
    if (isUnder(method, {0, 1, 3}) && isUnder(restart, {1, 2, 3}))
        RestartProgram();
    if (m_automaticSend) {
        DelayCloseFaultpost();
    } else {
        RestartTimer.stop();
        DelayTimer.stop();
        done(QDialog::Accepted);
    }
}

bool TfrmFatalError::SendViaEmailClient() {
    BuildReport();
    if (!ValidateInfo())
        return false;
    SaveReportCopy();
    ComposedMail mail;
    mail.toAddress = kReportMailbox;
    mail.toName = kReportMailboxName;
    mail.subject = mailSubject(m_applicationName, m_info.errorMessage, m_info.errorAddress);
    mail.body = reportText(m_reportLines);
    // The mail program's window must not open behind this one.
    setStayOnTop(false);
    const bool sent = mailClient().compose(mail);
    setStayOnTop(true);
    if (sent)
        return true;
    if (!m_automaticSend) {
        showSendingError("There was an error sending the report via the Email Client", false);
        ApplyConfig();
    }
    return false;
}

bool TfrmFatalError::SMTPSettingsValid() const {
    if (reportMethod() != 1)
        return true;
    const ConfigRec& c = Config();
    return !c.SMTPServer.empty() &&
           (!c.SMTPAuthorizationRequired || (!c.SMTPUserName.empty() && !c.SMTPPassword.empty()));
}

bool TfrmFatalError::WarnSMTPSettings() {
    if (SMTPSettingsValid())
        return true;
    const std::string text =
        std::string("You have not correctly entered the information for your Outgoing Email (SMTP)\r\n"
                    "Server. This information is required to send the error report using the\r\n'") +
        kReportMethodNames[1] +
        "' reporting method.\r\n\r\n"
        "Get this information from the settings in your email client or contact your ISP\r\n"
        "or network administrator. Click the Configure button to enter these settings.\r\n\r\n"
        "If you do not know the correct values for the SMTP settings, choose a\r\n"
        "different method to report the problem.";
    showBox(this, text, "Error: Missing SMTP information", mb::Ok | mb::IconError);
    return false;
}

bool TfrmFatalError::SendViaSMTPServer() {
    SaveReportCopy();
    if (!WarnSMTPSettings())
        return false;
    if (!ValidateInfo())
        return false;
    QCoreApplication::processEvents();
    return SendTheReport();
}

bool TfrmFatalError::SendTheReport() {
    SaveReportCopy();
    BuildReport();
    const ConfigRec& c = Config();
    MailMessage message;
    message.fromName = senderName(c);
    message.fromAddress = c.EMailAddress;
    message.toName = kReportMailboxName;
    message.toAddress = kReportMailbox;
    message.subject = mailSubject(m_applicationName, m_info.errorMessage, m_info.errorAddress);
    message.bodyLines = m_reportLines;
    message.mailer = m_mailAgent;
    const std::string id = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString() + "@faultpost";

    SmtpSettings settings;
    settings.host = c.SMTPServer;
    settings.port = c.SMTPPort;
    settings.authenticate = c.SMTPAuthorizationRequired;
    if (settings.authenticate) {
        settings.user = c.SMTPUserName;
        settings.password = c.SMTPPassword;
    }
    const SmtpResult result =
        sendMail(settings, mailAddress(message.fromAddress), kReportMailbox,
                 formatMessage(message, std::time(nullptr), id),
                 [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); });
    if (result.sent)
        return true;
    if (m_automaticSend)
        return false;
    std::string errorText;
    if (result.authenticationFailed)
        errorText = "    SMTP Authentication failed\r\n";
    errorText += "    " + result.error;
    showSendingError(errorText, result.authenticationFailed);
    ApplyConfig();
    return false;
}

void TfrmFatalError::showSendingError(const std::string& errorText, bool authenticationFailed) {
    TfrmErrorSendingReport dialog(this);
    dialog.ErrorText = errorText;
    dialog.AuthenticationFailed = authenticationFailed;
    dialog.SavedCopy = savedCopyPath();
    dialog.exec();
}

void TfrmFatalError::DoWaitNoSpeed(int milliseconds) {
    // Qt's monotonic clock is the high-resolution counter where there is one; without the high-speed
    // setting the coarse one serves.
    QElapsedTimer timer;
    timer.start();
    const QEventLoop::ProcessEventsFlags flags = QEventLoop::AllEvents;
    if (Config().HighSpeedTimer) {
        while (timer.elapsed() < milliseconds)
            QCoreApplication::processEvents(flags, 1);
    } else {
        while (timer.elapsed() < milliseconds)
            QCoreApplication::processEvents(flags, 10);
    }
}

bool TfrmFatalError::SendViaWebPage() {
    EnableDisableRestart(false);
    bool result = false;
    try {
        SaveReportCopy();
        BuildReport();
        if (ValidateInfo()) {
            const std::string text = reportText(m_reportLines);
            // The clipboard may be held by another program for a moment: five tries.
            bool copied = false;
            for (int attempt = 0; attempt < 5 && !copied; ++attempt) {
                if (attempt > 0)
                    DoWaitNoSpeed(Config().ClipDelay);
                platform::clipboard().setUnicodeText(text);
                copied = platform::clipboard().unicodeText() == text;
            }
            if (!copied) {
                std::string busy = "Cannot open the clipboard.\r\nAnother program may have it locked.";
                if (!savedCopyPath().empty())
                    busy += "\r\n\r\nThe report has been saved in " + savedCopyPath() +
                            "; paste its text into the web page instead.";
                showBox(this, busy, "Sending report using bugreport web page", mb::Ok | mb::IconWarning);
            }
            setStayOnTop(false);
            QString product = QString::fromStdString(m_applicationName);
            product.replace(
                QRegularExpression(u"Zentrik Editor"_qs, QRegularExpression::CaseInsensitiveOption),
                u"Zentrik"_qs);
            product.replace(
                QRegularExpression(u"Zentrik Player"_qs, QRegularExpression::CaseInsensitiveOption),
                u"Zentrik"_qs);
            platform::launcher().shellOpen(kBugReportPage, {}, {});
            showBox(this,
                    "The crash report has been copied to the clipboard. In a\r\n"
                    "moment, your browser will be loaded with the Bug Report\r\n"
                    "web page. Fill out the fields on this page and paste the\r\n"
                    "report into the Your Issue field. To paste, press Ctrl+V.\r\n\r\n"
                    "Be sure to select " +
                        product.toStdString() + " in the Product field.",
                    "Sending report using bugreport web page", mb::Ok | mb::IconInformation);
            result = true;
        }
    } catch (const std::exception& e) {
        showBox(this, std::string("The report could not be sent using the web page:\r\n") + e.what(), "Error",
                mb::Ok | mb::IconError);
    }
    EnableDisableRestart(true);
    return result;
}

bool TfrmFatalError::SendViaSaveFile() {
    SaveReportCopy();
    if (!ValidateInfo())
        return false;
    FileDialogRequest request;
    request.kind = FileDialogRequest::Kind::Save;
    request.title = "Save Report";
    request.filter = "Text Files (*.txt)|*.txt|All Files (*.*)|*.*";
    request.initialFolder = m_saveDialog.initialFolder;
    request.overwritePrompt = true;
    std::string fileName;
    for (;;) {
        const std::optional<std::string> chosen = ShowFileDialog(static_cast<WindowHandle>(winId()), request);
        if (!chosen)
            return false;
        m_saveDialog.fileName = *chosen;
        fileName = withTxtExtension(*chosen);
        // The dialog asked about the name chosen; the name written may be another that exists.
        std::error_code ec;
        if (fileName == *chosen || !std::filesystem::exists(fileName, ec))
            break;
        if (showBox(this, fileName + " already exists.\r\nDo you want to replace it?", "Save Report",
                    mb::YesNo | mb::IconWarning) == IDYES)
            break;
        request.initialFolder = std::filesystem::path(fileName).parent_path().string();
    }
    BuildReport();
    std::string error;
    if (!platform::writeUserFile(fileName, reportText(m_reportLines), 0644, &error)) {
        showBox(this, "The report could not be saved as " + fileName + ":\r\n" + error, "Error",
                mb::Ok | mb::IconError);
        return false;
    }
    if (auto key = platform::RegKey::open(platform::RootKey::CurrentUser, kFaultpostKey,
                                          platform::RegKey::Access::Create)) {
        key->writeString("Last Folder", std::filesystem::path(fileName).parent_path().string() + "/");
        key->flush();
    }
    return true;
}

} // namespace vx::reporter
