#include "shell/running_instance.h"

#include "platform/message_queue.h"
#include "platform/shared_memory.h"
#include "store/hook_share.h"

#include <algorithm>

namespace vx {
namespace {

using Clock = std::chrono::steady_clock;

// An instance that starts at the same moment may not have received the question yet: it is asked
// again this often.
constexpr auto kAskAgain = std::chrono::seconds(1);
constexpr auto kLook = std::chrono::milliseconds(50);

} // namespace

bool runningInstanceAnswers(std::chrono::milliseconds patience) {
    platform::MessageQueue& queue = platform::messageQueue();
    bool answered = false;
    const auto window = queue.createMessageWindow([&](std::uint32_t message, WParam, LParam) {
        if (message == kHereMessage)
            answered = true;
    });
    if (!window)
        return false;
    const auto deadline = Clock::now() + patience;
    platform::SharedMemory block;
    WindowHandle asked = 0;
    Clock::time_point askedAt{};
    while (!answered && Clock::now() < deadline) {
        // The running instance makes its block anew as it starts, and publishes its window there.
        if (!block || !block.isCurrent())
            block = platform::SharedMemory::open(kHookShareName, kHookShareSize);
        const WindowHandle target = block ? WindowHandle(block.as<HookShare>()->MainWnd) : 0;
        if (target != 0 && (target != asked || Clock::now() - askedAt >= kAskAgain)) {
            queue.postMessage(target, kAreYouThereMessage, window->handle(), 0);
            asked = target;
            askedAt = Clock::now();
        }
        const auto wake = std::min(deadline, Clock::now() + kLook);
        queue.waitForMessages(std::chrono::duration_cast<std::chrono::nanoseconds>(wake.time_since_epoch()));
    }
    return answered;
}

std::string unansweringInstanceText(const platform::LockHolder& holder) {
    std::string process = "Vexaro is already running";
    if (holder.pid > 0) {
        process += " as process " + std::to_string(holder.pid);
        if (!holder.program.empty())
            process += " (" + holder.program + ")";
    }
    // A macro that waits with <WAITTIME:n> does not answer for its time either.
    return process + ", but it does not answer: it may be busy, or hung.\r\n\r\nIf it stays so, end that "
                     "process, then start Vexaro again.";
}

} // namespace vx
