// Other programs' hot keys found by taking each combination as a passive grab on the root window, as the
// hook library takes a hot key: a grab another client holds is refused. The grabs are made with the server
// to ourselves, and the connection's close lets go of the server and of every grab in one step, so no other
// program ever sees a combination held by the test (one taking its keys meanwhile would be refused, and
// would not try again).
// Each combination is tried in its plain variant, no lock key on: programs that take a key take it so,
// whatever lock variants they take besides. Every lock variant of all the rows would make the server walk
// its list of grabs for each new one, a third of a second with every other program stopped meanwhile.

#include "platform/hot_key_probe.h"
#include "platform/x11/root_grabs.h"
#include "platform/x11/vk_keys.h"
#include "platform/x11/x11_display.h"

#include <memory>

namespace vx::platform {
namespace {

struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};

class X11HotKeyProbe final : public HotKeyProbe {
public:
    std::vector<bool> heldByOthers(std::span<const KeyCombination> combinations) override {
        std::vector<bool> held(combinations.size(), false);
        // A connection of its own: what it holds goes with it.
        const std::unique_ptr<Display, DisplayCloser> connection(x11::openDisplay());
        if (!connection)
            return held;
        Display* display = connection.get();
        const Window root = DefaultRootWindow(display);
        const x11::GrabMasks masks = x11::GrabMasks::read(display);
        std::vector<std::size_t> tried;
        std::vector<x11::SerialRange> requests;
        XGrabServer(display);
        x11::ErrorTrap trap(display);
        for (std::size_t i = 0; i < combinations.size(); ++i) {
            const KeyCombination& c = combinations[i];
            const unsigned mask = masks.of(c.ctrl, c.alt, c.shift, c.win);
            const unsigned long request = NextRequest(display);
            if (const unsigned button = x11::vkMouseButton(c.vk)) {
                XGrabButton(display, button, mask, root, False, ButtonPressMask, GrabModeAsync, GrabModeAsync,
                            None, None);
            } else if (const KeyCode key = XKeysymToKeycode(display, x11::vkKey(c.vk, false).keysym)) {
                XGrabKey(display, key, mask, root, False, GrabModeAsync, GrabModeAsync);
            } else {
                continue; // no key of this keyboard makes it
            }
            tried.push_back(i);
            requests.push_back({request, request});
        }
        // One round trip answers for all of them.
        const std::vector<bool> refused = x11::failedRuns(trap, requests);
        for (std::size_t k = 0; k < tried.size(); ++k)
            held[tried[k]] = refused[k];
        return held;
    }
};

} // namespace

HotKeyProbe& hotKeyProbe() {
    static X11HotKeyProbe instance;
    return instance;
}

} // namespace vx::platform
