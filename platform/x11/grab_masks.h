#pragma once
// The X modifier masks of a passive grab on the root window: the bits behind Ctrl, Alt, Shift and the
// Windows key on this keyboard, and every combination of the lock keys' bits (Caps Lock, Num Lock and,
// when it has a bit of its own, Scroll Lock), so a combination is held whatever the lock keys are. The hook
// library's grabs and the program's test of what other programs hold read them alike, so both try exactly
// the same grabs.

#include <X11/Xlib.h>

#include <vector>

namespace vx::platform::x11 {

struct GrabMasks {
    unsigned alt = Mod1Mask, win = Mod4Mask;
    std::vector<unsigned> lockVariants{0};

    static GrabMasks read(Display* display);
    // The mask of a combination, without lock bits.
    unsigned of(bool ctrl, bool alt, bool shift, bool win) const;
};

} // namespace vx::platform::x11
