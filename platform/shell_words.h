#pragma once
// Splitting a parameter text into words as a POSIX shell does, with none of a shell's expansions: the
// launcher hands programs their parameters this way without ever running a shell.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vx::platform {

// Blanks (space, tab, newline) separate words. Single quotes keep everything up to the next single
// quote; double quotes keep everything except that a backslash before $ ` " \ or a newline stands for
// that character; outside quotes a backslash keeps the next character (a backslash before a newline
// joins the lines). Quotes and backslashes are removed; "" and '' give an empty word. Nothing else is
// special: $, `, *, ~, ; and | are literal. nullopt when a quote is not closed.
std::optional<std::vector<std::string>> splitShellWords(std::string_view text);

} // namespace vx::platform
