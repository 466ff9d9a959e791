// One playback of the current macro: the frame around an interpreter run that marks the playback in the
// shared block, pastes or types, handles caps lock and restores what it changed so playbacks nest.

#include "playback/own_playback.h"

#include "platform/clipboard.h"
#include "platform/key_injector.h"
#include "platform/launcher.h"
#include "platform/window_system.h"
#include "playback/playback_host.h"

#include <optional>

namespace vx {

// Puts the saved playback fields back however the playback ends. The keystroke speed, the repeat counter
// and the repeat body are the caller's too: a macro played by another must not change them under it. A
// pause box shown by such a macro is its caller's to follow up, at the end of the whole playback.
class MacroPlayer::SavedPlaybackFields {
public:
    SavedPlaybackFields(MacroPlayer& player, bool nested)
        : m_player(player), m_nested(nested), m_running(player.share().PlaybackRunning),
          m_frontOnly(player.FrontWindowOnly), m_repeatPass(player.RepeatPassActive),
          m_countersOn(player.CountersOn), m_pauseShown(player.PauseBoxShown),
          m_appMinimised(player.AppWasMinimised), m_speedOn(player.KeySpeedOn), m_speed(player.KeySpeed),
          m_front(player.FrontWindow), m_counter(player.RepeatCounter), m_body(player.RepeatBody) {}
    ~SavedPlaybackFields() {
        MacroPlayer& p = m_player;
        const bool pauseShown = p.PauseBoxShown, appMinimised = p.AppWasMinimised;
        p.FrontWindow = m_front;
        p.KeySpeedOn = m_speedOn;
        p.KeySpeed = m_speed;
        p.AppWasMinimised = m_appMinimised | (m_nested && appMinimised ? 1 : 0);
        p.PauseBoxShown = m_pauseShown | (m_nested && pauseShown ? 1 : 0);
        p.CountersOn = m_countersOn;
        p.RepeatPassActive = m_repeatPass;
        p.RepeatCounter = m_counter;
        p.RepeatBody = m_body;
        p.FrontWindowOnly = m_frontOnly;
        p.share().PlaybackRunning = m_running; // last, as the hook library watches it
    }
    SavedPlaybackFields(const SavedPlaybackFields&) = delete;
    SavedPlaybackFields& operator=(const SavedPlaybackFields&) = delete;
    std::uint8_t playbackRunning() const { return m_running; }

private:
    MacroPlayer& m_player;
    bool m_nested;
    std::uint8_t m_running, m_frontOnly, m_repeatPass, m_countersOn, m_pauseShown, m_appMinimised, m_speedOn;
    std::int32_t m_speed;
    WindowHandle m_front;
    std::int32_t m_counter;
    std::array<char, kMaxMacroText + 1> m_body;
};

MacroPlayer::OwnPlayback::OwnPlayback(MacroPlayer& player)
    : m_player(player), m_base(player.m_ownBase), m_capsWasOn(player.CapsLockWasOn),
      m_minimise(player.m_aftermathMinimise), m_held(platform::keyInjector().heldKeys()) {
    player.m_ownBase = player.m_runDepth;
    player.m_aftermathMinimise = true;
    platform::keyInjector().beginPlayback();
}

void MacroPlayer::OwnPlayback::switchCapsLockOff() {
    auto& keys = platform::keyInjector();
    m_player.CapsLockWasOn = (m_player.CapsLockOn || keys.capsLockOn()) ? 1 : 0;
    if (m_player.CapsLockWasOn && keys.capsLockOn()) {
        m_player.PostVKey(vk::Capital, false);
        m_player.PostVKey(vk::Capital, true);
    }
}

MacroPlayer::OwnPlayback::~OwnPlayback() {
    MacroPlayer& p = m_player;
    auto& keys = platform::keyInjector();
    keys.releaseKeysNotIn(m_held);
    if (p.CapsLockWasOn && !keys.capsLockOn()) {
        p.PostVKey(vk::Capital, false);
        p.PostVKey(vk::Capital, true);
    }
    if (p.PauseBoxShown && !p.m_host.activationKeyMode())
        p.pauseAftermath(p.m_aftermathMinimise);
    p.PauseBoxShown = 0;
    p.m_ownBase = m_base;
    p.CapsLockWasOn = m_capsWasOn;
    p.m_aftermathMinimise = m_minimise;
    keys.endPlayback();
}

void MacroPlayer::IntoProgram() {
    playCurrentMacro(false);
}

void MacroPlayer::PlayTimedMacro(std::string_view text) {
    OwnPlayback own(*this);
    own.switchCapsLockOff();
    DoMacro(text);
}

void MacroPlayer::playCurrentMacro(bool nested) {
    if (m_share.Suspended)
        return;
    SavedPlaybackFields saved(*this, nested);
    std::optional<OwnPlayback> own;
    if (!nested)
        own.emplace(*this);
    m_share.PlaybackRunning = 1;
    AbortRequested = 0;

    const std::string text(CurrentMacro.text()); // the playing copy
    if (RunLaunchLine(text))
        return;

    if (CurrentMacro.ClipboardMode) {
        // Pasted as it stands: tags are text here, and nothing else of a typed playback happens. Shift+Insert
        // pastes in terminals too, where Ctrl+V would arrive as a literal key.
        platform::clipboard().setPasteText(text);
        PostVKey(vk::Shift, false);
        PostVKey(vk::Insert, false);
        PostVKey(vk::Insert, true);
        PostVKey(vk::Shift, true);
        return;
    }

    if (own)
        own->switchCapsLockOff();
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
