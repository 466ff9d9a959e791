#pragma once
// A playback of its own, shared by the files of the playback.

#include "platform/key_injector.h"
#include "playback/macro_player.h"

namespace vx {

// A playback of its own: a hot key's or a startup macro (IntoProgram), a timed macro, or a text played
// by a caller without either. It owns the end of what it started, however it ends (an abort included):
// caps lock on again when it was on before, the pause aftermath when its pause box was shown, and the
// keys it pressed and left down let up. A hot key's playback inside a timed macro so ends with its own
// text, not with the timed macro's; a macro played by another (<MACRUN2:>) is part of its caller's.
class MacroPlayer::OwnPlayback {
public:
    explicit OwnPlayback(MacroPlayer& player);
    ~OwnPlayback();
    OwnPlayback(const OwnPlayback&) = delete;
    OwnPlayback& operator=(const OwnPlayback&) = delete;

    // Caps lock off for the run when it is on: by the hook's last report or the desktop's indicator,
    // in case its last change was not reported.
    void switchCapsLockOff();

private:
    MacroPlayer& m_player;
    int m_base;
    std::uint8_t m_capsWasOn;
    bool m_minimise;
    platform::KeyInjector::HeldKeys m_held;
};

} // namespace vx
