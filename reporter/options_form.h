#pragma once
// Faultpost's preferences: four pages (Delays, Dialogs, Email Settings, Miscellaneous) over the settings
// record. Apply and OK check every field before they store any, then save the settings.

#include <QDialog>

#include <memory>

namespace Ui {
class TfrmOptions;
}

namespace vx::reporter {

class TfrmOptions : public QDialog {
    Q_OBJECT

public:
    explicit TfrmOptions(QWidget* parent = nullptr);
    ~TfrmOptions() override;

    int currentPage() const { return m_page; }
    void showPage(int page);
    void lbxOptionsClick(int page);
    void cbxSMTPAuthReqClick();
    void cboxReportMethodChange();
    // False (and the record unchanged) when a field does not hold a valid value.
    bool btnApplyClick();
    void btnOKClick();
    void btnDefsClick();
    void btnHelpClick();

private:
    void loadControls();
    void fillRestartMethods();

    std::unique_ptr<Ui::TfrmOptions> ui;
    int m_page = -1;
};

} // namespace vx::reporter
