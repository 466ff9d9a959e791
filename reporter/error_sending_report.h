#pragma once
// "Error Sending Report": why a mail did not go, where the saved copy of the report is, and the other
// ways to send it.

#include <QDialog>

#include <memory>
#include <string>

namespace Ui {
class TfrmErrorSendingReport;
}

namespace vx::reporter {

class TfrmErrorSendingReport : public QDialog {
    Q_OBJECT

public:
    explicit TfrmErrorSendingReport(QWidget* parent = nullptr);
    ~TfrmErrorSendingReport() override;

    // Set before the dialog is shown. SavedCopy is empty when no copy of this report was written.
    std::string ErrorText;
    bool AuthenticationFailed = false;
    std::string SavedCopy;

    void btnPreferencesClick();
    void lblSendWebLinkClick();
    void lblSendEmailLinkClick();
    QString memoText() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fitMemo();

    std::unique_ptr<Ui::TfrmErrorSendingReport> ui;
};

} // namespace vx::reporter
