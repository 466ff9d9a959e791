#pragma once
// Hot-key codes: a macro's hot key is one 16-bit code indexing a fixed table of 722 key and mouse
// combinations. The hook library learns the codes in use from HotKeyInUse of the shared block and reports
// a pressed combination by its code; these functions keep that table and the capture state up to date.

#include "store/hook_share.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace vx {

// The names the user sees in every list and picker, indexed by code 0..721; none is longer than 26.
extern const std::array<std::string_view, kHotKeyCount> HotKeyNames;

// The code whose name is the text exactly ("Ctrl+Alt+Shift+S"); nothing when no code has that name.
std::optional<std::uint16_t> hotKeyCodeOf(std::string_view name);

// The name of a code, "Timed Macro" for a timed macro without a hot key, empty for anything else.
std::string_view hotKeyName(std::uint16_t code);

// Codes the system keeps for itself on the desktops the program was made for; the hot-key picker warns.
constexpr std::array<std::uint16_t, 14> kSystemReservedHotKeys = {89,  185, 233, 590, 557, 558, 559,
                                                                  566, 571, 607, 556, 564, 565, 575};
// "Ctrl+RMouse", which the program itself uses.
constexpr std::uint16_t kProgramReservedHotKey = 708;

struct DecodedHotKey {
    std::uint16_t vk = 0; // 0 for the keys that have no single virtual key here (codes 472 upward)
    std::uint8_t shift = 0;
    std::uint8_t alt = 0;
    std::uint8_t ctrl = 0;
    friend bool operator==(const DecodedHotKey&, const DecodedHotKey&) = default;
};

// The virtual key and modifier flags of a code. The Windows key is never reported as a flag, and codes
// from 514 upward report none. A code outside the table decodes to nothing.
DecodedHotKey DecodeHotKey(std::uint16_t code);

// Rebuilds HotKeyInUse from the per-slot index: a code is in use when an enabled slot carries it. The
// recycle-bin flags are not consulted; the lookup skips deleted macros itself.
void SetHotKeys(HookShare& share);

// Starts (on) or stops the capture of keystrokes into a slot; the capture ends on the slot's own hot key.
void SetCapture(HookShare& share, bool on, int slot, bool option);

} // namespace vx
