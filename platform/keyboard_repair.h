#pragma once
// Repairs the keyboard of the X display after a process that typed on it ended without cleaning up
// (kill -9, a crash): XTest keys stay down after their client is gone, and keycodes lent for characters
// the keymap has no key for keep the keysyms they were given. The key injector keeps a journal of both in
// the user's runtime folder, one per display ("<runtime folder>/vexaro-keyboard-u<uid>-<display>.journal"),
// written before each request that presses a key or lends a keycode and cleared once the server has
// handled their giving back.

namespace vx::platform {

struct KeyboardRepair {
    int keysReleased = 0;     // keys and mouse buttons let up
    int keycodesReturned = 0; // lent keycodes given back to the keymap
    bool numLockRestored = false;
    bool ownerAlive = false; // the journal belongs to a process that still runs: nothing was done
    int total() const { return keysReleased + keycodesReturned + (numLockRestored ? 1 : 0); }
};

// Reads the journal of $DISPLAY and undoes what it records: lets up every key and button still down,
// gives back every lent keycode that still carries the keysym it was given (one another program has
// changed since is left alone), unlocks Num Lock if it was locked for a keypad key, then clears the
// journal. A journal whose owner still runs is left alone, unless `ownerIsEnding`: the caller knows the
// owner is ending and types no more (the crash hand-off, from a child of the failed program).
// Safe to call when there is no journal or no display: it then does nothing.
KeyboardRepair repairKeyboard(bool ownerIsEnding = false);

} // namespace vx::platform
