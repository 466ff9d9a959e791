#include "tests/support/scripted_message_boxes.h"

namespace vx::test {

int ScriptedMessageBoxes::show(WindowHandle, std::string_view text, std::string_view caption,
                               std::uint32_t flags) {
    m_shown.push_back({std::string(text), std::string(caption), flags});
    if (!m_answers.empty()) {
        const int answer = m_answers.front();
        m_answers.pop_front();
        return answer;
    }
    ++m_unanswered;
    const std::uint32_t buttons = flags & mb::ButtonMask;
    return (buttons == mb::Ok || buttons == mb::OkCancel) ? IDOK : IDCANCEL;
}

} // namespace vx::test
