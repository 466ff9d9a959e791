#include "store/hot_keys.h"

#include "inputtap/hot_key_combos.h"

#include <X11/X.h>
#include <X11/keysym.h>

#include <array>
#include <charconv>
#include <utility>

namespace vx::inputtap {
namespace {

constexpr std::pair<std::string_view, unsigned> kPrefixes[] = {
    {"Ctrl+", kCtrl}, {"Alt+", kAlt}, {"Shift+", kShift}, {"Super+", kWin}};

constexpr std::pair<std::string_view, KeySym> kNamedKeys[] = {
    {"Enter", XK_Return},
    {"Tab", XK_Tab},
    {"Backspace", XK_BackSpace},
    {"Space", XK_space},
    {"Insert", XK_Insert},
    {"Delete", XK_Delete},
    {"Home", XK_Home},
    {"End", XK_End},
    {"Page Up", XK_Prior},
    {"Page Down", XK_Next},
    {"Left Arrow", XK_Left},
    {"Right Arrow", XK_Right},
    {"Up Arrow", XK_Up},
    {"Down Arrow", XK_Down},
    {"ESC", XK_Escape},
    {".", XK_period},
    {",", XK_comma},
    {"/", XK_slash},
    {";", XK_semicolon},
    {"'", XK_apostrophe},
    {"\\", XK_backslash},
    {"[", XK_bracketleft},
    {"]", XK_bracketright},
    {"-", XK_minus},
    {"=", XK_equal},
    {"`", XK_grave},
    {"Keypad /", XK_KP_Divide},
    {"Keypad *", XK_KP_Multiply},
    {"Keypad -", XK_KP_Subtract},
    {"Keypad +", XK_KP_Add},
};

constexpr std::pair<std::string_view, unsigned> kButtons[] = {{"LMouse", 1}, {"MMouse", 2}, {"RMouse", 3}};

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) {
            return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        };
        if (lower(a[i]) != lower(b[i]))
            return false;
    }
    return true;
}

std::optional<KeySym> keysymOfKeyName(std::string_view key) {
    if (key.size() == 1 && key[0] >= 'A' && key[0] <= 'Z')
        return XK_a + static_cast<KeySym>(key[0] - 'A');
    if (key.size() == 1 && key[0] >= '0' && key[0] <= '9')
        return XK_0 + static_cast<KeySym>(key[0] - '0');
    if (key.size() >= 2 && key[0] == 'F') {
        int n = 0;
        const auto [end, ec] = std::from_chars(key.data() + 1, key.data() + key.size(), n);
        if (ec == std::errc() && end == key.data() + key.size() && n >= 1 && n <= 12)
            return XK_F1 + static_cast<KeySym>(n - 1);
        // "F" followed by anything else is no key of the table; fall through to the names.
    }
    // The table writes "KeyPad" in some entries and "Keypad" in others.
    constexpr std::string_view keypad = "Keypad ";
    if (key.size() == keypad.size() + 1 && equalsIgnoringCase(key.substr(0, keypad.size()), keypad) &&
        key.back() >= '0' && key.back() <= '9')
        return XK_KP_0 + static_cast<KeySym>(key.back() - '0');
    for (const auto& [name, keysym] : kNamedKeys)
        if (name.starts_with(keypad) ? equalsIgnoringCase(key, name) : key == name)
            return keysym;
    return std::nullopt;
}

} // namespace

std::optional<Combo> comboOfName(std::string_view name) {
    Combo combo;
    for (bool stripped = true; stripped;) {
        stripped = false;
        for (const auto& [prefix, bit] : kPrefixes) {
            // A lone "+" after a prefix is a key name (the keypad's "+"), never another prefix.
            if (name.size() > prefix.size() && name.starts_with(prefix) && !(combo.mods & bit)) {
                combo.mods |= bit;
                name.remove_prefix(prefix.size());
                stripped = true;
            }
        }
    }
    for (const auto& [buttonName, button] : kButtons) {
        if (name == buttonName) {
            combo.button = button;
            return combo;
        }
    }
    const auto keysym = keysymOfKeyName(name);
    if (!keysym)
        return std::nullopt;
    combo.keysym = *keysym;
    return combo;
}

std::optional<Combo> comboOfCode(int code) {
    if (code < 0 || code >= kHotKeyCount)
        return std::nullopt;
    return comboOfName(HotKeyNames[static_cast<std::size_t>(code)]);
}

std::optional<Combo> activationCombo(int choice) {
    const auto code = activationHotKey(choice);
    return code ? comboOfCode(*code) : std::nullopt;
}

std::optional<BreakKey> breakKey(std::uint32_t choice) {
    switch (choice) {
    case 0:
        return BreakKey{{XK_Pause, 0, 0}, true};
    case 1:
        return BreakKey{{XK_grave, 0, kWin}, false};
    case 2:
        return BreakKey{{XK_Pause, 0, 0}, false};
    case 3:
        // Break is Ctrl+Pause on a PC keyboard; the keymap gives that key the Break keysym with Ctrl.
        return BreakKey{{XK_Pause, 0, kCtrl}, false};
    default:
        return std::nullopt;
    }
}

} // namespace vx::inputtap
