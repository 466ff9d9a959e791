#pragma once
// The dialog that starts recording keystrokes into a macro: a new macro from the hot-key picker, or the
// text of an existing one (recapture). It fills the current macro's header fields, starts the capture
// state of the shared block and gets the main window out of the way; the keys themselves arrive later
// through the hook's capture messages, until the macro's hot key is pressed again.

#include "appkit/open_windows.h"
#include "editor/picker_host.h"
#include "store/config_rec.h"
#include "store/hook_share.h"
#include "store/macro_record.h"

#include <QDialog>

#include <memory>

namespace Ui {
class TCaptureKeys;
}

namespace vx {

extern bool CaptureDialogOpen;

class TCaptureKeys : public QDialog {
    Q_OBJECT

public:
    // current: the main window's current macro, which receives the header fields. The opener has
    // claimed a shared macro file; the dialog gives the claim back when no capture starts.
    TCaptureKeys(HookShare& share, ConfigRec& config, MacroRecord& current, PickerHost& host,
                 QWidget* parent = nullptr);
    ~TCaptureKeys() override;

    // The name of the macro's hot key, shown and named in the hint.
    void setHotKeyLabel(const QString& name);

    // Set by the opener.
    std::uint32_t CaptureSlot = 0;
    bool ExistingMacro = false;
    // Read back by the opener.
    bool CountRaised = false;
    bool Started = false;

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void btnStartClick();

    std::unique_ptr<Ui::TCaptureKeys> m_ui;
    HookShare& m_share;
    ConfigRec& m_config;
    MacroRecord& m_current;
    PickerHost& m_host;
    OpenWindowFlag m_open{this, &CaptureDialogOpen};
    bool m_closed = false;
};

} // namespace vx
