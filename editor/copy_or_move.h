#pragma once
// The hot-key picker of a copy or a move: the user picks the key the copy gets, or the key the macro
// moves to (or "Timed Macro" with its schedule). The choice is left in the main window's current macro;
// in copy mode OK also raises the macro count for the copy the opener appends.

#include "appkit/open_windows.h"
#include "editor/hot_key_picker.h"

#include <memory>

namespace Ui {
class TCopyOrMove;
}

namespace vx {

extern bool CopyMoveDialogOpen;

class TCopyOrMove : public HotKeyPicker {
    Q_OBJECT

public:
    TCopyOrMove(HookShare& share, ConfigRec& config, MacroRecord& current, PickerHost& host,
                QWidget* parent = nullptr);
    ~TCopyOrMove() override;

    // Set by the opener: false copy, true move.
    bool MoveMode = false;
    // Read back by the opener.
    bool Accepted = false;

protected:
    void showEvent(QShowEvent* event) override;
    void keyChosen(bool) override {}

private:
    void TimedMacroClick();
    void OkButtonClick();

    std::unique_ptr<Ui::TCopyOrMove> m_ui;
    OpenWindowFlag m_open{this, &CopyMoveDialogOpen};
};

} // namespace vx
