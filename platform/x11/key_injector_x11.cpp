// Synthesised keyboard input for the real desktop: XTest key and button events on a connection of the
// injector's own, keys found through the live keymap, characters without a key typed through spare
// keycodes, and Alt + keypad codes recognised and typed as the character they stand for.

// Qt first: Xlib's macros (Bool, Status) break Qt headers included after it.
#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <QtGlobal>

#include "platform/alt_code.h"
#include "platform/key_injector.h"
#include "platform/own_key_events.h"
#include "platform/text_codec.h"
#include "platform/x11/keyboard_journal.h"
#include "platform/x11/spare_keycodes.h"
#include "platform/x11/target_sync.h"
#include "platform/x11/vk_keys.h"
#include "platform/x11/x11_display.h"
#include "platform/x11/x11_keymap.h"

#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <array>
#include <bit>
#include <bitset>
#include <chrono>
#include <span>
#include <string_view>
#include <thread>
#include <vector>

#include <poll.h>
#include <sys/socket.h>

namespace vx::platform {
namespace {

using x11::Keymap;
using x11::SpareKeycodePool;
using Clock = std::chrono::steady_clock;

// Key events go to the server in batches: a batch is sent once it holds this many events or once this
// long has passed since the last one was sent, and whenever the program waits or goes idle. The first
// event after a pause goes at once.
constexpr unsigned kBatchEvents = 64;
constexpr auto kBatchAge = std::chrono::microseconds(500);
// The server is asked for the keys held at most this often (the hook library tells of keys pressed in
// between); events from other programs (a keymap change) are looked for as often.
constexpr auto kAskEvery = std::chrono::milliseconds(1);

// How long the injector waits at its start for a journal that another process holds for a moment.
constexpr std::chrono::milliseconds kJournalPatience{2000};

class X11KeyInjector final : public KeyInjector {
public:
    X11KeyInjector()
        : m_display(x11::openDisplay()), m_pool(m_display, m_journal), m_sync(m_display, m_journal) {
        if (!m_display) {
            qWarning("Vexaro cannot type: DISPLAY is not set or the X server cannot be reached.");
            return;
        }
        int event = 0, error = 0, major = 0, minor = 0;
        if (!XTestQueryExtension(m_display, &event, &error, &major, &minor)) {
            qWarning("Vexaro cannot type: the X server has no XTEST extension.");
            x11::closeDisplay(m_display);
            m_display = nullptr;
            return;
        }
        int xkbMajor = XkbMajorVersion, xkbMinor = XkbMinorVersion;
        XkbQueryExtension(m_display, nullptr, &m_xkbEventBase, nullptr, &xkbMajor, &xkbMinor);
        // A new keyboard or a group switch changes which key types which character.
        XkbSelectEvents(m_display, XkbUseCoreKbd, XkbNewKeyboardNotifyMask | XkbStateNotifyMask,
                        XkbNewKeyboardNotifyMask | XkbStateNotifyMask);
        XkbSelectEventDetails(m_display, XkbUseCoreKbd, XkbStateNotify, XkbAllStateComponentsMask,
                              XkbGroupStateMask);
        // What an earlier process left down or lent on this display is repaired before we type.
        m_journal.open(m_display, kJournalPatience);
        m_marker = x11::markerKeycode(m_display);
        m_pool.setSettle([this] { settle(); });
        m_pool.setTakeChange([this] { takeChange(); });
        XFlush(m_display);
        // Whatever is still batched goes out before the program sleeps.
        if (QCoreApplication::instance())
            if (auto* dispatcher = QAbstractEventDispatcher::instance())
                QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, dispatcher,
                                 [this] { flush(); });
    }

    ~X11KeyInjector() override {
        if (!m_display)
            return;
        if (serverGone()) {
            // Nothing is left to release, and every request would only fail.
            m_pool.forget();
            return;
        }
        releaseAllKeys();
        m_pool.restore();
        XSync(m_display, False);
        journalReleases();
        // The pool's own destructor finds nothing left to restore; the connection closes last.
        m_pool.forget();
        x11::closeDisplay(m_display);
    }

    X11KeyInjector(const X11KeyInjector&) = delete;
    X11KeyInjector& operator=(const X11KeyInjector&) = delete;

