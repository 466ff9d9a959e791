#pragma once
// Time as the program sees it: a monotonic clock for every elapsed-time measure, the wall clock in local
// time for dates, and a blocking sleep. Injectable: the simulated desktop drives it in tests.

#include <QDateTime>

#include <chrono>
#include <cstdint>

namespace vx::platform {

class Clock {
public:
    virtual ~Clock() = default;
    // Never jumps: the base of every wait and time limit.
    virtual std::chrono::nanoseconds monotonic() = 0;
    // The local date and time of the wall clock.
    virtual QDateTime localNow() = 0;
    // Blocks the thread without pumping messages.
    virtual void sleep(std::chrono::milliseconds duration) = 0;
    // Blocks the thread until the monotonic clock reaches the deadline, to within the system's timer
    // slack (tens of microseconds), without pumping messages.
    virtual void sleepUntil(std::chrono::nanoseconds monotonicDeadline) = 0;

    // GetTickCount: milliseconds, wrapping at 2^32.
    std::uint32_t tickCount() { return static_cast<std::uint32_t>(monotonicMs()); }
    std::int64_t monotonicMs() {
        return std::chrono::duration_cast<std::chrono::milliseconds>(monotonic()).count();
    }
};

Clock& clock();

} // namespace vx::platform
