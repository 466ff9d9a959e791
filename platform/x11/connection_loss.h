#pragma once
// The news that a connection to the X server broke (the server went away, as every logout ends it, or
// it cut one of this process's clients off), shared by the program and the hook library inside it.
// Xlib tells it on whichever thread met the broken connection, through the handler the X backend
// installs (x11_display.h); a connection's socket tells it the moment the server closes it, even while
// nobody reads. The GUI thread watches both through one descriptor and ends the program in order
// (ConnectionLossWatch); where Xlib itself meets the break on the GUI thread, the end is run there and
// then, and any other thread that meets it waits for that end.
//
// The program exports one instance under the C name below; the hook library looks it up at run time
// (it is absent in a process that did not link the X backend). Header-only, so both modules use the
// same code on the one object.

#include <poll.h>
#include <pthread.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <csetjmp>
#include <cstdint>
#include <mutex>
#include <type_traits>

namespace vx::platform::x11 {

class ConnectionLoss {
public:
    ConnectionLoss() { watch(m_event, EPOLLIN); }
    // Nothing to undo: the record lives until the process has ended (its destructor is trivial), as a
    // thread may still note a loss while the exit handlers run.

    // A connection's socket: its hang-up is a loss. A socket its owner closes leaves the watch by itself.
    void watch(int socket) { watch(socket, EPOLLRDHUP); }
    // Xlib found a connection broken. Only a store and a write: safe from any thread, in any handler.
    void note() {
        m_lost.store(true, std::memory_order_release);
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto n = ::write(m_event, &one, sizeof one);
    }
    // Readable once a connection has been lost, and from then on.
    int descriptor() const { return m_poll; }
    bool lost() const {
        if (m_lost.load(std::memory_order_acquire))
            return true;
        pollfd ready{m_poll, POLLIN, 0};
        return ::poll(&ready, 1, 0) > 0;
    }

    // A connection that breaks while Xlib is still making it has Xlib's default handler, which ends the
    // process: the thread making it goes back to where it began instead (openDisplay). Connections are
    // made one at a time, under openMutex, so one place to go back to serves every thread and module.
    std::mutex& openMutex() { return m_openMutex; }
    void setOpening(std::jmp_buf* jump) {
        if (jump)
            m_openingThread.store(pthread_self(), std::memory_order_relaxed);
        m_opening.store(jump, std::memory_order_release);
    }
    // Where the calling thread goes back to, when it is the one making a connection.
    std::jmp_buf* openingHere() const {
        std::jmp_buf* jump = m_opening.load(std::memory_order_acquire);
        return jump && pthread_equal(m_openingThread.load(std::memory_order_relaxed), pthread_self())
                   ? jump
                   : nullptr;
    }

    // The program's end in order, for the thread that sets it (the GUI thread); it does not return.
    // nullptr: none any more.
    void setEnd(void (*end)(void*), void* context) {
        m_end.store(nullptr, std::memory_order_release);
        m_endContext = context;
        m_endThread = pthread_self();
        m_end.store(end, std::memory_order_release);
    }
    // For Xlib's handler of a broken connection, which must not return to Xlib: the library then goes
    // on with the request under way and hands its caller no room for it, which the caller writes into
    // all the same. On the thread that ends the program, the end runs here; any other thread waits here
    // for it (a note tells the program's thread). Returns only where no end is set (another program).
    void endHere() {
        const auto end = m_end.load(std::memory_order_acquire);
        if (!end)
            return;
        note();
        if (pthread_equal(m_endThread, pthread_self()))
            end(m_endContext);
        for (auto& slot : m_waiting) {
            pthread_t none{};
            if (slot.compare_exchange_strong(none, pthread_self()))
                break;
        }
        for (;;)
            ::pause();
    }
    // Whether the thread waits in endHere: it never comes back, and nobody is to wait for it.
    bool waitsForEnd(pthread_t thread) const {
        for (const auto& slot : m_waiting)
            if (const pthread_t waiting = slot.load();
                waiting != pthread_t{} && pthread_equal(waiting, thread))
                return true;
        return false;
    }

private:
    void watch(int fd, std::uint32_t events) {
        epoll_event event{};
        event.events = events;
        event.data.fd = fd;
        epoll_ctl(m_poll, EPOLL_CTL_ADD, fd, &event);
    }

    int m_poll = epoll_create1(EPOLL_CLOEXEC);
    int m_event = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    std::atomic<bool> m_lost{false};
    std::mutex m_openMutex;
    std::atomic<std::jmp_buf*> m_opening{nullptr};
    std::atomic<pthread_t> m_openingThread{};
    std::atomic<void (*)(void*)> m_end{nullptr};
    void* m_endContext = nullptr;
    pthread_t m_endThread{};
    std::array<std::atomic<pthread_t>, 8> m_waiting{}; // the program has few threads that use X
};
static_assert(std::is_trivially_destructible_v<ConnectionLoss>, "it must outlive the exit handlers");

} // namespace vx::platform::x11

// The program's instance; the name the hook library looks up.
extern "C" vx::platform::x11::ConnectionLoss* vexaroConnectionLoss();
constexpr const char* kConnectionLossSymbol = "vexaroConnectionLoss";
