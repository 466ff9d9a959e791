// The report window's countdowns: the wait before a restart countdown, the restart countdown with its
// progress bar, the close countdown after an automatic send, and the restart itself.

#include "reporter/fatal_error_form.h"

#include "platform/launcher.h"
#include "platform/text_codec.h"
#include "platform/window_system.h"
#include "ui_fatal_error_form.h"

#include <QRegularExpression>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

namespace vx::reporter {

namespace {

bool isExecutableFile(const std::string& path) {
    struct stat st {};
    return !path.empty() && path.front() == '/' && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           access(path.c_str(), X_OK) == 0;
}

QString withoutEditions(QString title) {
    title.replace(QRegularExpression(u"Zentrik Editor"_qs, QRegularExpression::CaseInsensitiveOption),
                  u"Zentrik"_qs);
    title.replace(QRegularExpression(u"Zentrik Player"_qs, QRegularExpression::CaseInsensitiveOption),
                  u"Zentrik"_qs);
    return title;
}

} // namespace

void TfrmFatalError::ResetRestartIndicator(bool first) {
    if (m_closing)
        return;
    if (DspRestartIndicator() && m_countdownAllowed) {
        m_countdown = m_restartDelay;
        ui->ProgressBar1->setRange(0, m_restartDelay);
        ui->ProgressBar1->setValue(0);
        RestartTimer.stop();
        DelayTimer.stop();
        DelayTimer.setInterval(first ? m_firstWaitDelay : m_waitDelay);
        DelayTimer.start();
    } else {
        RestartTimer.stop();
        DelayTimer.stop();
    }
    ui->lblRestarting->hide();
    ui->ProgressBar1->hide();
    EnableDisable();
}

void TfrmFatalError::EnableDisableRestart(bool allowed) {
    m_countdownAllowed = allowed;
    ResetRestartIndicator(false);
}

void TfrmFatalError::DelayTimerTimer() {
    DelayTimer.stop();
    RestartTimer.start();
    ui->lblRestarting->clear();
    ui->lblRestarting->show();
    ui->ProgressBar1->show();
}

void TfrmFatalError::RestartTimerTimer() {
    ui->ProgressBar1->setValue(ui->ProgressBar1->value() + 1);
    --m_countdown;
    if (m_countdown > 0) {
        UpdateRestartIndicator();
        return;
    }
    if (m_closing) {
        RestartTimer.stop();
        DelayTimer.stop();
        ui->lblRestarting->hide();
        ui->ProgressBar1->hide();
        done(QDialog::Accepted);
        return;
    }
    RestartTimer.stop();
    if (restartMethod() == 3) {
        m_automaticSend = true;
        SendReport();
    }
    RestartProgram();
    DelayCloseFaultpost();
}

void TfrmFatalError::DelayCloseFaultpost() {
    m_closing = true;
    ui->lblRestarting->show();
    ui->ProgressBar1->show();
    m_countdown = m_closeDelay;
    ui->ProgressBar1->setRange(0, m_closeDelay);
    ui->ProgressBar1->setValue(0);
    RestartTimer.start();
}

void TfrmFatalError::UpdateRestartIndicator() {
    const QString seconds = QString::number(m_countdown / 10);
    QString text;
    if (m_closing) {
        text = u"Faultpost will close in "_qs + seconds + u" seconds"_qs;
        if (m_automaticSend) {
            QFont font = ui->lblRestarting->font();
            QPalette palette = ui->lblRestarting->palette();
            if (m_lastSendSucceeded) {
                font.setBold(false);
                palette.setColor(QPalette::WindowText, palette.color(QPalette::Active, QPalette::Text));
            } else {
                text = u"Attempt to send report Failed - "_qs + text;
                font.setBold(true);
                palette.setColor(QPalette::WindowText, Qt::red);
            }
            ui->lblRestarting->setFont(font);
            ui->lblRestarting->setPalette(palette);
        }
    } else {
        text = QString::fromStdString(m_applicationName) + u" will restart in "_qs + seconds + u" seconds"_qs;
        if (restartMethod() == 3)
            text = u"The report will be sent and "_qs + text;
    }
    ui->lblRestarting->setText(text);
}

void TfrmFatalError::RestartProgram() {
    if (m_restarted)
        return;
    // Only a program file, named by its full path, is started: never whatever else the report names.
    if (!IsOtherReportWindowOpen() && isExecutableFile(m_programPath)) {
        const std::string folder = std::filesystem::path(m_programPath).parent_path().string();
        platform::launcher().startProgram(m_programPath, restartArguments(m_restartParameters), folder);
    }
    m_restarted = true;
}

bool TfrmFatalError::IsOtherReportWindowOpen() {
    const QString key =
        withoutEditions((u"Fatal Error: "_qs + QString::fromStdString(m_applicationName)).toUpper());
    platform::WindowSystem& windows = platform::windowSystem();
    const auto own = static_cast<WindowHandle>(winId());
    for (const WindowHandle window : windows.topLevelWindows()) {
        if (window == own || !(windows.isVisible(window) || windows.isMinimized(window)))
            continue;
        const std::string title = windows.windowText(window, 500);
        if (title.empty())
            continue;
        if (withoutEditions(fromCp1252(title).toUpper()).contains(key))
            return true;
    }
    return false;
}

} // namespace vx::reporter
