#pragma once
// Alt + keypad decimal codes as the desktop reads them: Alt down, keypad digits down and up, Alt up
// types the character the digits stand for (Windows-1252 when the first digit is 0, else code page
// 437; the value taken modulo 256). A reader of key events that holds back Alt down until the next
// event shows whether digits follow.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vx::platform {

// The character of a code's digits; nullopt for no digits or the value 0.
std::optional<char32_t> decodeAltCode(std::string_view digits);

class AltCodeReader {
public:
    struct Event {
        std::uint8_t vk = 0;
        bool up = false;
        bool extended = false;
        friend bool operator==(const Event&, const Event&) = default;
    };
    // What to do with one key event, in this order: send `held` (events held back earlier that turned
    // out not to be a code), type `typed`, then send the event itself when `pass` is set.
    struct Step {
        std::vector<Event> held;
        std::optional<char32_t> typed;
        bool pass = false;
    };

    // ctrlDown: a Ctrl key is down; Ctrl+Alt+keypad is a key combination, never a code.
    Step feed(std::uint8_t vk, bool up, bool extended, bool ctrlDown);
    // Another kind of input is coming: the events held back, to be sent first.
    std::vector<Event> interrupt();
    // Forgets the events held back (they were never sent, so nothing is down).
    void reset();

private:
    enum class State { Idle, AltDown, Digits };
    State m_state = State::Idle;
    std::vector<Event> m_held;
    std::string m_digits;
};

} // namespace vx::platform
