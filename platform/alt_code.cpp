#include "platform/alt_code.h"

#include "platform/text_codec.h"
#include "platform/win_types.h"

namespace vx::platform {
namespace {

bool isAlt(std::uint8_t vk) {
    return vk == vk::Menu || vk == vk::LMenu || vk == vk::RMenu;
}

} // namespace

std::optional<char32_t> decodeAltCode(std::string_view digits) {
    if (digits.empty())
        return std::nullopt;
    unsigned value = 0;
    for (char d : digits)
        value = (value * 10 + static_cast<unsigned>(d - '0')) % 256;
    if (value == 0)
        return std::nullopt;
    const auto byte = static_cast<std::uint8_t>(value);
    return digits.front() == '0' ? cp1252ToUnicode(byte) : cp437ToUnicode(byte);
}

AltCodeReader::Step AltCodeReader::feed(std::uint8_t vk, bool up, bool extended, bool ctrlDown) {
    Step step;
    const bool digit = vk >= vk::Numpad0 && vk <= vk::Numpad0 + 9 && !extended && !ctrlDown;
    switch (m_state) {
    case State::Idle:
        if (isAlt(vk) && !up && !ctrlDown) {
            m_held = {{vk, up, extended}};
            m_state = State::AltDown;
        } else {
            step.pass = true;
        }
        return step;
    case State::AltDown:
    case State::Digits:
        if (digit && (!up || m_state == State::Digits)) {
            if (!up)
                m_digits.push_back(static_cast<char>('0' + (vk - vk::Numpad0)));
            m_held.push_back({vk, up, extended});
            m_state = State::Digits;
            return step;
        }
        if (isAlt(vk) && !up)
            return step; // Alt repeating while held
        if (isAlt(vk) && m_state == State::Digits) {
            step.typed = decodeAltCode(m_digits);
            reset();
            return step;
        }
        step.held = interrupt();
        step.pass = true;
        return step;
    }
    return step;
}

std::vector<AltCodeReader::Event> AltCodeReader::interrupt() {
    std::vector<Event> held = std::move(m_held);
    reset();
    return held;
}

void AltCodeReader::reset() {
    m_state = State::Idle;
    m_held.clear();
    m_digits.clear();
}

} // namespace vx::platform
