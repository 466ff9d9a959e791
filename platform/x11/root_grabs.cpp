#include "platform/x11/root_grabs.h"

#include <X11/XKBlib.h>
#include <X11/keysym.h>

#include <algorithm>

namespace vx::platform::x11 {

GrabMasks GrabMasks::read(Display* display) {
    GrabMasks masks;
    if (const unsigned alt = XkbKeysymToModifiers(display, XK_Alt_L))
        masks.alt = alt;
    if (const unsigned win = XkbKeysymToModifiers(display, XK_Super_L))
        masks.win = win;
    const unsigned locks[] = {LockMask, XkbKeysymToModifiers(display, XK_Num_Lock),
                              XkbKeysymToModifiers(display, XK_Scroll_Lock)};
    for (unsigned lock : locks) {
        if (lock == 0 || (lock & (ControlMask | ShiftMask | masks.alt | masks.win)))
            continue;
        const std::size_t n = masks.lockVariants.size();
        for (std::size_t i = 0; i < n; ++i)
            if (!(masks.lockVariants[i] & lock))
                masks.lockVariants.push_back(masks.lockVariants[i] | lock);
    }
    return masks;
}

unsigned GrabMasks::of(bool ctrl, bool alt, bool shift, bool win) const {
    return (ctrl ? ControlMask : 0u) | (alt ? this->alt : 0u) | (shift ? ShiftMask : 0u) |
           (win ? this->win : 0u);
}

std::vector<bool> failedRuns(ErrorTrap& trap, std::span<const SerialRange> runs) {
    std::vector<unsigned long> failed = trap.failedRequests();
    std::sort(failed.begin(), failed.end());
    std::vector<bool> result;
    result.reserve(runs.size());
    for (const SerialRange& run : runs) {
        const auto hit = std::lower_bound(failed.begin(), failed.end(), run.first);
        result.push_back(hit != failed.end() && *hit <= run.last);
    }
    return result;
}

} // namespace vx::platform::x11
