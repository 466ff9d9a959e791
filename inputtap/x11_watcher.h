#pragma once
// The hook's watch of the X display: a thread with a connection of its own that holds the grabs the
// shared block asks for, watches every key and button through XInput2 raw events and the lock keys
// through XKB, and posts what it sees to the windows named in the block.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace vx::inputtap {

class X11Watcher {
public:
    X11Watcher();
    // Stops the thread; its connection goes, and with it every grab.
    ~X11Watcher();
    X11Watcher(const X11Watcher&) = delete;
    X11Watcher& operator=(const X11Watcher&) = delete;

    // Which hooks are installed. Returns once the thread has applied it (or after a second when it is
    // stuck), so nothing of a removed hook is reported after the call.
    void setHooks(bool keyboard, bool mouse);

private:
    struct Loop;
    void run();
    void wake();
    // Waits until the thread has finished; false when it never will (it met a broken connection and
    // waits for the program's end).
    bool finishes();
    // Waits with the lock held until `done`, the time limit, or the thread waiting for the program's end;
    // true when done.
    template <typename Done>
    bool waitForThread(std::unique_lock<std::mutex>& lock, std::chrono::steady_clock::duration limit,
                       Done done);

    std::mutex m_mutex;
    std::condition_variable m_applied;
    bool m_keyboard = false, m_mouse = false, m_stop = false, m_finished = false;
    std::uint64_t m_requested = 0, m_done = 0;
    int m_wakeFd = -1;
    std::thread m_thread;
};

} // namespace vx::inputtap
