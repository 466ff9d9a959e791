#pragma once
// Which key combinations other programs on the desktop hold for themselves as keys of their own (the
// window manager's desktop switching, a launcher's key): a hot key on one of them never reaches this
// program, since the other program gets it. GUI thread only.

#include <cstdint>
#include <span>
#include <vector>

namespace vx::platform {

// A key, or a mouse button (the virtual keys 0x01, 0x02, 0x04), with the modifiers held for it.
struct KeyCombination {
    std::uint8_t vk = 0;
    bool ctrl = false, alt = false, shift = false, win = false;
    friend bool operator==(const KeyCombination&, const KeyCombination&) = default;
};

class HotKeyProbe {
public:
    virtual ~HotKeyProbe() = default;
    // For each combination, whether another program holds it now, as it is pressed with no lock key on.
    // Each is tried as a hot key of this program's own and let go at once, all of them together, unseen
    // by other programs; a combination that this program holds elsewhere (the hook library's) counts as
    // held, so leave those out. A combination that no key of the keyboard makes is not held.
    virtual std::vector<bool> heldByOthers(std::span<const KeyCombination> combinations) = 0;
};

HotKeyProbe& hotKeyProbe();

} // namespace vx::platform
