#pragma once
// The journal of what the key injector holds on the X display: the keycodes and mouse buttons it pressed
// and has not let up, the keycodes it lent with the keysym it put there, and Num Lock locked for the
// moment of a keypad key. A small file in the user's runtime folder, mapped into memory, so every entry
// is a store into the file's page, no system call, and still there when the process is killed. An
// exclusive flock marks the owner as alive; the kernel drops it when the owner ends.
//
// An entry is written before the request that makes it true goes out, and leaves only once the server
// has handled the request that undoes it: the X server drops the requests of a client that has died
// which it had not read yet, so a release or a keymap change sent just before a crash may never happen.
// Whether the server has handled a request is known from the serial of the last reply or event the
// connection received, without a round trip of the journal's own.

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Xlib's own name for a connection; its header is left to the sources (its macros break headers after it).
struct _XDisplay;

namespace vx::platform::x11 {

// The file's layout; every field is written in place while the owner types.
#pragma pack(push, 1)
struct KeyboardJournalRecord {
    std::array<char, 8> magic;
    std::uint32_t version;
    std::uint32_t pid;
    std::uint8_t numLockLocked; // Num Lock was off and is locked around a keypad key
    std::uint8_t buttons;       // bit n: mouse button n + 1 is down
    std::array<std::uint8_t, 2> unused;
    std::array<std::uint8_t, 32> held;   // bit per keycode: down
    std::array<std::uint32_t, 256> lent; // keysym lent to each keycode, 0 for none
    // While a change of the keymap is on its way, the keysym each keycode it changes carried before it
    // (0 for none): the keycode carries either, until the server has handled the change.
    std::array<std::uint32_t, 256> lentBefore;
};
#pragma pack(pop)
static_assert(offsetof(KeyboardJournalRecord, magic) == 0);
static_assert(offsetof(KeyboardJournalRecord, version) == 8);
static_assert(offsetof(KeyboardJournalRecord, pid) == 12);
static_assert(offsetof(KeyboardJournalRecord, numLockLocked) == 16);
static_assert(offsetof(KeyboardJournalRecord, buttons) == 17);
static_assert(offsetof(KeyboardJournalRecord, unused) == 18);
static_assert(offsetof(KeyboardJournalRecord, held) == 20);
static_assert(offsetof(KeyboardJournalRecord, lent) == 52);
static_assert(offsetof(KeyboardJournalRecord, lentBefore) == 1076);
static_assert(sizeof(KeyboardJournalRecord) == 2100);

inline constexpr std::array<char, 8> kKeyboardJournalMagic = {'V', 'X', 'K', 'E', 'Y', 'J', 'N', 'L'};
// Version 1 had no lentBefore and ended where it begins; it is still read.
inline constexpr std::uint32_t kKeyboardJournalVersion = 2;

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
    // repaired; `display` is the connection that sends the requests it records. Another process may
    // hold it for a moment (a crash helper repairing what a crashed program left, a program dying):
    // waits for it up to `patience`. Stays inactive when it cannot be had by then (another live process
    // owns it) or the file cannot be had.
    void open(_XDisplay* display, std::chrono::milliseconds patience = {});
    bool active() const { return m_record != nullptr; }

    // Down: before the press goes out. Up: once the release has been sent.
    void setHeld(unsigned keycode, bool down);
    void setButton(unsigned button, bool down);
    // A change of the keymap that gives the keycode `keysym` (0: gives it back) is about to go out, while
    // it carries `before`: until lentChanged, and the server has handled the change, a repair gives the
    // keycode back carrying either.
    void setLent(unsigned keycode, std::uint32_t keysym, std::uint32_t before);
    // The change has been sent.
    void lentChanged(unsigned keycode);
    void setNumLockLocked(bool locked);
    // Empties the record (everything was given back, and the server has handled it).
    void clear();

private:
    // What an entry waiting for the server stands for: a held keycode, a mouse button, Num Lock, or a
    // keycode's keysym before a change.
    static constexpr std::size_t kButtonSlot = 256, kNumLockSlot = 264, kBeforeSlot = 265, kSlots = 521;
    // The entry leaves once the server has handled the request just sent.
    void clearWhenHandled(std::size_t slot);
    // The entry is true again: it no longer waits.
    void keep(std::size_t slot) { m_clearAfter[slot] = 0; }
    // Drops the entries whose undoing request the server has handled.
    void dropHandled();
    void clearSlot(std::size_t slot);

    int m_fd = -1;
    KeyboardJournalRecord* m_record = nullptr;
    _XDisplay* m_display = nullptr;
    std::array<unsigned long, kSlots> m_clearAfter{}; // serial of the undoing request; 0: not waiting
    std::vector<std::uint16_t> m_waiting;             // slots with a serial, each once
};

} // namespace vx::platform::x11
