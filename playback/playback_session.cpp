// One playback of the current macro: the frame around an interpreter run that marks the playback in the
// shared block, pastes or types, handles caps lock and restores what it changed so playbacks nest.

#include "playback/macro_player.h"

#include "platform/clipboard.h"
#include "platform/key_injector.h"
#include "platform/launcher.h"
#include "platform/window_system.h"
#include "playback/playback_host.h"

#include <tuple>

namespace vx {

namespace {

// Puts the saved playback fields back however the playback ends.
class SavedPlaybackFields {
public:
    explicit SavedPlaybackFields(MacroPlayer& player)
        : m_player(player), m_values(player.share().PlaybackRunning, player.FrontWindowOnly,
                                     player.RepeatPassActive, player.CountersOn, player.PauseBoxShown,
                                     player.AppWasMinimised, player.KeySpeedOn, player.FrontWindow) {}
    ~SavedPlaybackFields() {
        auto& p = m_player;
        std::tie(std::ignore, p.FrontWindowOnly, p.RepeatPassActive, p.CountersOn, p.PauseBoxShown,
                 p.AppWasMinimised, p.KeySpeedOn, p.FrontWindow) = m_values;
        p.share().PlaybackRunning = std::get<0>(m_values); // last, as the hook library watches it
    }
    SavedPlaybackFields(const SavedPlaybackFields&) = delete;
    SavedPlaybackFields& operator=(const SavedPlaybackFields&) = delete;
    std::uint8_t playbackRunning() const { return std::get<0>(m_values); }

private:
    MacroPlayer& m_player;
    std::tuple<std::uint8_t, std::uint8_t, std::uint8_t, std::uint8_t, std::uint8_t, std::uint8_t,
               std::uint8_t, WindowHandle>
        m_values;
};

class DepthCount {
public:
    explicit DepthCount(int& depth) : m_depth(depth) { ++m_depth; }
    ~DepthCount() { --m_depth; }
    DepthCount(const DepthCount&) = delete;
    DepthCount& operator=(const DepthCount&) = delete;

private:
    int& m_depth;
};

} // namespace

void MacroPlayer::IntoProgram() {
    if (m_share.Suspended)
        return;
    const bool outermost = m_playbackDepth == 0;
    DepthCount depth(m_playbackDepth);
    // Caps lock belongs to the outermost playback: it switches it off for its run and on again at the
    // end. The indicator of the desktop counts too, in case its last change was not reported.
    if (outermost)
        CapsLockWasOn = (CapsLockOn || platform::keyInjector().capsLockOn()) ? 1 : 0;

    SavedPlaybackFields saved(*this);
    m_share.PlaybackRunning = 1;
    AbortRequested = 0;

    const std::string text(CurrentMacro.text()); // the playing copy
    if (RunLaunchLine(text))
        return;

    if (CurrentMacro.ClipboardMode) {
        // Pasted as it stands: tags are text here, and nothing else of a typed playback happens.
        platform::clipboard().setText(text);
        PostVKey(vk::Control, false);
        PostVKey('V', false);
        PostVKey('V', true);
        PostVKey(vk::Control, true);
        return;
    }

    if (outermost && CapsLockWasOn && platform::keyInjector().capsLockOn()) {
        PostVKey(vk::Capital, false);
        PostVKey(vk::Capital, true);
    }
    FrontWindowOnly = (CurrentMacro.FrontWindowOnly && CurrentMacro.Scope == ScopeWindow) ? 1 : 0;
    if (FrontWindowOnly)
        FrontWindow = platform::windowSystem().foregroundWindow();
    CountersOn = RepeatPassActive = PauseBoxShown = AppWasMinimised = KeySpeedOn = 0;
    m_host.SetTrayIcon(m_share.PlaybackRunning);
    struct TrayBack {
        PlaybackHost& host;
        int state;
        ~TrayBack() { host.SetTrayIcon(state); }
    } trayBack{m_host, saved.playbackRunning()};
    DoMacro(text);
}

bool MacroPlayer::RunLaunchLine(std::string_view text) {
    constexpr std::string_view kLaunch = "<LAUNCH>";
    if (text.size() < 9 || text.substr(0, kLaunch.size()) != kLaunch)
        return false;
    // The ninth character separates; the command line holds at most 252 characters.
    const std::string_view line = text.substr(9, 252);
    constexpr std::string_view kParam = "<PARAM>";
    const std::size_t split = line.find(kParam);
    const std::string_view program = split == std::string_view::npos ? line : line.substr(0, split);
    const std::string_view parameters =
        split == std::string_view::npos ? std::string_view() : line.substr(split + kParam.size());
    if (!program.empty())
        platform::launcher().shellOpen(program, parameters, {});
    return true;
}

} // namespace vx
