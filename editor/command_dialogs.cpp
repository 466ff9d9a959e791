#include "editor/command_dialogs.h"

#include "editor/date_or_time.h"
#include "editor/do_active.h"
#include "editor/do_delay.h"
#include "editor/do_key_up_down.h"
#include "editor/do_pause_pos.h"
#include "editor/do_remark.h"
#include "editor/do_repeat.h"
#include "editor/do_size_it.h"
#include "editor/do_sound.h"
#include "editor/do_speed.h"
#include "editor/do_swap.h"
#include "editor/do_text_insert.h"
#include "editor/frm_date_time.h"
#include "editor/frm_mac_run.h"
#include "editor/frm_wait.h"
#include "editor/frm_web_site.h"

namespace vx {

const std::array<std::string_view, 18> CommandNames = {"Date",
                                                       "Time",
                                                       "Delay",
                                                       "Pause",
                                                       "Repeat",
                                                       "Remark",
                                                       "Activate/Launch",
                                                       "Sound",
                                                       "Swap File",
                                                       "Load Text",
                                                       "Size / Position",
                                                       "Speed",
                                                       "Key Up / Down",
                                                       "Reset Keyboard Hooks",
                                                       "Date/Time",
                                                       "Wait",
                                                       "Web Site",
                                                       "Macro Run"};

namespace {

template <typename Dialog, typename... Args>
std::string runDialog(Args&&... args) {
    return execOwned(new Dialog(std::forward<Args>(args)...), [](const Dialog& d) { return d.Result(); });
}

} // namespace

std::string runCommandDialog(int command, QWidget* owner, const CommandDialogContext& context) {
    switch (command) {
    case CmdDate:
        return runDialog<TDateOrTime>(TDateOrTime::DateMode, context.config, owner);
    case CmdTime:
        return runDialog<TDateOrTime>(TDateOrTime::TimeMode, context.config, owner);
    case CmdDelay:
        return runDialog<TDoDelay>(TDoDelay::DelayMode, owner);
    case CmdPause:
        return runDialog<TDoPausePos>(owner);
    case CmdRepeat:
        return runDialog<TDoRepeat>(owner);
    case CmdRemark:
        return runDialog<TDoRemark>(owner);
    case CmdActivateLaunch:
        return runDialog<TDoActive>(owner);
    case CmdSound:
        return runDialog<TDoSound>(owner);
    case CmdSwapFile:
        return runDialog<TDoSwap>(owner);
    case CmdLoadText:
        return runDialog<TDoTextInsert>(owner);
    case CmdSizePosition:
        return runDialog<TDoSizeIt>(owner);
    case CmdSpeed:
        return runDialog<TDoSpeed>(owner);
    case CmdKeyUpDown: {
        auto* dialog = new TDoKeyUpDown(owner);
        dialog->FocusFirst = true;
        return execOwned(dialog, [](const TDoKeyUpDown& d) { return d.Result(); });
    }
    case CmdResetHooks:
        return "<DOHOOK>";
    case CmdDateTime:
        return runDialog<TfrmDateTime>(owner);
    case CmdWait:
        return runDialog<TfrmWait>(owner);
    case CmdWebSite:
        return runDialog<TfrmWebSite>(owner);
    case CmdMacroRun:
        return runDialog<TfrmMacRun>(context.config, context.share, owner);
    default:
        return {};
    }
}

} // namespace vx
