// Types characters the keymap lacks without end through the X11 key injector, as a long macro of them
// does (no event loop: the injector gives lent keycodes back at its next use once they are due); says
// "typing" once the first is out. For tests that end it at any instant.

#include "platform/key_injector.h"

#include <cstdio>

int main() {
    auto& keys = vx::platform::keyInjector();
    for (char32_t c = U'\u00C0';; c = c == U'\u00FF' ? U'\u00C0' : c + 1) {
        keys.typeCharacter(c);
        keys.flush();
        if (c == U'\u00C0') {
            std::puts("typing");
            std::fflush(stdout);
        }
    }
}
