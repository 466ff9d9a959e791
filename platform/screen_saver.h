#pragma once
// Keeping the desktop's screen saver away while timed macros may run: a blanked or locked screen would
// swallow their keys. GUI thread only.

namespace vx::platform {

class ScreenSaver {
public:
    virtual ~ScreenSaver() = default;
    // Holds (true) or releases (false) the inhibition; repeated calls with the same value do nothing.
    virtual void setInhibited(bool inhibited) = 0;
    virtual bool inhibited() const = 0;
};

ScreenSaver& screenSaver();

} // namespace vx::platform
