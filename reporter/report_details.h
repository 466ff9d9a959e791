#pragma once
// "Report Details": the report as it would be sent, read-only.

#include <QDialog>

#include <memory>
#include <string>
#include <vector>

namespace Ui {
class TfrmReportDetails;
}

namespace vx::reporter {

class TfrmReportDetails : public QDialog {
    Q_OBJECT

public:
    explicit TfrmReportDetails(QWidget* parent = nullptr);
    ~TfrmReportDetails() override;
    void setLines(const std::vector<std::string>& lines);
    QString text() const;

private:
    std::unique_ptr<Ui::TfrmReportDetails> ui;
};

} // namespace vx::reporter
