#pragma once
// The keystroke speed command's dialog: milliseconds to wait before each key.

#include "editor/command_dialog.h"

#include <memory>

namespace Ui {
class TDoSpeed;
}

namespace vx {

extern bool DoSpeedOpen;

class TDoSpeed : public CommandDialog {
    Q_OBJECT

public:
    explicit TDoSpeed(QWidget* parent = nullptr);
    ~TDoSpeed() override;

protected:
    TagResult buildResult() override;
    QWidget* fieldWidget(TagField field) override;

private:
    std::unique_ptr<Ui::TDoSpeed> m_ui;
};

} // namespace vx
