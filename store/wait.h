#pragma once
// Waits that keep the program responsive: they pump pending messages on every pass, so a hot key's
// abort or pause message still reaches a playing macro.

#include <cstdint>

namespace vx {

// Waits the given microseconds on the monotonic clock, pumping messages; returns early once
// abortRequested is set. Without the high-speed timer the elapsed time is counted in whole
// milliseconds, as the tick counter counts it.
void WaitMicroseconds(std::int64_t microseconds, bool highSpeedTimer, const std::uint8_t& abortRequested);

} // namespace vx
