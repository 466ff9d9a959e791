#include "platform/x11/keyboard_journal.h"

#include "platform/instance_lock.h"
#include "platform/keyboard_repair.h"
#include "platform/shared_memory.h"
#include "platform/x11/spare_keycodes.h"
#include "platform/x11/x11_display.h"

#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <unistd.h>

namespace vx::platform::x11 {
namespace {

constexpr std::size_t kRecordSize = sizeof(KeyboardJournalRecord);
constexpr std::size_t kVersion1Size = offsetof(KeyboardJournalRecord, lentBefore);

// Entries are read by another process after this one died: each store must be in the page before the
// request it guards goes out, which a compiler fence around the opaque Xlib calls already ensures.
void fence() {
    std::atomic_signal_fence(std::memory_order_seq_cst);
}

bool bit(const std::array<std::uint8_t, 32>& bits, unsigned index) {
    return (bits[index / 8] >> (index % 8)) & 1;
}

KeyboardJournalRecord emptyRecord() {
    KeyboardJournalRecord record{};
    record.magic = kKeyboardJournalMagic;
    record.version = kKeyboardJournalVersion;
    return record;
}

bool anythingRecorded(const KeyboardJournalRecord& r) {
    if (r.numLockLocked || r.buttons)
        return true;
    for (const std::uint8_t b : r.held)
        if (b)
            return true;
    for (const auto& syms : {r.lent, r.lentBefore})
        for (const std::uint32_t sym : syms)
            if (sym)
                return true;
    return false;
}

// Undoes what the record holds on the display.
void undo(Display* display, const KeyboardJournalRecord& record, KeyboardRepair& result) {
    char keys[32] = {};
    XQueryKeymap(display, keys);
    for (unsigned kc = 8; kc < 256; ++kc) {
        if (bit(record.held, kc) && (keys[kc / 8] & (1 << (kc % 8)))) {
            XTestFakeKeyEvent(display, kc, False, CurrentTime);
            ++result.keysReleased;
        }
    }
    Window root = None, child = None;
    int rx = 0, ry = 0, wx = 0, wy = 0;
    unsigned mask = 0;
    XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rx, &ry, &wx, &wy, &mask);
    for (unsigned button = 1; button <= 5; ++button) {
        if ((record.buttons & (1u << (button - 1))) && (mask & (Button1Mask << (button - 1)))) {
            XTestFakeButtonEvent(display, button, False, CurrentTime);
            ++result.keysReleased;
        }
    }
    if (record.numLockLocked) {
        const unsigned numLock = XkbKeysymToModifiers(display, XK_Num_Lock);
        XkbStateRec state{};
        if (numLock && XkbGetState(display, XkbUseCoreKbd, &state) == Success &&
            (state.locked_mods & numLock)) {
            XkbLockModifiers(display, XkbUseCoreKbd, numLock, 0);
            result.numLockRestored = true;
        }
    }
    std::vector<std::pair<KeyCode, KeySym>> giveBack;
    if (XkbDescPtr xkb = XkbGetMap(display, XkbKeySymsMask, XkbUseCoreKbd)) {
        for (int kc = std::max(8, int(xkb->min_key_code)); kc <= xkb->max_key_code && kc < 256; ++kc) {
            const auto i = static_cast<std::size_t>(kc);
            // Only a keycode that still carries exactly what we put there: another program may have
            // mapped it since. (A key lent for two characters carries a second one, typed with Shift.)
            // A change of the keymap that had not gone out leaves the keycode with what it had before.
            if (XkbKeyNumSyms(xkb, kc) < 1 || XkbKeyNumSyms(xkb, kc) > 2)
                continue;
            const KeySym now = XkbKeySymsPtr(xkb, kc)[0];
            if ((record.lent[i] != 0 && now == record.lent[i]) ||
                (record.lentBefore[i] != 0 && now == record.lentBefore[i]))
                giveBack.emplace_back(static_cast<KeyCode>(kc), NoSymbol);
        }
        XkbFreeKeyboard(xkb, 0, True);
    }
    changeKeysyms(display, giveBack);
    result.keycodesReturned = static_cast<int>(giveBack.size());
    XSync(display, False);
}

// Repairs from a journal file whose lock the caller holds (or whose owner is ending), and empties it.
KeyboardRepair repairFile(int fd) {
    KeyboardRepair result;
    KeyboardJournalRecord record{};
    const ssize_t got = pread(fd, &record, kRecordSize, 0);
    const bool whole = got == static_cast<ssize_t>(kRecordSize) && record.version == kKeyboardJournalVersion;
    // What an earlier version left, without the keysyms before a change.
    const bool older = got >= static_cast<ssize_t>(kVersion1Size) && record.version == 1;
    if (older)
        record.lentBefore.fill(0);
    if (record.magic != kKeyboardJournalMagic || !(whole || older) || !anythingRecorded(record))
        return result;
    Display* display = openDisplay();
    if (!display)
        return result; // kept for a start that can reach the display
    {
        ErrorTrap trap(display);
        undo(display, record, result);
    }
    const bool broken = connectionBroken(display);
    closeDisplay(display);
    if (broken)
        return {}; // kept as well: the connection broke before the server had handled the repair
    const KeyboardJournalRecord empty = emptyRecord();
    if (pwrite(fd, &empty, kRecordSize, 0) != static_cast<ssize_t>(kRecordSize)) {
        // The next repair finds the same entries and finds them already undone.
    }
    return result;
}

bool lockNow(int fd) {
    int rc;
    do
        rc = flock(fd, LOCK_EX | LOCK_NB);
    while (rc != 0 && errno == EINTR);
    return rc == 0;
}

} // namespace

