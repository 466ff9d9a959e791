#pragma once
// Synthesised keyboard input with the semantics of the Windows keyboard calls the playback is written
// against. One process-wide instance, used on the GUI thread only.

#include "platform/win_types.h"

#include <bitset>
#include <cstdint>
#include <string_view>

namespace vx::platform {

class KeyInjector {
public:
    virtual ~KeyInjector() = default;

    // keybd_event: one key going down or up. The mouse codes 0x01/0x02/0x04 press the mouse buttons.
    // An Alt-down, keypad-digit..., Alt-up sequence types the character the digits stand for
    // (Windows-1252 when the first digit is 0, else code page 437).
    virtual void keybdEvent(std::uint8_t vk, std::uint8_t scan, std::uint32_t flags) = 0;

    // VkKeyScanA: low byte the virtual key, high byte the shift state (1 Shift, 2 Ctrl, 4 Alt);
    // -1 when the active layout has no key for the character.
    virtual std::int16_t vkKeyScan(char ch) = 0;

    // GetAsyncKeyState: bit 15 set while the key is down.
    virtual std::int16_t asyncKeyState(int vk) = 0;

    // The Caps Lock indicator as the desktop shows it.
    virtual bool capsLockOn() = 0;

    // Types a character for which vkKeyScan found no key (a byte of Windows-1252 below 128 as itself,
    // or any other character of Unicode); false when the desktop has no way to type it, and it is left
    // out.
    virtual bool typeCharacter(char32_t codePoint) = 0;
    // The first character left out since the last call (an Alt + keypad code the desktop could not
    // type), or 0.
    virtual char32_t takeLeftOut() = 0;

    // Releases every key and button this injector pressed and has not released yet.
    virtual void releaseAllKeys() = 0;

    // The keys and buttons this injector holds down now, in the backend's own numbering.
    using HeldKeys = std::bitset<264>;
    virtual HeldKeys heldKeys() = 0;
    // Releases every key and button held now that was not held in `before`.
    virtual void releaseKeysNotIn(const HeldKeys& before) = 0;

    // A playback types from now on (calls nest): keycodes lent for characters without a key stay lent
    // while it may need them again, and go back together once it ends and the target has read them.
    virtual void beginPlayback() = 0;
    virtual void endPlayback() = 0;
    // The characters a run of macro text is about to type, in order (a hint, and runs nest): keycodes
    // are lent for several upcoming characters in one change of the keymap, so that every program on
    // the desktop reads the keymap a few times, not once per character. endExpected goes back to the
    // text of the run before.
    virtual void expectText(std::u32string_view upcoming) = 0;
    virtual void endExpected() = 0;

    // A key is down that this injector did not press: the user holds it (a modifier that would change
    // what a typed key means, or a hot key whose grab would take the typed keys).
    virtual bool userKeyDown() = 0;

    // Hands pending events to the display server.
    virtual void flush() = 0;
};

// The process-wide injector of the backend the program was linked with.
KeyInjector& keyInjector();

// MapVirtualKeyA(vk, 0): the set-1 scan code of a virtual key on a standard keyboard; 0 when none.
std::uint8_t mapVirtualKeyToScan(std::uint8_t vk);

} // namespace vx::platform
