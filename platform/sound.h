#pragma once
// Wave files and the desktop bell.

#include <string_view>

namespace vx::platform {

class Sound {
public:
    virtual ~Sound() = default;
    // Plays a WAV file; with wait, returns when it has finished. False when it cannot be played.
    virtual bool playWave(std::string_view path, bool wait) = 0;
    virtual void beep() = 0;
};

Sound& sound();

} // namespace vx::platform
