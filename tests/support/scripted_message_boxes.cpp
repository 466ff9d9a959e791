#include "tests/support/scripted_message_boxes.h"

namespace vx::test {

int ScriptedMessageBoxes::show(WindowHandle, std::string_view text, std::string_view caption,
                               std::uint32_t flags) {
    m_shown.push_back({std::string(text), std::string(caption), flags});
    const ShownBox box = m_shown.back(); // boxes shown while this one is up come after it
    int button = 0;
    if (!m_answers.empty()) {
        button = m_answers.front();
        m_answers.pop_front();
    } else {
        ++m_unanswered;
        const std::uint32_t buttons = flags & mb::ButtonMask;
        button = (buttons == mb::Ok || buttons == mb::OkCancel) ? IDOK : IDCANCEL;
    }
    if (m_whileShown)
        m_whileShown(box);
    return button;
}

} // namespace vx::test
