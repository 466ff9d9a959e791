// Which macro a hot key plays: a window-specific macro of the window in front, else one whose window
// exists anywhere (brought to the front), else the last global macro on the code.

#include "playback/macro_player.h"

#include "platform/text_codec.h"
#include "platform/window_system.h"

namespace vx {

namespace {
constexpr std::uint32_t kCapsLockBit = 0x8000;

bool playable(const HookShare& share, int slot, std::uint32_t code) {
    return share.Enabled[slot] == 1 && !share.InRecycleBin[slot] && !share.DeletedForGood[slot] &&
           share.HotKey[slot] == code;
}
} // namespace

int MacroPlayer::FindWindowSpecificMacro(std::uint32_t code) {
    auto& windows = platform::windowSystem();
    const WindowHandle front = windows.foregroundWindow();
    if (!front)
        return 0;
    const std::string title = upperCp1252(windows.windowText(front, kWindowTitleChars));
    // The pause box's own title must not select a macro of the paused window.
    if (title.find("PAUSE (") != std::string::npos)
        return 0;
    for (int slot = 1; slot <= m_share.slotLimit(); ++slot) {
        if (!playable(m_share, slot, code) || m_share.Scope[slot] != ScopeWindow)
            continue;
        const std::string_view wanted = m_share.WinTitle[slot].view();
        if (!wanted.empty() && title.find(upperCp1252(wanted)) != std::string::npos) {
            TargetWindow = front;
            return slot;
        }
    }
    return 0;
}

int MacroPlayer::GetMacro(std::uint32_t code) {
    if (const int slot = FindWindowSpecificMacro(code))
        return slot;
    code &= ~kCapsLockBit;
    int global = 0;
    for (int slot = 1; slot <= m_share.slotLimit(); ++slot) {
        if (!playable(m_share, slot, code))
            continue;
        if (m_share.Scope[slot] == ScopeGlobal) {
            global = slot;
            continue;
        }
        if (m_share.TopMostOnly[slot])
            continue;
        if (ActivateIt(m_share.WinTitle[slot].view()))
            return slot;
    }
    return global;
}

} // namespace vx
