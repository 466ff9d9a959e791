// The window calls of a playback for end-to-end tests that type into a window the test activated
// itself: the interpreter asks for the window system at every run but, with no front-window lock and
// no pause box, calls none of it. Link only into tests whose backend has no window system of its own.

#include "platform/window_system.h"

namespace vx::platform {
namespace {

class InertWindowSystem final : public WindowSystem {
public:
    WindowHandle foregroundWindow() override { return 0; }
    WindowHandle focusWindow() override { return 0; }
    std::vector<WindowHandle> topLevelWindows() override { return {}; }
    WindowHandle findWindowByTitle(std::string_view) override { return 0; }
    std::string windowText(WindowHandle, std::size_t) override { return {}; }
    WindowHandle parentWindow(WindowHandle) override { return 0; }
    bool isWindow(WindowHandle) override { return false; }
    bool isMinimized(WindowHandle) override { return false; }
    bool isVisible(WindowHandle) override { return false; }
    void showWindow(WindowHandle, ShowCommand) override {}
    bool activate(WindowHandle) override { return false; }
    bool setWindowPos(WindowHandle, int, int, int, int, std::uint32_t) override { return false; }
    Rect windowRect(WindowHandle) override { return {}; }
    ScreenSize screenSize() override { return {}; }
};

} // namespace

WindowSystem& windowSystem() {
    static InertWindowSystem instance;
    return instance;
}

} // namespace vx::platform
