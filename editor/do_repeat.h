#pragma once
// The repeat command's dialog: the start of a repeat with its count, its end, or a counter of the
// current pass with its width.

#include "editor/command_dialog.h"

#include <memory>

namespace Ui {
class TDoRepeat;
}

namespace vx {

extern bool DoRepeatOpen;

class TDoRepeat : public CommandDialog {
    Q_OBJECT

public:
    explicit TDoRepeat(QWidget* parent = nullptr);
    ~TDoRepeat() override;

protected:
    TagResult buildResult() override;
    QWidget* fieldWidget(TagField field) override;

private:
    RepeatChoice choice() const;
    void ChoiceClick();

    std::unique_ptr<Ui::TDoRepeat> m_ui;
};

} // namespace vx
