#pragma once
// The hot keys the desktop keeps: combinations other programs hold for themselves (a window manager's
// desktop switching, a launcher's key), so that a macro on one never plays.

#include "store/hook_share.h"
#include "store/hot_keys.h"

namespace vx {

// The codes the desktop holds now. For the codes the hook library takes for the program, what it reported
// of them (refusedToHook): a test grab of one would meet the hook's own grab. Every other code's
// combination is tried on the spot.
HotKeySet desktopHotKeys(const HookShare& share, const HotKeySet& refusedToHook);

} // namespace vx
