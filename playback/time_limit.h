#pragma once
// The time limit of a playback wait, measured on the monotonic clock so that midnight or a change of
// the wall clock neither ends a wait early nor stretches it.

#include <chrono>

namespace vx {

// True once more than `limit` has passed since `start` (both on the monotonic clock); always false
// with the no-limit flag.
bool TimeLimitPassed(std::chrono::nanoseconds limit, bool noLimit, std::chrono::nanoseconds start,
                     std::chrono::nanoseconds now);
// The same, measured against platform::clock().monotonic().
bool TimeLimitPassed(std::chrono::nanoseconds limit, bool noLimit, std::chrono::nanoseconds start);

} // namespace vx
