// The report window's report: its text, the questions about what it lacks, and its saved copies.

#include "reporter/fatal_error_form.h"

#include "reporter/report_copies.h"
#include "reporter/report_text.h"
#include "reporter/reporter_boxes.h"
#include "reporter/stored_text.h"
#include "ui_fatal_error_form.h"

namespace vx::reporter {

void TfrmFatalError::BuildReport() {
    ReportInputs in;
    in.reportNumber = m_reportNumber;
    in.info = m_info;
    in.applicationName = m_applicationName;
    in.extraLines = m_extraLines;
    const QString steps = ui->mmSteps->toPlainText();
    if (!steps.isEmpty())
        for (const QString& line : steps.split(u'\n'))
            in.steps.push_back(line.toStdString());
    in.contact = Config();
    in.productName = VersionInfo.ProductName.empty() ? kReporterProductName : VersionInfo.ProductName;
    in.versionParts[0] = VersionInfo.Major;
    in.versionParts[1] = VersionInfo.Minor;
    in.versionParts[2] = VersionInfo.Release;
    in.versionParts[3] = VersionInfo.Build;
    m_reportLines = vx::reporter::BuildReport(in);
}

bool TfrmFatalError::ValidateInfo() {
    const std::string missing = missingContact(Config());
    if (!missing.empty() && !m_automaticSend) {
        const std::string text =
            "You have not entered " + missing +
            ". Without this information\r\n"
            "we will not be able to follow up with you if we have questions about the\r\n"
            "cause of this crash nor can we notify you when the problem is resolved.\r\n\r\n"
            "Do you want to send the error report without " +
            missing + "?";
        if (showBox(this, text, "Warning: Missing Contact information", mb::YesNo | mb::IconQuestion) == IDNO)
            return false;
    }
    if (!Config().WarnWhatHappened || m_automaticSend)
        return true;
    const QString steps = ui->mmSteps->toPlainText();
    if (!steps.isEmpty() && !steps.section(u'\n', 0, 0).isEmpty())
        return true;
    const std::string text = "You have not entered the steps needed to reproduce the problem or a\r\n"
                             "description of what was happening just before the problem occurred.\r\n"
                             "Some problems cannot be fixed without this information.\r\n\r\n"
                             "Do you want to send the error report without this information?";
    return showBox(this, text, "Warning: Missing Steps to Reproduce or What was Happening",
                   mb::YesNo | mb::IconQuestion) != IDNO;
}

bool TfrmFatalError::SaveReportCopy() {
    if (m_copyCurrent)
        return m_copyWritten;
    BuildReport();
    const CopyOutcome outcome =
        saveReportCopy(m_reportFolder, m_reportLines, [this](const std::string& path) {
            return showBox(this,
                           asUtf8(path) + " is marked Read Only. Erase it anyway? (Yes is recommended.)",
                           "Warning", mb::YesNo | mb::IconWarning) == IDYES;
        });
    switch (outcome.result) {
    case CopyResult::Written:
        m_copyCurrent = true;
        m_copyWritten = true;
        return true;
    case CopyResult::Declined:
        return m_copyWritten = false;
    case CopyResult::Failed:
        // The send goes on without a copy.
        showBox(this,
                "A copy of the report could not be saved as " + asUtf8(reportCopyPath(m_reportFolder, 0)) +
                    ":\r\n" + asUtf8(outcome.error),
                "Warning", mb::Ok | mb::IconWarning);
        return m_copyWritten = false;
    }
    return false;
}

std::string TfrmFatalError::savedCopyPath() const {
    return m_copyWritten ? asUtf8(reportCopyPath(m_reportFolder, 0)) : std::string();
}

} // namespace vx::reporter
