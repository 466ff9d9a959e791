#include "tests/support/fake_playback_host.h"

namespace vx::test {

bool FakePlaybackHost::ShowPauseBox(int top, int left, bool focusSelf, std::string_view message) {
    pauses.push_back({top, left, focusSelf, std::string(message)});
    if (onPause)
        onPause();
    if (pauseAnswers.empty())
        return true;
    const bool answer = pauseAnswers.front();
    pauseAnswers.pop_front();
    return answer;
}

} // namespace vx::test
