#include "playback/time_limit.h"

#include "platform/clock.h"

namespace vx {

bool TimeLimitPassed(std::chrono::nanoseconds limit, bool noLimit, std::chrono::nanoseconds start,
                     std::chrono::nanoseconds now) {
    return !noLimit && now - start > limit;
}

bool TimeLimitPassed(std::chrono::nanoseconds limit, bool noLimit, std::chrono::nanoseconds start) {
    return !noLimit && TimeLimitPassed(limit, noLimit, start, platform::clock().monotonic());
}

} // namespace vx
