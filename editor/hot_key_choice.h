#pragma once
// The pure rules of the hot-key pickers: how many macros use each key, which keys a global macro
// already holds, the keys reserved by the system or by the program, the texts of the list rows and of
// the warnings, and the key a pressed combination in the entry field stands for.

#include "store/hook_share.h"
#include "store/hot_keys.h"

#include <Qt>

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace vx {

// Per code, the macros of the index that use it: neither in the Recycle Bin nor deleted for good, any
// scope, enabled or not; timed macros use none.
std::array<int, kHotKeyCount> hotKeyUseCounts(const HookShare& share);

// Per code, whether a global macro holds it. countDeleted: macros in the Recycle Bin or deleted for
// good count too (the add dialog counts them, the copy and move dialog does not).
std::array<bool, kHotKeyCount> globalKeysUsed(const HookShare& share, bool countDeleted);

// Who keeps a code for itself: "the desktop" for a combination another program holds (desktopHeld, as
// desktopHotKeys found it), the product name for the program's own; nothing for a free code. The desktop
// is asked first.
std::optional<std::string_view> reservedBy(std::uint16_t code, const HotKeySet& desktopHeld);

// A row of the key list: the name, two blanks and the use in parentheses.
std::string keyListRowText(std::uint16_t code, int useCount);
// A row split where it is drawn: the name (before the two blanks and "(") and the use (between "(" and
// ")"). A text without "(" is all name.
struct KeyListRowParts {
    std::string name, use;
};
KeyListRowParts splitKeyListRow(std::string_view text);

// The question asked before a reserved key is taken; lineBreak is "\r\n" in the add dialog and "\n\r"
// in the copy and move dialog.
std::string reservedKeyQuestion(std::uint16_t code, std::string_view owner, std::string_view lineBreak);

// A global macro may not be copied or moved onto a key another global macro holds; a window-specific
// one may, and any macro may take a key that only window-specific macros use.
bool globalConflict(std::uint16_t scope, bool keyHeldByGlobal);
std::string globalConflictText(bool move);

// The hot key of a key event in the entry field (US keyboard positions: a shifted symbol stands for its
// key); nothing for a modifier alone or a combination no code stands for.
std::optional<std::uint16_t> hotKeyCodeOfQtKey(int key, Qt::KeyboardModifiers modifiers);
// The same for a mouse button pressed in the field.
std::optional<std::uint16_t> hotKeyCodeOfQtButton(Qt::MouseButton button, Qt::KeyboardModifiers modifiers);

} // namespace vx
