#pragma once
// Waits that keep the program responsive: they pump pending messages on every pass, so a hot key's
// abort or pause message still reaches a playing macro, and they sleep in between instead of spinning.

#include <chrono>
#include <cstdint>

namespace vx {

// Pumps messages until the monotonic clock reaches the deadline or abortRequested is set; at least one
// pass. Far from the deadline it sleeps in the event loop, which any message wakes; near it, it sleeps to
// within a few tens of microseconds of the deadline and spins only the rest.
void PumpUntil(std::chrono::nanoseconds monotonicDeadline, const std::uint8_t& abortRequested);

// Waits the given microseconds on the monotonic clock, pumping messages; returns early once
// abortRequested is set. Without the high-speed timer the elapsed time is counted in whole
// milliseconds, as the tick counter counts it.
void WaitMicroseconds(std::int64_t microseconds, bool highSpeedTimer, const std::uint8_t& abortRequested);

// The same for a wait in milliseconds.
void WaitMilliseconds(std::int64_t milliseconds, bool highSpeedTimer, const std::uint8_t& abortRequested);

} // namespace vx
