#pragma once
// A start that finds the single-instance lock held asks the running instance whether it answers: a
// message to its message window (named in the shared block), answered from its event loop, in a modal
// box's too. One that answers is left as it is and the start ends without a word; one that does not
// (stopped, hung, or on an X server that has gone) keeps the lock, so the start says so and names its
// process, rather than leaving the user with no Vexaro and no word.

#include "platform/instance_lock.h"
#include "platform/win_types.h"

#include <chrono>
#include <cstdint>
#include <string>

namespace vx {

// The question (WParam: the window to answer) and its answer.
inline constexpr std::uint32_t kAreYouThereMessage = WM_USER + 0x201;
inline constexpr std::uint32_t kHereMessage = WM_USER + 0x202;

// How long a start waits for the answer: an instance that plays a macro or shows a box answers in
// milliseconds; one starting itself at the same moment publishes its window within this time.
inline constexpr std::chrono::milliseconds kAnswerPatience{3000};

// Whether the instance whose shared block is published answers within the time.
bool runningInstanceAnswers(std::chrono::milliseconds patience = kAnswerPatience);

// "Vexaro is already running as process 4242 (/usr/bin/vexaro), but it does not answer: ..." and what
// the user can do.
std::string unansweringInstanceText(const platform::LockHolder& holder);

} // namespace vx
