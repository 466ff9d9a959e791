#include "shell/throw_trace.h"

#include <execinfo.h>

namespace vx {
namespace {

constexpr int kMaxFrames = 64;
// The frames of noteThrowStack and of __cxa_throw come first.
constexpr int kOwnFrames = 2;
thread_local void* tFrames[kMaxFrames];
thread_local int tCount = 0;

} // namespace

std::span<void* const> lastThrowStack() {
    return tCount > kOwnFrames
               ? std::span<void* const>(tFrames + kOwnFrames, static_cast<std::size_t>(tCount - kOwnFrames))
               : std::span<void* const>();
}

[[gnu::noinline]] void noteThrowStack() {
    tCount = backtrace(tFrames, kMaxFrames);
}

} // namespace vx
