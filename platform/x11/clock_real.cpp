#include "platform/clock.h"

#include <thread>

namespace vx::platform {
namespace {

class RealClock final : public Clock {
public:
    std::chrono::nanoseconds monotonic() override {
        return std::chrono::steady_clock::now().time_since_epoch();
    }
    QDateTime localNow() override { return QDateTime::currentDateTime(); }
    void sleep(std::chrono::milliseconds duration) override { std::this_thread::sleep_for(duration); }
    // An absolute deadline on the clock monotonic() reads, so a wake-up delayed by the scheduler does not
    // add to the next wait.
    void sleepUntil(std::chrono::nanoseconds deadline) override {
        std::this_thread::sleep_until(std::chrono::steady_clock::time_point(
            std::chrono::duration_cast<std::chrono::steady_clock::duration>(deadline)));
    }
};

} // namespace

Clock& clock() {
    static RealClock instance;
    return instance;
}

} // namespace vx::platform
