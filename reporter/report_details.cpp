#include "reporter/report_details.h"

#include "ui_report_details.h"

namespace vx::reporter {

TfrmReportDetails::TfrmReportDetails(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmReportDetails>()) {
    ui->setupUi(this);
}

TfrmReportDetails::~TfrmReportDetails() = default;

void TfrmReportDetails::setLines(const std::vector<std::string>& lines) {
    QStringList text;
    for (const std::string& line : lines)
        text << QString::fromStdString(line).replace(u"\r\n"_qs, u"\n"_qs);
    ui->mmDetails->setPlainText(text.join(u'\n'));
}

QString TfrmReportDetails::text() const {
    return ui->mmDetails->toPlainText();
}

} // namespace vx::reporter
