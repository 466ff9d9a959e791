// Lends the spare keycodes without end through the key injector's pool and journal, each change of the
// keymap rebinding them to other characters, as a long text of characters the keymap lacks does, and
// types each character on its keycode, journaled as the injector journals its keys; says "lending" once
// the first change is out. For tests that end it at any instant.

#include "platform/x11/keyboard_journal.h"
#include "platform/x11/spare_keycodes.h"
#include "platform/x11/x11_display.h"
#include "platform/x11/x11_keymap.h"

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <cstdio>
#include <span>
#include <vector>

int main() {
    using namespace vx::platform::x11;
    Display* display = openDisplay();
    if (!display)
        return 2;
    KeyboardJournal journal;
    journal.open(display);
    if (!journal.active())
        return 3;
    Keymap keymap;
    keymap.load(display, {});
    SpareKeycodePool pool(display, journal);
    pool.setSpares(keymap.emptyKeycodes());
    // Latin-1 letters and signs: more kinds than the spares have places, so changes rebind them.
    std::vector<KeySym> text;
    for (KeySym sym = XK_exclamdown; sym <= XK_ydiaeresis; ++sym)
        text.push_back(sym);
    for (std::size_t i = 0;; i = (i + 1) % text.size()) {
        const LentChar lent = pool.bindChar(text[i], std::span<const KeySym>(text).subspan(i + 1));
        if (lent.keycode) {
            journal.setHeld(lent.keycode, true);
            XTestFakeKeyEvent(display, lent.keycode, True, CurrentTime);
            pool.pressed(lent.keycode, true);
            XTestFakeKeyEvent(display, lent.keycode, False, CurrentTime);
            pool.pressed(lent.keycode, false);
            XFlush(display);
            journal.setHeld(lent.keycode, false);
        }
        if (i == 0) {
            std::puts("lending");
            std::fflush(stdout);
        }
    }
}
