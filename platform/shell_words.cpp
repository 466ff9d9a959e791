#include "platform/shell_words.h"

#include <utility>

namespace vx::platform {

std::optional<std::vector<std::string>> splitShellWords(std::string_view text) {
    std::vector<std::string> words;
    std::string word;
    bool inWord = false; // a word has begun, possibly an empty quoted one
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == ' ' || c == '\t' || c == '\n') {
            if (inWord)
                words.push_back(std::exchange(word, {}));
            inWord = false;
        } else if (c == '\\') {
            inWord = true;
            if (i + 1 == text.size()) {
                word += c; // a backslash with nothing after it stands for itself
            } else if (text[++i] != '\n') {
                word += text[i];
            }
        } else if (c == '\'') {
            inWord = true;
            const std::size_t close = text.find('\'', i + 1);
            if (close == std::string_view::npos)
                return std::nullopt;
            word.append(text.substr(i + 1, close - i - 1));
            i = close;
        } else if (c == '"') {
            inWord = true;
            for (++i;; ++i) {
                if (i >= text.size())
                    return std::nullopt;
                const char d = text[i];
                if (d == '"')
                    break;
                if (d == '\\' && i + 1 < text.size()) {
                    const char next = text[i + 1];
                    if (next == '$' || next == '`' || next == '"' || next == '\\' || next == '\n') {
                        ++i;
                        if (next != '\n')
                            word += next;
                        continue;
                    }
                }
                word += d;
            }
        } else {
            inWord = true;
            word += c;
        }
    }
    if (inWord)
        words.push_back(std::move(word));
    return words;
}

} // namespace vx::platform
