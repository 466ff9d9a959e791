#pragma once
// The schedule frame: the panel of controls through which the user edits the schedule of a timed macro.
// It always works on the main window's current macro: LoadSchedule fills it from that record,
// SaveSchedule writes the record's schedule block (never its hot-key code; writing the record into the
// macro file is the host's business). Hosted by the schedule dialog, the hot-key picker and the copy and
// move dialog.

#include "store/macro_record.h"

#include <QWidget>

#include <array>
#include <memory>
#include <string_view>

class QCheckBox;
class QTimeEdit;

namespace Ui {
class TfrmeSchedule;
}

namespace vx {

class TfrmeSchedule : public QWidget {
    Q_OBJECT

public:
    explicit TfrmeSchedule(QWidget* parent = nullptr);
    ~TfrmeSchedule() override;

    // The record the frame loads from and saves into; it must outlive the frame's use of it.
    void setCurrentMacro(MacroRecord* record) { m_record = record; }

    // The host's client height when it was created divided by the one it was designed with; it scales the
    // frame's margins. 0 leaves the frame without a bottom margin.
    void setScale(double scale);
    double scale() const { return Scale; }

    // Fills the controls from the current macro; a macro that is not timed opens on Daily.
    void LoadSchedule();
    // Writes the controls into the current macro's schedule block.
    void SaveSchedule();
    // False, after telling the user, when the chosen schedule cannot run (Other with no interval).
    bool CheckSchedule();

    // The help topic of the chosen kind; empty when no kind is chosen.
    std::string_view helpTopic() const;

private:
    int chosenKind() const; // the ScheduleKind of the first checked kind button; -1 when none
    void StartupClick();
    void cbxIndefiniteClick();
    void rbtnMOp1Click();
    void rbtnDOp1Click();
    void dtSTimeChange(QTimeEdit* picker);
    void loadKindControls(const MacroRecord& record);
    void saveStartDay();

    std::unique_ptr<Ui::TfrmeSchedule> m_ui;
    // The weekday boxes of the At Startup, Daily and Load File panels, Sunday first.
    std::array<QCheckBox*, 7> m_startupDays{}, m_dailyDays{}, m_loadDays{};
    MacroRecord* m_record = nullptr;
    double Scale = 0.0;
};

} // namespace vx
