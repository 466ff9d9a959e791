#include "editor/hot_key_choice.h"

#include "store/macro_record.h"

#include <utility>

namespace vx {

namespace {

constexpr std::string_view kProductName = "Vexaro";

bool countable(const HookShare& share, int slot) {
    return share.InRecycleBin[slot] == 0 && share.DeletedForGood[slot] == 0;
}

unsigned modsOf(Qt::KeyboardModifiers m) {
    return (m.testFlag(Qt::ControlModifier) ? kModCtrl : 0u) | (m.testFlag(Qt::AltModifier) ? kModAlt : 0u) |
           (m.testFlag(Qt::ShiftModifier) ? kModShift : 0u) | (m.testFlag(Qt::MetaModifier) ? kModWin : 0u);
}

// The virtual key of a Qt key away from the keypad; 0 for none.
std::uint8_t vkOfMainKey(int key) {
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return static_cast<std::uint8_t>('A' + (key - Qt::Key_A));
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return static_cast<std::uint8_t>('0' + (key - Qt::Key_0));
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12)
        return static_cast<std::uint8_t>(vk::F1 + (key - Qt::Key_F1));
    static constexpr std::pair<int, std::uint8_t> kKeys[] = {
        // The shifted digits of a US keyboard stand for their keys.
        {Qt::Key_Exclam, '1'},
        {Qt::Key_At, '2'},
        {Qt::Key_NumberSign, '3'},
        {Qt::Key_Dollar, '4'},
        {Qt::Key_Percent, '5'},
        {Qt::Key_AsciiCircum, '6'},
        {Qt::Key_Ampersand, '7'},
        {Qt::Key_Asterisk, '8'},
        {Qt::Key_ParenLeft, '9'},
        {Qt::Key_ParenRight, '0'},
        {Qt::Key_Return, vk::Return},
        {Qt::Key_Enter, vk::Return},
        {Qt::Key_Tab, vk::Tab},
        {Qt::Key_Backtab, vk::Tab},
        {Qt::Key_Backspace, vk::Back},
        {Qt::Key_Space, vk::Space},
        {Qt::Key_Insert, vk::Insert},
        {Qt::Key_Delete, vk::Delete},
        {Qt::Key_Home, vk::Home},
        {Qt::Key_End, vk::End},
        {Qt::Key_PageUp, vk::Prior},
        {Qt::Key_PageDown, vk::Next},
        {Qt::Key_Left, vk::Left},
        {Qt::Key_Right, vk::Right},
        {Qt::Key_Up, vk::Up},
        {Qt::Key_Down, vk::Down},
        {Qt::Key_Escape, vk::Escape},
        {Qt::Key_Period, 190},
        {Qt::Key_Greater, 190},
        {Qt::Key_Comma, 188},
        {Qt::Key_Less, 188},
        {Qt::Key_Slash, 191},
        {Qt::Key_Question, 191},
        {Qt::Key_Semicolon, 186},
        {Qt::Key_Colon, 186},
        {Qt::Key_Apostrophe, 222},
        {Qt::Key_QuoteDbl, 222},
        {Qt::Key_Backslash, 220},
        {Qt::Key_Bar, 220},
        {Qt::Key_BracketLeft, 219},
        {Qt::Key_BraceLeft, 219},
        {Qt::Key_BracketRight, 221},
        {Qt::Key_BraceRight, 221},
        {Qt::Key_Minus, 189},
        {Qt::Key_Underscore, 189},
        {Qt::Key_Equal, 187},
        {Qt::Key_Plus, 187},
        {Qt::Key_QuoteLeft, 192},
        {Qt::Key_AsciiTilde, 192},
    };
    for (const auto& [qtKey, code] : kKeys)
        if (qtKey == key)
            return code;
    return 0;
}

std::uint8_t vkOfKeypadKey(int key) {
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return static_cast<std::uint8_t>(vk::Numpad0 + (key - Qt::Key_0));
    switch (key) {
    case Qt::Key_Slash:
        return vk::Divide;
    case Qt::Key_Asterisk:
        return vk::Multiply;
    case Qt::Key_Minus:
        return vk::Subtract;
    case Qt::Key_Plus:
        return vk::Add;
    default:
        return vkOfMainKey(key); // Enter and, with Num Lock off, the paging and arrow keys
    }
}

} // namespace

