#pragma once
// The fixed tables of the macro editor: the key list and the Misc Keys box; the order of the command
// list and its search. Pure.

#include <array>
#include <optional>
#include <span>
#include <string_view>

namespace vx {

struct EditorKey {
    std::string_view name;
    std::string_view text; // what the key inserts, Windows-1252
};

// The key list, in list order; item i carries the number i + 1.
extern const std::array<EditorKey, 20> EditorKeys;
// The Misc Keys box, in box order.
extern const std::array<EditorKey, 44> EditorMiscKeys;

// A command of the command list: its number (what it does) and its name.
struct ListedCommand {
    int number;
    std::string_view name;
};

// The commands (CommandNames) in the order the list shows them: sorted by name, without regard to case.
std::array<ListedCommand, 18> sortedCommands();

// The row of the first name (in the order given) that begins with the search text, both upper-cased;
// nothing for an empty search text or when no name matches.
std::optional<int> searchCommand(std::span<const ListedCommand> commands, std::string_view search);

// The text of the Misc Keys entry whose name equals the box's text without regard to case.
std::optional<std::string_view> miscKeyText(std::string_view boxText);

} // namespace vx
