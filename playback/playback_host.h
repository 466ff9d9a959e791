#pragma once
// What a playing macro asks of the main window that owns the player. The shell implements it with real
// windows; tests implement it with a scripted fake.

#include "platform/win_types.h"
#include "store/macro_record.h"

#include <string_view>

namespace vx {

class PlaybackHost {
public:
    virtual ~PlaybackHost() = default;

    // The pause box at the given place, halting the macro: true when the user resumes, false when he
    // cancels. focusSelf: the box takes the keyboard focus.
    virtual bool ShowPauseBox(int top, int left, bool focusSelf, std::string_view message) = 0;
    // True while an activation key other than None is chosen (the main window hides itself).
    virtual bool activationKeyMode() const = 0;
    // First step of the pause aftermath: the main window made visible, and the application minimised
    // again when it was minimised before the pause box restored it.
    virtual void showMainWindow(bool minimiseApplication) = 0;
    // The screen size taken when the main window was created.
    virtual ScreenSize screenAtStart() const = 0;
    // Shows the playback state in the notification-area icon (1 = playing).
    virtual void SetTrayIcon(int playbackState) = 0;
    virtual void HookTheKeyboard() = 0;
    virtual void UnHookTheKeyboard() = 0;
    // The main window: the owner of the playback's message boxes.
    virtual WindowHandle mainWindow() const = 0;
    // A message shown on top of every window, waited for; dropped while another one shows.
    virtual void DoAMessage(std::string_view caption, std::string_view message) = 0;

    // The record of a slot of the current macro file; false when it cannot be read.
    virtual bool ReadMacro(int slot, MacroRecord& record) = 0;
    // Writes a record into the current macro file (slot -1 appends); false when it failed.
    virtual bool WriteMacro(int slot, const MacroRecord& record) = 0;
    // In network mode, reloads the shared macro file when another user changed it since the last
    // load; true when it did (the hot key that asked is then dropped).
    virtual bool networkReloadIfChanged() = 0;
    // How many dialogs the program has shown so far: a hot key whose start showed one (a notice about the
    // shared file, an unreadable record) gives its window the keys back before the macro types.
    virtual unsigned dialogsShown() const = 0;
    // Makes another macro file current, as the swap command asks: false (and the former file stays
    // current) when it does not open.
    virtual bool SwapMacroFile(std::string_view fileName) = 0;
    // Tells the pause box on screen to resume its macro.
    virtual void resumePauseBox() = 0;
    // What the main window does when a capture into a slot has ended: it comes to the front, ends the
    // capture state, gives the claim on a shared file back, tells the user (when saved) and selects the
    // slot's row. saved: false when the record could not be read or written (the user was told).
    virtual void captureFinished(int slot, bool saved) = 0;
};

} // namespace vx
