#include "reporter/mail_client.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QStandardPaths>

namespace vx::reporter {

namespace {

class DesktopMailClient final : public MailClient {
public:
    bool compose(const ComposedMail& mail) override {
        const QString program = QStandardPaths::findExecutable(u"xdg-email"_qs);
        if (program.isEmpty())
            return false;
        QString body = QString::fromStdString(mail.body);
        body.replace(u"\r\n"_qs, u"\n"_qs);
        QProcess process;
        process.setProgram(program);
        process.setArguments({u"--utf8"_qs, u"--subject"_qs, QString::fromStdString(mail.subject),
                              u"--body"_qs, body, QString::fromStdString(mail.toAddress)});
        process.setStandardInputFile(QProcess::nullDevice());
        process.start();
        if (!process.waitForStarted(10000))
            return false;
        // It hands the message to the mail program and ends; the window keeps painting meanwhile.
        QDeadlineTimer deadline(60000);
        while (!process.waitForFinished(50)) {
            if (process.state() == QProcess::NotRunning)
                break;
            if (deadline.hasExpired()) {
                process.kill();
                process.waitForFinished(1000);
                return false;
            }
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        }
        return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    }
};

MailClient* gInstalled = nullptr;

} // namespace

MailClient& mailClient() {
    static DesktopMailClient desktop;
    return gInstalled ? *gInstalled : desktop;
}

void installMailClient(MailClient* client) {
    gInstalled = client;
}

} // namespace vx::reporter
