#pragma once
// A stand-in for the hook library that counts its installs and removals, for tests of the main window.

#include "shell/hook_library.h"

#include <string>

namespace vx::test {

class FakeHooks final : public HookLibrary {
public:
    std::string versionText = "3.0.6.1";
    mutable int installs = 0, removals = 0;
    std::string version() const override { return versionText; }
    std::uint32_t InputTapKeyboard() const override { return static_cast<std::uint32_t>(++installs); }
    std::uint32_t InputTapMouse() const override { return static_cast<std::uint32_t>(++installs + 100); }
    void KeyUnHook(std::uint32_t) const override { ++removals; }
};

} // namespace vx::test
