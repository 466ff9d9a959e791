#pragma once
// What passive grabs on the root window share, in the hook library's grabs and in the program's test of
// what other programs hold, so both try exactly the same grabs: the X modifier masks of a combination
// (the bits behind Ctrl, Alt, Shift and the Windows key on this keyboard, and every combination of the
// lock keys' bits, so a combination is held whatever the lock keys are), and which grabs of a batch
// another client refused, all told by one sync.

#include "platform/x11/x11_display.h"

#include <X11/Xlib.h>

#include <span>
#include <vector>

namespace vx::platform::x11 {

struct GrabMasks {
    unsigned alt = Mod1Mask, win = Mod4Mask;
    // Caps Lock, Num Lock and, when it has a bit of its own, Scroll Lock, in every combination.
    std::vector<unsigned> lockVariants{0};

    static GrabMasks read(Display* display);
    // The mask of a combination, without lock bits.
    unsigned of(bool ctrl, bool alt, bool shift, bool win) const;
};

// The serial numbers of a run of requests, first to last (NextRequest() before the first, less one after
// the last).
struct SerialRange {
    unsigned long first = 0, last = 0;
};

// After a sync, for each run of requests made since the trap began whether one of them failed.
std::vector<bool> failedRuns(ErrorTrap& trap, std::span<const SerialRange> runs);

} // namespace vx::platform::x11