    void keybdEvent(std::uint8_t vk, std::uint8_t /*scan*/, std::uint32_t flags) override {
        if (!m_display)
            return;
        readEvents();
        const bool up = (flags & KEYEVENTF_KEYUP) != 0;
        const bool extended = (flags & KEYEVENTF_EXTENDEDKEY) != 0;
        const auto step = m_altCode.feed(vk, up, extended, ctrlHeld());
        for (const auto& e : step.held)
            sendVk(e.vk, e.up, e.extended);
        if (step.typed)
            typeCodePoint(*step.typed); // a character left out is remembered for takeLeftOut
        if (step.pass)
            sendVk(vk, up, extended);
    }

    std::int16_t vkKeyScan(char ch) override {
        const auto byte = static_cast<std::uint8_t>(ch);
        switch (byte) {
        case '\b':
            return vk::Back;
        case '\t':
            return vk::Tab;
        case '\r':
        case '\n':
            return vk::Return;
        case 0x1B:
            return vk::Escape;
        default:
            break;
        }
        if (byte < 0x20 || byte == 0x7F || !m_display)
            return -1;
        // Ctrl+Alt does not reach the third level on X11, so only the base and Shift levels count.
        const Keymap::CharPlace place = keymap().placeOfChar(cp1252ToUnicode(byte));
        if (place.keycode == 0 || place.vk == 0)
            return -1;
        return static_cast<std::int16_t>((place.shift ? 0x100 : 0) | place.vk);
    }

    std::int16_t asyncKeyState(int vk) override {
        if (!m_display || vk < 0 || vk > 255)
            return 0;
        const auto code = static_cast<std::uint8_t>(vk);
        if (const unsigned button = x11::vkMouseButton(code)) {
            Window root, child;
            int rx, ry, wx, wy;
            unsigned mask = 0;
            XQueryPointer(m_display, DefaultRootWindow(m_display), &root, &child, &rx, &ry, &wx, &wy, &mask);
            return (mask & (Button1Mask << (button - 1))) ? static_cast<std::int16_t>(0x8000) : 0;
        }
        std::vector<KeyCode> keys;
        auto add = [&](KeySym sym) {
            const auto more = keymap().keycodesOf(sym);
            keys.insert(keys.end(), more.begin(), more.end());
        };
        if (code == vk::Shift) {
            add(XK_Shift_L);
            add(XK_Shift_R);
        } else if (code == vk::Control) {
            add(XK_Control_L);
            add(XK_Control_R);
        } else if (code == vk::Menu) {
            add(XK_Alt_L);
            add(XK_Alt_R);
        } else if (code == vk::Marker) {
            keys.push_back(m_marker);
        } else if (const KeyCode kc = keymap().keyOfVk(code, false).keycode) {
            keys.push_back(kc);
        }
        char bits[32] = {};
        XQueryKeymap(m_display, bits);
        for (const KeyCode kc : keys)
            if (kc && (bits[kc / 8] & (1 << (kc % 8))))
                return static_cast<std::int16_t>(0x8000);
        return 0;
    }

    bool capsLockOn() override {
        if (!m_display)
            return false;
        XkbStateRec state{};
        XkbGetState(m_display, XkbUseCoreKbd, &state);
        return (state.locked_mods & LockMask) != 0;
    }

    bool typeCharacter(char32_t codePoint) override {
        if (!m_display)
            return false;
        if (codePoint < 0x20 || codePoint == 0x7F)
            return true; // a stray control byte is not a keystroke
        readEvents();
        flushPendingAlt();
        return typeCodePoint(codePoint);
    }

    char32_t takeLeftOut() override { return std::exchange(m_leftOut, 0); }

    void releaseAllKeys() override {
        if (!m_display)
            return;
        m_altCode.reset(); // an Alt held back was never pressed
        releaseKeysNotIn({});
    }

    HeldKeys heldKeys() override {
        HeldKeys held;
        for (std::size_t kc = 0; kc < m_keyDown.size(); ++kc)
            held[kc] = m_keyDown[kc];
        for (std::size_t button = 1; button < m_buttonDown.size(); ++button)
            held[m_keyDown.size() + button] = m_buttonDown[button];
        return held;
    }

