#pragma once
// The activate/launch command's dialog: bring a window to the front, start a program, or start it only
// when no window with the title is there yet.

#include "editor/command_dialog.h"
#include "editor/program_tag_writers.h"

#include <memory>

namespace Ui {
class TDoActive;
}

namespace vx {

extern bool DoActiveOpen;

class TDoActive : public CommandDialog {
    Q_OBJECT

public:
    explicit TDoActive(QWidget* parent = nullptr);
    ~TDoActive() override;

    // Where a program named without a folder is looked for; the process's own PATH and folder unless
    // a test sets another.
    ProgramSearch Search;

protected:
    TagResult buildResult() override;
    QWidget* fieldWidget(TagField field) override;

private:
    ActivateChoice choice() const;
    void ChoiceClick();
    void btnBrowseClick();

    std::unique_ptr<Ui::TDoActive> m_ui;
};

} // namespace vx
