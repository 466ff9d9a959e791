#pragma once
// Reading the free fields of a tag: each runs from a given position to its delimiter.

#include <string_view>

namespace vx {

// The characters of the text from `start` (0-based) up to, not including, the first `delimiter`, or to
// the end of the text when there is none; empty when start lies at or past the end. The field is a view
// into the text: start + field.size() is the position of the delimiter, or the text's length when the
// delimiter is missing.
inline std::string_view NextField(std::string_view text, std::size_t start, char delimiter) {
    if (start >= text.size())
        return text.substr(text.size());
    const std::size_t at = text.find(delimiter, start);
    return text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start);
}

} // namespace vx
