// A clipboard manager as some desktops run one (xfce4-clipman among them): it owns CLIPBOARD_MANAGER, so
// a program that ends asks it to save the clipboard, but it never answers that request. Prints "ready"
// once it owns the selection; ends on SIGTERM.

#include <X11/Xlib.h>

#include <csignal>
#include <cstdio>
#include <poll.h>

namespace {
volatile std::sig_atomic_t stop = 0;
}

int main() {
    std::signal(SIGTERM, [](int) { stop = 1; });
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return 1;
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    const Atom manager = XInternAtom(display, "CLIPBOARD_MANAGER", False);
    XSetSelectionOwner(display, manager, window, CurrentTime);
    if (XGetSelectionOwner(display, manager) != window)
        return 1;
    std::printf("ready\n");
    std::fflush(stdout);
    pollfd connection{ConnectionNumber(display), POLLIN, 0};
    while (!stop) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event); // every request goes unanswered
        }
        poll(&connection, 1, 100);
    }
    XCloseDisplay(display);
    return 0;
}
