#pragma once
// The desktop's clipboard text: as Windows-1252 bytes (macro text), or as Unicode in UTF-8 (text that
// keeps characters no code page holds).

#include <chrono>
#include <string>
#include <string_view>

namespace vx::platform {

class Clipboard {
public:
    virtual ~Clipboard() = default;
    virtual void setText(std::string_view text) = 0;
    virtual std::string text() = 0;
    virtual void setUnicodeText(std::string_view utf8) = 0;
    virtual std::string unicodeText() = 0;
    // For a program whose windows have closed: keeps the text it put on the clipboard for the other
    // programs. Where the desktop runs a clipboard manager, the manager is asked to take the text, and
    // one that does not answer within a second is left with what it kept when the text was copied;
    // otherwise this serves it (running the event loop) until another program takes the clipboard or
    // `limit` has passed. Returns at once when the program does not hold the clipboard.
    virtual void keepForOthers(std::chrono::milliseconds limit) = 0;
    // Puts the text in the clipboard and in the primary selection, for a paste with Shift+Insert, which
    // every X11 program reads as paste: terminals paste the primary selection, toolkits and browsers the
    // clipboard (Ctrl+V is a literal key in a terminal).
    virtual void setPasteText(std::string_view text) = 0;
};

Clipboard& clipboard();

} // namespace vx::platform
