#pragma once
// The sound command's dialog: the desktop's beep, or a wave file played while the macro goes on or
// waits for its end.

#include "editor/command_dialog.h"

#include <memory>

namespace Ui {
class TDoSound;
}

namespace vx {

extern bool DoSoundOpen;

class TDoSound : public CommandDialog {
    Q_OBJECT

public:
    explicit TDoSound(QWidget* parent = nullptr);
    ~TDoSound() override;

protected:
    TagResult buildResult() override;
    QWidget* fieldWidget(TagField field) override;

private:
    void ChoiceClick();
    void btnBrowseClick();
    void btnTestClick();

    std::unique_ptr<Ui::TDoSound> m_ui;
};

} // namespace vx
