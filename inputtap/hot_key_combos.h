#pragma once
// Which X key or button combination each hot-key code, activation key and abort/pause key choice stands
// for. Pure functions over keysyms: the watcher resolves
// keysyms to the keycodes of the live keymap itself.

#include <cstdint>
#include <optional>
#include <string_view>

namespace vx::inputtap {

// An X KeySym; spelled out so this header needs no X header (whose macros break Qt headers after it).
using KeySym = unsigned long;

// Modifiers as the hot-key names spell them; the watcher turns them into X modifier masks.
enum Modifier : unsigned { kCtrl = 1, kAlt = 2, kShift = 4, kWin = 8 };

struct Combo {
    KeySym keysym = 0;   // the key, or 0 (NoSymbol) for a mouse button
    unsigned button = 0; // 1 left, 2 middle, 3 right; 0 for a key
    unsigned mods = 0;   // Modifier bits
    friend bool operator==(const Combo&, const Combo&) = default;
};

// The combination a hot-key name spells ("Ctrl+Alt+Shift+F12", "KeyPad /", "Shift+Alt+MMouse"); nothing
// for a name that is not one.
std::optional<Combo> comboOfName(std::string_view name);

// The combination of a hot-key code 0..721; nothing outside the table.
std::optional<Combo> comboOfCode(int code);

// The activation key of a ProgHotKey choice: 1..5 keys, 6 Ctrl + right button; nothing for 0 ("None"),
// 7 (tray icon only) and anything else.
std::optional<Combo> activationCombo(int choice);

// An abort or pause key choice (0 "Scroll Lock+Pause", 1 "Super+`", 2 "Pause", 3 "Break" = Ctrl+Pause).
struct BreakKey {
    Combo combo;
    // Choice 0 needs Scroll Lock held while Pause goes down; choice 2 is Pause without it.
    bool scrollLockHeld = false;
};
std::optional<BreakKey> breakKey(std::uint32_t choice);

} // namespace vx::inputtap
