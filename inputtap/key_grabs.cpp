#include "inputtap/key_grabs.h"

#include "inputtap/tap_rules.h"
#include "platform/x11/root_grabs.h"
#include "platform/x11/x11_display.h"

#include <X11/X.h>
#include <X11/keysym.h>

#include <vector>

namespace vx::inputtap {
namespace {

constexpr int kFirstMouseCode = 699, kLastMouseCode = 719;

ScrollRule scrollRuleOf(const BreakKey& key) {
    if (key.scrollLockHeld)
        return ScrollRule::Held;
    // Plain Pause stands apart from "Scroll Lock+Pause" on the same key.
    return key.combo.keysym == XK_Pause && key.combo.mods == 0 ? ScrollRule::NotHeld : ScrollRule::Any;
}

bool scrollMatches(ScrollRule rule, bool held) {
    return rule == ScrollRule::Any || (rule == ScrollRule::Held) == held;
}

} // namespace

unsigned GrabEntry::rolesFor(bool scrollLockHeld) const {
    unsigned r = roles;
    if (!scrollMatches(abortScroll, scrollLockHeld))
        r &= ~unsigned(kRoleAbort | kRoleAbortWhilePlaying);
    if (!scrollMatches(pauseScroll, scrollLockHeld))
        r &= ~unsigned(kRolePause | kRolePauseWhilePlaying);
    return r;
}

GrabInputs GrabInputs::read(const HookShare& share, bool keyboard, bool mouse) {
    GrabInputs in;
    in.keyboard = keyboard;
    in.mouse = mouse;
    in.inUse = share.HotKeyInUse;
    in.progHotKey = static_cast<std::uint16_t>(share.ProgHotKey);
    in.abortKey = share.AbortKey;
    in.pauseKey = share.PauseKey;
    in.captureOn = share.CaptureOn == 1;
    if (in.captureOn)
        in.captureEnd = captureEndOf(share);
    return in;
}

GrabTable wantedGrabs(const GrabInputs& in, const TapKeymap& keymap) {
    GrabTable table;
    const auto idOf = [&keymap](const Combo& c) -> GrabId {
        if (c.button != 0)
            return {true, c.button, c.mods};
        return {false, keymap.keycodeOf(c.keysym), c.mods};
    };
    // Mouse combinations belong to the mouse hook, keys to the keyboard hook.
    const auto wanted = [&in](const Combo& c) {
        return c.button != 0 ? in.mouse : in.keyboard;
    };
    const auto add = [&](const Combo& c, unsigned role) -> GrabEntry* {
        const GrabId id = idOf(c);
        if (!wanted(c) || (!id.button && id.detail == 0))
            return nullptr;
        GrabEntry& e = table[id];
        e.roles |= role;
        if (e.code < 0)
            e.code = id.button ? -1 : keymap.codeOf(static_cast<KeyCode>(id.detail), id.mods);
        return &e;
    };

    for (int code = 0; code < kHotKeyCount && !in.captureOn; ++code) {
        if (in.inUse[static_cast<std::size_t>(code)] != 1)
            continue;
        if (const auto c = comboOfCode(code))
            if (GrabEntry* e = add(*c, kRoleHotKey))
                e->code = code;
    }
    if (const auto c = activationCombo(in.progHotKey); c && !in.captureOn)
        add(*c, kRoleActivation);
    // The abort and pause keys, and the same keys with any further modifiers, which count while a
    // macro plays (it may hold modifiers down itself).
    const auto addBreakKey = [&](std::uint32_t choice, Role role, Role whilePlaying,
                                 ScrollRule GrabEntry::*scroll) {
        const auto k = breakKey(choice);
        if (!k)
            return;
        const unsigned others = (kCtrl | kAlt | kShift | kWin) & ~k->combo.mods;
        for (unsigned extra = 0; extra <= others; ++extra) {
            if ((extra & ~others) != 0)
                continue;
            Combo c = k->combo;
            c.mods |= extra;
            if (GrabEntry* e = add(c, extra == 0 ? role : whilePlaying))
                e->*scroll = scrollRuleOf(*k);
        }
    };
    addBreakKey(in.abortKey, kRoleAbort, kRoleAbortWhilePlaying, &GrabEntry::abortScroll);
    addBreakKey(in.pauseKey, kRolePause, kRolePauseWhilePlaying, &GrabEntry::pauseScroll);
    if (in.captureOn && in.keyboard) {
        const CaptureEnd& end = in.captureEnd;
        const unsigned mods = (end.ctrl ? kCtrl : 0u) | (end.alt ? kAlt : 0u) | (end.shift ? kShift : 0u);
        if (const KeyCode kc = keymap.keycodeOfVk(end.vk)) {
            GrabEntry& e = table[GrabId{false, kc, mods}];
            e.roles |= kRoleCaptureEnd;
            if (e.code < 0)
                e.code = keymap.codeOf(kc, mods);
        } else if (const auto c = comboOfCode(end.code)) {
            if (GrabEntry* e = add(*c, kRoleCaptureEnd))
                e->code = end.code;
        }
    }
    // Mouse entries carry their code for the window that takes pressed combinations.
    for (int code = kFirstMouseCode; code <= kLastMouseCode; ++code) {
        const auto c = comboOfCode(code);
        const auto it = c ? table.find(GrabId{true, c->button, c->mods}) : table.end();
        if (it != table.end())
            it->second.code = code;
    }
    return table;
}

void KeyGrabs::apply(const GrabTable& wanted, const TapKeymap& keymap) {
    if (wanted != m_lastWanted || m_retryRefused) {
        m_refused.clear();
        m_lastWanted = wanted;
    }
    m_retryRefused = false;
    // Every request goes out first and one sync answers for all of them: a file of hundreds of hot keys
    // changes its grabs in one round trip to the server, not one per combination.
    platform::x11::ErrorTrap trap(m_display);
    for (auto it = m_held.begin(); it != m_held.end();) {
        if (wanted.contains(it->first)) {
            ++it;
            continue;
        }
        ungrab(it->first);
        it = m_held.erase(it);
    }
    std::vector<GrabId> pending;
    std::vector<platform::x11::SerialRange> requests; // the serials of each pending grab's requests
    for (const auto& [id, entry] : wanted) {
        if (m_held.contains(id)) {
            m_held[id] = entry;
            continue;
        }
        if (m_refused.contains(id))
            continue;
        const unsigned long first = NextRequest(m_display);
        grab(id, keymap);
        pending.push_back(id);
        requests.push_back({first, NextRequest(m_display) - 1});
    }
    if (pending.empty()) {
        XFlush(m_display);
        return;
    }
    const std::vector<bool> failed = platform::x11::failedRuns(trap, requests);
    bool refused = false;
    for (std::size_t i = 0; i < pending.size(); ++i) {
        const GrabId& id = pending[i];
        if (!failed[i]) {
            m_held[id] = wanted.at(id);
            continue;
        }
        // BadAccess: another program holds the combination (in some lock variant). Leave all of it to
        // them; the variants we did get are let go at once (an ungrab of one we did not get is a no-op).
        ungrab(id);
        m_refused.insert(id);
        refused = true;
    }
    // The variants let go are free for the other program once this returns.
    if (refused)
        XSync(m_display, False);
    else
        XFlush(m_display);
}

void KeyGrabs::grab(const GrabId& id, const TapKeymap& keymap) {
    std::vector<unsigned> masks;
    const unsigned base = keymap.xMask(id.mods);
    for (unsigned lock : keymap.lockVariants())
        masks.push_back(base | lock);
    for (unsigned mask : masks) {
        // Sync mode: each press waits for the hook to decide whether it goes on to the program in front.
        if (id.button)
            XGrabButton(m_display, id.detail, mask, m_root, False, ButtonPressMask | ButtonReleaseMask,
                        GrabModeSync, GrabModeAsync, None, None);
        else
            XGrabKey(m_display, static_cast<int>(id.detail), mask, m_root, False, GrabModeAsync,
                     GrabModeSync);
    }
    m_masks[id] = std::move(masks);
}

// Sends the ungrab requests only: the caller holds an error trap over them.
void KeyGrabs::ungrab(const GrabId& id) {
    const auto it = m_masks.find(id);
    if (it == m_masks.end())
        return;
    for (unsigned mask : it->second) {
        if (id.button)
            XUngrabButton(m_display, id.detail, mask, m_root);
        else
            XUngrabKey(m_display, static_cast<int>(id.detail), mask, m_root);
    }
    m_masks.erase(it);
}

void KeyGrabs::releaseAll() {
    {
        platform::x11::ErrorTrap trap(m_display);
        for (const auto& [id, entry] : m_held)
            ungrab(id);
        trap.failed(); // the server has let go of them all before the keymap changes
    }
    forget();
}

void KeyGrabs::forget() {
    m_held.clear();
    m_masks.clear();
    m_refused.clear();
    m_retryRefused = false;
    m_lastWanted.clear();
}

HotKeySet KeyGrabs::refusedCodes() const {
    HotKeySet codes;
    for (const GrabId& id : m_refused)
        if (const auto it = m_lastWanted.find(id); it != m_lastWanted.end() && it->second.code >= 0)
            codes.set(static_cast<std::size_t>(it->second.code));
    return codes;
}

HotKeySet KeyGrabs::heldCodes() const {
    HotKeySet codes;
    for (const auto& [id, entry] : m_held)
        if (entry.code >= 0)
            codes.set(static_cast<std::size_t>(entry.code));
    return codes;
}

const GrabEntry* KeyGrabs::find(const GrabId& id) const {
    const auto it = m_held.find(id);
    return it == m_held.end() ? nullptr : &it->second;
}

} // namespace vx::inputtap
