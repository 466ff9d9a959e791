#include "shell/quit_signals.h"

#include <QSocketNotifier>
#include <QTimer>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace vx {
namespace {

constexpr int kQuitSignals[] = {SIGTERM, SIGHUP, SIGINT};

int gPipe[2] = {-1, -1};
volatile sig_atomic_t gSignalled = 0;
struct sigaction gPrevious[std::size(kQuitSignals)];
bool gInstalled[std::size(kQuitSignals)] = {};

// Async-signal-safe only: a flag, a write to the pipe, and for a second signal the default action.
void onQuitSignal(int signal) {
    const int savedErrno = errno;
    if (gSignalled) {
        struct sigaction action {};
        action.sa_handler = SIG_DFL;
        sigemptyset(&action.sa_mask);
        sigaction(signal, &action, nullptr);
        // Blocked while this handler runs: the default action ends the process as the handler returns.
        raise(signal);
    } else {
        gSignalled = 1;
        const unsigned char number = static_cast<unsigned char>(signal);
        [[maybe_unused]] const ssize_t written = write(gPipe[1], &number, 1);
    }
    errno = savedErrno;
}

} // namespace

QuitSignals::QuitSignals(QObject* parent) : QObject(parent) {
    if (pipe2(gPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        gPipe[0] = gPipe[1] = -1;
        return;
    }
    gSignalled = 0;
    m_notifier = std::make_unique<QSocketNotifier>(gPipe[0], QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, [this] { readPipe(); });

    struct sigaction action {};
    action.sa_handler = onQuitSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    // One at a time: a second signal is seen as the second, whichever kinds they are.
    for (const int signal : kQuitSignals)
        sigaddset(&action.sa_mask, signal);
    for (std::size_t i = 0; i < std::size(kQuitSignals); ++i) {
        struct sigaction previous {};
        if (sigaction(kQuitSignals[i], nullptr, &previous) != 0 || previous.sa_handler == SIG_IGN)
            continue;
        gInstalled[i] = sigaction(kQuitSignals[i], &action, &gPrevious[i]) == 0;
    }
}

QuitSignals::~QuitSignals() {
    for (std::size_t i = 0; i < std::size(kQuitSignals); ++i)
        if (gInstalled[i]) {
            sigaction(kQuitSignals[i], &gPrevious[i], nullptr);
            gInstalled[i] = false;
        }
    m_notifier.reset(); // before the descriptor it watches closes
    for (int& fd : gPipe)
        if (fd >= 0) {
            close(fd);
            fd = -1;
        }
}

void QuitSignals::setHandler(std::function<void()> handler) {
    m_handler = std::move(handler);
    if (m_received && m_handler)
        QTimer::singleShot(0, this, [this] {
            if (m_handler)
                m_handler();
        });
}

void QuitSignals::readPipe() {
    unsigned char buffer[16];
    while (read(gPipe[0], buffer, sizeof buffer) > 0) {
    }
    if (m_received)
        return;
    m_received = true;
    if (m_handler)
        m_handler();
}

} // namespace vx
