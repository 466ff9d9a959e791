#pragma once
// Which X key a Windows virtual-key code stands for. The typing keys (letters, digits, punctuation) are
// named by their place on the keyboard (XKB key names, as on a US keyboard), so every one of them has a
// key whatever the layout; every other key is named by its keysym and found wherever the keymap has it.
// Shared by the key injector and the hook library so both read the keyboard the same way.

#include <X11/X.h>

#include <cstdint>
#include <string_view>

namespace vx::platform::x11 {

struct VkKey {
    KeySym keysym = NoSymbol; // the keysym the key carries on a US layout
    std::string_view keyName; // XKB key name of the key's place ("AC01"), empty for keys found by keysym
};

// The key of a virtual key: a keysym of 0 when the code names no key (unassigned codes, the mouse
// buttons and the marker key, which the injector handles itself). Enter with the extended flag is the
// keypad's Enter.
VkKey vkKey(std::uint8_t vk, bool extended);

// The mouse button of a mouse virtual key (0x01 left = 1, 0x02 right = 3, 0x04 middle = 2); 0 for others.
unsigned vkMouseButton(std::uint8_t vk);

// Virtual keys that type characters, in the order a character's key is looked for.
std::basic_string_view<std::uint8_t> characterVks();

} // namespace vx::platform::x11
