#include "inputtap/tap_keymap.h"

#include "platform/win_types.h"
#include "platform/x11/vk_keys.h"
#include "platform/x11/x11_keymap.h"
#include "store/hook_share.h"

#include <X11/XKBlib.h>
#include <X11/keysym.h>

#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>

namespace vx::inputtap {
namespace {

struct XkbDescDeleter {
    void operator()(XkbDescPtr xkb) const { XkbFreeKeyboard(xkb, 0, True); }
};

std::uint8_t genericVk(std::uint8_t vk) {
    switch (vk) {
    case vk::LShift:
    case vk::RShift:
        return vk::Shift;
    case vk::LControl:
    case vk::RControl:
        return vk::Control;
    case vk::LMenu:
    case vk::RMenu:
        return vk::Menu;
    default:
        return vk;
    }
}

} // namespace

void TapKeymap::load(Display* display) {
    *this = TapKeymap();
    m_display = display;
    m_masks = platform::x11::GrabMasks::read(display);

    const std::unique_ptr<XkbDescRec, XkbDescDeleter> xkb(XkbGetMap(display, XkbKeySymsMask, XkbUseCoreKbd));
    if (xkb && XkbGetNames(display, XkbKeyNamesMask, xkb.get()) == Success && xkb->names &&
        xkb->names->keys) {
        std::unordered_map<std::string, KeyCode> byName;
        for (int kc = xkb->min_key_code; kc <= xkb->max_key_code && kc < 256; ++kc) {
            const char* name = xkb->names->keys[kc].name;
            byName.try_emplace(std::string(name, strnlen(name, XkbKeyNameLength)), static_cast<KeyCode>(kc));
        }
        for (int v = 1; v < 256; ++v) {
            const auto key = platform::x11::vkKey(static_cast<std::uint8_t>(v), false);
            if (key.keyName.empty())
                continue;
            const auto it = byName.find(std::string(key.keyName));
            if (it != byName.end() && m_vkByPlace[it->second] == 0)
                m_vkByPlace[it->second] = static_cast<std::uint8_t>(v);
        }
    }
    for (int v = 1; v < 256; ++v) {
        const auto key = platform::x11::vkKey(static_cast<std::uint8_t>(v), false);
        if (key.keysym != NoSymbol && key.keyName.empty())
            m_vkByKeysym.try_emplace(key.keysym, static_cast<std::uint8_t>(v));
    }
    // The Print key is the snapshot key (0x2C) of a keyboard, not the old print key (0x2A).
    m_vkByKeysym[XK_Print] = vk::Snapshot;
    m_vkByKeysym[XK_KP_Enter] = vk::Return;

    for (int code = 0; code < kHotKeyCount; ++code) {
        const auto combo = comboOfCode(code);
        if (!combo || combo->button != 0)
            continue;
        if (const KeyCode kc = keycodeOf(combo->keysym))
            m_codes.try_emplace({kc, combo->mods}, code);
    }
    m_scrollLock.reset();
    for (int kc = 8; kc < 256; ++kc)
        if (XkbKeycodeToKeysym(display, static_cast<KeyCode>(kc), 0, 0) == XK_Scroll_Lock)
            m_scrollLock.set(static_cast<std::size_t>(kc));
    m_marker = platform::x11::markerKeycode(display);
}

unsigned TapKeymap::xMask(unsigned mods) const {
    return m_masks.of(mods & kCtrl, mods & kAlt, mods & kShift, mods & kWin);
}

unsigned TapKeymap::modsOf(unsigned xState) const {
    return ((xState & ControlMask) ? kCtrl : 0u) | ((xState & m_masks.alt) ? kAlt : 0u) |
           ((xState & ShiftMask) ? kShift : 0u) | ((xState & m_masks.win) ? kWin : 0u);
}

KeyCode TapKeymap::keycodeOf(KeySym keysym) const {
    return m_display && keysym != NoSymbol ? XKeysymToKeycode(m_display, keysym) : 0;
}

KeyCode TapKeymap::keycodeOfVk(std::uint16_t vk) const {
    if (vk == 0 || vk > 0xFF)
        return 0;
    for (int kc = 0; kc < 256; ++kc)
        if (m_vkByPlace[static_cast<std::size_t>(kc)] == vk)
            return static_cast<KeyCode>(kc);
    return keycodeOf(platform::x11::vkKey(static_cast<std::uint8_t>(vk), false).keysym);
}

std::uint8_t TapKeymap::vkOf(KeyCode keycode, KeySym typed) const {
    if (const std::uint8_t byPlace = m_vkByPlace[keycode])
        return genericVk(byPlace);
    for (KeySym keysym : {typed, m_display ? XkbKeycodeToKeysym(m_display, keycode, 0, 0) : NoSymbol}) {
        const auto it = m_vkByKeysym.find(keysym);
        if (it != m_vkByKeysym.end())
            return genericVk(it->second);
    }
    return 0;
}

int TapKeymap::codeOf(KeyCode keycode, unsigned mods) const {
    const auto it = m_codes.find({keycode, mods});
    return it == m_codes.end() ? -1 : it->second;
}

} // namespace vx::inputtap
