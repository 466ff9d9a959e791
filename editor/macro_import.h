#pragma once
// "Import Macros": lists the macros of another macro file (of the current format or the older one, as
// its first bytes say), and appends those the user picks to the current file. A global hot key that the
// current file or an earlier pick already has is refused, the file keeps to its 500 macros, and imported
// macros come without a category. The caller holds the network claim on the current file meanwhile and
// shows the file anew afterwards.

#include "appkit/open_windows.h"
#include "store/config_rec.h"
#include "store/hook_share.h"
#include "store/macro_transfer.h"

#include <QDialog>

#include <memory>

namespace Ui {
class TMyImport;
}

namespace vx {

class MacroFile;

class TMyImport : public QDialog {
    Q_OBJECT

public:
    // The shared block, the settings and the current macro file stay the caller's and outlive the dialog.
    TMyImport(HookShare& share, ConfigRec& config, MacroFile& file, QWidget* parent = nullptr);
    ~TMyImport() override;

    // Closes and gives the keyboard back to the window it was opened from.
    void done(int result) override;

    void FormShow();
    void OpenFileClick();
    void OkClick();
    void SelectAllClick();
    void ClearClick();
    void Button1Click();
    void btnHelpClick();

    // The macros appended to the current file.
    int imported() const { return m_imported; }

private:
    void listFile(const std::string& fileName);
    void importFile();
    void enableButtons(bool listed);
    WindowHandle ownHandle();

    std::unique_ptr<Ui::TMyImport> ui;
    HookShare& m_share;
    ConfigRec& m_config;
    MacroFile& m_file;
    std::string m_fileName;
    ImportListing m_listing;
    int m_imported = 0;
    OpenWindowFlag m_open{this};
};

} // namespace vx
