#pragma once
// Keycodes that carry no keysym, lent out for the moment to type a keysym the keymap has no key for.
// A program reads the keymap when it handles the mapping change, not in the order of the key events,
// so a keycode keeps its keysym until about 50 ms after its last use, and every binding is undone
// together: undoing each one right after its key loses or swaps characters. A keycode lent for
// characters carries two, the second typed with Shift, so every program on the desktop rereads the
// keymap half as often for a text of many such characters.

#include <X11/Xlib.h>

#include <array>
#include <chrono>
#include <functional>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace vx::platform::x11 {

class KeyboardJournal;

// Gives each keycode its new keysyms in one request over the range of keycodes they span, so every
// program on the desktop reads the keymap once, not once per keycode. A key with one keysym types it
// whatever the modifiers; with a second one, Shift types the second (Caps Lock changes neither). Both
// NoSymbol: no keysym at all, as a spare has. The keys between are sent back exactly as the server has
// them.
void changeKeysyms(Display* display, const std::vector<std::pair<KeyCode, std::array<KeySym, 2>>>& changes);
void changeKeysyms(Display* display, const std::vector<std::pair<KeyCode, KeySym>>& changes);

// Where a lent character is typed: its keycode, with Shift or without. A key with two keysyms needs
// Shift up for its first.
struct LentChar {
    KeyCode keycode = 0;
    bool shift = false;
    bool twoLevels = false;
};

class SpareKeycodePool {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kRestoreDelay{50};
    // How long a program that keeps no user time is given to take a change of the keymap.
    static constexpr std::chrono::milliseconds kTakeChangeDelay{10};

    // Every keycode lent is written to the journal before the keymap changes, and cleared once it is
    // given back.
    SpareKeycodePool(Display* display, KeyboardJournal& journal) : m_display(display), m_journal(journal) {}
    SpareKeycodePool(const SpareKeycodePool&) = delete;
    SpareKeycodePool& operator=(const SpareKeycodePool&) = delete;
    ~SpareKeycodePool() { restore(); }

    // Called before a keycode that has typed keys is given back or lent again; returns once the target
    // has read those keys (or a fixed delay has passed).
    void setSettle(std::function<void()> settle) { m_settle = std::move(settle); }
    // Called after a change that lends keycodes, before any of them is typed: returns once the target
    // can have taken the change (a program may read the keys already sent to it with the keymap it had
    // until it has asked for the new one).
    void setTakeChange(std::function<void()> takeChange) { m_takeChange = std::move(takeChange); }

    // Takes the keycodes free to lend; applies only while nothing is bound.
    void setSpares(std::vector<KeyCode> spares);
    bool isSpare(KeyCode keycode) const;
    std::vector<KeyCode> spares() const;

    // A keycode that carries the keysym alone, whatever the modifiers (a key the keymap lacks, pressed
    // with the macro's modifiers); 0 when there is none to bind.
    KeyCode bind(KeySym keysym);
    // The place of a character's keysym, bound now when it has none, together with as many of `next`
    // (the keysyms wanted after it, soonest first) as free places allow, in one change of the keymap.
    // Each spare keycode carries two characters, the second typed with Shift, so a change binds twice
    // as many and the desktop reads the keymap half as often. When every place is taken, settles first, then
    // rebinds in one change every place whose keysym is not among the soonest wanted. No keycode when there
    // is no place to bind. Without `shiftLevel` (the keymap has no Shift key) only the first places are used.
    LentChar bindChar(KeySym keysym, std::span<const KeySym> next = {}, bool shiftLevel = true);
    // A bound key went down or up; a key that is down keeps its keysyms.
    void pressed(KeyCode keycode, bool down);

    // Gives every binding whose key is up back to the keymap.
    void restore();
    // Restores when the delay after the last use has passed; true when a binding is still waiting.
    bool restoreIfDue();
    // Drops every binding without touching the server (its bindings were restored or the server is gone).
    void forget();
    bool anyBound() const;
    // When the bindings become due for restoring.
    Clock::time_point dueAt() const { return m_lastUse + kRestoreDelay; }

private:
    struct Key {
        KeyCode keycode = 0;
        std::array<KeySym, 2> syms{NoSymbol, NoSymbol}; // without and with Shift
        bool oneLevel = false;                          // bound by bind(): Shift must not change it
        int down = 0;
    };
    struct Place {
        Key* key;
        int level;
    };
    // Binds `wanted` (the first of it at least) to free places, or when none is free, to the places whose
    // keysyms are not wanted. Level 1 only when `twoLevels`.
    void assign(const std::vector<KeySym>& wanted, bool twoLevels);
    std::optional<Place> find(KeySym keysym);
    void write(const std::vector<std::pair<Key*, std::array<KeySym, 2>>>& changes);
    void settle();

    Display* m_display;
    KeyboardJournal& m_journal;
    std::vector<Key> m_keys;
    Clock::time_point m_lastUse{};
    bool m_typed = false; // keys were typed with a binding since the last settle
    std::function<void()> m_settle;
    std::function<void()> m_takeChange;
};

} // namespace vx::platform::x11