    void releaseKeysNotIn(const HeldKeys& before) override {
        if (!m_display)
            return;
        for (unsigned kc = 0; kc < m_keyDown.size(); ++kc)
            if (m_keyDown[kc] && !before[kc])
                sendKeycode(static_cast<KeyCode>(kc), true);
        for (unsigned button = 1; button < m_buttonDown.size(); ++button)
            if (m_buttonDown[button] && !before[m_keyDown.size() + button])
                sendButton(button, true);
    }

    void beginPlayback() override {
        // A journal held by another process at our start (a repair running long) is taken now, before
        // anything is lent unrecorded.
        if (m_display && !m_journal.active() && !m_pool.anyBound())
            m_journal.open(m_display);
        ++m_playbacks;
    }
    void endPlayback() override {
        flush();
        if (m_playbacks > 0 && --m_playbacks == 0 && m_display && m_pool.anyBound())
            scheduleRestore();
    }

    void expectText(std::u32string_view upcoming) override {
        Expected expected;
        if (m_display) {
            for (const char32_t cp : upcoming) {
                if (cp < 0x20 || cp == 0x7F || keymap().placeOfChar(cp).keycode)
                    continue; // typed with a key of its own
                if (const KeySym sym = x11::keysymToLend(cp))
                    expected.keysyms.push_back(sym);
            }
        }
        m_expected.push_back(std::move(expected));
    }

    void endExpected() override {
        if (!m_expected.empty())
            m_expected.pop_back();
    }

    // Whether the user holds a key: the server's key state (after every request of ours, so a key of
    // ours let up is up in it), asked at most once a millisecond; in between, the keys the hook library
    // sees go down and up that are none of ours. A playback that types slowly asks before every
    // character; one that types fast asks once for many, and learns of a key pressed meanwhile as soon
    // as the hook has seen it.
    bool userKeyDown() override {
        if (!m_display)
            return false;
        const auto watched = m_own->userKeys();
        const auto now = Clock::now();
        if (now - m_keysAsked >= kAskEvery) {
            m_keysAsked = now;
            char bits[32] = {};
            XQueryKeymap(m_display, bits);
            std::array<std::uint64_t, 4> down{};
            for (unsigned kc = 0; kc < 256; ++kc)
                if (bits[kc / 8] & (1 << (kc % 8)))
                    down[kc / 64] |= std::uint64_t{1} << (kc % 64);
            m_userKeyDown = anyNotOurs(down);
            // A key the hook still has down that the server has up: the hook missed its release.
            for (std::size_t word = 0; word < down.size(); ++word)
                m_missedUp[word] = watched ? (*watched)[word] & ~down[word] : 0;
            return m_userKeyDown;
        }
        if (m_userKeyDown || !watched)
            return m_userKeyDown;
        std::array<std::uint64_t, 4> seen = *watched;
        for (std::size_t word = 0; word < seen.size(); ++word) {
            m_missedUp[word] &= seen[word]; // once let up it is news again
            seen[word] &= ~m_missedUp[word];
        }
        return anyNotOurs(seen);
    }

    void flush() override {
        if (!m_display || m_unflushed == 0)
            return;
        XFlush(m_display);
        m_flushedAt = Clock::now();
        m_unflushed = 0;
        journalReleases();
    }

private:
    // A key of the set, by keycode, that is not down by us.
    bool anyNotOurs(const std::array<std::uint64_t, 4>& keys) const {
        for (std::size_t word = 0; word < keys.size(); ++word)
            for (std::uint64_t bits = keys[word]; bits != 0; bits &= bits - 1) {
                const std::size_t kc = word * 64 + static_cast<std::size_t>(std::countr_zero(bits));
                if (kc >= 8 && kc < m_keyDown.size() && !m_keyDown[kc])
                    return true;
            }
        return false;
    }

