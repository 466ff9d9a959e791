#pragma once
// The stack of the place where this thread's last C++ exception was thrown. Programs that report
// crashes link throw_hook.cpp, their own __cxa_throw, which notes the stack on every throw and hands the
// exception on to the C++ runtime's; an exception that ends in the crash hand-off is then reported with
// the stack of its thrower rather than that of its catcher. Without the hook nothing is noted.

#include <span>

namespace vx {

// The frames from the function that threw outwards; empty when nothing was noted.
std::span<void* const> lastThrowStack();
// Notes the stack from the thrower's frame, whose return address __cxa_throw gives.
void noteThrowStack(const void* thrower);

} // namespace vx
