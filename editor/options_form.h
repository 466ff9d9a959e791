#pragma once
// The program's preferences: seven pages over the settings record, the start at log-in and the
// getting-started guide's flag. OK and Apply store them, save the settings and hand them to the main
// window, which applies what it shows; Cancel keeps what was last applied.

#include "appkit/open_windows.h"
#include "store/config_rec.h"

#include <QDialog>

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

namespace Ui {
// The form's own name is taken by faultpost's preferences, which share the program's libraries.
class TfrmProgramOptions;
} // namespace Ui

namespace vx {

// The value of a number field: leading blanks skipped, then the leading digits (0 when there are none),
// no more than the setting can hold.
std::uint32_t leadingNumber(std::string_view text, std::uint32_t maximum);

class TfrmOptions : public QDialog {
    Q_OBJECT

public:
    enum Page { Activation, Appearance, Dialogs, Miscellaneous, Network, Scheduler, Startup };

    // `applied` runs after every save, for the main window to take up the new settings.
    TfrmOptions(ConfigRec& config, std::function<void()> applied, QWidget* parent = nullptr);
    ~TfrmOptions() override;

    // Closes and gives the keyboard back to the window it was opened from.
    void done(int result) override;

    int currentPage() const { return m_page; }
    void lbxOptionsClick();
    // False, and nothing stored, when the abort and pause keys are the same.
    bool btnApplyClick();
    void btnOKClick();
    void btnDefsClick();
    void btnHelpClick();
    void cmbxBreakChange();
    void cbxSysTrayClick();
    void rbtnNoneClick();
    void cbxFileLockClick();
    void cbxTextDelayClick();
    void btnBrowseClick();
    void btnTestClick();
    // The two start-up boxes: with an activation key at most one of them may be on.
    void startupBoxesRule();

private:
    void FormCreate();
    void showPage(int page);
    void loadControls();
    void setDefaults(int page);
    // Unchecks a start-up box that the rule disabled.
    void clearDisabledStartupBox();
    int programHotKey() const;
    void setProgramHotKey(int value);
    bool keysDiffer() const;

    std::unique_ptr<Ui::TfrmProgramOptions> ui;
    ConfigRec& m_config;
    std::function<void()> m_applied;
    int m_page = -1;
    OpenWindowFlag m_open{this};
};

} // namespace vx
