#pragma once
// A Yes/No box presenter for tests: records every box and answers from a queue of scripted answers
// (the button and the state the check box is left in).

#include "editor/yes_no_box.h"
#include "platform/win_types.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace vx::test {

class ScriptedYesNo final : public YesNoPresenter {
public:
    struct Shown {
        std::string message, caption;
        bool okBox = false;
        bool doNotAskBefore = false;
    };
    struct Answer {
        int button = IDYES;
        bool tick = false;
    };

    ScriptedYesNo() { installYesNoPresenter(this); }
    ~ScriptedYesNo() override { installYesNoPresenter(nullptr); }
    ScriptedYesNo(const ScriptedYesNo&) = delete;
    ScriptedYesNo& operator=(const ScriptedYesNo&) = delete;

    // Without an answer queued a box answers Yes and leaves the check box as it was.
    void setNextAnswer(int button, bool tick = false) { m_answers.push_back({button, tick}); }
    const std::vector<Shown>& shown() const { return m_shown; }
    // Called as each box shows, before it is answered.
    std::function<void()> whenShown;

    int show(std::string_view message, std::string_view caption, bool okBox, bool& doNotAsk) override {
        m_shown.push_back({std::string(message), std::string(caption), okBox, doNotAsk});
        if (whenShown)
            whenShown();
        if (m_answers.empty())
            return IDYES;
        const Answer a = m_answers.front();
        m_answers.pop_front();
        doNotAsk = a.tick;
        return okBox ? IDYES : a.button;
    }

private:
    std::deque<Answer> m_answers;
    std::vector<Shown> m_shown;
};

} // namespace vx::test
