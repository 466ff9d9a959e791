// The interpreter of the macro language: one pass over the text, plain characters typed, tags carried
// out where they stand, tried in one fixed order.

#include "playback/macro_player.h"

#include "platform/key_injector.h"
#include "platform/message_queue.h"
#include "platform/window_system.h"
#include "playback/playback_host.h"

#include <algorithm>
#include <string>

namespace vx {

struct MacroPlayer::Run {
    std::string_view text;
    std::size_t p = 0;
    HeldKeys held;

    // The literal stands at the position, wholly inside the text.
    bool at(std::string_view literal) const {
        return p + literal.size() <= text.size() && text.compare(p, literal.size(), literal) == 0;
    }
    // The byte at the offset from the tag's "<" is inside the text and equals c.
    bool charAt(std::size_t offset, char c) const {
        return p + offset < text.size() && text[p + offset] == c;
    }
    // A fixed-width decimal field, every character a digit and inside the text.
    bool digitsAt(std::size_t offset, std::size_t count, int& value) const {
        if (p + offset + count > text.size())
            return false;
        value = 0;
        for (std::size_t i = 0; i < count; ++i) {
            const char c = text[p + offset + i];
            if (c < '0' || c > '9')
                return false;
            value = value * 10 + (c - '0');
        }
        return true;
    }
    std::string_view field(std::size_t offset, std::size_t count) const {
        return text.substr(p + offset, count);
    }
    // The position just past the first `delimiter` at or after the offset, or the end of the text.
    std::size_t pastNext(std::size_t offset, char delimiter) const {
        const std::size_t from = std::min(p + offset, text.size());
        const std::size_t at = text.find(delimiter, from);
        return at == std::string_view::npos ? text.size() : at + 1;
    }
};

namespace {

enum class Tag {
    Key,          // one key, keystroke-speed wait first
    Enter,        // Enter, with a text-delay step before the release
    NumEnter,     // keypad Enter: always extended, no keystroke-speed wait
    Mouse,        // a mouse button, no keystroke-speed wait
    KeyDown,      // one key-down event and nothing else
    KeyUp,        // one key-up event and nothing else
    PauseAt,      // <PAUSE:ttt,lll message>
    PauseAtFocus, // <PAUSE2:ttt,lll message chr(2) flag chr(1)>
    PauseCentred, // <PAUSE>
    Delay,
    AltCode3,
    AltCode4,
    Remark,
    DoHook,
    Repeat,
    Counter,
    KeySpeed,
    EndRepeat,
    HoldShift,
    HoldCtrl,
    HoldRightCtrl,
    HoldLeftCtrl,
    ToggleAlt,
    DateTime, // <DT:picture chr(1) F:00:kind:...>
};

struct TagRule {
    std::string_view literal;
    Tag tag;
    std::uint8_t vk = 0; // the key, or the width of a counter
};

using namespace std::string_view_literals;

// The order in which tags are tried. The commands that act on windows, programs, files, sounds and
// nested macros take their places in this order as they are added.
constexpr TagRule kTagOrder[] = {
    {"<TAB>"sv, Tag::Key, vk::Tab},
    {"<ENTER>"sv, Tag::Enter, vk::Return},
    {"<NUMENTER>"sv, Tag::NumEnter, vk::Return},
    {"<RIGHTWIN>"sv, Tag::Key, vk::RWin},
    {"<LEFTWIN>"sv, Tag::Key, vk::LWin},
    {"<APP>"sv, Tag::Key, vk::Apps},
    {"<BACKSPACE>"sv, Tag::Key, vk::Back},
    {"<ESC>"sv, Tag::Key, vk::Escape},
    {"<SPACE>"sv, Tag::Key, vk::Space},
    {"<LEFT ARROW>"sv, Tag::Key, vk::Left},
    {"<RIGHT ARROW>"sv, Tag::Key, vk::Right},
    {"<UP ARROW>"sv, Tag::Key, vk::Up},
    {"<DOWN ARROW>"sv, Tag::Key, vk::Down},
    {"<HOME>"sv, Tag::Key, vk::Home},
    {"<END>"sv, Tag::Key, vk::End},
    {"<INSERT>"sv, Tag::Key, vk::Insert},
    {"<DELETE>"sv, Tag::Key, vk::Delete},
    {"<PAGE DOWN>"sv, Tag::Key, vk::Next},
    {"<PAGE UP>"sv, Tag::Key, vk::Prior},
    {"<CTLD>"sv, Tag::KeyDown, vk::Control},
    {"<CTLU>"sv, Tag::KeyUp, vk::Control},
    {"<ALTD>"sv, Tag::KeyDown, vk::Menu},
    {"<ALTU>"sv, Tag::KeyUp, vk::Menu},
    {"<SHFD>"sv, Tag::KeyDown, vk::Shift},
    {"<SHFU>"sv, Tag::KeyUp, vk::Shift},
    {"<WIND>"sv, Tag::KeyDown, vk::LWin},
    {"<WINU>"sv, Tag::KeyUp, vk::LWin},
    {"<LEFT MOUSE>"sv, Tag::Mouse, vk::LButton},
    {"<RIGHT MOUSE>"sv, Tag::Mouse, vk::RButton},
    {"<MIDDLE MOUSE>"sv, Tag::Mouse, vk::MButton},
    {"<PAUSE:"sv, Tag::PauseAt},
    {"<PAUSE2:"sv, Tag::PauseAtFocus},
    {"<PAUSE>"sv, Tag::PauseCentred},
    {"<DELAY:"sv, Tag::Delay},
    {"<ALT:"sv, Tag::AltCode3},
    {"<ALT4:"sv, Tag::AltCode4},
    {"<REM:"sv, Tag::Remark},
    {"<DOHOOK>"sv, Tag::DoHook},
    {"<REPEAT:"sv, Tag::Repeat},
    {"<IIII>"sv, Tag::Counter, 4},
    {"<III>"sv, Tag::Counter, 3},
    {"<II>"sv, Tag::Counter, 2},
    {"<I>"sv, Tag::Counter, 1},
    {"<SPKEY:"sv, Tag::KeySpeed},
    {"<ENDREP>"sv, Tag::EndRepeat},
    {"<F1>"sv, Tag::Key, 0x70},
    {"<F2>"sv, Tag::Key, 0x71},
    {"<F3>"sv, Tag::Key, 0x72},
    {"<F4>"sv, Tag::Key, 0x73},
    {"<F5>"sv, Tag::Key, 0x74},
    {"<F6>"sv, Tag::Key, 0x75},
    {"<F7>"sv, Tag::Key, 0x76},
    {"<F8>"sv, Tag::Key, 0x77},
    {"<F9>"sv, Tag::Key, 0x78},
    {"<F10>"sv, Tag::Key, 0x79},
    {"<F11>"sv, Tag::Key, 0x7A},
    {"<F12>"sv, Tag::Key, 0x7B},
    {"<F13>"sv, Tag::Key, 0x7C},
    {"<F14>"sv, Tag::Key, 0x7D},
    {"<F15>"sv, Tag::Key, 0x7E},
    {"<F16>"sv, Tag::Key, 0x7F},
    {"<F17>"sv, Tag::Key, 0x80},
    {"<F18>"sv, Tag::Key, 0x81},
    {"<F19>"sv, Tag::Key, 0x82},
    {"<F20>"sv, Tag::Key, 0x83},
    {"<F21>"sv, Tag::Key, 0x84},
    {"<F22>"sv, Tag::Key, 0x85},
    {"<F23>"sv, Tag::Key, 0x86},
    {"<F24>"sv, Tag::Key, 0x87},
    {"<SHIFT>"sv, Tag::HoldShift},
    {"<CTRL>"sv, Tag::HoldCtrl},
    {"<RCTRL>"sv, Tag::HoldRightCtrl},
    {"<LCTRL>"sv, Tag::HoldLeftCtrl},
    {"<ALT>"sv, Tag::ToggleAlt},
    {"<ATTN>"sv, Tag::Key, vk::Attn},
    {"<CRSEL>"sv, Tag::Key, vk::CrSel},
    {"<EXSEL>"sv, Tag::Key, vk::ExSel},
    {"<EREOF>"sv, Tag::Key, vk::ErEof},
    {"<PLAY>"sv, Tag::Key, vk::Play},
    {"<ZOOM>"sv, Tag::Key, vk::Zoom},
    {"<PA1>"sv, Tag::Key, vk::Pa1},
    {"<PRTSCR>"sv, Tag::Key, vk::Snapshot},
    {"<SCRLOCK>"sv, Tag::Key, vk::Scroll},
    {"<PAUSEKEY>"sv, Tag::Key, vk::Pause},
    {"<CAPLOCK>"sv, Tag::Key, vk::Capital},
    {"<NUMLOCK>"sv, Tag::Key, vk::NumLock},
    {"<KEYP0>"sv, Tag::Key, 0x60},
    {"<KEYP1>"sv, Tag::Key, 0x61},
    {"<KEYP2>"sv, Tag::Key, 0x62},
    {"<KEYP3>"sv, Tag::Key, 0x63},
    {"<KEYP4>"sv, Tag::Key, 0x64},
    {"<KEYP5>"sv, Tag::Key, 0x65},
    {"<KEYP6>"sv, Tag::Key, 0x66},
    {"<KEYP7>"sv, Tag::Key, 0x67},
    {"<KEYP8>"sv, Tag::Key, 0x68},
    {"<KEYP9>"sv, Tag::Key, 0x69},
    {"<KEYP.>"sv, Tag::Key, vk::Decimal},
    {"<KEYP/>"sv, Tag::Key, vk::Divide},
    {"<KEYP*>"sv, Tag::Key, vk::Multiply},
    {"<KEYP->"sv, Tag::Key, vk::Subtract},
    {"<KEYP+>"sv, Tag::Key, vk::Add},
    {"<DT:"sv, Tag::DateTime},
};

// Five characters such as "05.00": digits with at most one point.
bool parseSeconds(std::string_view field, double& seconds) {
    bool digit = false, point = false;
    for (char c : field) {
        if (c >= '0' && c <= '9')
            digit = true;
        else if (c == '.' && !point)
            point = true;
        else
            return false;
    }
    if (!digit)
        return false;
    seconds = std::stod(std::string(field));
    return true;
}

// Keeps the count of interpreter runs on the stack; when the outermost run ends, by any way out, every
// key the playback still holds down is released, so no modifier stays stuck on the desktop.
class RunDepth {
public:
    explicit RunDepth(int& depth) : m_depth(depth) { ++m_depth; }
    ~RunDepth() {
        if (--m_depth == 0)
            platform::keyInjector().releaseAllKeys();
    }
    RunDepth(const RunDepth&) = delete;
    RunDepth& operator=(const RunDepth&) = delete;

private:
    int& m_depth;
};

} // namespace

void MacroPlayer::DoMacro(std::string_view text) {
    RunDepth depth(m_runDepth);
    Run run{text, 0, {}};
    auto& windows = platform::windowSystem();
    auto& queue = platform::messageQueue();

    while (run.p < text.size()) {
        if (AbortRequested)
            return;
        if (FrontWindowOnly) {
            // Halts while another window is in front; a front window that has gone never comes back.
            while (!AbortRequested && windows.foregroundWindow() != FrontWindow) {
                if (!windows.isWindow(FrontWindow)) {
                    AbortRequested = 1;
                    break;
                }
                queue.processMessages();
            }
            if (AbortRequested)
                return;
        }

        const auto ch = static_cast<std::uint8_t>(text[run.p]);
        if (ch != '<') {
            TypeChar(run.held, ch);
            ++run.p;
            if (run.p < text.size() && text[run.p] == '\n' && text[run.p - 1] == '\r')
                ++run.p;
        } else {
            bool endRun = false;
            // After every command tag come the fixed date and time formats; then "<" is a character.
            if (!tryTags(run, endRun) && !tryDateTimeFormatTag(run.held, run.text, run.p)) {
                TypeChar(run.held, '<');
                ++run.p;
                ReleaseHeldKeys(run.held);
            }
            if (endRun)
                return;
        }
        TextDelayStep();
    }
    endOfRun();
}

void MacroPlayer::endOfRun() {
    // Only the outermost run ends the playback: a nested run (a repeat pass, a counter, a played file)
    // must not switch caps lock on in the middle of its caller's text.
    if (RepeatPassActive || m_runDepth != 1)
        return;
    if (CapsLockWasOn && !platform::keyInjector().capsLockOn()) {
        PostVKey(vk::Capital, false);
        PostVKey(vk::Capital, true);
    }
    if (PauseBoxShown && !m_host.activationKeyMode())
        pauseAftermath(true);
}

void MacroPlayer::pauseAftermath(bool minimise) {
    m_host.showMainWindow(minimise && AppWasMinimised);
    TargetWindow = MakeSureItsAParent(TargetWindow);
    if (TargetWindow)
        platform::windowSystem().activate(TargetWindow);
}

WindowHandle MacroPlayer::MakeSureItsAParent(WindowHandle window) {
    auto& windows = platform::windowSystem();
    const std::vector<WindowHandle> topLevels = windows.topLevelWindows();
    WindowHandle candidate = window;
    for (int depth = 0; candidate != 0 && depth < 256; ++depth) {
        if (std::find(topLevels.begin(), topLevels.end(), candidate) != topLevels.end())
            return candidate;
        candidate = windows.parentWindow(candidate);
    }
    return 0;
}

void MacroPlayer::playKey(Run& run, std::uint8_t key, bool extended, bool speedWait, bool textDelay) {
    if (speedWait && KeySpeedOn)
        WaitKeySpeed(KeySpeed);
    if (extended) {
        PostExtendedKey(key, false);
        PostExtendedKey(key, true);
    } else {
        PostVKey(key, false);
        PostVKey(key, true);
    }
    if (textDelay)
        TextDelayStep();
    ReleaseHeldKeys(run.held);
}

bool MacroPlayer::tryTags(Run& run, bool& endRun) {
    for (const TagRule& rule : kTagOrder) {
        if (!run.at(rule.literal))
            continue;
        const std::size_t len = rule.literal.size();
        switch (rule.tag) {
        case Tag::Key:
            playKey(run, rule.vk, false, true, false);
            run.p += len;
            return true;
        case Tag::Enter:
            playKey(run, rule.vk, false, true, true);
            run.p += len;
            return true;
        case Tag::NumEnter:
            playKey(run, rule.vk, true, false, true);
            run.p += len;
            return true;
        case Tag::Mouse:
            playKey(run, rule.vk, false, false, false);
            run.p += len;
            return true;
        case Tag::KeyDown:
        case Tag::KeyUp:
            PostVKey(rule.vk, rule.tag == Tag::KeyUp);
            run.p += len;
            return true;
        case Tag::PauseAt:
        case Tag::PauseAtFocus:
        case Tag::PauseCentred:
            if (tryPause(run, rule.tag == Tag::PauseAtFocus, rule.tag == Tag::PauseCentred, endRun))
                return true;
            continue;
        case Tag::Delay: {
            double seconds = 0;
            if (!run.charAt(12, '>') || !parseSeconds(run.field(7, 5), seconds))
                continue;
            WaitSeconds(seconds);
            run.p += 13;
            return true;
        }
        case Tag::AltCode3:
        case Tag::AltCode4: {
            const std::size_t count = rule.tag == Tag::AltCode3 ? 3 : 4;
            int code = 0;
            if (!run.charAt(len + count, '>') || !run.digitsAt(len, count, code))
                continue;
            if (KeySpeedOn)
                WaitKeySpeed(KeySpeed);
            TypeAltCode(run.field(len, count));
            run.p += len + count + 1;
            return true;
        }
        case Tag::Remark:
            run.p = run.pastNext(len, '>');
            return true;
        case Tag::DoHook:
            m_host.UnHookTheKeyboard();
            m_host.HookTheKeyboard();
            run.p += len;
            return true;
        case Tag::Repeat:
            if (tryRepeat(run))
                return true;
            continue;
        case Tag::Counter:
            if (RepeatPassActive || CountersOn) {
                std::string counter = std::to_string(RepeatCounter);
                if (counter.size() < rule.vk)
                    counter.insert(0, rule.vk - counter.size(), '0');
                run.p += len;
                DoMacro(counter);
            } else {
                run.p += len;
            }
            return true;
        case Tag::KeySpeed: {
            int speed = 0;
            if (!run.charAt(11, '>') || !run.digitsAt(7, 4, speed))
                continue;
            KeySpeed = speed;
            KeySpeedOn = speed != 0;
            run.p += 12;
            return true;
        }
        case Tag::EndRepeat:
            CountersOn = 0;
            run.p += len;
            return true;
        case Tag::HoldShift:
            PostVKey(vk::Shift, false);
            run.held.ShiftHeld = true;
            run.p += len;
            return true;
        case Tag::HoldCtrl:
            PostVKey(vk::Control, false);
            run.held.CtrlHeld = true;
            run.p += len;
            return true;
        case Tag::HoldRightCtrl:
            PostVKey(vk::RControl, false);
            run.held.RightCtrlHeld = true;
            run.p += len;
            return true;
        case Tag::HoldLeftCtrl:
            PostVKey(vk::LControl, false);
            run.held.LeftCtrlHeld = true;
            run.p += len;
            return true;
        case Tag::ToggleAlt:
            PostVKey(vk::Menu, run.held.AltHeld);
            run.held.AltHeld = !run.held.AltHeld;
            run.p += len;
            return true;
        case Tag::DateTime:
            doDateTimeTag(run.held, run.text, run.p);
            return true;
        }
    }
    return false;
}

bool MacroPlayer::tryPause(Run& run, bool focusFlag, bool centred, bool& endRun) {
    const ScreenSize screen = m_host.screenAtStart();
    int top = 0, left = 0;
    bool focus = false;
    std::string message;
    std::size_t next = 0;
    if (centred) {
        top = (screen.height - 94) / 2;
        left = (screen.width - 224) / 2;
        next = run.p + 7;
    } else {
        const std::size_t base = focusFlag ? 8 : 7; // offset of ttt; lll four later, the message seven later
        if (!run.digitsAt(base, 3, top) || !run.digitsAt(base + 4, 3, left) ||
            run.p + base + 7 > run.text.size())
            return false;
        const std::size_t from = run.p + base + 7;
        if (focusFlag) {
            const std::size_t mark = run.text.find('\x02', from);
            const std::size_t end = mark == std::string_view::npos ? run.text.size() : mark;
            message = std::string(run.text.substr(from, end - from));
            focus = mark != std::string_view::npos && mark + 1 < run.text.size() && run.text[mark + 1] == 'T';
            next = mark == std::string_view::npos ? run.text.size() : std::min(mark + 4, run.text.size());
        } else {
            const std::size_t end = std::min(run.text.find('>', from), run.text.size());
            message = std::string(run.text.substr(from, end - from));
            next = std::min(end + 1, run.text.size());
        }
        const int textHeight = message.empty() ? 0 : (static_cast<int>(message.size()) / 30 + 1) * 19;
        top = std::min(top, screen.height - (94 + textHeight));
        left = std::min(left, screen.width - 224);
    }

    if (m_host.ShowPauseBox(top, left, focus, message)) {
        run.p = next;
        return true;
    }
    // Cancelled: this run ends; an outer run goes on, since nothing was aborted.
    endRun = true;
    if (m_runDepth == 1 && CapsLockWasOn && !platform::keyInjector().capsLockOn()) {
        PostVKey(vk::Capital, false);
        PostVKey(vk::Capital, true);
    }
    if (!m_host.activationKeyMode())
        pauseAftermath(!centred);
    return true;
}

bool MacroPlayer::tryRepeat(Run& run) {
    int count = 0;
    if (!run.charAt(12, '>') || !run.digitsAt(8, 4, count))
        return false;
    const std::size_t bodyStart = run.p + 13;
    run.p = bodyStart;
    if (RepeatPassActive)
        return true; // repeats do not nest: an extra pass skips the tag
    const std::size_t bodyEnd = run.text.find("<ENDREP>", bodyStart);
    if (bodyEnd == std::string_view::npos)
        return true; // no end: the rest plays once as ordinary text
    // Each repeat plays its own copy of its body, so a repeat inside a nested run cannot overwrite it.
    const std::string body(run.text.substr(bodyStart, bodyEnd - bodyStart));
    const std::size_t kept = std::min(body.size(), kMaxMacroText);
    std::copy_n(body.data(), kept, RepeatBody.data());
    RepeatBody[kept] = '\0';
    RepeatPassActive = 1;
    RepeatCounter = 0;
    CountersOn = 0;
    for (int pass = 1; pass < count; ++pass) {
        ++RepeatCounter;
        DoMacro(body);
    }
    RepeatPassActive = 0;
    ++RepeatCounter;
    CountersOn = 1;
    return true;
}

} // namespace vx
