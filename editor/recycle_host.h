#pragma once
// What the recycle-bin view asks of the main window it is docked in. The shell implements it; the view
// never sees the main window's class.

#include "platform/win_types.h"
#include "store/config_rec.h"
#include "store/hook_share.h"

#include <QString>

#include <array>
#include <cstdint>

namespace vx {

class MacroFile;

class RecycleHost {
public:
    virtual ~RecycleHost() = default;

    virtual HookShare& share() = 0;
    virtual ConfigRec& config() = 0;
    virtual MacroFile& macroFile() = 0;
    // The owner of the view's message boxes.
    virtual WindowHandle mainWindow() const = 0;

    // Every change of the file goes between these two, as the main window's own changes do: FileInUse
    // true means the change must not start (the user was told); ReleaseSyncFile after each FileInUse
    // that answered false, with 1 when the file was changed.
    virtual bool FileInUse() = 0;
    virtual void ReleaseSyncFile(std::uint32_t count) = 0;
    // Opens the current macro file again, so the index holds what the file now holds.
    virtual bool reopenCurrentFile() = 0;
    // Rebuilds the schedule table.
    virtual void CheckAndSetTime() = 0;
    // Refills the main window's macro list (hidden while the view is docked).
    virtual void FillList() = 0;

    // The status bar's count of macros.
    virtual void showMacroCountText(const QString& text) = 0;
    // The side bar's recycle-bin item: the full or the empty bin.
    virtual void showRecycleBinFull(bool full) = 0;
    // The widths of the macro list's three columns, which the view takes over while it is docked.
    virtual std::array<int, 3> listColumnWidths() const = 0;
    virtual void setListColumnWidths(const std::array<int, 3>& widths) = 0;

    // True while an activation key is chosen: the main window can hide.
    virtual bool activationKeySet() const = 0;
    virtual void hideMainWindow() = 0;
    virtual void terminate() = 0;
    // Closes the view and shows the macro list, after the view's own event has returned.
    virtual void explorerLater() = 0;
};

} // namespace vx
