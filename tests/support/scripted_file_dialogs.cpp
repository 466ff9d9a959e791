#include "tests/support/scripted_file_dialogs.h"

namespace vx::test {

std::optional<std::string> ScriptedFileDialogs::choose(WindowHandle, const FileDialogRequest& request) {
    m_shown.push_back(request);
    if (m_answers.empty())
        return std::nullopt;
    auto answer = std::move(m_answers.front());
    m_answers.pop_front();
    return answer;
}

} // namespace vx::test
