#include "editor/editor_tables.h"

#include "editor/command_dialogs.h"
#include "platform/text_codec.h"

#include <algorithm>

namespace vx {

using namespace std::string_view_literals;

const std::array<EditorKey, 20> EditorKeys = {{
    {"Shift", "<SHIFT>"},
    {"Ctrl", "<CTRL>"},
    {"Alt", "<ALT>"},
    {"Space", "<SPACE>"},
    {"Tab", "<TAB>"},
    {"Backspace", "<BACKSPACE>"},
    {"Enter", "<ENTER>"},
    {"Esc", "<ESC>"},
    {"Page Up", "<PAGE UP>"},
    {"Page Down", "<PAGE DOWN>"},
    {"Insert", "<INSERT>"},
    {"Delete", "<DELETE>"},
    {"Home", "<HOME>"},
    {"End", "<END>"},
    {"Arrow Up", "<UP ARROW>"},
    {"Arrow Down", "<DOWN ARROW>"},
    {"Arrow Left", "<LEFT ARROW>"},
    {"Arrow Right", "<RIGHT ARROW>"},
    {"Num Enter", "<NUMENTER>"},
    {"SepChar", "\x01"sv}, // ends a free-text field inside a tag
}};

const std::array<EditorKey, 44> EditorMiscKeys = {{
    {"Left Window", "<LEFTWIN>"},
    {"Right Window", "<RIGHTWIN>"},
    {"Application", "<APP>"},
    {"F13", "<F13>"},
    {"F14", "<F14>"},
    {"F15", "<F15>"},
    {"F16", "<F16>"},
    {"F17", "<F17>"},
    {"F18", "<F18>"},
    {"F19", "<F19>"},
    {"F20", "<F20>"},
    {"F21", "<F21>"},
    {"F22", "<F22>"},
    {"F23", "<F23>"},
    {"F24", "<F24>"},
    {"Attn", "<ATTN>"},
    {"CrSel", "<CRSEL>"},
    {"ExSel", "<EXSEL>"},
    {"Erase EOF", "<EREOF>"},
    {"Play", "<PLAY>"},
    {"Zoom", "<ZOOM>"},
    {"PA1", "<PA1>"},
    {"Keypad 0", "<KEYP0>"},
    {"Keypad 1", "<KEYP1>"},
    {"Keypad 2", "<KEYP2>"},
    {"Keypad 3", "<KEYP3>"},
    {"Keypad 4", "<KEYP4>"},
    {"Keypad 5", "<KEYP5>"},
    {"Keypad 6", "<KEYP6>"},
    {"Keypad 7", "<KEYP7>"},
    {"Keypad 8", "<KEYP8>"},
    {"Keypad 9", "<KEYP9>"},
    {"Keypad .", "<KEYP.>"},
    {"Keypad /", "<KEYP/>"},
    {"Keypad *", "<KEYP*>"},
    {"Keypad -", "<KEYP->"},
    {"Keypad +", "<KEYP+>"},
    {"Print Screen", "<PRTSCR>"},
    {"Scroll Lock", "<SCRLOCK>"},
    {"Pause", "<PAUSEKEY>"},
    {"Caps Lock", "<CAPLOCK>"},
    {"Num Lock", "<NUMLOCK>"},
    {"Right Control", "<RCTRL>"},
    {"Left Control", "<LCTRL>"},
}};

std::array<ListedCommand, 18> sortedCommands() {
    std::array<ListedCommand, 18> sorted;
    for (std::size_t i = 0; i < CommandNames.size(); ++i)
        sorted[i] = {static_cast<int>(i + 1), CommandNames[i]};
    std::stable_sort(sorted.begin(), sorted.end(), [](const ListedCommand& a, const ListedCommand& b) {
        return upperCp1252(a.name) < upperCp1252(b.name);
    });
    return sorted;
}

std::optional<int> searchCommand(std::span<const ListedCommand> commands, std::string_view search) {
    if (search.empty())
        return std::nullopt;
    const std::string wanted = upperCp1252(search);
    for (std::size_t i = 0; i < commands.size(); ++i)
        if (upperCp1252(commands[i].name).starts_with(wanted))
            return static_cast<int>(i);
    return std::nullopt;
}

std::optional<std::string_view> miscKeyText(std::string_view boxText) {
    const std::string wanted = upperCp1252(boxText);
    for (const EditorKey& key : EditorMiscKeys)
        if (upperCp1252(key.name) == wanted)
            return key.text;
    return std::nullopt;
}

} // namespace vx