std::array<int, kHotKeyCount> hotKeyUseCounts(const HookShare& share) {
    std::array<int, kHotKeyCount> counts{};
    for (int slot = 1; slot <= share.slotLimit(); ++slot) {
        const std::uint16_t code = share.HotKey[slot];
        if (code < kHotKeyCount && countable(share, slot))
            ++counts[code];
    }
    return counts;
}

std::array<bool, kHotKeyCount> globalKeysUsed(const HookShare& share, bool countDeleted) {
    std::array<bool, kHotKeyCount> used{};
    for (int slot = 1; slot <= share.slotLimit(); ++slot) {
        const std::uint16_t code = share.HotKey[slot];
        if (share.Scope[slot] == ScopeGlobal && code < kHotKeyCount &&
            (countDeleted || countable(share, slot)))
            used[code] = true;
    }
    return used;
}

std::optional<std::string_view> reservedBy(std::uint16_t code, const HotKeySet& desktopHeld) {
    if (code < desktopHeld.size() && desktopHeld[code])
        return std::string_view("the desktop");
    if (code == kProgramReservedHotKey)
        return kProductName;
    return std::nullopt;
}

std::string keyListRowText(std::uint16_t code, int useCount) {
    std::string text(hotKeyName(code));
    if (useCount == 0)
        text += "  (Not in Use)";
    else if (useCount == 1)
        text += "  (1 macro in use)";
    else
        text += "  (" + std::to_string(useCount) + " macros in use)";
    return text;
}

KeyListRowParts splitKeyListRow(std::string_view text) {
    const std::size_t open = text.find('(');
    if (open == std::string_view::npos)
        return {std::string(text), {}};
    KeyListRowParts parts;
    // The two blanks before "(" go with the cut.
    parts.name = std::string(text.substr(0, open >= 2 ? open - 2 : 0));
    std::string_view use = text.substr(open + 1);
    if (const std::size_t close = use.find(')'); close != std::string_view::npos)
        use = use.substr(0, close);
    parts.use = std::string(use);
    return parts;
}

std::string reservedKeyQuestion(std::uint16_t code, std::string_view owner, std::string_view lineBreak) {
    return std::string(hotKeyName(code)) + " is currently reserved by " + std::string(owner) + "." +
           std::string(lineBreak) + "This may cause the key to not function correctly." +
           std::string(lineBreak) + "Would you still like to use it?";
}

bool globalConflict(std::uint16_t scope, bool keyHeldByGlobal) {
    return scope == ScopeGlobal && keyHeldByGlobal;
}

std::string globalConflictText(bool move) {
    return std::string("A \"GLOBAL\" hotkey already exists for this selection. The \"") +
           (move ? "Move" : "Copy") + "\" did not take place.";
}

std::optional<std::uint16_t> hotKeyCodeOfQtKey(int key, Qt::KeyboardModifiers modifiers) {
    const std::uint8_t vk = modifiers.testFlag(Qt::KeypadModifier) ? vkOfKeypadKey(key) : vkOfMainKey(key);
    return hotKeyCodeOfKey(vk, modsOf(modifiers));
}

std::optional<std::uint16_t> hotKeyCodeOfQtButton(Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
    std::uint8_t vk = 0;
    switch (button) {
    case Qt::LeftButton:
        vk = vk::LButton;
        break;
    case Qt::RightButton:
        vk = vk::RButton;
        break;
    case Qt::MiddleButton:
        vk = vk::MButton;
        break;
    default:
        return std::nullopt;
    }
    return hotKeyCodeOfKey(vk, modsOf(modifiers));
}

} // namespace vx
