#pragma once
// The desktop's clipboard text, as Windows-1252 bytes.

#include <string>
#include <string_view>

namespace vx::platform {

class Clipboard {
public:
    virtual ~Clipboard() = default;
    virtual void setText(std::string_view text) = 0;
    virtual std::string text() = 0;
    // Puts the text in the clipboard and in the primary selection, for a paste with Shift+Insert, which
    // every X11 program reads as paste: terminals paste the primary selection, toolkits and browsers the
    // clipboard (Ctrl+V is a literal key in a terminal).
    virtual void setPasteText(std::string_view text) = 0;
};

Clipboard& clipboard();

} // namespace vx::platform
