#pragma once
// The hook library, loaded at start by name: the four functions the program calls. The program does
// not run without it, nor with a version other than its own.

#include <cstdint>
#include <string>

namespace vx {

constexpr const char* kHookLibraryVersion = "3.0.6.1";

class HookLibrary {
public:
    HookLibrary() = default;
    virtual ~HookLibrary();
    HookLibrary(const HookLibrary&) = delete;
    HookLibrary& operator=(const HookLibrary&) = delete;

    // Loads "libinputtap.so" from the program's folder, else from the system's library path (or the
    // file named by $VEXARO_INPUTTAP). False with the reason when it or one of its functions is missing.
    bool load(std::string& error);
    bool loaded() const { return m_handle != nullptr; }

    // The library's version text. (Virtual, so tests can stand in for the library.)
    virtual std::string version() const;
    virtual std::uint32_t InputTapKeyboard() const;
    virtual std::uint32_t InputTapMouse() const;
    virtual void KeyUnHook(std::uint32_t hook) const;

private:
    void* m_handle = nullptr;
    void (*m_getVersion)(char*) = nullptr;
    std::uint32_t (*m_keyboard)() = nullptr;
    std::uint32_t (*m_mouse)() = nullptr;
    void (*m_unhook)(std::uint32_t) = nullptr;
};

} // namespace vx
