#pragma once
// Faultpost's report window: opened after a crash with the crash report file, it counts the report,
// lets the user add comments, choose how to send it and how to restart the program, sends it (report
// delivery), and restarts the program and closes itself on its timers (restart and close countdowns).

#include "appkit/version_info.h"
#include "reporter/configs.h"
#include "reporter/method_names.h"
#include "reporter/report_file.h"

#include <QDialog>
#include <QTimer>

#include <memory>
#include <string>
#include <vector>

class QComboBox;

namespace Ui {
class TfrmFatalError;
}

namespace vx::reporter {

struct ReportArguments {
    std::string applicationName; // 1: the failed program's title
    std::string registryKey;     // 2: the key of the report counter, under HKEY_CURRENT_USER
    std::string reportFile;      // 3
    std::vector<std::string> extra;
};

class TfrmFatalError : public QDialog {
    Q_OBJECT

public:
    explicit TfrmFatalError(ReportArguments arguments, QWidget* parent = nullptr);
    ~TfrmFatalError() override;

    // --- start and window (report window)
    void FormCreate();
    void FormShow();
    // The message about a report that could not be read whole; the countdown waits meanwhile.
    void ShowReportProblem();
    void FormActivate();
    void LoadReportInfo();
    void NextReportNumber();
    void ApplyConfig();
    void LoadReportMethods();
    void LoadRestartMethods();
    bool DspRestartIndicator() const;
    void EnableDisable();
    void btnReportClick();
    void btnViewReportClick();
    void btnRestartClick();
    void btnCloseClick();
    void btnPreferencesClick();
    void cboxReportMethodChange();
    void cboxReportMethodDropDown();
    void cboxReportMethodCloseUp();
    void mmStepsKeyPress(int key);
    void mmStepsChange();
    void lblPrivacyPolicyClick();

    // --- report text
    void BuildReport();
    bool ValidateInfo();
    // False when no copy of this report was written.
    bool SaveReportCopy();

    // --- delivery
    void SendReport();
    bool SendViaEmailClient();
    bool SendViaSMTPServer();
    bool SendViaWebPage();
    bool SendViaSaveFile();
    bool SMTPSettingsValid() const;
    bool WarnSMTPSettings();
    bool SendTheReport();
    void DoWaitNoSpeed(int milliseconds);

    // --- restart and close timers
    void ResetRestartIndicator(bool first);
    void EnableDisableRestart(bool allowed);
    void DelayTimerTimer();
    void RestartTimerTimer();
    void UpdateRestartIndicator();
    void DelayCloseFaultpost();
    void RestartProgram();
    bool IsOtherReportWindowOpen();

    // State, for the window's own parts and the tests.
    const std::vector<std::string>& reportLines() const { return m_reportLines; }
    int reportNumber() const { return m_reportNumber; }
    const std::string& reportFolder() const { return m_reportFolder; }
    const std::string& extraLines() const { return m_extraLines; }
    const ReportInfo& report() const { return m_info; }
    bool restarted() const { return m_restarted; }
    bool closing() const { return m_closing; }
    bool automaticSend() const { return m_automaticSend; }
    bool lastSendSucceeded() const { return m_lastSendSucceeded; }
    int countdown() const { return m_countdown; }
    QTimer& delayTimer() { return DelayTimer; }
    QTimer& restartTimer() { return RestartTimer; }
    // The delays in force: built-in values or the administrator's overrides.
    int firstWaitDelay() const { return m_firstWaitDelay; }
    int waitDelay() const { return m_waitDelay; }
    int restartDelay() const { return m_restartDelay; }
    int closeDelay() const { return m_closeDelay; }

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int reportMethod() const;
    int restartMethod() const;
    void selectIndex(QComboBox* box, int index);
    // The saved copy's path as text to show, when a copy of this report's current text was written;
    // else empty.
    std::string savedCopyPath() const;
    void showSendingError(const std::string& errorText, bool authenticationFailed);
    void setStayOnTop(bool on);

    std::unique_ptr<Ui::TfrmFatalError> ui;
    ReportArguments m_arguments;
    TVersionInfo VersionInfo;
    QTimer RestartTimer;
    QTimer DelayTimer;
    SaveDialogState m_saveDialog;

    std::string m_reportFile;
    std::string m_programPath;
    std::string m_restartParameters;
    int m_countdown = 0;
    bool m_countdownAllowed = true;
    bool m_automaticSend = false;
    bool m_restarted = false;
    std::vector<std::string> m_reportLines;
    bool m_closing = false;
    bool m_soundPlayed = false;
    double m_heightRatio = 1.0;
    bool m_lastSendSucceeded = false;
    std::string m_registryKey;
    std::string m_applicationName;
    ReportInfo m_info;
    bool m_reportExists = false;
    std::string m_reportProblem; // what the report's message says; empty for a report read whole
    std::string m_extraLines;
    std::string m_reportFolder;
    int m_reportNumber = 0;
    std::string m_mailAgent;
    bool m_copyCurrent = false;
    bool m_copyWritten = false;
    bool m_shown = false;
    bool m_changingFlags = false;

    int m_firstWaitDelay = 5000;
    int m_waitDelay = 10000;
    int m_restartDelay = 200;
    int m_closeDelay = 200;
};

// The report number under the key (HKEY_CURRENT_USER): the stored "Report Number" (1 when missing or
// below 1), with the next one stored at once, under the hive's lock; past 2^31-1 the count starts at 1
// again. 0 when the key cannot be opened or written.
int takeReportNumber(std::string_view keyPath);

// faultpost's own folder, ending with "/".
std::string ownFolder();

} // namespace vx::reporter
