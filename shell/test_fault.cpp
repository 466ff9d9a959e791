#include "shell/test_fault.h"

#include <QCoreApplication>
#include <QTimer>

#include <charconv>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vx::testfault {

[[gnu::noinline]] void writeThroughNull() {
    volatile int* volatile nowhere = nullptr;
    *nowhere = 1;
}

[[gnu::noinline]] void throwRuntimeError() {
    throw std::runtime_error("A fault on purpose\nfor the crash test");
}

[[gnu::noinline]] void throwThroughNoexcept() noexcept {
    throwRuntimeError();
}

} // namespace vx::testfault

namespace vx {

void scheduleTestFault() {
    const char* value = std::getenv("VEXARO_TEST_FAULT");
    if (!value || !*value)
        return;
    // Only this run faults: a program it starts (the reporter's restart among them) does not inherit it.
    const std::string spec_text(value);
    unsetenv("VEXARO_TEST_FAULT");
    std::string_view spec(spec_text);
    int delay = 0;
    if (const std::size_t at = spec.find('@'); at != std::string_view::npos) {
        const std::string_view ms = spec.substr(at + 1);
        std::from_chars(ms.data(), ms.data() + ms.size(), delay);
        spec = spec.substr(0, at);
    }
    void (*fault)() = nullptr;
    if (spec == "segv")
        fault = testfault::writeThroughNull;
    else if (spec == "throw")
        fault = testfault::throwRuntimeError;
    else if (spec == "terminate")
        fault = testfault::throwThroughNoexcept;
    if (fault)
        QTimer::singleShot(delay, qApp, fault);
}

} // namespace vx
