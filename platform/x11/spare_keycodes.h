#pragma once
// Keycodes that carry no keysym, lent out for the moment to type a keysym the keymap has no key for.
// A program reads the keymap when it handles the mapping change, not in the order of the key events,
// so a keycode keeps its keysym until about 50 ms after its last use, and every binding is undone
// together: undoing each one right after its key loses or swaps characters.

#include <X11/Xlib.h>

#include <chrono>
#include <functional>
#include <span>
#include <utility>
#include <vector>

namespace vx::platform::x11 {

class KeyboardJournal;

// Gives each keycode its new keysym (NoSymbol: none at all, as a spare has) in one request over the
// range of keycodes they span, so every program on the desktop reads the keymap once, not once per
// keycode. The keys between are sent back exactly as the server has them.
void changeKeysyms(Display* display, const std::vector<std::pair<KeyCode, KeySym>>& changes);

class SpareKeycodePool {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kRestoreDelay{50};

    // Every keycode lent is written to the journal before the keymap changes, and cleared once it is
    // given back.
    SpareKeycodePool(Display* display, KeyboardJournal& journal) : m_display(display), m_journal(journal) {}
    SpareKeycodePool(const SpareKeycodePool&) = delete;
    SpareKeycodePool& operator=(const SpareKeycodePool&) = delete;
    ~SpareKeycodePool() { restore(); }

    // Called before a keycode that has typed keys is given back or lent again; returns once the target
    // has read those keys (or a fixed delay has passed).
    void setSettle(std::function<void()> settle) { m_settle = std::move(settle); }

    // Takes the keycodes free to lend; applies only while nothing is bound.
    void setSpares(std::vector<KeyCode> spares);
    bool isSpare(KeyCode keycode) const;
    std::vector<KeyCode> spares() const;

    // The keycode that carries the keysym, bound now when none does, together with as many of `next`
    // (the keysyms wanted after it, soonest first) as free spares allow, in one change of the keymap.
    // When every spare is bound, settles first, then rebinds in one change every spare whose keysym is
    // not among the soonest wanted. 0 when there is no spare to bind.
    KeyCode bind(KeySym keysym, std::span<const KeySym> next = {});
    // A bound key went down or up; a key that is down keeps its keysym.
    void pressed(KeyCode keycode, bool down);

    // Gives every binding whose key is up back to the keymap.
    void restore();
    // Restores when the delay after the last use has passed; true when a binding is still waiting.
    bool restoreIfDue();
    // Drops every slot without touching the server (its bindings were restored or the server is gone).
    void forget() { m_slots.clear(); }
    bool anyBound() const;
    // When the bindings become due for restoring.
    Clock::time_point dueAt() const { return m_lastUse + kRestoreDelay; }

private:
    struct Slot {
        KeyCode keycode = 0;
        KeySym keysym = NoSymbol;
        int down = 0;
    };
    void write(const std::vector<std::pair<Slot*, KeySym>>& changes);
    void settle();

    Display* m_display;
    KeyboardJournal& m_journal;
    std::vector<Slot> m_slots;
    Clock::time_point m_lastUse{};
    bool m_typed = false; // keys were typed with a binding since the last settle
    std::function<void()> m_settle;
};

} // namespace vx::platform::x11
