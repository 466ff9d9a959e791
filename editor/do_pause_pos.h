#pragma once
// The pause command's dialog: where the pause box shows, its message, and whether the window below keeps the
// focus.

#include "editor/command_dialog.h"

#include <memory>

namespace Ui {
class TDoPausePos;
}

namespace vx {

extern bool DoPausePosOpen;

class TDoPausePos : public CommandDialog {
    Q_OBJECT

public:
    explicit TDoPausePos(QWidget* parent = nullptr);
    ~TDoPausePos() override;

protected:
    TagResult buildResult() override;
    QWidget* fieldWidget(TagField field) override;

private:
    std::unique_ptr<Ui::TDoPausePos> m_ui;
};

} // namespace vx
