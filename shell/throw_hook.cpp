// The program's own __cxa_throw: notes the thrower's stack (throw_trace.h), then throws through the
// C++ runtime's. Declared with plain pointers, as the runtime's own is: this file must not see the
// runtime's declaration (cxxabi.h), whose types differ.

#include "shell/throw_trace.h"

#include <dlfcn.h>

namespace {
using ThrowFunction = void (*)(void*, void*, void (*)(void*));
}

extern "C" [[noreturn]] void __cxa_throw(void* object, void* type, void (*destructor)(void*)) {
    static const auto next = reinterpret_cast<ThrowFunction>(dlsym(RTLD_NEXT, "__cxa_throw"));
    vx::noteThrowStack(__builtin_return_address(0));
    next(object, type, destructor);
    __builtin_unreachable();
}
