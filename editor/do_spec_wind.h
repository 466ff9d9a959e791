#pragma once
// The window of a window-specific macro, chosen through the editor's Choose Window button: a part of
// the window's title, whether the window must be the top-most one, and whether playback pauses while
// another window has the focus.

#include "editor/command_dialog.h"

#include <memory>
#include <optional>

namespace Ui {
class TDoSpecWind;
}

namespace vx {

extern bool DoSpecWindOpen;

struct SpecificWindow {
    std::string title; // Windows-1252
    bool topMostOnly = false;
    bool pauseOnFocusChange = false; // the record's front-window-only flag
};

class TDoSpecWind : public CommandDialog {
    Q_OBJECT

public:
    explicit TDoSpecWind(const SpecificWindow& current, QWidget* parent = nullptr);
    ~TDoSpecWind() override;

    // After OK: Result() is the title, trimmed (it may be empty), and these the boxes' states.
    bool TopMost() const;
    bool pauseOnFocusChange() const;

protected:
    TagResult buildResult() override;

private:
    std::unique_ptr<Ui::TDoSpecWind> m_ui;
};

// Runs the dialog owned by the window on the current values; the dialog's values when it closed with
// OK and a title that is not empty, else nothing (the caller keeps what it had).
std::optional<SpecificWindow> chooseSpecificWindow(QWidget* owner, const SpecificWindow& current);

} // namespace vx
