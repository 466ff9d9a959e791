#include "platform/x11/spare_keycodes.h"

#include "platform/x11/keyboard_journal.h"

#include <X11/XKBlib.h>

#include <algorithm>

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

void changeKeysyms(Display* display, const std::vector<std::pair<KeyCode, KeySym>>& changes) {
    if (changes.empty())
        return;
    XkbDescPtr xkb = XkbGetMap(display, XkbKeyTypesMask | XkbKeySymsMask, XkbUseCoreKbd);
    if (!xkb) {
        for (auto [keycode, keysym] : changes) {
            KeySym syms[1] = {keysym};
            XChangeKeyboardMapping(display, keycode, 1, syms, 1);
        }
        XFlush(display);
        return;
    }
    KeyCode first = 255, last = 0;
    for (auto [kc, keysym] : changes) {
        first = std::min(first, kc);
        last = std::max(last, kc);
        if (keysym == NoSymbol) {
            // No group at all, as the key had before it was lent.
            XkbResizeKeySyms(xkb, kc, 0);
            XkbSymMapRec& map = xkb->map->key_sym_map[kc];
            map.group_info = 0;
            map.width = 0;
            map.kt_index[0] = 0;
        } else {
            // One level: Shift held by the macro does not change the character.
            int oneLevel[XkbNumKbdGroups] = {XkbOneLevelIndex};
            XkbChangeTypesOfKey(xkb, kc, 1, XkbGroup1Mask, oneLevel, nullptr);
            if (KeySym* syms = XkbResizeKeySyms(xkb, kc, 1))
                syms[0] = keysym;
        }
    }
    XkbMapChangesRec changed{};
    changed.changed = XkbKeySymsMask;
    changed.first_key_sym = first;
    changed.num_key_syms = static_cast<unsigned char>(last - first + 1);
    XkbChangeMap(display, xkb, &changed);
    XkbFreeKeyboard(xkb, 0, True);
    XFlush(display);
}

void SpareKeycodePool::write(const std::vector<std::pair<Slot*, KeySym>>& changes) {
    if (changes.empty())
        return;
    std::vector<std::pair<KeyCode, KeySym>> keysyms;
    for (auto [slot, keysym] : changes) {
        keysyms.emplace_back(slot->keycode, keysym);
        if (keysym != NoSymbol)
            m_journal.setLent(slot->keycode, static_cast<std::uint32_t>(keysym));
    }
    changeKeysyms(m_display, keysyms);
    for (auto [slot, keysym] : changes) {
        if (keysym == NoSymbol)
            m_journal.setLent(slot->keycode, 0);
        slot->keysym = keysym;
    }
}

KeyCode SpareKeycodePool::bind(KeySym keysym, std::span<const KeySym> next) {
    m_lastUse = Clock::now();
    const auto slotOf = [this](KeySym sym) {
        return std::find_if(m_slots.begin(), m_slots.end(), [sym](const Slot& s) { return s.keysym == sym; });
    };
    if (const auto bound = slotOf(keysym); bound != m_slots.end())
        return bound->keycode;
    // The keysyms wanted soonest, this one first, as many as there are spares.
    std::vector<KeySym> wanted{keysym};
    for (const KeySym sym : next) {
        if (wanted.size() >= m_slots.size())
            break;
        if (sym != NoSymbol && std::find(wanted.begin(), wanted.end(), sym) == wanted.end())
            wanted.push_back(sym);
    }
    const auto isWanted = [&wanted](KeySym sym) {
        return std::find(wanted.begin(), wanted.end(), sym) != wanted.end();
    };
    const bool anyFree =
        std::any_of(m_slots.begin(), m_slots.end(), [](const Slot& s) { return s.keysym == NoSymbol; });
    if (!anyFree) {
        // A spare that is given another keysym may still be read by the target with its old one: once it
        // has read the keys typed so far, the spares not wanted soon are all rebound together.
        settle();
    }
    std::vector<std::pair<Slot*, KeySym>> changes;
    auto take = wanted.begin();
    for (Slot& s : m_slots) {
        const bool free = s.keysym == NoSymbol;
        if (s.down || (!free && (anyFree || isWanted(s.keysym))))
            continue;
        while (take != wanted.end() && slotOf(*take) != m_slots.end())
            ++take; // bound already
        if (take == wanted.end())
            break;
        changes.emplace_back(&s, *take++);
    }
    write(changes);
    const auto bound = slotOf(keysym);
    if (bound == m_slots.end())
        return 0; // no spare, or every spare held down
    m_lastUse = Clock::now();
    return bound->keycode;
}

void SpareKeycodePool::settle() {
    if (m_typed && m_settle) {
        XFlush(m_display);
        m_settle();
    }
    m_typed = false;
}

void SpareKeycodePool::pressed(KeyCode keycode, bool down) {
    for (Slot& s : m_slots) {
        if (s.keycode == keycode && s.keysym != NoSymbol) {
            s.down = down ? 1 : 0;
            m_lastUse = Clock::now();
            m_typed = true;
        }
    }
}

void SpareKeycodePool::restore() {
    if (!anyBound())
        return;
    settle();
    std::vector<std::pair<Slot*, KeySym>> changes;
    for (Slot& s : m_slots)
        if (s.keysym != NoSymbol && !s.down)
            changes.emplace_back(&s, NoSymbol);
    write(changes);
}

bool SpareKeycodePool::restoreIfDue() {
    if (!anyBound())
        return false;
    if (Clock::now() >= dueAt())
        restore();
    return anyBound();
}

} // namespace vx::platform::x11
