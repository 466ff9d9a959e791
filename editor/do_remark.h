#pragma once
// The remark command's dialog: a comment that playback skips.

#include "editor/command_dialog.h"

#include <memory>

namespace Ui {
class TDoRemark;
}

namespace vx {

extern bool DoRemarkOpen;

class TDoRemark : public CommandDialog {
    Q_OBJECT

public:
    explicit TDoRemark(QWidget* parent = nullptr);
    ~TDoRemark() override;

protected:
    TagResult buildResult() override;
    QWidget* fieldWidget(TagField field) override;

private:
    std::unique_ptr<Ui::TDoRemark> m_ui;
};

} // namespace vx
