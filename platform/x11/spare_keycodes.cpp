#include "platform/x11/spare_keycodes.h"

#include "platform/x11/keyboard_journal.h"

#include <X11/XKBlib.h>

#include <algorithm>
#include <map>

namespace vx::platform::x11 {

void SpareKeycodePool::setSpares(std::vector<KeyCode> spares) {
    if (anyBound())
        return;
    m_keys.clear();
    for (KeyCode keycode : spares)
        m_keys.push_back({keycode});
}

bool SpareKeycodePool::isSpare(KeyCode keycode) const {
    return std::any_of(m_keys.begin(), m_keys.end(),
                       [keycode](const Key& k) { return k.keycode == keycode; });
}

std::vector<KeyCode> SpareKeycodePool::spares() const {
    std::vector<KeyCode> keycodes;
    for (const Key& k : m_keys)
        keycodes.push_back(k.keycode);
    return keycodes;
}

bool SpareKeycodePool::anyBound() const {
    return std::any_of(m_keys.begin(), m_keys.end(), [](const Key& k) { return k.syms[0] != NoSymbol; });
}

void changeKeysyms(Display* display, const std::vector<std::pair<KeyCode, KeySym>>& changes) {
    std::vector<std::pair<KeyCode, std::array<KeySym, 2>>> keys;
    for (auto [keycode, keysym] : changes)
        keys.push_back({keycode, {keysym, NoSymbol}});
    changeKeysyms(display, keys);
}

void changeKeysyms(Display* display, const std::vector<std::pair<KeyCode, std::array<KeySym, 2>>>& changes) {
    if (changes.empty())
        return;
    const auto width = [](const std::array<KeySym, 2>& syms) {
        return syms[1] != NoSymbol ? 2 : syms[0] != NoSymbol ? 1 : 0;
    };
    XkbDescPtr xkb = XkbGetMap(display, XkbKeyTypesMask | XkbKeySymsMask, XkbUseCoreKbd);
    if (!xkb) {
        for (auto [keycode, syms] : changes)
            XChangeKeyboardMapping(display, keycode, std::max(width(syms), 1), syms.data(), 1);
        XFlush(display);
        return;
    }
    KeyCode first = 255, last = 0;
    for (const auto& [kc, syms] : changes) {
        first = std::min(first, kc);
        last = std::max(last, kc);
        const int levels = width(syms);
        if (levels == 0) {
            // No group at all, as the key had before it was lent.
            XkbResizeKeySyms(xkb, kc, 0);
            XkbSymMapRec& map = xkb->map->key_sym_map[kc];
            map.group_info = 0;
            map.width = 0;
            map.kt_index[0] = 0;
            continue;
        }
        // One level: Shift held by the macro does not change the character. Two: Shift alone chooses.
        int type[XkbNumKbdGroups] = {levels == 1 ? XkbOneLevelIndex : XkbTwoLevelIndex};
        XkbChangeTypesOfKey(xkb, kc, 1, XkbGroup1Mask, type, nullptr);
        if (KeySym* out = XkbResizeKeySyms(xkb, kc, levels))
            std::copy_n(syms.begin(), levels, out);
    }
    XkbMapChangesRec changed{};
    changed.changed = XkbKeySymsMask;
    changed.first_key_sym = first;
    changed.num_key_syms = static_cast<unsigned char>(last - first + 1);
    XkbChangeMap(display, xkb, &changed);
    XkbFreeKeyboard(xkb, 0, True);
    XFlush(display);
}

void SpareKeycodePool::write(const std::vector<std::pair<Key*, std::array<KeySym, 2>>>& changes) {
    if (changes.empty())
        return;
    std::vector<std::pair<KeyCode, std::array<KeySym, 2>>> keysyms;
    for (auto [key, syms] : changes) {
        keysyms.emplace_back(key->keycode, syms);
        if (syms[0] != NoSymbol)
            m_journal.setLent(key->keycode, static_cast<std::uint32_t>(syms[0]));
    }
    changeKeysyms(m_display, keysyms);
    for (auto [key, syms] : changes) {
        if (syms[0] == NoSymbol) {
            m_journal.setLent(key->keycode, 0);
            key->oneLevel = false;
        }
        key->syms = syms;
    }
}

std::optional<SpareKeycodePool::Place> SpareKeycodePool::find(KeySym keysym) {
    for (Key& k : m_keys)
        for (int level = 0; level < 2; ++level)
            if (k.syms[static_cast<std::size_t>(level)] == keysym)
                return Place{&k, level};
    return std::nullopt;
}

KeyCode SpareKeycodePool::bind(KeySym keysym) {
    m_lastUse = Clock::now();
    for (const Key& k : m_keys)
        if (k.oneLevel && k.syms[0] == keysym)
            return k.keycode;
    const auto isFree = [](const Key& k) {
        return !k.down && k.syms[0] == NoSymbol;
    };
    auto key = std::find_if(m_keys.begin(), m_keys.end(), isFree);
    if (key == m_keys.end()) {
        // A key that is given another keysym may still be read by the target with its old one.
        settle();
        key = std::find_if(m_keys.begin(), m_keys.end(), [](const Key& k) { return !k.down; });
        if (key == m_keys.end())
            return 0; // no spare, or every spare held down
    }
    write({{&*key, {keysym, NoSymbol}}});
    key->oneLevel = true;
    if (m_takeChange)
        m_takeChange();
    m_lastUse = Clock::now();
    return key->keycode;
}

LentChar SpareKeycodePool::bindChar(KeySym keysym, std::span<const KeySym> next, bool shiftLevel) {
    m_lastUse = Clock::now();
    if (!find(keysym)) {
        // The keysyms wanted soonest, this one first, as many as there are places.
        std::vector<KeySym> wanted{keysym};
        for (const KeySym sym : next) {
            if (wanted.size() >= (shiftLevel ? 2 : 1) * m_keys.size())
                break;
            if (sym != NoSymbol && std::find(wanted.begin(), wanted.end(), sym) == wanted.end())
                wanted.push_back(sym);
        }
        assign(wanted, shiftLevel);
        m_lastUse = Clock::now();
    }
    const auto place = find(keysym);
    if (!place)
        return {}; // no spare, or every spare held down
    return {place->key->keycode, place->level == 1, place->key->syms[1] != NoSymbol};
}

void SpareKeycodePool::assign(const std::vector<KeySym>& wanted, bool twoLevels) {
    // Every first place before any second one: while the first places suffice, no Shift is needed.
    std::vector<Place> places;
    for (int level = 0; level < (twoLevels ? 2 : 1); ++level)
        for (Key& k : m_keys)
            if (!k.down && (level == 0 || !k.oneLevel))
                places.push_back({&k, level});
    const auto symAt = [](const Place& p) -> KeySym& {
        return p.key->syms[static_cast<std::size_t>(p.level)];
    };
    // Free first places are taken before any second one, so a key's first keysym, the one its journal
    // records, is never missing beside a second.
    const bool anyFree =
        std::any_of(places.begin(), places.end(), [&](const Place& p) { return symAt(p) == NoSymbol; });
    const auto isWanted = [&wanted](KeySym sym) {
        return std::find(wanted.begin(), wanted.end(), sym) != wanted.end();
    };
    std::map<Key*, std::array<KeySym, 2>> changed;
    const auto bound = [&](KeySym sym) {
        for (Key& k : m_keys) {
            const auto it = changed.find(&k);
            const std::array<KeySym, 2>& syms = it == changed.end() ? k.syms : it->second;
            if (syms[0] == sym || syms[1] == sym)
                return true;
        }
        return false;
    };
    auto take = wanted.begin();
    for (const Place& p : places) {
        const KeySym now = symAt(p);
        if (now != NoSymbol && (anyFree || isWanted(now)))
            continue;
        while (take != wanted.end() && bound(*take))
            ++take;
        if (take == wanted.end())
            break;
        auto [it, inserted] = changed.try_emplace(p.key, p.key->syms);
        it->second[static_cast<std::size_t>(p.level)] = *take++;
        p.key->oneLevel = false;
    }
    // A key that is given another keysym, or a second one, may still be read by the target with what it
    // carried (a first keysym typed with the macro's Shift held would turn into the second): once the
    // target has read the keys typed so far, all of them change together. When every place is taken,
    // those not wanted soon are so rebound.
    if (std::any_of(changed.begin(), changed.end(),
                    [](const auto& c) { return c.first->syms[0] != NoSymbol; }))
        settle();
    std::vector<std::pair<Key*, std::array<KeySym, 2>>> changes(changed.begin(), changed.end());
    write(changes);
    if (!changes.empty() && m_takeChange)
        m_takeChange();
}

void SpareKeycodePool::settle() {
    if (m_typed && m_settle) {
        XFlush(m_display);
        m_settle();
    }
    m_typed = false;
}

void SpareKeycodePool::pressed(KeyCode keycode, bool down) {
    for (Key& k : m_keys) {
        if (k.keycode == keycode && k.syms[0] != NoSymbol) {
            k.down = down ? 1 : 0;
            m_lastUse = Clock::now();
            m_typed = true;
        }
    }
}

void SpareKeycodePool::restore() {
    if (!anyBound())
        return;
    settle();
    std::vector<std::pair<Key*, std::array<KeySym, 2>>> changes;
    for (Key& k : m_keys)
        if (k.syms[0] != NoSymbol && !k.down)
            changes.push_back({&k, {NoSymbol, NoSymbol}});
    write(changes);
}

bool SpareKeycodePool::restoreIfDue() {
    if (!anyBound())
        return false;
    if (Clock::now() >= dueAt())
        restore();
    return anyBound();
}

void SpareKeycodePool::forget() {
    m_keys.clear();
}

} // namespace vx::platform::x11
