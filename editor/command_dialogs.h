#pragma once
// The command list of the macro editor and the dialogs behind it. The editor lists CommandNames sorted
// by name and runs a command by its number, never by its position in the list.

#include <array>
#include <string>
#include <string_view>

class QWidget;

namespace vx {

struct ConfigRec;
struct HookShare;

// Command n (1..18) is element n - 1.
extern const std::array<std::string_view, 18> CommandNames;

enum EditorCommand : int {
    CmdDate = 1,
    CmdTime,
    CmdDelay,
    CmdPause,
    CmdRepeat,
    CmdRemark,
    CmdActivateLaunch,
    CmdSound,
    CmdSwapFile,
    CmdLoadText,
    CmdSizePosition,
    CmdSpeed,
    CmdKeyUpDown,
    CmdResetHooks, // inserts <DOHOOK> without a dialog
    CmdDateTime,
    CmdWait,
    CmdWebSite,
    CmdMacroRun,
};

// What some dialogs read or keep: the settings (last date and time formats, the nickname notice, the
// nicknames of all slots) and the shared block (the slot count and deletion flags).
struct CommandDialogContext {
    ConfigRec& config;
    HookShare& share;
};

// Runs the dialog of the command modally, owned by the window, and returns the text to insert
// (Windows-1252), empty when the dialog was cancelled or the command number is unknown. Command 14
// returns "<DOHOOK>" at once. The caller checks the size before inserting.
std::string runCommandDialog(int command, QWidget* owner, const CommandDialogContext& context);

} // namespace vx
