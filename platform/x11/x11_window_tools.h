#pragma once
// Small Xlib helpers for reading other programs' windows: interned atoms, window properties and the
// window tree. Every call tolerates a window that has gone (the result is then empty); callers that
// must know wrap their requests in an ErrorTrap.

#include <X11/Xlib.h>

#include <optional>
#include <string>
#include <vector>

namespace vx::platform::x11 {

// The atoms the window calls use, interned once per connection.
struct Atoms {
    Atom netSupportingWmCheck, netClientList, netClientListStacking, netActiveWindow, netWmName, utf8String,
        netWmState, netWmStateHidden, netWmStateMaxVert, netWmStateMaxHorz, wmState, timestampProperty,
        netFrameExtents;
};
const Atoms& atoms(Display* display);

// A property of format 32 (windows, atoms, cardinals); nullopt when absent or of another type.
std::optional<std::vector<unsigned long>> readLongs(Display* display, Window window, Atom property,
                                                    Atom type);
// A property of format 8, of the given type (AnyPropertyType for any); its actual type goes to
// actualType when given.
std::optional<std::string> readBytes(Display* display, Window window, Atom property, Atom type,
                                     Atom* actualType = nullptr);

// XQueryTree: the parent (None when the window has gone) and the children, bottom first.
Window parentOf(Display* display, Window window);
std::vector<Window> childrenOf(Display* display, Window window);
// The ancestor of the window (or the window itself) that is a child of the root window: the window
// manager's frame of a managed window. None when the window has gone.
Window rootChildOf(Display* display, Window window);

} // namespace vx::platform::x11
