#pragma once
// The size/position command's dialog: a new size, a new place, or both, for a window named by a part
// of its title.

#include "editor/command_dialog.h"

#include <memory>

namespace Ui {
class TDoSizeIt;
}

namespace vx {

extern bool DoSizeItOpen;

class TDoSizeIt : public CommandDialog {
    Q_OBJECT

public:
    explicit TDoSizeIt(QWidget* parent = nullptr);
    ~TDoSizeIt() override;

protected:
    TagResult buildResult() override;
    QWidget* fieldWidget(TagField field) override;

private:
    void CheckClick();

    std::unique_ptr<Ui::TDoSizeIt> m_ui;
};

} // namespace vx
