#pragma once
// The small top-most window that halts a playing macro until the user resumes or aborts it. While it
// is shown it is the hook's secondary window: a hot key pressed then comes to the box, and the paused
// macro's own hot key resumes it.

#include "platform/message_queue.h"
#include "store/hook_share.h"

#include <QDialog>

#include <memory>
#include <string>

namespace Ui {
class TPauseMacro;
}

namespace vx {

class TPauseMacro : public QDialog {
    Q_OBJECT

public:
    // What the box shows of the paused macro: its nickname, the name of its hot key (empty for a timed
    // macro) and the code that resumes it.
    struct PausedMacro {
        std::string nickname;
        std::string hotKeyName;
        int resumeCode = -1;
    };

    TPauseMacro(HookShare& share, PausedMacro macro, QWidget* parent = nullptr);
    ~TPauseMacro() override;

    void setMessage(const QString& message);
    std::uint8_t SavedSecWndOn = 0;
    std::uint32_t SavedSecWnd = 0;
    std::uint8_t Resumed = 0;
    std::uint8_t FocusSelf = 0;

    // Resumes as the user would with the button.
    void resume();

    void setVisible(bool visible) override;

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void giveFocusBelow();

    std::unique_ptr<Ui::TPauseMacro> m_ui;
    HookShare& m_share;
    PausedMacro m_macro;
    std::unique_ptr<platform::MessageWindow> m_messages;
    bool m_tookSecWnd = false;
};

} // namespace vx
