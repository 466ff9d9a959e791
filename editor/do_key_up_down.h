#pragma once
// The key-state command's dialog: Ctrl, Alt, Shift or the Windows key held down or let go until the
// matching tag.

#include "editor/command_dialog.h"

#include <memory>

namespace Ui {
class TDoKeyUpDown;
}

namespace vx {

extern bool DoKeyUpDownOpen;

class TDoKeyUpDown : public CommandDialog {
    Q_OBJECT

public:
    explicit TDoKeyUpDown(QWidget* parent = nullptr);
    ~TDoKeyUpDown() override;

    // Set by the editor: the first option gets the focus when shown.
    bool FocusFirst = false;

protected:
    TagResult buildResult() override;
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<Ui::TDoKeyUpDown> m_ui;
};

} // namespace vx
