#pragma once
// The state of one interpreter run and the kinds of tags, shared by the files of the interpreter.

#include "playback/macro_player.h"
#include "playback/next_field.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace vx {

struct MacroPlayer::Run {
    std::string_view text;
    std::size_t p = 0;
    HeldKeys held;
    std::span<const WideChar> wide{}; // in the order of their places
    std::size_t nextWide = 0;

    // The character beyond Windows-1252 that stands at the position, or 0.
    char32_t wideAt(std::size_t at) {
        while (nextWide < wide.size() && wide[nextWide].at < at)
            ++nextWide;
        return nextWide < wide.size() && wide[nextWide].at == at ? wide[nextWide].codePoint : 0;
    }
    // Those of a part of the text, placed in that part.
    std::vector<WideChar> wideIn(std::size_t from, std::size_t to) const {
        std::vector<WideChar> part;
        for (const WideChar& w : wide)
            if (w.at >= from && w.at < to)
                part.push_back({w.at - from, w.codePoint});
        return part;
    }

    // The literal stands at the position, wholly inside the text.
    bool at(std::string_view literal) const {
        return p + literal.size() <= text.size() && text.compare(p, literal.size(), literal) == 0;
    }
    // The byte at the offset from the tag's "<" is inside the text and equals c.
    bool charAt(std::size_t offset, char c) const {
        return p + offset < text.size() && text[p + offset] == c;
    }
    // A fixed-width decimal field, every character a digit and inside the text.
    bool digitsAt(std::size_t offset, std::size_t count, int& value) const {
        if (p + offset + count > text.size())
            return false;
        value = 0;
        for (std::size_t i = 0; i < count; ++i) {
            const char c = text[p + offset + i];
            if (c < '0' || c > '9')
                return false;
            value = value * 10 + (c - '0');
        }
        return true;
    }
    std::string_view field(std::size_t offset, std::size_t count) const {
        return text.substr(p + offset, count);
    }
    // The free text from the offset up to the first `delimiter` (or the end of the text).
    std::string_view fieldTo(std::size_t offset, char delimiter) const {
        return NextField(text, p + offset, delimiter);
    }
    // The position just past the first `delimiter` at or after a position of the text, or its end.
    std::size_t pastFrom(std::size_t from, char delimiter) const {
        return std::min(from + NextField(text, from, delimiter).size() + 1, text.size());
    }
    // The same, from an offset of the tag.
    std::size_t pastNext(std::size_t offset, char delimiter) const { return pastFrom(p + offset, delimiter); }
};

enum class MacroTag {
    Key,          // one key, keystroke-speed wait first
    Enter,        // Enter, with a text-delay step before the release
    NumEnter,     // keypad Enter: always extended, no keystroke-speed wait
    Mouse,        // a mouse button, no keystroke-speed wait
    KeyDown,      // one key-down event and nothing else
    KeyUp,        // one key-up event and nothing else
    PauseAt,      // <PAUSE:ttt,lll message>
    PauseAtFocus, // <PAUSE2:ttt,lll message chr(2) flag chr(1)>
    PauseCentred, // <PAUSE>
    Delay,
    AltCode3,
    AltCode4,
    Remark,
    DoHook,
    Repeat,
    Counter,
    KeySpeed,
    EndRepeat,
    HoldShift,
    HoldCtrl,
    HoldRightCtrl,
    HoldLeftCtrl,
    ToggleAlt,
    DateTime, // <DT:picture chr(1) F:00:kind:...>
    // Commands that act outside the keyboard.
    WindowSize,
    WindowPos,
    Activate,
    LaunchNo,
    LaunchYes,
    LaunchNo3,
    ChangeDir,
    Http,
    WaveWait,
    WaveAsync,
    Beep,
    TextFile,
    WaitTime,
    WaitPlayback,
    WaitWindow,
    WaitWindowLoses,
    WaitWeb,
    WaitKey,
    RunMacro,
    Swap,
};

} // namespace vx
