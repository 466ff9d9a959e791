#pragma once
// The two keyboard layouts of the simulated desktop: which character a virtual key types on each level.

#include "platform/sim/sim_desktop.h"

namespace vx::sim {

enum class Level { Base, Shift, AltGr };

// The character the key types on the level, or 0 when it types none.
char32_t layoutChar(Layout layout, std::uint8_t vk, Level level);

// VkKeyScanA over the layout: virtual key in the low byte, shift state in the high byte
// (1 Shift, 6 Ctrl+Alt); -1 when no key types the character.
std::int16_t layoutScan(Layout layout, char ch);

} // namespace vx::sim
