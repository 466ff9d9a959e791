#include "shell/throw_trace.h"

#include <execinfo.h>

namespace vx {
namespace {

constexpr int kMaxFrames = 64;
thread_local void* tFrames[kMaxFrames];
thread_local int tCount = 0;
thread_local int tFirst = 0;

} // namespace

std::span<void* const> lastThrowStack() {
    return tCount > tFirst
               ? std::span<void* const>(tFrames + tFirst, static_cast<std::size_t>(tCount - tFirst))
               : std::span<void* const>();
}

void noteThrowStack(const void* thrower) {
    tCount = backtrace(tFrames, kMaxFrames);
    // The frames of this function, of __cxa_throw and of whatever stands between (a sanitizer's) go.
    tFirst = 0;
    for (int i = 0; i < tCount; ++i)
        if (tFrames[i] == thrower) {
            tFirst = i;
            break;
        }
}

} // namespace vx
