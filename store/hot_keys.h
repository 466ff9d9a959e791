#pragma once
// Hot-key codes: a macro's hot key is one 16-bit code indexing a fixed table of 722 key and mouse
// combinations. The hook library learns the codes in use from HotKeyInUse of the shared block and reports
// a pressed combination by its code; these functions keep that table and the capture state up to date.

#include "store/hook_share.h"

#include <array>
#include <bitset>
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

// Codes the system keeps for itself on the desktops the program was first made for. The hot-key picker
// warns of the keys the desktop it runs on actually holds instead (desktopHotKeys).
constexpr std::array<std::uint16_t, 14> kSystemReservedHotKeys = {89,  185, 233, 590, 557, 558, 559,
                                                                  566, 571, 607, 556, 564, 565, 575};
// "Ctrl+RMouse", which the program itself uses.
constexpr std::uint16_t kProgramReservedHotKey = 708;

// One flag per hot-key code.
using HotKeySet = std::bitset<kHotKeyCount>;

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

// Every code as the key and modifiers a user presses for it: the inverse of hotKeyCodeOfKey. Unlike
// DecodeHotKey it names the key of every code (the paging and arrow keys, the keypad digits as
// 0x60..0x69, Escape) and the Windows key; the mouse buttons are the virtual keys 0x01, 0x02, 0x04.
enum HotKeyModifier : unsigned { kModCtrl = 1, kModAlt = 2, kModShift = 4, kModWin = 8 };
struct HotKeyPress {
    std::uint8_t vk = 0;
    unsigned mods = 0; // HotKeyModifier bits
    friend bool operator==(const HotKeyPress&, const HotKeyPress&) = default;
};
HotKeyPress hotKeyPressOf(std::uint16_t code);
// The code of a pressed key with modifiers; nothing when no code stands for the combination. Where
// DecodeHotKey names a virtual key, the two agree: hotKeyCodeOfKey(DecodeHotKey(c)) is c.
std::optional<std::uint16_t> hotKeyCodeOfKey(std::uint8_t vk, unsigned mods);

// The hot key of an activation-key choice (ProgHotKey 1..6: Ctrl+Up Arrow, Ctrl+Page Up, Ctrl+Page Down,
// Alt+Left Arrow, Alt+Right Arrow, Ctrl+RMouse); nothing for 0 (none), 7 (the tray icon alone) and others.
std::optional<std::uint16_t> activationHotKey(int choice);

// The codes whose combinations the hook library takes for the program as the block asks: the hot keys in
// use and the activation key. A test grab of one of them meets the hook's own grab; whether another
// program holds it instead only the hook can tell (kHookRefusedMessage).
HotKeySet hookWantedCodes(const HookShare& share);

// Rebuilds HotKeyInUse from the per-slot index: a code is in use when an enabled slot carries it. The
// recycle-bin flags are not consulted; the lookup skips deleted macros itself. Tells the hook library
// when the table changed.
void SetHotKeys(HookShare& share);

// Tells the hook library that the combinations it takes changed (the hot keys in use, the activation,
// abort and pause keys, the capture's end), so it takes them at once: otherwise it looks at the block
// only now and then while nobody types. SetCapture names the start and end of a capture in the notice.
void NotifyHookLibrary(const HookShare& share, std::uint32_t notice = 0);

// Makes a window the one that receives pressed hot keys (WM_USER+1 with the code) instead of the main
// window, or (off) gives them back. The hot-key picker's entry field takes them while it has the focus.
void SetSecWind(HookShare& share, WindowHandle window, bool on);

// Starts (on) or stops the capture of keystrokes into a slot; the capture ends on the slot's own hot key.
void SetCapture(HookShare& share, bool on, int slot, bool option);

} // namespace vx
