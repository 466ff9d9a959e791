#include "platform/x11/spare_keycodes.h"

#include <algorithm>
#include <thread>

namespace vx::platform::x11 {

void SpareKeycodePool::setSpares(std::vector<KeyCode> spares) {
    if (anyBound())
        return;
    m_slots.clear();
    for (KeyCode keycode : spares)
        m_slots.push_back({keycode, NoSymbol, 0});
}

bool SpareKeycodePool::isSpare(KeyCode keycode) const {
    return std::any_of(m_slots.begin(), m_slots.end(),
                       [keycode](const Slot& s) { return s.keycode == keycode; });
}

std::vector<KeyCode> SpareKeycodePool::spares() const {
    std::vector<KeyCode> keycodes;
    for (const Slot& s : m_slots)
        keycodes.push_back(s.keycode);
    return keycodes;
}

bool SpareKeycodePool::anyBound() const {
    return std::any_of(m_slots.begin(), m_slots.end(), [](const Slot& s) { return s.keysym != NoSymbol; });
}

void SpareKeycodePool::assign(Slot& slot, KeySym keysym) {
    // The same keysym on both levels: Shift held by the macro does not change the character.
    KeySym syms[2] = {keysym, keysym};
    XChangeKeyboardMapping(m_display, slot.keycode, 2, syms, 1);
    slot.keysym = keysym;
}

KeyCode SpareKeycodePool::bind(KeySym keysym) {
    m_lastUse = Clock::now();
    for (const Slot& s : m_slots)
        if (s.keysym == keysym)
            return s.keycode;
    auto free =
        std::find_if(m_slots.begin(), m_slots.end(), [](const Slot& s) { return s.keysym == NoSymbol; });
    if (free == m_slots.end()) {
        // Every spare carries another keysym that the target may still be reading keys with.
        const auto due = dueAt();
        XFlush(m_display);
        std::this_thread::sleep_until(due);
        restore();
        free =
            std::find_if(m_slots.begin(), m_slots.end(), [](const Slot& s) { return s.keysym == NoSymbol; });
        if (free == m_slots.end())
            return 0; // every spare is held down
    }
    assign(*free, keysym);
    m_lastUse = Clock::now();
    return free->keycode;
}

void SpareKeycodePool::pressed(KeyCode keycode, bool down) {
    for (Slot& s : m_slots) {
        if (s.keycode == keycode && s.keysym != NoSymbol) {
            s.down = down ? 1 : 0;
            m_lastUse = Clock::now();
        }
    }
}

void SpareKeycodePool::restore() {
    bool changed = false;
    for (Slot& s : m_slots) {
        if (s.keysym == NoSymbol || s.down)
            continue;
        KeySym none = NoSymbol;
        XChangeKeyboardMapping(m_display, s.keycode, 1, &none, 1);
        s.keysym = NoSymbol;
        changed = true;
    }
    if (changed)
        XFlush(m_display);
}

bool SpareKeycodePool::restoreIfDue() {
    if (!anyBound())
        return false;
    if (Clock::now() >= dueAt())
        restore();
    return anyBound();
}

} // namespace vx::platform::x11
