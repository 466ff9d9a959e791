#pragma once
// What a key adds to the macro text during a capture: the text that, played back, presses the same keys
// in the program in front. A printable key is its Windows-1252 character as typed (Shift and the lock
// keys already applied); a key that prints nothing is the macro language's key tag; Ctrl, Alt and Shift
// held with such a key are the held-modifier tags, the Windows key the key-state tags around it. Keys
// that make nothing are left out (modifiers alone, lock keys, characters with no Windows-1252 byte).
// Pure, so the rules are table-tested without an X server.

#include "inputtap/hot_key_combos.h"

#include <string>

namespace vx::inputtap {

struct CaptureKey {
    KeySym typed = 0;  // the keysym the key types with the modifiers held
    bool press = true; // false: the key goes up
    bool ctrl = false, alt = false, shift = false, win = false; // held besides the key
};

// One capture's state for "Capture Double <ALT>": Alt is down and no other key went down since.
struct CaptureState {
    bool altAlone = false;
};

// The text of one key going down or up; empty when the key adds nothing. With doubleAlt, a lone tap of
// Alt (down and up with no key between) writes <ALT> for its press and <ALT> for its release, which
// plays as the same tap (the tag toggles Alt); a key pressed under Alt is written as without the
// option.
std::string captureText(const CaptureKey& key, bool doubleAlt, CaptureState& state);

} // namespace vx::inputtap
