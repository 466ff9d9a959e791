#pragma once
// What the macro editor asks of the main window it is docked in. The shell implements it; the editor
// never sees the main window's class.

#include "platform/win_types.h"
#include "store/config_rec.h"
#include "store/hook_share.h"
#include "store/macro_record.h"

#include <QString>

#include <cstdint>

class QWidget;

namespace vx {

class EditorHost {
public:
    virtual ~EditorHost() = default;

    // The main window's current macro: the record the editor edits.
    virtual MacroRecord& currentMacro() = 0;
    virtual HookShare& share() = 0;
    virtual ConfigRec& config() = 0;
    // The owner of the editor's dialogs and message boxes.
    virtual QWidget* ownerWidget() = 0;
    virtual WindowHandle mainWindow() const = 0;

    // Writes the record into the current macro file (-1 appends at MacroCount, which the caller has
    // raised); false when it failed, after the user was told.
    virtual bool WriteMacro(int slot, const MacroRecord& record) = 0;
    virtual void FillList() = 0;
    // The list row (from 0) that shows the slot; -1 when none does.
    virtual int rowOfSlot(int slot) const = 0;
    // The command state for a list row, counted from 1.
    virtual void CheckTimeItem(int row) = 0;
    // Rebuilds the schedule table.
    virtual void CheckAndSetTime() = 0;
    virtual void DoCaption() = 0;
    // The second panel of the status bar.
    virtual void setStatusPanel(const QString& text) = 0;
    // Ends the editor's claim on a shared macro file: count 1 when the editor wrote to it, else 0.
    virtual void ReleaseSyncFile(std::uint32_t count) = 0;
    virtual void HookTheKeyboard() = 0;
    virtual void UnHookTheKeyboard() = 0;

    virtual bool browseMode() const = 0;
    // True while an activation key is chosen: the main window can hide.
    virtual bool activationKeySet() const = 0;
    virtual void hideMainWindow() = 0;
    virtual void terminate() = 0;

    // The views a docked view's own buttons switch to. They free the view that asks, so they run
    // deferred, after the view's event has returned.
    enum class Switch { Explorer, RecycleBin, Capture };
    virtual void switchLater(Switch to) = 0;
    // Takes the editor away now, as the switch to the explorer does (its close question first).
    virtual void closeEditor() = 0;
    // False while the main window offers no such view or road yet.
    virtual bool canSwitch(Switch to) const = 0;
};

} // namespace vx
