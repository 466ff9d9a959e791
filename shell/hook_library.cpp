#include "shell/hook_library.h"

#include "store/desktop_folders.h"

#include <cstdlib>
#include <dlfcn.h>

namespace vx {

namespace {
template <typename F>
bool resolve(void* handle, const char* name, F& function, std::string& error) {
    function = reinterpret_cast<F>(dlsym(handle, name));
    if (!function)
        error = std::string("The hook library has no function ") + name + ".";
    return function != nullptr;
}
} // namespace

HookLibrary::~HookLibrary() {
    if (m_handle)
        dlclose(m_handle);
}

bool HookLibrary::load(std::string& error) {
    std::string candidates[3];
    if (const char* override = std::getenv("VEXARO_INPUTTAP"))
        candidates[0] = override;
    candidates[1] = GetProgramDir() + "libinputtap.so";
    candidates[2] = "libinputtap.so";
    for (const std::string& path : candidates) {
        if (path.empty())
            continue;
        m_handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (m_handle)
            break;
        error = dlerror();
    }
    if (!m_handle)
        return false;
    error.clear();
    return resolve(m_handle, "keyGetVersion", m_getVersion, error) &&
           resolve(m_handle, "InputTapKeyboard", m_keyboard, error) &&
           resolve(m_handle, "InputTapMouse", m_mouse, error) &&
           resolve(m_handle, "KeyUnHook", m_unhook, error);
}

std::string HookLibrary::version() const {
    char buffer[25] = {};
    if (m_getVersion)
        m_getVersion(buffer);
    buffer[24] = '\0'; // never trust the library to end its text
    return buffer;
}

std::uint32_t HookLibrary::InputTapKeyboard() const {
    return m_keyboard ? m_keyboard() : 0;
}
std::uint32_t HookLibrary::InputTapMouse() const {
    return m_mouse ? m_mouse() : 0;
}
void HookLibrary::KeyUnHook(std::uint32_t hook) const {
    if (m_unhook)
        m_unhook(hook);
}

} // namespace vx
