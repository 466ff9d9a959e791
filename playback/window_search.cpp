// Windows named by a part of their title: the search, activation of what was found, and the climb from
// a child window to its top-level window.

#include "playback/macro_player.h"

#include "platform/text_codec.h"
#include "platform/window_system.h"

#include <algorithm>

namespace vx {

WindowHandle MacroPlayer::findWindowByTitleText(std::string_view title) {
    // An empty text names no window; the substring search below would match any title.
    if (title.empty())
        return 0;
    auto& windows = platform::windowSystem();
    if (const WindowHandle exact = windows.findWindowByTitle(title))
        return exact;
    const std::string wanted = upperCp1252(title);
    for (const WindowHandle window : windows.topLevelWindows()) {
        const std::string text = windows.windowText(window, kWindowTitleChars);
        if (!text.empty() && upperCp1252(text).find(wanted) != std::string::npos)
            return window;
    }
    return 0;
}

bool MacroPlayer::GetWinHandle(WindowHandle& window, std::string_view title) {
    window = findWindowByTitleText(title);
    return window != 0;
}

bool MacroPlayer::ActivateIt(std::string_view title) {
    const WindowHandle found = findWindowByTitleText(title);
    if (!found)
        return false;
    auto& windows = platform::windowSystem();
    if (windows.isMinimized(found))
        windows.showWindow(found, ShowCommand::Restore);
    // Success only when the focus really moved: keys must never go to the wrong window.
    if (!windows.activate(found))
        return false;
    TargetWindow = found;
    return true;
}

WindowHandle MacroPlayer::MakeSureItsAParent(WindowHandle window) {
    auto& windows = platform::windowSystem();
    const std::vector<WindowHandle> topLevels = windows.topLevelWindows();
    WindowHandle candidate = window;
    for (int depth = 0; candidate != 0 && depth < 256; ++depth) {
        if (std::find(topLevels.begin(), topLevels.end(), candidate) != topLevels.end())
            return candidate;
        candidate = windows.parentWindow(candidate);
    }
    return 0;
}

} // namespace vx
