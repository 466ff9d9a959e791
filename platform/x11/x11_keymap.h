#pragma once
// A snapshot of the live keyboard map of the X server (XKB, current group): which key each virtual key
// presses, which key and shift state types each character, and which keycodes carry no keysym at all
// (the spare keycodes that characters without a key are typed through).

#include <X11/Xlib.h>

#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

namespace vx::platform::x11 {

// The key of the marker virtual key (0x88): a keycode that carries no keysym, so the hook library sees a
// real key event that no program types. Keycode 8 (no key on an evdev keyboard) unless the keymap gives
// it a keysym, else the highest keycode without one; 0 when there is none.
KeyCode markerKeycode(Display* display);

// The keysym a character is lent a keycode with: its Latin-1 keysym (the code point itself), else the
// Unicode keysym (0x1000000 + code point), which every toolkit maps back to the character; several
// legacy keysyms of other ranges (permille, the typographic quotes) are unknown to some of them.
// NoSymbol for a control character or no character at all.
KeySym keysymToLend(char32_t codePoint);

class Keymap {
public:
    struct KeyPlace {
        KeyCode keycode = 0;
        bool numLock = false; // the keysym is on the Num Lock level (keypad digits with Num Lock off)
    };
    struct CharPlace {
        KeyCode keycode = 0;
        bool shift = false;
        std::uint8_t vk = 0; // the virtual key of that key, 0 when none names it
    };

    // Reads the map from the server. Keycodes in `ignored` (spare keycodes bound for the moment) are
    // taken as having no keysym.
    void load(Display* display, std::span<const KeyCode> ignored);

    // The key a virtual key presses; keycode 0 when the keymap has no such key.
    KeyPlace keyOfVk(std::uint8_t vk, bool extended) const;
    // The key that types a character at the base or Shift level of the current group, virtual keys'
    // keys first; keycode 0 when none does.
    CharPlace placeOfChar(char32_t codePoint) const;
    // The modifier bit that Num Lock locks.
    unsigned numLockMask() const { return m_numLockMask; }
    // Keycodes that carry no keysym in any group, the marker's keycode left out.
    const std::vector<KeyCode>& emptyKeycodes() const { return m_empty; }
    // Every keycode that carries the keysym at its first level (both Shift keys for Shift_L and
    // Shift_R, ...): the keys GetAsyncKeyState looks at.
    const std::vector<KeyCode>& keycodesOf(KeySym keysym) const;

private:
    std::unordered_map<std::uint8_t, KeyCode> m_byName; // vk -> key at its US place
    std::unordered_map<KeySym, KeyPlace> m_byKeysym;    // first key carrying a keysym
    std::unordered_map<char32_t, CharPlace> m_chars;
    std::unordered_map<KeySym, std::vector<KeyCode>> m_baseKeys; // level-1 keysym -> keycodes
    std::vector<KeyCode> m_empty;
    unsigned m_numLockMask = 0;
};

} // namespace vx::platform::x11
