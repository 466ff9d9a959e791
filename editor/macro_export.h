#pragma once
// "Export Macros": the macros of the current file that are not deleted, of which the user picks some and
// saves them as a new macro file. The new file never takes the current file's place, by whatever name
// or link it is reached.

#include "appkit/open_windows.h"
#include "store/config_rec.h"
#include "store/hook_share.h"

#include <QDialog>

#include <memory>

namespace Ui {
class TMyExport;
}

namespace vx {

class MacroFile;

class TMyExport : public QDialog {
    Q_OBJECT

public:
    // The shared block, the settings and the current macro file stay the caller's and outlive the dialog.
    TMyExport(HookShare& share, ConfigRec& config, MacroFile& file, QWidget* parent = nullptr);
    ~TMyExport() override;

    // Closes and gives the keyboard back to the window it was opened from.
    void done(int result) override;

    void FormShow();
    void SaveFileClick();
    void SelectAllClick();
    void ClearClick();
    void ExitButtonClick();
    void btnHelpClick();

private:
    WindowHandle ownHandle();

    std::unique_ptr<Ui::TMyExport> ui;
    HookShare& m_share;
    ConfigRec& m_config;
    MacroFile& m_file;
    OpenWindowFlag m_open{this};
};

} // namespace vx
