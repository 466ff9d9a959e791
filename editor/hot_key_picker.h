#pragma once
// What the two hot-key pickers share (the add dialog and the copy and move dialog): the list of all
// hot keys with the number of macros that use each, reserved keys drawn in red, the entry field that
// takes a pressed combination (from the hook while the field has the focus, and from its own key and
// mouse events), the "Timed Macro" switch to the schedule frame, and the reserved-key question.
// Both work on the main window's current macro.

#include "editor/picker_host.h"
#include "platform/message_queue.h"
#include "store/config_rec.h"
#include "store/hook_share.h"
#include "store/hot_keys.h"
#include "store/macro_record.h"

#include <QDialog>

#include <array>
#include <memory>
#include <string_view>

class QCheckBox;
class QLineEdit;
class QListWidget;

namespace vx {

class TfrmeSchedule;

class HotKeyPicker : public QDialog {
    Q_OBJECT

public:
    // The codes global macros hold, filled when the dialog is shown.
    std::array<bool, kHotKeyCount> GlobalKeyUsed{};
    // The client height at creation over the height the dialog was designed with.
    double Scale = 1.0;

protected:
    struct Controls {
        QListWidget* KeyList = nullptr;
        QLineEdit* HotKeyEntry = nullptr;
        QCheckBox* TimedMacro = nullptr;
        QWidget* pnlHotKey = nullptr;
        TfrmeSchedule* frmeSched = nullptr;
    };

    HotKeyPicker(HookShare& share, ConfigRec& config, MacroRecord& current, PickerHost& host,
                 QWidget* parent);
    ~HotKeyPicker() override;

    // Called once by the dialog after its form is set up. textTop: the row text's offset from the top of
    // its row.
    void bindControls(const Controls& controls, int designHeight, int textTop);

    // Fills the list with every code and its use, and learns which codes the desktop holds now.
    void ListFill();
    // The code of the selected row; -1 when none.
    int selectedCode() const;
    // Selects a row as the user's choice: the entry shows its name and "Timed Macro" is cleared.
    void showChoice(int code);
    // The question before a reserved key is taken: true to go on. No puts the focus in the entry.
    bool confirmReserved(int code, std::string_view lineBreak);
    // Shows the schedule frame in the list's place (timed) or the list.
    void showPanels(bool timed);
    // The client height for the visible panel: its height plus a margin.
    void fitToPanel(QWidget* panel);

    // A row clicked, or a hot key pressed in the entry field (pressed is then true).
    virtual void keyChosen(bool pressed) = 0;

    void done(int result) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    HookShare& m_share;
    ConfigRec& m_config;
    MacroRecord& m_current;
    PickerHost& m_host;
    Controls m_c;

private:
    void pressedKey(int code);
    void setSecondaryWindow(bool on);

    std::unique_ptr<platform::MessageWindow> m_messages;
    HotKeySet m_desktopKeys; // held by other programs when the list was filled
    bool m_choosing = false;
};

} // namespace vx
