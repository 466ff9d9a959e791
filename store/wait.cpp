#include "store/wait.h"

#include "platform/clock.h"
#include "platform/message_queue.h"

namespace vx {

void WaitMicroseconds(std::int64_t microseconds, bool highSpeedTimer, const std::uint8_t& abortRequested) {
    auto& clock = platform::clock();
    auto& queue = platform::messageQueue();
    if (highSpeedTimer) {
        const auto start = clock.monotonic();
        for (;;) {
            queue.processMessages();
            const auto elapsedUs =
                std::chrono::duration_cast<std::chrono::microseconds>(clock.monotonic() - start).count();
            if (elapsedUs >= microseconds || abortRequested)
                return;
        }
    }
    const std::int64_t start = clock.monotonicMs();
    for (;;) {
        queue.processMessages();
        if ((clock.monotonicMs() - start) * 1000 >= microseconds || abortRequested)
            return;
    }
}

} // namespace vx
