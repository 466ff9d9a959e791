#pragma once
// A message-box presenter for tests: records every box and answers from a queue of scripted buttons.

#include "store/message_box.h"

#include <QString>

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace vx::test {

struct ShownBox {
    // As the program gave them: UTF-8.
    std::string text, caption;
    std::uint32_t flags = 0;
    // The characters the box shows the user.
    QString seen() const { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }
};

class ScriptedMessageBoxes final : public MessageBoxPresenter {
public:
    ScriptedMessageBoxes() { installMessageBoxPresenter(this); }
    ~ScriptedMessageBoxes() override { installMessageBoxPresenter(nullptr); }
    ScriptedMessageBoxes(const ScriptedMessageBoxes&) = delete;
    ScriptedMessageBoxes& operator=(const ScriptedMessageBoxes&) = delete;

    // The button the next box answers with; without one a box answers IDOK (or IDCANCEL when it has
    // no OK button) and the test sees it as unanswered.
    void setNextAnswer(int button) { m_answers.push_back(button); }
    // What happens while each box is on screen, before it is answered: the program's event handling
    // goes on under a real box, so a test can let time pass, send keys or look at the program there.
    void setWhileShown(std::function<void(const ShownBox&)> action) { m_whileShown = std::move(action); }
    const std::vector<ShownBox>& shown() const { return m_shown; }
    int unanswered() const { return m_unanswered; }
    void clear() {
        m_shown.clear();
        m_answers.clear();
        m_unanswered = 0;
    }

    int show(WindowHandle owner, std::string_view text, std::string_view caption,
             std::uint32_t flags) override;

private:
    std::deque<int> m_answers;
    std::function<void(const ShownBox&)> m_whileShown;
    std::vector<ShownBox> m_shown;
    int m_unanswered = 0;
};

} // namespace vx::test
