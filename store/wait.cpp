#include "store/wait.h"

#include "platform/clock.h"
#include "platform/message_queue.h"

namespace vx {
namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;
using std::chrono::nanoseconds;

// Beyond this the event loop sleeps (its timers have millisecond steps); below it a precise sleep.
constexpr nanoseconds kEventLoopMargin = milliseconds(2);
// A sleep wakes up to this much late: the last stretch is spun.
constexpr nanoseconds kSpin = microseconds(60);

// The first millisecond boundary of the tick counter at or after start + the wait.
nanoseconds tickDeadline(nanoseconds start, std::int64_t waitMicroseconds) {
    const std::int64_t startMs = std::chrono::duration_cast<milliseconds>(start).count();
    const std::int64_t ticks = (waitMicroseconds + 999) / 1000;
    return milliseconds(startMs + ticks);
}

} // namespace

void PumpUntil(nanoseconds deadline, const std::uint8_t& abortRequested) {
    auto& clock = platform::clock();
    auto& queue = platform::messageQueue();
    for (;;) {
        queue.processMessages();
        if (abortRequested)
            return;
        const nanoseconds left = deadline - clock.monotonic();
        if (left <= nanoseconds::zero())
            return;
        if (left > kEventLoopMargin)
            queue.waitForMessages(deadline - kEventLoopMargin / 2);
        else if (left > kSpin)
            clock.sleepUntil(deadline - kSpin);
    }
}

void WaitMicroseconds(std::int64_t microseconds, bool highSpeedTimer, const std::uint8_t& abortRequested) {
    const nanoseconds start = platform::clock().monotonic();
    PumpUntil(highSpeedTimer ? start + std::chrono::microseconds(microseconds)
                             : tickDeadline(start, microseconds),
              abortRequested);
}

void WaitMilliseconds(std::int64_t milliseconds, bool highSpeedTimer, const std::uint8_t& abortRequested) {
    WaitMicroseconds(milliseconds * 1000, highSpeedTimer, abortRequested);
}

} // namespace vx
