#pragma once
// The hot-key picker of a new macro: the user picks the key (or "Timed Macro" with its schedule) and
// goes on to the editor ("Enter Keystrokes") or records the macro from the keyboard ("Capture
// Keystrokes"). The choice is left in the main window's current macro.

#include "appkit/open_windows.h"
#include "editor/hot_key_picker.h"

#include <memory>

namespace Ui {
class TAddNewHotKey;
}

namespace vx {

extern bool AddHotKeyDialogOpen;

class TAddNewHotKey : public HotKeyPicker {
    Q_OBJECT

public:
    TAddNewHotKey(HookShare& share, ConfigRec& config, MacroRecord& current, PickerHost& host,
                  QWidget* parent = nullptr);
    ~TAddNewHotKey() override;

    // Set by the opener before showing.
    std::uint32_t NewSlot = 0;
    bool AllowEnter = true;
    bool AllowCapture = true;
    // Read back by the opener.
    bool CaptureExisting = false;
    bool Accepted = false; // the user went on with "Enter Keystrokes"
    bool CaptureCountRaised = false;
    bool CaptureChosen = false; // the capture dialog was opened (it answers for the claim on the file)

protected:
    void showEvent(QShowEvent* event) override;
    void keyChosen(bool pressed) override;

private:
    void CheckForGlobals();
    void TimedMacroClick();
    void DoModify();
    void DoCapture();

    std::unique_ptr<Ui::TAddNewHotKey> m_ui;
    OpenWindowFlag m_open{this, &AddHotKeyDialogOpen};
};

} // namespace vx
