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
};

} // namespace

Clock& clock() {
    static RealClock instance;
    return instance;
}

} // namespace vx::platform
