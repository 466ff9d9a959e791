#pragma once
// The swap command's dialog: another macro file becomes the current one while the macro plays.

#include "editor/command_dialog.h"

#include <memory>

namespace Ui {
class TDoSwap;
}

namespace vx {

extern bool DoSwapOpen;

class TDoSwap : public CommandDialog {
    Q_OBJECT

public:
    explicit TDoSwap(QWidget* parent = nullptr);
    ~TDoSwap() override;

protected:
    TagResult buildResult() override;
    QWidget* fieldWidget(TagField field) override;

private:
    void btnBrowseClick();

    std::unique_ptr<Ui::TDoSwap> m_ui;
};

} // namespace vx