std::string keyboardJournalPath() {
    const std::string dir = runtimeDir();
    return dir.empty() ? std::string() : dir + "/" + sessionObjectName("keyboard").substr(1) + ".journal";
}

KeyboardJournal::~KeyboardJournal() {
    if (m_record) {
        clear(); // an owner that ends normally has given everything back
        munmap(m_record, kRecordSize);
    }
    if (m_fd >= 0)
        ::close(m_fd);
}

void KeyboardJournal::open(_XDisplay* display, std::chrono::milliseconds patience) {
    if (m_fd >= 0 || !display)
        return;
    const std::string path = keyboardJournalPath();
    if (path.empty())
        return;
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return;
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (!lockNow(fd)) {
        if (std::chrono::steady_clock::now() >= deadline) {
            ::close(fd); // another live process types on this display and keeps the journal
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    repairFile(fd);
    const KeyboardJournalRecord empty = emptyRecord();
    void* map = MAP_FAILED;
    if (ftruncate(fd, static_cast<off_t>(kRecordSize)) == 0 &&
        pwrite(fd, &empty, kRecordSize, 0) == static_cast<ssize_t>(kRecordSize))
        map = mmap(nullptr, kRecordSize, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (map == MAP_FAILED) {
        ::close(fd);
        return;
    }
    m_fd = fd;
    m_display = display;
    m_record = static_cast<KeyboardJournalRecord*>(map);
    m_record->pid = static_cast<std::uint32_t>(getpid());
}

void KeyboardJournal::clearWhenHandled(std::size_t slot) {
    m_clearAfter[slot] = NextRequest(m_display) - 1;
    if (std::find(m_waiting.begin(), m_waiting.end(), slot) == m_waiting.end())
        m_waiting.push_back(static_cast<std::uint16_t>(slot));
}

void KeyboardJournal::dropHandled() {
    if (m_waiting.empty())
        return;
    const unsigned long handled = LastKnownRequestProcessed(m_display);
    std::erase_if(m_waiting, [&](std::uint16_t slot) {
        const unsigned long after = m_clearAfter[slot];
        if (after > handled)
            return false;
        if (after != 0) {
            clearSlot(slot);
            m_clearAfter[slot] = 0;
        }
        return true;
    });
    fence();
}

void KeyboardJournal::clearSlot(std::size_t slot) {
    if (slot < kButtonSlot) {
        m_record->held[slot / 8] = static_cast<std::uint8_t>(m_record->held[slot / 8] & ~(1u << (slot % 8)));
    } else if (slot < kNumLockSlot) {
        m_record->buttons = static_cast<std::uint8_t>(m_record->buttons & ~(1u << (slot - kButtonSlot)));
    } else if (slot == kNumLockSlot) {
        m_record->numLockLocked = 0;
    } else {
        m_record->lentBefore[slot - kBeforeSlot] = 0;
    }
}

void KeyboardJournal::setHeld(unsigned keycode, bool down) {
    if (!m_record || keycode > 255)
        return;
    dropHandled();
    if (down) {
        keep(keycode);
        m_record->held[keycode / 8] =
            static_cast<std::uint8_t>(m_record->held[keycode / 8] | (1u << (keycode % 8)));
        fence();
    } else {
        clearWhenHandled(keycode);
    }
}

void KeyboardJournal::setButton(unsigned button, bool down) {
    if (!m_record || button < 1 || button > 8)
        return;
    dropHandled();
    const std::size_t slot = kButtonSlot + button - 1;
    if (down) {
        keep(slot);
        m_record->buttons = static_cast<std::uint8_t>(m_record->buttons | (1u << (button - 1)));
        fence();
    } else {
        clearWhenHandled(slot);
    }
}

void KeyboardJournal::setLent(unsigned keycode, std::uint32_t keysym, std::uint32_t before) {
    if (!m_record || keycode > 255)
        return;
    dropHandled();
    if (m_clearAfter[kBeforeSlot + keycode] != 0) {
        // The server may not have handled the change before this one yet: the keycode would then carry
        // a keysym that neither entry records.
        XSync(m_display, False);
        dropHandled();
    }
    keep(kBeforeSlot + keycode);
    // The keysym the keycode carries stays recorded at every instant: first as the one before.
    m_record->lentBefore[keycode] = before;
    fence();
    m_record->lent[keycode] = keysym;
    fence();
}

void KeyboardJournal::lentChanged(unsigned keycode) {
    if (!m_record || keycode > 255)
        return;
    clearWhenHandled(kBeforeSlot + keycode);
}

void KeyboardJournal::setNumLockLocked(bool locked) {
    if (!m_record)
        return;
    dropHandled();
    if (locked) {
        keep(kNumLockSlot);
        m_record->numLockLocked = 1;
        fence();
    } else {
        clearWhenHandled(kNumLockSlot);
    }
}

void KeyboardJournal::clear() {
    if (!m_record)
        return;
    m_waiting.clear();
    m_clearAfter.fill(0);
    m_record->numLockLocked = 0;
    m_record->buttons = 0;
    m_record->held.fill(0);
    m_record->lent.fill(0);
    m_record->lentBefore.fill(0);
    fence();
}

} // namespace vx::platform::x11

namespace vx::platform {

KeyboardRepair repairKeyboard(bool ownerIsEnding) {
    KeyboardRepair result;
    const std::string path = x11::keyboardJournalPath();
    if (path.empty())
        return result;
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0)
        return result;
    if (!x11::lockNow(fd) && !ownerIsEnding) {
        result.ownerAlive = true;
        ::close(fd);
        return result;
    }
    result = x11::repairFile(fd);
    ::close(fd); // drops the lock
    return result;
}

} // namespace vx::platform
