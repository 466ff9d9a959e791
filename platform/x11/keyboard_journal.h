#pragma once
// The journal of what the key injector holds on the X display: the keycodes and mouse buttons it pressed
// and has not let up, the keycodes it lent with the keysym it put there, and Num Lock locked for the
// moment of a keypad key. A small file in the user's runtime folder, mapped into memory, so every entry
// is a store into the file's page, no system call, and still there when the process is killed. An
// exclusive flock marks the owner as alive; the kernel drops it when the owner ends.

#include <array>
#include <cstdint>
#include <string>

namespace vx::platform::x11 {

// The file's layout; every field is written in place while the owner types.
struct KeyboardJournalRecord {
    std::array<char, 8> magic;
    std::uint32_t version;
    std::uint32_t pid;
    std::uint8_t numLockLocked; // Num Lock was off and is locked around a keypad key
    std::uint8_t buttons;       // bit n: mouse button n + 1 is down
    std::array<std::uint8_t, 2> unused;
    std::array<std::uint8_t, 32> held;   // bit per keycode: down
    std::array<std::uint32_t, 256> lent; // keysym lent to each keycode, 0 for none
};

inline constexpr std::array<char, 8> kKeyboardJournalMagic = {'V', 'X', 'K', 'E', 'Y', 'J', 'N', 'L'};
inline constexpr std::uint32_t kKeyboardJournalVersion = 1;

// The path of the journal of $DISPLAY; empty when there is no private runtime folder.
std::string keyboardJournalPath();

class KeyboardJournal {
public:
    // An inactive journal: every call does nothing.
    KeyboardJournal() = default;
    ~KeyboardJournal();
    KeyboardJournal(const KeyboardJournal&) = delete;
    KeyboardJournal& operator=(const KeyboardJournal&) = delete;

    // Takes the journal of $DISPLAY for this process once whatever a previous owner left in it has been
    // repaired. Stays inactive when another live process owns it or the file cannot be had.
    void open();
    bool active() const { return m_record != nullptr; }

    void setHeld(unsigned keycode, bool down);
    void setButton(unsigned button, bool down);
    void setLent(unsigned keycode, std::uint32_t keysym);
    void setNumLockLocked(bool locked);
    // Empties the record (everything was given back).
    void clear();

private:
    int m_fd = -1;
    KeyboardJournalRecord* m_record = nullptr;
};

} // namespace vx::platform::x11
