#pragma once
// Faultpost's information window, shown when it is started with fewer than three arguments (from
// Vexaro's "Configure Bug Reporter" entry): what faultpost is, its preferences, its help and About box,
// and the caller's pages for bug reports and feature requests. A dialog: OK is both its default and its
// cancel button (Enter and Escape close it, as its close box does).

#include <QDialog>

#include <memory>
#include <string>
#include <vector>

namespace Ui {
class TMainWin;
}

namespace vx::reporter {

class TMainWin : public QDialog {
    Q_OBJECT

public:
    // arguments: the caller's product name and web address, when given.
    explicit TMainWin(const std::vector<std::string>& arguments, QWidget* parent = nullptr);
    ~TMainWin() override;

    void FormCreate(const std::vector<std::string>& arguments);
    void FormShow();
    void FormActivate();
    void EnableDisable();
    bool ConfigurationNeeded() const;
    bool ConfigurationNeededMsg();
    void btnOKClick();
    void btnPreferencesClick();
    void mnuAboutClick();
    void mnuFaultpostHelpClick();
    void lblPrivacyPolicyClick();
    void lblReportABugClick();
    void lblRequestAFeatureClick();
    const std::string& webAddress() const { return m_webAddress; }

    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    std::unique_ptr<Ui::TMainWin> ui;
    std::string m_callerName;
    std::string m_webAddress;
    double m_heightRatio = 1.0;
    bool m_activatedOnce = false;
};

// The caller's page: its web address and the page name, joined by one "/".
std::string webPage(std::string_view address, std::string_view page);

} // namespace vx::reporter