    // The server closed the connection (it was shut down before this process ended).
    bool serverGone() const {
        pollfd fd{ConnectionNumber(m_display), POLLIN, 0};
        if (poll(&fd, 1, 0) <= 0)
            return false;
        char byte = 0;
        return (fd.revents & (POLLHUP | POLLERR)) != 0 || recv(fd.fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
    }

    Keymap& keymap() {
        readEvents();
        if (m_keymapStale) {
            if (!m_pool.anyBound()) {
                m_keymap.load(m_display, {});
                // The probe that tells when the target has caught up is a key that types nothing: the
                // marker's, which the hook takes for what it is, else one spare kept unbound.
                std::vector<KeyCode> spares = m_keymap.emptyKeycodes();
                m_probe = m_marker;
                if (!m_probe && spares.size() > 1) {
                    m_probe = spares.back();
                    spares.pop_back();
                }
                m_pool.setSpares(std::move(spares));
            } else {
                m_keymap.load(m_display, m_pool.spares()); // what they carry now is only lent
            }
            m_keymapStale = false;
        }
        return m_keymap;
    }

    // Notices keymap and group changes; a change of the lent keycodes alone changes nothing we read.
    void readEvents() {
        // What came with the replies and events already read; the connection itself at most once a
        // millisecond (reading it costs a system call).
        const auto now = Clock::now();
        int mode = QueuedAlready;
        if (now - m_readAt >= kAskEvery) {
            m_readAt = now;
            mode = QueuedAfterReading;
        }
        while (XEventsQueued(m_display, mode) > 0) {
            XEvent event;
            XNextEvent(m_display, &event);
            if (event.type == MappingNotify) {
                XRefreshKeyboardMapping(&event.xmapping);
                if (event.xmapping.request != MappingKeyboard || !onlySpares(event.xmapping))
                    m_keymapStale = true;
            } else if (event.type == m_xkbEventBase) {
                m_keymapStale = true;
            }
        }
        // While a playback runs, what it lent stays lent: it may need it again.
        if (m_playbacks == 0 && m_pool.anyBound() && !m_pool.restoreIfDue())
            m_keymapStale = true; // the spares are free again and may be counted anew
    }

    bool onlySpares(const XMappingEvent& e) const {
        for (int kc = e.first_keycode; kc < e.first_keycode + e.count; ++kc)
            if (!m_pool.isSpare(static_cast<KeyCode>(kc)))
                return false;
        return true;
    }

    bool ctrlHeld() {
        for (const KeySym sym : {XK_Control_L, XK_Control_R})
            for (const KeyCode kc : keymap().keycodesOf(sym))
                if (m_keyDown[kc])
                    return true;
        return false;
    }

    void flushPendingAlt() {
        for (const auto& e : m_altCode.interrupt())
            sendVk(e.vk, e.up, e.extended);
    }

    void sendVk(std::uint8_t vk, bool up, bool extended) {
        if (const unsigned button = x11::vkMouseButton(vk)) {
            sendButton(button, up);
            return;
        }
        if (vk == vk::Marker) {
            if (m_marker)
                sendKeycode(m_marker, up);
            return;
        }
        const x11::VkKey key = x11::vkKey(vk, extended);
        if (key.keysym == NoSymbol)
            return; // a code that names no key
        Keymap::KeyPlace place = keymap().keyOfVk(vk, extended);
        if (place.keycode == 0) {
            // The keymap has no such key (F13 and up, the 3270 keys on a PC keymap): lend one.
            place.keycode = m_pool.bind(key.keysym);
            if (place.keycode == 0)
                return;
            scheduleRestore();
        }
        if (place.numLock && !up && !numLockOn()) {
            // The keypad digits always type digits: Num Lock is locked around the press alone.
            const unsigned mask = keymap().numLockMask();
            m_journal.setNumLockLocked(true);
            XkbLockModifiers(m_display, XkbUseCoreKbd, mask, mask);
            sendKeycode(place.keycode, up);
            XkbLockModifiers(m_display, XkbUseCoreKbd, mask, 0);
            flush();
            m_journal.setNumLockLocked(false);
            return;
        }
        sendKeycode(place.keycode, up);
    }

    // The journal has a key before it goes down and lets it go once its release is on its way (sent
    // with its batch), so a process killed at any point leaves no key down that a new start does not
    // know of.
    void sendKeycode(KeyCode keycode, bool up) {
        m_own->note(keycode, !up);
        if (!up) {
            m_journal.setHeld(keycode, true);
            m_releasesUnsent.reset(keycode);
        }
        XTestFakeKeyEvent(m_display, keycode, up ? False : True, CurrentTime);
        m_keyDown[keycode] = !up;
        m_pool.pressed(keycode, !up); // a lent keycode keeps its keysym while down
        if (up)
            m_releasesUnsent.set(keycode);
        batched();
    }

    void sendButton(unsigned button, bool up) {
        if (!up) {
            m_journal.setButton(button, true);
            m_releasesUnsent.reset(m_keyDown.size() + button);
        }
        XTestFakeButtonEvent(m_display, button, up ? False : True, CurrentTime);
        m_buttonDown[button] = !up;
        if (up)
            m_releasesUnsent.set(m_keyDown.size() + button);
        batched();
    }

    // An event joined the batch: the batch goes once it is full or has waited long enough.
    void batched() {
        if (++m_unflushed >= kBatchEvents || Clock::now() - m_flushedAt >= kBatchAge)
            flush();
    }

    // The releases sent are let go in the journal.
    void journalReleases() {
        if (m_releasesUnsent.none())
            return;
        for (std::size_t i = 0; i < m_releasesUnsent.size(); ++i) {
            if (!m_releasesUnsent[i])
                continue;
            if (i < m_keyDown.size())
                m_journal.setHeld(static_cast<unsigned>(i), false);
            else
                m_journal.setButton(static_cast<unsigned>(i - m_keyDown.size()), false);
        }
        m_releasesUnsent.reset();
    }

    bool numLockOn() {
        XkbStateRec state{};
        XkbGetState(m_display, XkbUseCoreKbd, &state);
        return (state.locked_mods & keymap().numLockMask()) != 0;
    }

    // Types one character: through its own key when the keymap has one at the base or Shift level,
    // else through a lent keycode. Control characters are the keys of Tab, Enter, Backspace, Escape.
    // False when there is no keycode to lend: the character is left out, and remembered for the caller.
    bool typeCodePoint(char32_t cp) {
        if (cp < 0x20 || cp == 0x7F) {
            const std::int16_t key = vkKeyScan(static_cast<char>(cp));
            if (key != -1) {
                sendVk(static_cast<std::uint8_t>(key), false, false);
                sendVk(static_cast<std::uint8_t>(key), true, false);
            }
            return true;
        }
        const Keymap::CharPlace place = keymap().placeOfChar(cp);
        if (place.keycode) {
            const KeyCode shift = place.shift ? shiftKeycode() : 0;
            tap(place.keycode, shift && !m_keyDown[shift] ? shift : 0);
            return true;
        }
        const KeySym sym = x11::keysymToLend(cp);
        const x11::LentChar lent =
            sym == NoSymbol ? x11::LentChar{} : m_pool.bindChar(sym, upcomingAfter(sym), shiftKeycode() != 0);
        if (!lent.keycode) {
            if (!m_leftOut)
                m_leftOut = cp;
            return false;
        }
        typeLent(lent);
        scheduleRestore();
        return true;
    }

    // Presses and releases a key, with `shift` (0: none) down around it.
    void tap(KeyCode key, KeyCode shift) {
        if (shift)
            sendKeycode(shift, false);
        sendKeycode(key, false);
        sendKeycode(key, true);
        if (shift)
            sendKeycode(shift, true);
    }

    // Shift chooses between a lent key's two characters: it goes down for the second, and for the first
    // it is let up for the moment when the macro holds it.
    void typeLent(const x11::LentChar& lent) {
        std::vector<KeyCode> shiftsDown;
        for (const KeySym sym : {XK_Shift_L, XK_Shift_R})
            for (const KeyCode kc : keymap().keycodesOf(sym))
                if (m_keyDown[kc])
                    shiftsDown.push_back(kc);
        const KeyCode shift = lent.shift && shiftsDown.empty() ? shiftKeycode() : 0;
        const bool lift = !lent.shift && lent.twoLevels;
        if (lift)
            for (const KeyCode kc : shiftsDown)
                sendKeycode(kc, true);
        tap(lent.keycode, shift);
        if (lift)
            for (const KeyCode kc : shiftsDown)
                sendKeycode(kc, false);
    }

    // The keysyms the running text wants after this one, soonest first (the text's place moves past it).
    std::span<const KeySym> upcomingAfter(KeySym sym) {
        if (m_expected.empty())
            return {};
        Expected& e = m_expected.back();
        constexpr std::size_t kLookFor = 64; // how far ahead the character is looked for in the hint
        const std::size_t end = std::min(e.keysyms.size(), e.place + kLookFor);
        for (std::size_t i = e.place; i < end; ++i) {
            if (e.keysyms[i] == sym) {
                e.place = i + 1;
                break;
            }
        }
        return std::span<const KeySym>(e.keysyms).subspan(std::min(e.place, e.keysyms.size()));
    }

    // Returns once the target has read the keys typed with lent keycodes: it answers the probe key, or
    // (for a program that keeps no user time) the fixed delay after the last use has passed.
    void settle() {
        flush();
        if (m_sync.waitUntilHandled(m_probe, std::chrono::seconds(1)))
            return;
        std::this_thread::sleep_until(m_pool.dueAt());
    }

    // Returns once the target can have taken a change of the keymap just made: a program that asks for
    // the new keymap only when it handles the change, and reads the keys already on their way with the
    // keymap it had, has asked before it answers the probe key (and its answer comes before the keys
    // sent after it). For a program that keeps no user time, a short fixed delay.
    void takeChange() {
        flush();
        if (m_sync.waitUntilHandled(m_probe, std::chrono::seconds(1)))
            return;
        std::this_thread::sleep_for(SpareKeycodePool::kTakeChangeDelay);
    }

    KeyCode shiftKeycode() {
        const auto& keys = keymap().keycodesOf(XK_Shift_L);
        return keys.empty() ? 0 : keys.front();
    }

    // The bindings go back to the keymap once the keys typed with them have been read: on a timer when
    // the program runs an event loop, else at the next use of the injector or at its end.
    void scheduleRestore() {
        if (!QCoreApplication::instance())
            return;
        if (!m_restoreTimer) {
            m_restoreTimer = new QTimer(QCoreApplication::instance());
            m_restoreTimer->setSingleShot(true);
            QObject::connect(m_restoreTimer, &QTimer::timeout, m_restoreTimer, [this] {
                if (m_playbacks > 0)
                    return; // the playback's end schedules it again
                if (m_pool.restoreIfDue())
                    scheduleRestore();
                else
                    m_keymapStale = true;
            });
        }
        if (!m_restoreTimer->isActive()) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                m_pool.dueAt() - SpareKeycodePool::Clock::now());
            m_restoreTimer->start(std::max<std::chrono::milliseconds::rep>(left.count(), 0) + 1);
        }
    }

