#include "store/hot_keys.h"

#include "store/macro_record.h"

#include "platform/message_queue.h"

namespace vx {

// Six names to a line, as the blocks of the code layout run.
// clang-format off
const std::array<std::string_view, kHotKeyCount> HotKeyNames = {
    // 0..47: Ctrl
    "Ctrl+A", "Ctrl+B", "Ctrl+C", "Ctrl+D", "Ctrl+E", "Ctrl+F",
    "Ctrl+G", "Ctrl+H", "Ctrl+I", "Ctrl+J", "Ctrl+K", "Ctrl+L",
    "Ctrl+M", "Ctrl+N", "Ctrl+O", "Ctrl+P", "Ctrl+Q", "Ctrl+R",
    "Ctrl+S", "Ctrl+T", "Ctrl+U", "Ctrl+V", "Ctrl+W", "Ctrl+X",
    "Ctrl+Y", "Ctrl+Z", "Ctrl+0", "Ctrl+1", "Ctrl+2", "Ctrl+3",
    "Ctrl+4", "Ctrl+5", "Ctrl+6", "Ctrl+7", "Ctrl+8", "Ctrl+9",
    "Ctrl+F1", "Ctrl+F2", "Ctrl+F3", "Ctrl+F4", "Ctrl+F5", "Ctrl+F6",
    "Ctrl+F7", "Ctrl+F8", "Ctrl+F9", "Ctrl+F10", "Ctrl+F11", "Ctrl+F12",
    // 48..95: Alt
    "Alt+A", "Alt+B", "Alt+C", "Alt+D", "Alt+E", "Alt+F",
    "Alt+G", "Alt+H", "Alt+I", "Alt+J", "Alt+K", "Alt+L",
    "Alt+M", "Alt+N", "Alt+O", "Alt+P", "Alt+Q", "Alt+R",
    "Alt+S", "Alt+T", "Alt+U", "Alt+V", "Alt+W", "Alt+X",
    "Alt+Y", "Alt+Z", "Alt+0", "Alt+1", "Alt+2", "Alt+3",
    "Alt+4", "Alt+5", "Alt+6", "Alt+7", "Alt+8", "Alt+9",
    "Alt+F1", "Alt+F2", "Alt+F3", "Alt+F4", "Alt+F5", "Alt+F6",
    "Alt+F7", "Alt+F8", "Alt+F9", "Alt+F10", "Alt+F11", "Alt+F12",
    // 96..143: Ctrl+Shift
    "Ctrl+Shift+A", "Ctrl+Shift+B", "Ctrl+Shift+C", "Ctrl+Shift+D", "Ctrl+Shift+E", "Ctrl+Shift+F",
    "Ctrl+Shift+G", "Ctrl+Shift+H", "Ctrl+Shift+I", "Ctrl+Shift+J", "Ctrl+Shift+K", "Ctrl+Shift+L",
    "Ctrl+Shift+M", "Ctrl+Shift+N", "Ctrl+Shift+O", "Ctrl+Shift+P", "Ctrl+Shift+Q", "Ctrl+Shift+R",
    "Ctrl+Shift+S", "Ctrl+Shift+T", "Ctrl+Shift+U", "Ctrl+Shift+V", "Ctrl+Shift+W", "Ctrl+Shift+X",
    "Ctrl+Shift+Y", "Ctrl+Shift+Z", "Ctrl+Shift+0", "Ctrl+Shift+1", "Ctrl+Shift+2", "Ctrl+Shift+3",
    "Ctrl+Shift+4", "Ctrl+Shift+5", "Ctrl+Shift+6", "Ctrl+Shift+7", "Ctrl+Shift+8", "Ctrl+Shift+9",
    "Ctrl+Shift+F1", "Ctrl+Shift+F2", "Ctrl+Shift+F3", "Ctrl+Shift+F4", "Ctrl+Shift+F5", "Ctrl+Shift+F6",
    "Ctrl+Shift+F7", "Ctrl+Shift+F8", "Ctrl+Shift+F9", "Ctrl+Shift+F10", "Ctrl+Shift+F11", "Ctrl+Shift+F12",
    // 144..191: Ctrl+Alt
    "Ctrl+Alt+A", "Ctrl+Alt+B", "Ctrl+Alt+C", "Ctrl+Alt+D", "Ctrl+Alt+E", "Ctrl+Alt+F",
    "Ctrl+Alt+G", "Ctrl+Alt+H", "Ctrl+Alt+I", "Ctrl+Alt+J", "Ctrl+Alt+K", "Ctrl+Alt+L",
    "Ctrl+Alt+M", "Ctrl+Alt+N", "Ctrl+Alt+O", "Ctrl+Alt+P", "Ctrl+Alt+Q", "Ctrl+Alt+R",
    "Ctrl+Alt+S", "Ctrl+Alt+T", "Ctrl+Alt+U", "Ctrl+Alt+V", "Ctrl+Alt+W", "Ctrl+Alt+X",
    "Ctrl+Alt+Y", "Ctrl+Alt+Z", "Ctrl+Alt+0", "Ctrl+Alt+1", "Ctrl+Alt+2", "Ctrl+Alt+3",
    "Ctrl+Alt+4", "Ctrl+Alt+5", "Ctrl+Alt+6", "Ctrl+Alt+7", "Ctrl+Alt+8", "Ctrl+Alt+9",
    "Ctrl+Alt+F1", "Ctrl+Alt+F2", "Ctrl+Alt+F3", "Ctrl+Alt+F4", "Ctrl+Alt+F5", "Ctrl+Alt+F6",
    "Ctrl+Alt+F7", "Ctrl+Alt+F8", "Ctrl+Alt+F9", "Ctrl+Alt+F10", "Ctrl+Alt+F11", "Ctrl+Alt+F12",
    // 192..239: Alt+Shift
    "Alt+Shift+A", "Alt+Shift+B", "Alt+Shift+C", "Alt+Shift+D", "Alt+Shift+E", "Alt+Shift+F",
    "Alt+Shift+G", "Alt+Shift+H", "Alt+Shift+I", "Alt+Shift+J", "Alt+Shift+K", "Alt+Shift+L",
    "Alt+Shift+M", "Alt+Shift+N", "Alt+Shift+O", "Alt+Shift+P", "Alt+Shift+Q", "Alt+Shift+R",
    "Alt+Shift+S", "Alt+Shift+T", "Alt+Shift+U", "Alt+Shift+V", "Alt+Shift+W", "Alt+Shift+X",
    "Alt+Shift+Y", "Alt+Shift+Z", "Alt+Shift+0", "Alt+Shift+1", "Alt+Shift+2", "Alt+Shift+3",
    "Alt+Shift+4", "Alt+Shift+5", "Alt+Shift+6", "Alt+Shift+7", "Alt+Shift+8", "Alt+Shift+9",
    "Alt+Shift+F1", "Alt+Shift+F2", "Alt+Shift+F3", "Alt+Shift+F4", "Alt+Shift+F5", "Alt+Shift+F6",
    "Alt+Shift+F7", "Alt+Shift+F8", "Alt+Shift+F9", "Alt+Shift+F10", "Alt+Shift+F11", "Alt+Shift+F12",
    // 240..287: Ctrl+Alt+Shift
    "Ctrl+Alt+Shift+A", "Ctrl+Alt+Shift+B", "Ctrl+Alt+Shift+C", "Ctrl+Alt+Shift+D", "Ctrl+Alt+Shift+E", "Ctrl+Alt+Shift+F",
    "Ctrl+Alt+Shift+G", "Ctrl+Alt+Shift+H", "Ctrl+Alt+Shift+I", "Ctrl+Alt+Shift+J", "Ctrl+Alt+Shift+K", "Ctrl+Alt+Shift+L",
    "Ctrl+Alt+Shift+M", "Ctrl+Alt+Shift+N", "Ctrl+Alt+Shift+O", "Ctrl+Alt+Shift+P", "Ctrl+Alt+Shift+Q", "Ctrl+Alt+Shift+R",
    "Ctrl+Alt+Shift+S", "Ctrl+Alt+Shift+T", "Ctrl+Alt+Shift+U", "Ctrl+Alt+Shift+V", "Ctrl+Alt+Shift+W", "Ctrl+Alt+Shift+X",
    "Ctrl+Alt+Shift+Y", "Ctrl+Alt+Shift+Z", "Ctrl+Alt+Shift+0", "Ctrl+Alt+Shift+1", "Ctrl+Alt+Shift+2", "Ctrl+Alt+Shift+3",
    "Ctrl+Alt+Shift+4", "Ctrl+Alt+Shift+5", "Ctrl+Alt+Shift+6", "Ctrl+Alt+Shift+7", "Ctrl+Alt+Shift+8", "Ctrl+Alt+Shift+9",
    "Ctrl+Alt+Shift+F1", "Ctrl+Alt+Shift+F2", "Ctrl+Alt+Shift+F3", "Ctrl+Alt+Shift+F4", "Ctrl+Alt+Shift+F5", "Ctrl+Alt+Shift+F6",
    "Ctrl+Alt+Shift+F7", "Ctrl+Alt+Shift+F8", "Ctrl+Alt+Shift+F9", "Ctrl+Alt+Shift+F10", "Ctrl+Alt+Shift+F11", "Ctrl+Alt+Shift+F12",
    // 288..311: function keys alone and with Shift
    "F1", "F2", "F3", "F4", "F5", "F6",
    "F7", "F8", "F9", "F10", "F11", "F12",
    "Shift+F1", "Shift+F2", "Shift+F3", "Shift+F4", "Shift+F5", "Shift+F6",
    "Shift+F7", "Shift+F8", "Shift+F9", "Shift+F10", "Shift+F11", "Shift+F12",
    // 312..363: Enter, Tab, Backspace, Space, Insert, Delete, Home, End with modifiers
    "Ctrl+Enter", "Alt+Enter", "Shift+Enter", "Ctrl+Shift+Enter", "Alt+Shift+Enter", "Ctrl+Alt+Enter",
    "Ctrl+Alt+Shift+Enter", "Ctrl+Tab", "Shift+Tab", "Ctrl+Shift+Tab", "Ctrl+Alt+Tab", "Ctrl+Alt+Shift+Tab",
    "Ctrl+Backspace", "Alt+Backspace", "Shift+Backspace", "Ctrl+Shift+Backspace", "Alt+Shift+Backspace", "Ctrl+Alt+Backspace",
    "Ctrl+Alt+Shift+Backspace", "Ctrl+Space", "Alt+Space", "Shift+Space", "Ctrl+Shift+Space", "Alt+Shift+Space",
    "Ctrl+Alt+Space", "Ctrl+Alt+Shift+Space", "Ctrl+Insert", "Alt+Insert", "Shift+Insert", "Ctrl+Shift+Insert",
    "Alt+Shift+Insert", "Ctrl+Alt+Insert", "Ctrl+Alt+Shift+Insert", "Ctrl+Delete", "Alt+Delete", "Shift+Delete",
    "Ctrl+Shift+Delete", "Alt+Shift+Delete", "Ctrl+Home", "Alt+Home", "Shift+Home", "Ctrl+Shift+Home",
    "Alt+Shift+Home", "Ctrl+Alt+Home", "Ctrl+Alt+Shift+Home", "Ctrl+End", "Alt+End", "Shift+End",
    "Ctrl+Shift+End", "Alt+Shift+End", "Ctrl+Alt+End", "Ctrl+Alt+Shift+End",
    // 364..429: punctuation keys
    "Ctrl+.", "Alt+.", "Ctrl+Shift+.", "Alt+Shift+.", "Ctrl+Alt+.", "Ctrl+Alt+Shift+.",
    "Ctrl+,", "Alt+,", "Ctrl+Shift+,", "Alt+Shift+,", "Ctrl+Alt+,", "Ctrl+Alt+Shift+,",
    "Ctrl+/", "Alt+/", "Ctrl+Shift+/", "Alt+Shift+/", "Ctrl+Alt+/", "Ctrl+Alt+Shift+/",
    "Ctrl+;", "Alt+;", "Ctrl+Shift+;", "Alt+Shift+;", "Ctrl+Alt+;", "Ctrl+Alt+Shift+;",
    "Ctrl+'", "Alt+'", "Ctrl+Shift+'", "Alt+Shift+'", "Ctrl+Alt+'", "Ctrl+Alt+Shift+'",
    "Ctrl+\\", "Alt+\\", "Ctrl+Shift+\\", "Alt+Shift+\\", "Ctrl+Alt+\\", "Ctrl+Alt+Shift+\\",
    "Ctrl+[", "Alt+[", "Ctrl+Shift+[", "Alt+Shift+[", "Ctrl+Alt+[", "Ctrl+Alt+Shift+[",
    "Ctrl+]", "Alt+]", "Ctrl+Shift+]", "Alt+Shift+]", "Ctrl+Alt+]", "Ctrl+Alt+Shift+]",
    "Ctrl+-", "Alt+-", "Ctrl+Shift+-", "Alt+Shift+-", "Ctrl+Alt+-", "Ctrl+Alt+Shift+-",
    "Ctrl+=", "Alt+=", "Ctrl+Shift+=", "Alt+Shift+=", "Ctrl+Alt+=", "Ctrl+Alt+Shift+=",
    "Ctrl+`", "Alt+`", "Ctrl+Shift+`", "Alt+Shift+`", "Ctrl+Alt+`", "Ctrl+Alt+Shift+`",
    // 430..461: keypad / * - +
    "KeyPad /", "Ctrl+Keypad /", "Alt+Keypad /", "Shift+KeyPad /", "Ctrl+Shift+Keypad /", "Alt+Shift+Keypad /",
    "Ctrl+Alt+Keypad /", "Ctrl+Alt+Shift+Keypad /", "KeyPad *", "Ctrl+Keypad *", "Alt+Keypad *", "Shift+KeyPad *",
    "Ctrl+Shift+Keypad *", "Alt+Shift+Keypad *", "Ctrl+Alt+Keypad *", "Ctrl+Alt+Shift+Keypad *", "KeyPad -", "Ctrl+Keypad -",
    "Alt+Keypad -", "Shift+KeyPad -", "Ctrl+Shift+Keypad -", "Alt+Shift+Keypad -", "Ctrl+Alt+Keypad -", "Ctrl+Alt+Shift+Keypad -",
    "KeyPad +", "Ctrl+Keypad +", "Alt+Keypad +", "Shift+KeyPad +", "Ctrl+Shift+Keypad +", "Alt+Shift+Keypad +",
    "Ctrl+Alt+Keypad +", "Ctrl+Alt+Shift+Keypad +",
    // 462..471: single keys
    "Insert", "Delete", "Home", "End", "Page Up", "Page Down",
    "Left Arrow", "Right Arrow", "Up Arrow", "Down Arrow",
    // 472..513: paging and arrow keys with modifiers
    "Ctrl+Page Up", "Alt+Page Up", "Shift+Page Up", "Ctrl+Shift+Page Up", "Alt+Shift+Page Up", "Ctrl+Alt+Page Up",
    "Ctrl+Alt+Shift+Page Up", "Ctrl+Page Down", "Alt+Page Down", "Shift+Page Down", "Ctrl+Shift+Page Down", "Alt+Shift+Page Down",
    "Ctrl+Alt+Page Down", "Ctrl+Alt+Shift+Page Down", "Ctrl+Left Arrow", "Alt+Left Arrow", "Shift+Left Arrow", "Ctrl+Shift+Left Arrow",
    "Alt+Shift+Left Arrow", "Ctrl+Alt+Left Arrow", "Ctrl+Alt+Shift+Left Arrow", "Ctrl+Right Arrow", "Alt+Right Arrow", "Shift+Right Arrow",
    "Ctrl+Shift+Right Arrow", "Alt+Shift+Right Arrow", "Ctrl+Alt+Right Arrow", "Ctrl+Alt+Shift+Right Arrow", "Ctrl+Up Arrow", "Alt+Up Arrow",
    "Shift+Up Arrow", "Ctrl+Shift+Up Arrow", "Alt+Shift+Up Arrow", "Ctrl+Alt+Up Arrow", "Ctrl+Alt+Shift+Up Arrow", "Ctrl+Down Arrow",
    "Alt+Down Arrow", "Shift+Down Arrow", "Ctrl+Shift+Down Arrow", "Alt+Shift+Down Arrow", "Ctrl+Alt+Down Arrow", "Ctrl+Alt+Shift+Down Arrow",
    // 514..553: keypad digits
    "KeyPad 0", "Ctrl+Keypad 0", "Alt+Keypad 0", "Ctrl+Alt+Keypad 0", "KeyPad 1", "Ctrl+Keypad 1",
    "Alt+Keypad 1", "Ctrl+Alt+Keypad 1", "KeyPad 2", "Ctrl+Keypad 2", "Alt+Keypad 2", "Ctrl+Alt+Keypad 2",
    "KeyPad 3", "Ctrl+Keypad 3", "Alt+Keypad 3", "Ctrl+Alt+Keypad 3", "KeyPad 4", "Ctrl+Keypad 4",
    "Alt+Keypad 4", "Ctrl+Alt+Keypad 4", "KeyPad 5", "Ctrl+Keypad 5", "Alt+Keypad 5", "Ctrl+Alt+Keypad 5",
    "KeyPad 6", "Ctrl+Keypad 6", "Alt+Keypad 6", "Ctrl+Alt+Keypad 6", "KeyPad 7", "Ctrl+Keypad 7",
    "Alt+Keypad 7", "Ctrl+Alt+Keypad 7", "KeyPad 8", "Ctrl+Keypad 8", "Alt+Keypad 8", "Ctrl+Alt+Keypad 8",
    "KeyPad 9", "Ctrl+Keypad 9", "Alt+Keypad 9", "Ctrl+Alt+Keypad 9",
    // 554..601: Super
    "Super+A", "Super+B", "Super+C", "Super+D", "Super+E", "Super+F",
    "Super+G", "Super+H", "Super+I", "Super+J", "Super+K", "Super+L",
    "Super+M", "Super+N", "Super+O", "Super+P", "Super+Q", "Super+R",
    "Super+S", "Super+T", "Super+U", "Super+V", "Super+W", "Super+X",
    "Super+Y", "Super+Z", "Super+0", "Super+1", "Super+2", "Super+3",
    "Super+4", "Super+5", "Super+6", "Super+7", "Super+8", "Super+9",
    "Super+F1", "Super+F2", "Super+F3", "Super+F4", "Super+F5", "Super+F6",
    "Super+F7", "Super+F8", "Super+F9", "Super+F10", "Super+F11", "Super+F12",
    // 602..649: Super+Ctrl
    "Super+Ctrl+A", "Super+Ctrl+B", "Super+Ctrl+C", "Super+Ctrl+D", "Super+Ctrl+E", "Super+Ctrl+F",
    "Super+Ctrl+G", "Super+Ctrl+H", "Super+Ctrl+I", "Super+Ctrl+J", "Super+Ctrl+K", "Super+Ctrl+L",
    "Super+Ctrl+M", "Super+Ctrl+N", "Super+Ctrl+O", "Super+Ctrl+P", "Super+Ctrl+Q", "Super+Ctrl+R",
    "Super+Ctrl+S", "Super+Ctrl+T", "Super+Ctrl+U", "Super+Ctrl+V", "Super+Ctrl+W", "Super+Ctrl+X",
    "Super+Ctrl+Y", "Super+Ctrl+Z", "Super+Ctrl+0", "Super+Ctrl+1", "Super+Ctrl+2", "Super+Ctrl+3",
    "Super+Ctrl+4", "Super+Ctrl+5", "Super+Ctrl+6", "Super+Ctrl+7", "Super+Ctrl+8", "Super+Ctrl+9",
    "Super+Ctrl+F1", "Super+Ctrl+F2", "Super+Ctrl+F3", "Super+Ctrl+F4", "Super+Ctrl+F5", "Super+Ctrl+F6",
    "Super+Ctrl+F7", "Super+Ctrl+F8", "Super+Ctrl+F9", "Super+Ctrl+F10", "Super+Ctrl+F11", "Super+Ctrl+F12",
    // 650..697: Super+Alt
    "Super+Alt+A", "Super+Alt+B", "Super+Alt+C", "Super+Alt+D", "Super+Alt+E", "Super+Alt+F",
    "Super+Alt+G", "Super+Alt+H", "Super+Alt+I", "Super+Alt+J", "Super+Alt+K", "Super+Alt+L",
    "Super+Alt+M", "Super+Alt+N", "Super+Alt+O", "Super+Alt+P", "Super+Alt+Q", "Super+Alt+R",
    "Super+Alt+S", "Super+Alt+T", "Super+Alt+U", "Super+Alt+V", "Super+Alt+W", "Super+Alt+X",
    "Super+Alt+Y", "Super+Alt+Z", "Super+Alt+0", "Super+Alt+1", "Super+Alt+2", "Super+Alt+3",
    "Super+Alt+4", "Super+Alt+5", "Super+Alt+6", "Super+Alt+7", "Super+Alt+8", "Super+Alt+9",
    "Super+Alt+F1", "Super+Alt+F2", "Super+Alt+F3", "Super+Alt+F4", "Super+Alt+F5", "Super+Alt+F6",
    "Super+Alt+F7", "Super+Alt+F8", "Super+Alt+F9", "Super+Alt+F10", "Super+Alt+F11", "Super+Alt+F12",
    // 698..721: Escape, mouse buttons, Super+Space, Space
    "ESC", "LMouse", "Shift+LMouse", "Ctrl+LMouse", "Alt+LMouse", "Ctrl+Shift+LMouse",
    "Ctrl+Alt+LMouse", "Shift+Alt+LMouse", "RMouse", "Shift+RMouse", "Ctrl+RMouse", "Alt+RMouse",
    "Ctrl+Shift+RMouse", "Ctrl+Alt+RMouse", "Shift+Alt+RMouse", "MMouse", "Shift+MMouse", "Ctrl+MMouse",
    "Alt+MMouse", "Ctrl+Shift+MMouse", "Ctrl+Alt+MMouse", "Shift+Alt+MMouse", "Super+Space", "Space",
};
// clang-format on

std::optional<std::uint16_t> hotKeyCodeOf(std::string_view name) {
    for (std::size_t code = 0; code < HotKeyNames.size(); ++code)
        if (HotKeyNames[code] == name)
            return static_cast<std::uint16_t>(code);
    return std::nullopt;
}

std::string_view hotKeyName(std::uint16_t code) {
    if (code < kHotKeyCount)
        return HotKeyNames[code];
    return code == kTimedMacroCode ? std::string_view("Timed Macro") : std::string_view();
}

namespace {

// The virtual key of every code below 472, by the blocks of the name table.
std::uint16_t virtualKeyOf(std::uint16_t code) {
    static constexpr std::array<std::uint16_t, 11> kPunctuation = {190, 188, 191, 186, 222, 220,
                                                                   219, 221, 189, 187, 192};
    static constexpr std::array<std::uint16_t, 4> kKeypad = {111, 106, 109, 107};
    static constexpr std::array<std::uint16_t, 10> kSingle = {45, 46, 36, 35, 33, 34, 37, 39, 38, 40};
    struct Run {
        std::uint16_t first, last, vk;
    };
    static constexpr std::array<Run, 8> kEditingKeys = {{{312, 318, 13},
                                                         {319, 323, 9},
                                                         {324, 330, 8},
                                                         {331, 337, 32},
                                                         {338, 344, 45},
                                                         {345, 349, 46},
                                                         {350, 356, 36},
                                                         {357, 363, 35}}};
    if (code < 312) {
        const int key = code < 288 ? code % 48 : 36 + (code - 288) % 12;
        if (key < 26)
            return static_cast<std::uint16_t>('A' + key);
        if (key < 36)
            return static_cast<std::uint16_t>('0' + key - 26);
        return static_cast<std::uint16_t>(112 + key - 36);
    }
    for (const Run& run : kEditingKeys)
        if (code >= run.first && code <= run.last)
            return run.vk;
    if (code < 430)
        return kPunctuation[(code - 364) / 6];
    if (code < 462)
        return kKeypad[(code - 430) / 8];
    if (code < 472)
        return kSingle[code - 462];
    return 0;
}

} // namespace

DecodedHotKey DecodeHotKey(std::uint16_t code) {
    DecodedHotKey result;
    if (code >= kHotKeyCount)
        return result;
    result.vk = virtualKeyOf(code);
    if (code < 514) {
        // The flags are exactly the modifiers the name shows, so a capture ends on the combination the
        // user sees for the macro.
        const std::string_view name = HotKeyNames[code];
        result.ctrl = name.find("Ctrl") != std::string_view::npos;
        result.alt = name.find("Alt") != std::string_view::npos;
        result.shift = name.find("Shift") != std::string_view::npos;
    }
    return result;
}

namespace {

// The virtual key of a key as the name table spells it; 0 for none.
std::uint8_t vkOfKeyName(std::string_view key) {
    if (key.size() == 1 && ((key[0] >= 'A' && key[0] <= 'Z') || (key[0] >= '0' && key[0] <= '9')))
        return static_cast<std::uint8_t>(key[0]);
    if (key.size() >= 2 && key.size() <= 3 && key[0] == 'F' && key[1] >= '1' && key[1] <= '9') {
        const int n = key.size() == 2 ? key[1] - '0' : (key[1] - '0') * 10 + (key[2] - '0');
        return n >= 1 && n <= 12 ? static_cast<std::uint8_t>(vk::F1 + n - 1) : 0;
    }
    // The table writes "KeyPad" in some entries and "Keypad" in others.
    if (key.size() == 8 && (key.starts_with("Keypad ") || key.starts_with("KeyPad "))) {
        const char k = key[7];
        if (k >= '0' && k <= '9')
            return static_cast<std::uint8_t>(vk::Numpad0 + (k - '0'));
        switch (k) {
        case '/':
            return vk::Divide;
        case '*':
            return vk::Multiply;
        case '-':
            return vk::Subtract;
        case '+':
            return vk::Add;
        default:
            return 0;
        }
    }
    static constexpr std::pair<std::string_view, std::uint8_t> kNamed[] = {{"Enter", vk::Return},
                                                                           {"Tab", vk::Tab},
                                                                           {"Backspace", vk::Back},
                                                                           {"Space", vk::Space},
                                                                           {"Insert", vk::Insert},
                                                                           {"Delete", vk::Delete},
                                                                           {"Home", vk::Home},
                                                                           {"End", vk::End},
                                                                           {"Page Up", vk::Prior},
                                                                           {"Page Down", vk::Next},
                                                                           {"Left Arrow", vk::Left},
                                                                           {"Right Arrow", vk::Right},
                                                                           {"Up Arrow", vk::Up},
                                                                           {"Down Arrow", vk::Down},
                                                                           {"ESC", vk::Escape},
                                                                           {"LMouse", vk::LButton},
                                                                           {"RMouse", vk::RButton},
                                                                           {"MMouse", vk::MButton},
                                                                           {".", 190},
                                                                           {",", 188},
                                                                           {"/", 191},
                                                                           {";", 186},
                                                                           {"'", 222},
                                                                           {"\\", 220},
                                                                           {"[", 219},
                                                                           {"]", 221},
                                                                           {"-", 189},
                                                                           {"=", 187},
                                                                           {"`", 192}};
    for (const auto& [name, code] : kNamed)
        if (name == key)
            return code;
    return 0;
}

struct PressTable {
    std::array<HotKeyPress, kHotKeyCount> byCode{};
};

const PressTable& pressTable() {
    static const PressTable table = [] {
        PressTable t;
        static constexpr std::pair<std::string_view, unsigned> kPrefixes[] = {
            {"Ctrl+", kModCtrl}, {"Alt+", kModAlt}, {"Shift+", kModShift}, {"Super+", kModWin}};
        for (std::size_t code = 0; code < HotKeyNames.size(); ++code) {
            std::string_view name = HotKeyNames[code];
            HotKeyPress press;
            for (bool stripped = true; stripped;) {
                stripped = false;
                for (const auto& [prefix, bit] : kPrefixes) {
                    // A lone "+" after a prefix is the keypad's key name, never another prefix.
                    if (name.size() > prefix.size() && name.starts_with(prefix)) {
                        press.mods |= bit;
                        name.remove_prefix(prefix.size());
                        stripped = true;
                    }
                }
            }
            press.vk = vkOfKeyName(name);
            t.byCode[code] = press;
        }
        return t;
    }();
    return table;
}

} // namespace

HotKeyPress hotKeyPressOf(std::uint16_t code) {
    return code < kHotKeyCount ? pressTable().byCode[code] : HotKeyPress{};
}

std::optional<std::uint16_t> hotKeyCodeOfKey(std::uint8_t vk, unsigned mods) {
    if (vk == 0)
        return std::nullopt;
    const auto& byCode = pressTable().byCode;
    for (std::size_t code = 0; code < byCode.size(); ++code)
        if (byCode[code].vk == vk && byCode[code].mods == mods)
            return static_cast<std::uint16_t>(code);
    return std::nullopt;
}

std::optional<std::uint16_t> activationHotKey(int choice) {
    static constexpr HotKeyPress kKeys[] = {{vk::Up, kModCtrl},   {vk::Prior, kModCtrl},
                                            {vk::Next, kModCtrl}, {vk::Left, kModAlt},
                                            {vk::Right, kModAlt}, {vk::RButton, kModCtrl}};
    if (choice < 1 || choice > static_cast<int>(std::size(kKeys)))
        return std::nullopt;
    const HotKeyPress& key = kKeys[choice - 1];
    return hotKeyCodeOfKey(key.vk, key.mods);
}

HotKeySet hookWantedCodes(const HookShare& share) {
    HotKeySet codes;
    for (std::size_t code = 0; code < codes.size(); ++code)
        codes[code] = share.HotKeyInUse[code] == 1;
    if (const auto activation = activationHotKey(share.ProgHotKey))
        codes.set(*activation);
    return codes;
}

void SetHotKeys(HookShare& share) {
    // Built aside and then written flag by flag where it changed: the hook library reads the table from
    // its own thread, and a table cleared for the rebuild would let a hot key slip through ungrabbed.
    std::array<std::uint8_t, kHotKeyCount> inUse{};
    for (int slot = 1; slot <= share.slotLimit(); ++slot) {
        const std::uint16_t code = share.HotKey[slot];
        if (code != kTimedMacroCode && share.Enabled[slot] == 1 && code < kHotKeyCount)
            inUse[code] = 1;
    }
    bool changed = false;
    for (std::size_t code = 0; code < inUse.size(); ++code) {
        if (share.HotKeyInUse[code] != inUse[code]) {
            share.HotKeyInUse[code] = inUse[code];
            changed = true;
        }
    }
    if (changed)
        NotifyHookLibrary(share);
}

void NotifyHookLibrary(const HookShare& share, std::uint32_t notice) {
    if (const WindowHandle hook = share.HookWnd)
        platform::messageQueue().postMessage(hook, kHookReadBlockMessage, notice, 0);
}

void SetSecWind(HookShare& share, WindowHandle window, bool on) {
    share.SecWnd = window;
    share.SecWndOn = on ? 1 : 0;
}

void SetCapture(HookShare& share, bool on, int slot, bool option) {
    share.CaptureAux = 0;
    if (!on) {
        share.CaptureOn = 0;
        NotifyHookLibrary(share, kHookCaptureEnds);
        return;
    }
    // A slot outside the index has no hot key: the capture then ends only when the program ends it.
    const bool inIndex = slot >= 1 && slot <= kSlotCount;
    const DecodedHotKey end = inIndex ? DecodeHotKey(share.HotKey[slot]) : DecodedHotKey{};
    share.CaptureOn = 1;
    share.CaptureState = 0;
    share.CaptureSlot = static_cast<std::uint16_t>(inIndex ? slot : 0);
    share.CaptureEndVK = end.vk;
    share.CaptureEndMod1 = end.ctrl;
    share.CaptureEndMod2 = end.alt;
    share.CaptureEndMod3 = end.shift;
    share.CaptureOption = option ? 1 : 0;
    NotifyHookLibrary(share, kHookCaptureStarts);
}

} // namespace vx
