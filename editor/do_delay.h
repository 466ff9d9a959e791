#pragma once
// The delay dialog, in two modes: "Set Delay" writes a delay in seconds; "Alt Keypad Sequence" (opened
// by the symbol dialog) writes an Alt + keypad code.

#include "editor/command_dialog.h"

#include <memory>

namespace Ui {
class TDoDelay;
}

namespace vx {

extern bool DoDelayOpen;

class TDoDelay : public CommandDialog {
    Q_OBJECT

public:
    enum Mode { DelayMode = 1, AltKeypadMode = 3 };
    explicit TDoDelay(int mode, QWidget* parent = nullptr);
    ~TDoDelay() override;

    int mode() const { return m_mode; }

protected:
    TagResult buildResult() override;
    QWidget* fieldWidget(TagField field) override;

private:
    std::unique_ptr<Ui::TDoDelay> m_ui;
    int m_mode;
};

} // namespace vx
