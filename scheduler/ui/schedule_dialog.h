#pragma once
// The schedule dialog: the schedule frame over OK, Cancel and Help, opened by the macro editor's Set
// Schedule button on the main window's current macro. OK checks and saves the schedule into that
// record; Cancel leaves it unchanged. ScheduleDialogOpen is set while it is shown.

#include "scheduler/ui/schedule_frame.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <string_view>

namespace Ui {
class TDoSchedule;
}

namespace vx {

extern bool ScheduleDialogOpen;

class TDoSchedule : public QDialog {
    Q_OBJECT

public:
    explicit TDoSchedule(MacroRecord& currentMacro, QWidget* parent = nullptr);
    ~TDoSchedule() override;

    TfrmeSchedule& frame();
    // Opens a topic of the help; set by the opener (the help wrapper's ShowHelpTopic).
    std::function<void(std::string_view topic)> ShowHelpTopic;

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void btnHelpClick();

    std::unique_ptr<Ui::TDoSchedule> m_ui;
    double Scale = 1.0;
};

} // namespace vx