    Display* m_display;
    x11::KeyboardJournal m_journal;
    SpareKeycodePool m_pool;
    x11::TargetSync m_sync;
    KeyCode m_probe = 0;
    OwnKeyEvents* m_own = vexaroOwnKeyEvents();
    Keymap m_keymap;
    bool m_keymapStale = true;
    int m_xkbEventBase = -1;
    KeyCode m_marker = 0;
    AltCodeReader m_altCode;
    std::array<bool, 256> m_keyDown{};
    std::array<bool, 6> m_buttonDown{};
    // Keys (by keycode) and buttons (after them) let up in the batch not yet sent.
    std::bitset<256 + 6> m_releasesUnsent;
    unsigned m_unflushed = 0;
    Clock::time_point m_flushedAt{};
    Clock::time_point m_readAt{};
    Clock::time_point m_keysAsked{};
    bool m_userKeyDown = false;
    std::array<std::uint64_t, 4> m_missedUp{};
    char32_t m_leftOut = 0;
    int m_playbacks = 0;
    // The keysyms without a key of each run's text, and how far its typing has come.
    struct Expected {
        std::vector<KeySym> keysyms;
        std::size_t place = 0;
    };
    std::vector<Expected> m_expected;
    QPointer<QTimer> m_restoreTimer;
};

} // namespace

KeyInjector& keyInjector() {
    static X11KeyInjector instance;
    return instance;
}

} // namespace vx::platform
