#include "platform/x11/x11_keymap.h"

#include "platform/x11/vk_keys.h"

#include <X11/XKBlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <xkbcommon/xkbcommon.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

namespace vx::platform::x11 {
namespace {

struct XkbDescDeleter {
    void operator()(XkbDescPtr xkb) const { XkbFreeKeyboard(xkb, 0, True); }
};
using XkbDesc = std::unique_ptr<XkbDescRec, XkbDescDeleter>;

KeyCode markerIn(XkbDescPtr xkb) {
    constexpr KeyCode kPreferred = 8;
    if (xkb->min_key_code <= kPreferred && XkbKeyNumSyms(xkb, kPreferred) == 0)
        return kPreferred;
    for (int kc = xkb->max_key_code; kc >= xkb->min_key_code; --kc)
        if (XkbKeyNumSyms(xkb, kc) == 0)
            return static_cast<KeyCode>(kc);
    return 0;
}

} // namespace

KeySym keysymToLend(char32_t codePoint) {
    if (codePoint < 0x20 || (codePoint >= 0x7F && codePoint < 0xA0) || codePoint > 0x10FFFF ||
        (codePoint >= 0xD800 && codePoint < 0xE000))
        return NoSymbol;
    if (codePoint <= 0xFF)
        return static_cast<KeySym>(codePoint);
    return static_cast<KeySym>(0x1000000 + codePoint);
}

KeyCode markerKeycode(Display* display) {
    const XkbDesc xkb(XkbGetMap(display, XkbKeySymsMask, XkbUseCoreKbd));
    return xkb ? markerIn(xkb.get()) : 0;
}

void Keymap::load(Display* display, std::span<const KeyCode> ignored) {
    *this = Keymap();
    const XkbDesc xkb(
        XkbGetMap(display, XkbKeyTypesMask | XkbKeySymsMask | XkbModifierMapMask, XkbUseCoreKbd));
    if (!xkb)
        return;
    XkbGetNames(display, XkbKeyNamesMask, xkb.get());
    XkbStateRec state{};
    XkbGetState(display, XkbUseCoreKbd, &state);
    m_numLockMask = XkbKeysymToModifiers(display, XK_Num_Lock);
    const KeyCode marker = markerIn(xkb.get());

    const int minKey = xkb->min_key_code, maxKey = xkb->max_key_code;
    auto usable = [&](int kc) {
        return kc >= minKey && kc <= maxKey && kc != marker &&
               std::find(ignored.begin(), ignored.end(), kc) == ignored.end() &&
               XkbKeyNumSyms(xkb.get(), kc) > 0;
    };
    auto translate = [&](int kc, unsigned mods) {
        KeySym sym = NoSymbol;
        unsigned consumed = 0;
        XkbTranslateKeyCode(xkb.get(), static_cast<KeyCode>(kc), XkbBuildCoreState(mods, state.group),
                            &consumed, &sym);
        return sym;
    };

    if (xkb->names && xkb->names->keys) {
        std::unordered_map<std::string, KeyCode> byName;
        for (int kc = minKey; kc <= maxKey; ++kc) {
            const char* name = xkb->names->keys[kc].name;
            byName.try_emplace(std::string(name, strnlen(name, XkbKeyNameLength)), static_cast<KeyCode>(kc));
        }
        for (int vk = 0; vk < 256; ++vk) {
            const VkKey key = vkKey(static_cast<std::uint8_t>(vk), false);
            if (key.keyName.empty())
                continue;
            const auto it = byName.find(std::string(key.keyName));
            if (it != byName.end() && usable(it->second))
                m_byName[static_cast<std::uint8_t>(vk)] = it->second;
        }
    }

    for (int kc = minKey; kc <= maxKey; ++kc) {
        if (kc != marker && XkbKeyNumSyms(xkb.get(), kc) == 0)
            m_empty.push_back(static_cast<KeyCode>(kc));
        if (!usable(kc))
            continue;
        const KeySym base = translate(kc, 0);
        if (base != NoSymbol) {
            m_byKeysym.try_emplace(base, KeyPlace{static_cast<KeyCode>(kc), false});
            m_baseKeys[base].push_back(static_cast<KeyCode>(kc));
        }
    }
    // Keypad digits sit on the Num Lock level; any other keysym may be found on any level of any group.
    for (int kc = minKey; kc <= maxKey; ++kc) {
        if (!usable(kc) || !m_numLockMask)
            continue;
        const KeySym sym = translate(kc, m_numLockMask);
        if (IsKeypadKey(sym))
            m_byKeysym.try_emplace(sym, KeyPlace{static_cast<KeyCode>(kc), true});
    }
    for (int kc = minKey; kc <= maxKey; ++kc) {
        if (!usable(kc))
            continue;
        const KeySym* syms = XkbKeySymsPtr(xkb.get(), kc);
        for (int i = 0; i < XkbKeyNumSyms(xkb.get(), kc); ++i)
            if (syms[i] != NoSymbol)
                m_byKeysym.try_emplace(syms[i], KeyPlace{static_cast<KeyCode>(kc), false});
    }

    auto addChars = [&](int kc, std::uint8_t vk) {
        for (const bool shift : {false, true}) {
            const char32_t cp =
                xkb_keysym_to_utf32(static_cast<xkb_keysym_t>(translate(kc, shift ? ShiftMask : 0)));
            if (cp >= 0x20 && cp != 0x7F)
                m_chars.try_emplace(cp, CharPlace{static_cast<KeyCode>(kc), shift, vk});
        }
    };
    for (const std::uint8_t vk : characterVks())
        if (const KeyCode kc = keyOfVk(vk, false).keycode)
            addChars(kc, vk);
    for (int kc = minKey; kc <= maxKey; ++kc)
        if (usable(kc) && !IsKeypadKey(translate(kc, 0)) && !IsKeypadKey(translate(kc, ShiftMask)))
            addChars(kc, 0);
}

Keymap::KeyPlace Keymap::keyOfVk(std::uint8_t vk, bool extended) const {
    const VkKey key = vkKey(vk, extended);
    if (key.keysym == NoSymbol)
        return {};
    if (!key.keyName.empty()) {
        if (const auto it = m_byName.find(vk); it != m_byName.end())
            return {it->second, false};
    }
    const auto it = m_byKeysym.find(key.keysym);
    return it == m_byKeysym.end() ? KeyPlace{} : it->second;
}

Keymap::CharPlace Keymap::placeOfChar(char32_t codePoint) const {
    const auto it = m_chars.find(codePoint);
    return it == m_chars.end() ? CharPlace{} : it->second;
}

const std::vector<KeyCode>& Keymap::keycodesOf(KeySym keysym) const {
    static const std::vector<KeyCode> none;
    const auto it = m_baseKeys.find(keysym);
    return it == m_baseKeys.end() ? none : it->second;
}

} // namespace vx::platform::x11
