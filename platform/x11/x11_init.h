#pragma once
// What a program does with the X connection before anything else, without the Xlib headers (their
// macros clash with ordinary names).

namespace vx::platform::x11 {

// Makes Xlib safe for the hook thread; call before any other Xlib call.
void initXlibThreads();
// Whether the X server of $DISPLAY can be reached.
bool displayAvailable();
// Makes Xlib safe for threads and checks the display; without one, tells so on standard error in the
// program's name and returns false.
bool prepareDisplay(const char* program);

} // namespace vx::platform::x11
