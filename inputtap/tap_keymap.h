#pragma once
// The hook's reading of the live keyboard map: the X modifier bits behind Ctrl, Alt, Shift and Win and
// the lock keys, the keycode of each combination, the virtual key and hot-key code of a pressed key, and
// the marker key's keycode. Rebuilt whenever the server's keyboard mapping changes.

#include "inputtap/hot_key_combos.h"
#include "platform/x11/root_grabs.h"

#include <X11/Xlib.h>

#include <array>
#include <bitset>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

namespace vx::inputtap {

class TapKeymap {
public:
    void load(Display* display);

    // X modifier mask of Modifier bits, and back (lock and other bits are dropped).
    unsigned xMask(unsigned mods) const;
    unsigned modsOf(unsigned xState) const;
    // Every combination of the lock modifiers (Caps, Num and, when it has a bit, Scroll Lock), so a grab
    // holds whatever the lock keys are.
    const std::vector<unsigned>& lockVariants() const { return m_masks.lockVariants; }

    // The keycode of a keysym; 0 when no key carries it.
    KeyCode keycodeOf(KeySym keysym) const;
    // The keycode of a virtual key (the capture-end key); 0 when none.
    KeyCode keycodeOfVk(std::uint16_t vk) const;

    // The virtual key of a pressed key given the keysym it types now: the typing keys by their place on
    // the keyboard, the others by keysym; left/right Shift, Ctrl and Alt report the generic key, as the
    // key wait compares them. 0 when no virtual key names it.
    std::uint8_t vkOf(KeyCode keycode, KeySym typed) const;
    // The hot-key code of a key with Modifier bits, -1 when the combination has none.
    int codeOf(KeyCode keycode, unsigned mods) const;

    KeyCode marker() const { return m_marker; }
    bool isScrollLockKey(KeyCode keycode) const { return m_scrollLock.test(keycode); }

private:
    Display* m_display = nullptr;
    platform::x11::GrabMasks m_masks;
    std::array<std::uint8_t, 256> m_vkByPlace{}; // keycode -> virtual key of a typing key
    std::map<KeySym, std::uint8_t> m_vkByKeysym; // keysym -> virtual key of the other keys
    std::map<std::pair<KeyCode, unsigned>, int> m_codes;
    std::bitset<256> m_scrollLock;
    KeyCode m_marker = 0;
};

} // namespace vx::inputtap
