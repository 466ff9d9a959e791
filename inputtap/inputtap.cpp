// The four entry points of libinputtap.so, with C linkage: vexaro checks the version, installs the
// keyboard and mouse hooks and removes them by the handles it got. The hooks share one watcher thread,
// which runs while either is installed.

#include "platform/message_queue.h"

#include "inputtap/x11_watcher.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>

#define VX_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr char kVersion[] = "3.0.6.1";
constexpr std::size_t kVersionBufferSize = 25;
static_assert(sizeof kVersion <= kVersionBufferSize);

struct Hooks {
    std::mutex mutex;
    std::uint32_t keyboard = 0, mouse = 0;
    std::uint32_t lastHandle = 0;
    std::unique_ptr<vx::inputtap::X11Watcher> watcher;

    // The watcher posts through the message queue until it ends: make the queue first, so it goes last.
    Hooks() { vx::platform::messageQueue(); }

    // Every installation gets a handle of its own, so removing an old handle never removes a new hook.
    std::uint32_t nextHandle() {
        if (++lastHandle == 0)
            ++lastHandle;
        return lastHandle;
    }

    // Called with the mutex held. A watcher no hook needs any more is handed back, to be ended once the
    // mutex is free: its thread is joined without it, so nothing the thread may run then (Xlib's
    // handlers, the process's exit) can wait for it while the caller waits for the thread.
    [[nodiscard]] std::unique_ptr<vx::inputtap::X11Watcher> update() {
        if (keyboard == 0 && mouse == 0)
            return std::move(watcher);
        if (!watcher)
            watcher = std::make_unique<vx::inputtap::X11Watcher>();
        watcher->setHooks(keyboard != 0, mouse != 0);
        return nullptr;
    }

    // The thread ends with the process (the library is never unloaded before, see the link options).
    ~Hooks() {
        std::unique_ptr<vx::inputtap::X11Watcher> ending;
        {
            const std::lock_guard lock(mutex);
            ending = std::move(watcher);
        }
    }
};

Hooks& hooks() {
    static Hooks instance;
    return instance;
}

std::uint32_t install(std::uint32_t Hooks::*which) noexcept {
    try {
        Hooks& h = hooks();
        std::unique_ptr<vx::inputtap::X11Watcher> ending;
        const std::lock_guard lock(h.mutex);
        h.*which = h.nextHandle();
        ending = h.update(); // none: a hook is installed, so the watcher stays
        return h.*which;
    } catch (...) {
        return 0;
    }
}

} // namespace

VX_EXPORT void keyGetVersion(char* buffer) {
    if (buffer)
        std::memcpy(buffer, kVersion, sizeof kVersion);
}

VX_EXPORT std::uint32_t InputTapKeyboard() {
    return install(&Hooks::keyboard);
}

VX_EXPORT std::uint32_t InputTapMouse() {
    return install(&Hooks::mouse);
}

VX_EXPORT void KeyUnHook(std::uint32_t hook) {
    if (hook == 0)
        return;
    try {
        Hooks& h = hooks();
        std::unique_ptr<vx::inputtap::X11Watcher> ending;
        {
            const std::lock_guard lock(h.mutex);
            if (hook == h.keyboard)
                h.keyboard = 0;
            else if (hook == h.mouse)
                h.mouse = 0;
            else
                return;
            ending = h.update();
        }
    } catch (...) {
        // Removing a hook never fails the caller.
    }
}
