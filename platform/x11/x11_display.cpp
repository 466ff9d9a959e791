#include "platform/x11/x11_display.h"

#include "platform/x11/connection_loss.h"

#include <dlfcn.h>

#include <csetjmp>
#include <cstdio>
#include <map>
#include <mutex>
#include <stdexcept>

namespace vx::platform::x11 {
namespace {

struct ErrorRecord {
    int code = 0;
    unsigned long request = 0; // the failed request's serial number
};

struct ConnectionErrors {
    std::vector<ErrorRecord> errors;
    int traps = 0;       // live traps: the record is cleared when the last one goes
    bool broken = false; // Xlib found the connection broken: every call on it fails from then on
};

std::mutex gErrorMutex;
std::map<Display*, ConnectionErrors> gErrors; // the connections this copy of the code opened or traps
XErrorHandler gPrevious = nullptr;

int recordError(Display* display, XErrorEvent* event) {
    {
        const std::lock_guard lock(gErrorMutex);
        const auto it = gErrors.find(display);
        if (it != gErrors.end()) {
            it->second.errors.push_back({event->error_code, event->serial});
            return 0;
        }
    }
    // The handler is one per process, but vexaro and the hook library inside it each carry this code with
    // connections of their own: an error on the other's connection goes on to the handler installed
    // before, never to Xlib's default, which ends the process.
    return gPrevious ? gPrevious(display, event) : 0;
}

void installHandler() {
    static std::once_flag once;
    std::call_once(once, [] {
        const XErrorHandler previous = XSetErrorHandler(nullptr);        // installs Xlib's default...
        const XErrorHandler xlibDefault = XSetErrorHandler(recordError); // ...and so learns which it is
        gPrevious = previous == xlibDefault ? nullptr : previous;
    });
}

// The program's record, whichever module this copy of the code is in; none in a process without it.
ConnectionLoss* connectionLoss() {
    using Lookup = ConnectionLoss* (*)();
    static ConnectionLoss* const loss = [] {
        const auto lookup = reinterpret_cast<Lookup>(dlsym(RTLD_DEFAULT, kConnectionLossSymbol));
        return lookup ? lookup() : nullptr;
    }();
    return loss;
}

void markBroken(Display* display) {
    const std::lock_guard lock(gErrorMutex);
    gErrors[display].broken = true;
}

// Xlib's process-wide handler of a broken connection, its default and the toolkit's alike, ends the
// process from whichever thread met it: the hook's in the middle of the GUI thread's work, or both at
// once. Ours never goes back to Xlib either (see ConnectionLoss::endHere): on the GUI thread the
// program ends in order there and then, another thread waits for that end. A connection still being
// made goes back to where its making began. Only a process without the program's end goes on, its
// calls on the connection failing from then on.
int onBrokenConnection(Display* display) {
    ConnectionLoss* loss = connectionLoss();
    if (loss)
        if (std::jmp_buf* jump = loss->openingHere())
            std::longjmp(*jump, 1);
    markBroken(display);
    if (loss)
        loss->endHere();
    return 0;
}

// XOpenDisplay; nullptr when there is no server, and when the connection broke while it was made.
Display* makeConnection(ConnectionLoss* loss) {
    if (!loss)
        return XOpenDisplay(nullptr);
    const std::lock_guard lock(loss->openMutex());
    XSetIOErrorHandler(onBrokenConnection);
    Display* volatile display = nullptr;
    std::jmp_buf broken;
    // Only Xlib's frames lie between here and the handler that comes back: nothing to unwind. What
    // Xlib had made of the connection is left unused.
    if (setjmp(broken) == 0) {
        loss->setOpening(&broken);
        display = XOpenDisplay(nullptr);
    } else {
        loss->note();
    }
    loss->setOpening(nullptr);
    return display;
}

// Xlib calls this once the handler above has returned; Xlib's default here ends the process.
void connectionLost(Display* display, void*) {
    markBroken(display);
    if (ConnectionLoss* loss = connectionLoss())
        loss->note();
}

void track(Display* display) {
    const std::lock_guard lock(gErrorMutex);
    gErrors.try_emplace(display);
}

// The errors of the requests from `first` on; the caller has synced, so all of them have come.
std::vector<ErrorRecord> errorsFrom(Display* display, unsigned long first) {
    const std::lock_guard lock(gErrorMutex);
    std::vector<ErrorRecord> found;
    for (const ErrorRecord& e : gErrors[display].errors)
        if (e.request >= first)
            found.push_back(e);
    return found;
}

} // namespace

void initXlibThreads() {
    static std::once_flag once;
    std::call_once(once, [] { XInitThreads(); });
}

bool displayAvailable() {
    // A bare connection: the error handler is installed only later, after the toolkit has installed its
    // own, so that ours passes on what it does not own.
    initXlibThreads();
    Display* display = XOpenDisplay(nullptr);
    if (display)
        XCloseDisplay(display);
    return display != nullptr;
}

bool prepareDisplay(const char* program) {
    initXlibThreads();
    if (displayAvailable())
        return true;
    std::fprintf(stderr, "%s needs an X display: DISPLAY is not set or the X server cannot be reached.\n",
                 program);
    return false;
}

void handleConnectionLoss(Display* display) {
    XSetIOErrorHandler(onBrokenConnection);
    if (!display)
        return;
    XSetIOErrorExitHandler(display, connectionLost, nullptr);
    if (ConnectionLoss* loss = connectionLoss())
        loss->watch(ConnectionNumber(display));
}

bool connectionBroken(Display* display) {
    const std::lock_guard lock(gErrorMutex);
    const auto it = gErrors.find(display);
    return it != gErrors.end() && it->second.broken;
}

bool waitsForProgramEnd(pthread_t thread) {
    const ConnectionLoss* loss = connectionLoss();
    return loss && loss->waitsForEnd(thread);
}

void closeDisplay(Display* display) {
    if (display && !connectionBroken(display))
        XCloseDisplay(display);
}

Display* openDisplay() {
    initXlibThreads();
    installHandler();
    Display* display = makeConnection(connectionLoss());
    if (display) {
        track(display);
        handleConnectionLoss(display);
    }
    return display;
}

Display* guiDisplay() {
    static Display* display = [] {
        Display* d = openDisplay();
        if (!d)
            throw std::runtime_error(
                "Vexaro needs an X display: DISPLAY is not set or the X server cannot be reached.");
        return d;
    }();
    return display;
}

ErrorTrap::ErrorTrap(Display* display) : m_display(display) {
    installHandler();
    {
        const std::lock_guard lock(gErrorMutex);
        ++gErrors[m_display].traps;
    }
    // Xlib counts serials in a long, widening the server's 16 bits: they do not wrap in practice.
    m_firstRequest = NextRequest(m_display);
}

ErrorTrap::~ErrorTrap() {
    const std::lock_guard lock(gErrorMutex);
    ConnectionErrors& connection = gErrors[m_display];
    if (--connection.traps == 0)
        connection.errors.clear();
}

bool ErrorTrap::failed() {
    return !errors().empty();
}

std::vector<int> ErrorTrap::errors() {
    XSync(m_display, False);
    std::vector<int> codes;
    for (const ErrorRecord& e : errorsFrom(m_display, m_firstRequest))
        codes.push_back(e.code);
    return codes;
}

std::vector<unsigned long> ErrorTrap::failedRequests() {
    XSync(m_display, False);
    std::vector<unsigned long> serials;
    for (const ErrorRecord& e : errorsFrom(m_display, m_firstRequest))
        serials.push_back(e.request);
    return serials;
}

} // namespace vx::platform::x11
