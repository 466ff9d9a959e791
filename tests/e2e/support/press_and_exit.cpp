// Presses Shift and types a character through a lent keycode with the X11 key injector, then ends
// without releasing anything and without an event loop: what is left to the injector's end.

#include "platform/key_injector.h"

int main() {
    auto& keys = vx::platform::keyInjector();
    keys.keybdEvent(vx::vk::Shift, 0x2A, 0);
    keys.typeCharacter(U'\u00E9'); // é has no key on the US keymap
    keys.flush();
    return 0;
}
