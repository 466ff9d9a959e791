#pragma once
// The key events this process injects, noted before they are sent, so that a watcher of all input in
// the same process (the hook library, which runs a thread inside the program that loads it) can tell the
// program's own typing from keys the user presses. The X server reports both alike: they come from one
// virtual XTest device, which other programs' typing (remote desktops, on-screen keyboards) shares too.
//
// The program exports one instance under the C name below; the hook finds it at run time (it is absent
// in a process that injects nothing of its own). Header-only, so both modules use the same code on the
// one object.

#include <array>
#include <chrono>
#include <cstdint>
#include <mutex>

namespace vx::platform {

class OwnKeyEvents {
public:
    // The injector, before it sends a key event.
    void note(unsigned keycode, bool press) {
        const std::lock_guard lock(m_mutex);
        if (m_count == m_events.size())
            pop(1); // the oldest was never seen: the server dropped it
        m_events[(m_head + m_count) % m_events.size()] = {static_cast<std::uint8_t>(keycode), press, now()};
        ++m_count;
    }

    // The watcher, for an injected key event it sees: true when it is one this process sent. The
    // server handles one client's events in order, so events noted before the one found were seen (or
    // dropped) already and are forgotten with it.
    bool claim(unsigned keycode, bool press) {
        const std::lock_guard lock(m_mutex);
        const std::int64_t oldest = now() - kKeep;
        while (m_count > 0 && m_events[m_head].time < oldest)
            pop(1);
        for (std::size_t i = 0; i < m_count; ++i) {
            const Event& e = m_events[(m_head + i) % m_events.size()];
            if (e.keycode == keycode && e.press == press) {
                pop(i + 1);
                return true;
            }
        }
        return false;
    }

private:
    struct Event {
        std::uint8_t keycode = 0;
        bool press = false;
        std::int64_t time = 0;
    };
    // An event not seen within this time never will be.
    static constexpr std::int64_t kKeep = 2'000'000'000;

    static std::int64_t now() {
        return std::chrono::duration_cast<std::chrono::nanoseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    void pop(std::size_t n) {
        m_head = (m_head + n) % m_events.size();
        m_count -= n;
    }

    std::mutex m_mutex;
    std::array<Event, 512> m_events{};
    std::size_t m_head = 0, m_count = 0;
};

} // namespace vx::platform

// The program's instance; the name the hook library looks up.
extern "C" vx::platform::OwnKeyEvents* vexaroOwnKeyEvents();
constexpr const char* kOwnKeyEventsSymbol = "vexaroOwnKeyEvents";
