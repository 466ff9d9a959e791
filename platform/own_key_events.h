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
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>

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

    // The watcher tells which keys are down that this process did not press (the user's, or another
    // program's), as it sees every key go down and up: the injector learns before each character
    // whether the user holds a key without asking the server. `watching` starts the account with the
    // keys down at that moment, and ends it.
    void watching(bool on, const std::array<std::uint64_t, 4>& down = {}) {
        for (std::size_t i = 0; i < m_userDown.size(); ++i)
            m_userDown[i].store(on ? down[i] : 0, std::memory_order_relaxed);
        m_watching.store(on, std::memory_order_release);
    }
    void userKey(unsigned keycode, bool down) {
        const std::uint64_t bit = std::uint64_t{1} << (keycode % 64);
        std::atomic<std::uint64_t>& word = m_userDown[(keycode / 64) % m_userDown.size()];
        if (down)
            word.fetch_or(bit, std::memory_order_release);
        else
            word.fetch_and(~bit, std::memory_order_release);
    }
    // The keys down that this process did not press, each a bit by keycode; none while nothing watches.
    std::optional<std::array<std::uint64_t, 4>> userKeys() const {
        if (!m_watching.load(std::memory_order_acquire))
            return std::nullopt;
        std::array<std::uint64_t, 4> keys{};
        for (std::size_t i = 0; i < keys.size(); ++i)
            keys[i] = m_userDown[i].load(std::memory_order_acquire);
        return keys;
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
    std::atomic<bool> m_watching{false};
    std::array<std::atomic<std::uint64_t>, 4> m_userDown{};
};

} // namespace vx::platform

// The program's instance; the name the hook library looks up.
extern "C" vx::platform::OwnKeyEvents* vexaroOwnKeyEvents();
constexpr const char* kOwnKeyEventsSymbol = "vexaroOwnKeyEvents";
