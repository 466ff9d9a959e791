#pragma once
// What a program does with the X connection before anything else, without the Xlib headers (their
// macros clash with ordinary names).

namespace vx::platform::x11 {

// Makes Xlib safe for the hook thread; call before any other Xlib call.
void initXlibThreads();
// Whether the X server of $DISPLAY can be reached.
bool displayAvailable();

} // namespace vx::platform::x11
