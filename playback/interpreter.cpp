// The interpreter of the macro language: one pass over the text, plain characters typed, tags carried
// out where they stand, tried in one fixed order.

#include "playback/interpreter_run.h"
#include "playback/own_playback.h"

#include "platform/clock.h"
#include "platform/key_injector.h"
#include "platform/message_queue.h"
#include "platform/text_codec.h"
#include "platform/window_system.h"
#include "playback/playback_host.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string>

namespace vx {

namespace {

struct TagRule {
    std::string_view literal;
    MacroTag tag;
    std::uint8_t vk = 0; // the key, or the width of a counter
};

using namespace std::string_view_literals;

// The order in which tags are tried.
constexpr TagRule kTagOrder[] = {
    {"<TAB>"sv, MacroTag::Key, vk::Tab},
    {"<ENTER>"sv, MacroTag::Enter, vk::Return},
    {"<NUMENTER>"sv, MacroTag::NumEnter, vk::Return},
    {"<RIGHTWIN>"sv, MacroTag::Key, vk::RWin},
    {"<LEFTWIN>"sv, MacroTag::Key, vk::LWin},
    {"<APP>"sv, MacroTag::Key, vk::Apps},
    {"<BACKSPACE>"sv, MacroTag::Key, vk::Back},
    {"<ESC>"sv, MacroTag::Key, vk::Escape},
    {"<SPACE>"sv, MacroTag::Key, vk::Space},
    {"<LEFT ARROW>"sv, MacroTag::Key, vk::Left},
    {"<RIGHT ARROW>"sv, MacroTag::Key, vk::Right},
    {"<UP ARROW>"sv, MacroTag::Key, vk::Up},
    {"<DOWN ARROW>"sv, MacroTag::Key, vk::Down},
    {"<HOME>"sv, MacroTag::Key, vk::Home},
    {"<END>"sv, MacroTag::Key, vk::End},
    {"<INSERT>"sv, MacroTag::Key, vk::Insert},
    {"<DELETE>"sv, MacroTag::Key, vk::Delete},
    {"<PAGE DOWN>"sv, MacroTag::Key, vk::Next},
    {"<PAGE UP>"sv, MacroTag::Key, vk::Prior},
    {"<CTLD>"sv, MacroTag::KeyDown, vk::Control},
    {"<CTLU>"sv, MacroTag::KeyUp, vk::Control},
    {"<ALTD>"sv, MacroTag::KeyDown, vk::Menu},
    {"<ALTU>"sv, MacroTag::KeyUp, vk::Menu},
    {"<SHFD>"sv, MacroTag::KeyDown, vk::Shift},
    {"<SHFU>"sv, MacroTag::KeyUp, vk::Shift},
    {"<WIND>"sv, MacroTag::KeyDown, vk::LWin},
    {"<WINU>"sv, MacroTag::KeyUp, vk::LWin},
    {"<LEFT MOUSE>"sv, MacroTag::Mouse, vk::LButton},
    {"<RIGHT MOUSE>"sv, MacroTag::Mouse, vk::RButton},
    {"<MIDDLE MOUSE>"sv, MacroTag::Mouse, vk::MButton},
    {"<PAUSE:"sv, MacroTag::PauseAt},
    {"<PAUSE2:"sv, MacroTag::PauseAtFocus},
    {"<PAUSE>"sv, MacroTag::PauseCentred},
    {"<DELAY:"sv, MacroTag::Delay},
    {"<WSIZE:"sv, MacroTag::WindowSize},
    {"<WPOS:"sv, MacroTag::WindowPos},
    {"<ALT:"sv, MacroTag::AltCode3},
    {"<ALT4:"sv, MacroTag::AltCode4},
    {"<REM:"sv, MacroTag::Remark},
    {"<DOHOOK>"sv, MacroTag::DoHook},
    {"<REPEAT:"sv, MacroTag::Repeat},
    {"<IIII>"sv, MacroTag::Counter, 4},
    {"<III>"sv, MacroTag::Counter, 3},
    {"<II>"sv, MacroTag::Counter, 2},
    {"<I>"sv, MacroTag::Counter, 1},
    {"<SPKEY:"sv, MacroTag::KeySpeed},
    {"<SWAP:"sv, MacroTag::Swap},
    {"<TFILE:"sv, MacroTag::TextFile},
    {"<ENDREP>"sv, MacroTag::EndRepeat},
    {"<F1>"sv, MacroTag::Key, 0x70},
    {"<F2>"sv, MacroTag::Key, 0x71},
    {"<F3>"sv, MacroTag::Key, 0x72},
    {"<F4>"sv, MacroTag::Key, 0x73},
    {"<F5>"sv, MacroTag::Key, 0x74},
    {"<F6>"sv, MacroTag::Key, 0x75},
    {"<F7>"sv, MacroTag::Key, 0x76},
    {"<F8>"sv, MacroTag::Key, 0x77},
    {"<F9>"sv, MacroTag::Key, 0x78},
    {"<F10>"sv, MacroTag::Key, 0x79},
    {"<F11>"sv, MacroTag::Key, 0x7A},
    {"<F12>"sv, MacroTag::Key, 0x7B},
    {"<F13>"sv, MacroTag::Key, 0x7C},
    {"<F14>"sv, MacroTag::Key, 0x7D},
    {"<F15>"sv, MacroTag::Key, 0x7E},
    {"<F16>"sv, MacroTag::Key, 0x7F},
    {"<F17>"sv, MacroTag::Key, 0x80},
    {"<F18>"sv, MacroTag::Key, 0x81},
    {"<F19>"sv, MacroTag::Key, 0x82},
    {"<F20>"sv, MacroTag::Key, 0x83},
    {"<F21>"sv, MacroTag::Key, 0x84},
    {"<F22>"sv, MacroTag::Key, 0x85},
    {"<F23>"sv, MacroTag::Key, 0x86},
    {"<F24>"sv, MacroTag::Key, 0x87},
    {"<SHIFT>"sv, MacroTag::HoldShift},
    {"<CTRL>"sv, MacroTag::HoldCtrl},
    {"<RCTRL>"sv, MacroTag::HoldRightCtrl},
    {"<LCTRL>"sv, MacroTag::HoldLeftCtrl},
    {"<ALT>"sv, MacroTag::ToggleAlt},
    {"<ATTN>"sv, MacroTag::Key, vk::Attn},
    {"<CRSEL>"sv, MacroTag::Key, vk::CrSel},
    {"<EXSEL>"sv, MacroTag::Key, vk::ExSel},
    {"<EREOF>"sv, MacroTag::Key, vk::ErEof},
    {"<PLAY>"sv, MacroTag::Key, vk::Play},
    {"<ZOOM>"sv, MacroTag::Key, vk::Zoom},
    {"<WAV1:"sv, MacroTag::WaveWait},
    {"<WAV2:"sv, MacroTag::WaveAsync},
    {"<BEEP>"sv, MacroTag::Beep},
    {"<CHDIR:"sv, MacroTag::ChangeDir},
    {"<ACTIVATE:"sv, MacroTag::Activate},
    {"<LAUNCHNO:"sv, MacroTag::LaunchNo},
    {"<LAUNCHYES:"sv, MacroTag::LaunchYes},
    {"<LAUNCHNO3:"sv, MacroTag::LaunchNo3},
    {"<PA1>"sv, MacroTag::Key, vk::Pa1},
    {"<PRTSCR>"sv, MacroTag::Key, vk::Snapshot},
    {"<SCRLOCK>"sv, MacroTag::Key, vk::Scroll},
    {"<PAUSEKEY>"sv, MacroTag::Key, vk::Pause},
    {"<CAPLOCK>"sv, MacroTag::Key, vk::Capital},
    {"<NUMLOCK>"sv, MacroTag::Key, vk::NumLock},
    {"<KEYP0>"sv, MacroTag::Key, 0x60},
    {"<KEYP1>"sv, MacroTag::Key, 0x61},
    {"<KEYP2>"sv, MacroTag::Key, 0x62},
    {"<KEYP3>"sv, MacroTag::Key, 0x63},
    {"<KEYP4>"sv, MacroTag::Key, 0x64},
    {"<KEYP5>"sv, MacroTag::Key, 0x65},
    {"<KEYP6>"sv, MacroTag::Key, 0x66},
    {"<KEYP7>"sv, MacroTag::Key, 0x67},
    {"<KEYP8>"sv, MacroTag::Key, 0x68},
    {"<KEYP9>"sv, MacroTag::Key, 0x69},
    {"<KEYP.>"sv, MacroTag::Key, vk::Decimal},
    {"<KEYP/>"sv, MacroTag::Key, vk::Divide},
    {"<KEYP*>"sv, MacroTag::Key, vk::Multiply},
    {"<KEYP->"sv, MacroTag::Key, vk::Subtract},
    {"<KEYP+>"sv, MacroTag::Key, vk::Add},
    {"<DT:"sv, MacroTag::DateTime},
    {"<WAITWIN2:"sv, MacroTag::WaitWindow},
    {"<WAITWLF2:"sv, MacroTag::WaitWindowLoses},
    {"<WAITPB>"sv, MacroTag::WaitPlayback},
    {"<WAITTIME:"sv, MacroTag::WaitTime},
    {"<WAITWEB2:"sv, MacroTag::WaitWeb},
    {"<WAITKEY2:"sv, MacroTag::WaitKey},
    {"<HTTP:"sv, MacroTag::Http},
    {"<MACRUN2:"sv, MacroTag::RunMacro},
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
    // The point whatever the locale: the C library's strtod would read "01.50" as 1 under a comma locale.
    const auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), seconds);
    return ec == std::errc() && end == field.data() + field.size();
}

// Keeps the count of interpreter runs on the stack.
class RunDepth {
public:
    explicit RunDepth(int& depth) : m_depth(depth) { ++m_depth; }
    ~RunDepth() { --m_depth; }
    RunDepth(const RunDepth&) = delete;
    RunDepth& operator=(const RunDepth&) = delete;

private:
    int& m_depth;
};

} // namespace

void MacroPlayer::DoMacro(std::string_view text) {
    DoMacro(text, {});
}

void MacroPlayer::DoMacro(std::string_view text, std::span<const WideChar> wide) {
    // A text played with no playback around it is a playback of its own: its end lets up the keys it
    // left down, switches caps lock on again and follows up a pause.
    std::optional<OwnPlayback> own;
    if (m_ownBase < 0)
        own.emplace(*this);
    RunDepth depth(m_runDepth);
    Run run{text, 0, {}, wide};
    // The characters of the text, so the desktop can lend keys for several coming ones at once.
    std::u32string characters;
    characters.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char32_t codePoint = run.wideAt(i);
        characters += codePoint ? codePoint : cp1252ToUnicode(static_cast<std::uint8_t>(text[i]));
    }
    run.nextWide = 0;
    auto& keys = platform::keyInjector();
    keys.expectText(characters);
    struct EndExpected {
        platform::KeyInjector& keys;
        ~EndExpected() { keys.endExpected(); }
    } endExpected{keys};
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
                queue.waitForMessages(platform::clock().monotonic() + std::chrono::milliseconds(2));
            }
            if (AbortRequested)
                return;
        }

        const auto ch = static_cast<std::uint8_t>(text[run.p]);
        if (ch != '<') {
            if (const char32_t codePoint = run.wideAt(run.p))
                TypeUnicode(run.held, codePoint);
            else
                TypeChar(run.held, ch);
            ++run.p;
            if (run.p < text.size() && text[run.p] == '\n' && text[run.p - 1] == '\r')
                ++run.p;
        } else {
            bool endRun = false;
            // The keys typed so far reach the server before a command acts on the desktop through
            // another connection (a window activated, a program started, the clipboard).
            keys.flush();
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
}

void MacroPlayer::pauseAftermath(bool minimise) {
    m_host.showMainWindow(minimise && AppWasMinimised);
    activateTarget();
}

void MacroPlayer::activateTarget() {
    TargetWindow = MakeSureItsAParent(TargetWindow);
    if (TargetWindow)
        platform::windowSystem().activate(TargetWindow);
}

void MacroPlayer::playKey(Run& run, std::uint8_t key, bool extended, bool speedWait, bool textDelay) {
    if (speedWait && KeySpeedOn)
        WaitKeySpeed(KeySpeed);
    waitForUserKeys();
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
        case MacroTag::Key:
            playKey(run, rule.vk, false, true, false);
            run.p += len;
            return true;
        case MacroTag::Enter:
            playKey(run, rule.vk, false, true, true);
            run.p += len;
            return true;
        case MacroTag::NumEnter:
            playKey(run, rule.vk, true, false, true);
            run.p += len;
            return true;
        case MacroTag::Mouse:
            playKey(run, rule.vk, false, false, false);
            run.p += len;
            return true;
        case MacroTag::KeyDown:
        case MacroTag::KeyUp:
            PostVKey(rule.vk, rule.tag == MacroTag::KeyUp);
            run.p += len;
            return true;
        case MacroTag::PauseAt:
        case MacroTag::PauseAtFocus:
        case MacroTag::PauseCentred:
            if (tryPause(run, rule.tag == MacroTag::PauseAtFocus, rule.tag == MacroTag::PauseCentred, endRun))
                return true;
            continue;
        case MacroTag::Delay: {
            double seconds = 0;
            if (!run.charAt(12, '>') || !parseSeconds(run.field(7, 5), seconds))
                continue;
            WaitSeconds(seconds);
            run.p += 13;
            return true;
        }
        case MacroTag::AltCode3:
        case MacroTag::AltCode4: {
            const std::size_t count = rule.tag == MacroTag::AltCode3 ? 3 : 4;
            int code = 0;
            if (!run.charAt(len + count, '>') || !run.digitsAt(len, count, code))
                continue;
            if (KeySpeedOn)
                WaitKeySpeed(KeySpeed);
            TypeAltCode(run.field(len, count));
            run.p += len + count + 1;
            return true;
        }
        case MacroTag::Remark:
            run.p = run.pastNext(len, '>');
            return true;
        case MacroTag::DoHook:
            m_host.UnHookTheKeyboard();
            m_host.HookTheKeyboard();
            run.p += len;
            return true;
        case MacroTag::Repeat:
            if (tryRepeat(run))
                return true;
            continue;
        case MacroTag::Counter:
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
        case MacroTag::KeySpeed: {
            int speed = 0;
            if (!run.charAt(11, '>') || !run.digitsAt(7, 4, speed))
                continue;
            KeySpeed = speed;
            KeySpeedOn = speed != 0;
            run.p += 12;
            return true;
        }
        case MacroTag::EndRepeat:
            CountersOn = 0;
            run.p += len;
            return true;
        case MacroTag::HoldShift:
            PostVKey(vk::Shift, false);
            run.held.ShiftHeld = true;
            run.p += len;
            return true;
        case MacroTag::HoldCtrl:
            PostVKey(vk::Control, false);
            run.held.CtrlHeld = true;
            run.p += len;
            return true;
        case MacroTag::HoldRightCtrl:
            PostVKey(vk::RControl, false);
            run.held.RightCtrlHeld = true;
            run.p += len;
            return true;
        case MacroTag::HoldLeftCtrl:
            PostVKey(vk::LControl, false);
            run.held.LeftCtrlHeld = true;
            run.p += len;
            return true;
        case MacroTag::ToggleAlt:
            PostVKey(vk::Menu, run.held.AltHeld);
            run.held.AltHeld = !run.held.AltHeld;
            run.p += len;
            return true;
        case MacroTag::DateTime:
            doDateTimeTag(run.held, run.text, run.p);
            return true;
        default:
            if (tryCommand(run, rule.tag))
                return true;
            continue;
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

    const bool resumed = m_host.ShowPauseBox(top, left, focus, message);
    PauseBoxShown = 1; // the main window hid itself for the box: the aftermath shows it again
    if (resumed) {
        run.p = next;
        return true;
    }
    // Cancelled: this run ends; an outer run goes on, since nothing was aborted. Caps lock and the pause
    // aftermath wait for the end of the playback, so an outer run types on as before the pause.
    endRun = true;
    if (centred)
        m_aftermathMinimise = false;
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
    const std::vector<WideChar> bodyWide = run.wideIn(bodyStart, bodyEnd);
    const std::size_t kept = std::min(body.size(), kMaxMacroText);
    std::copy_n(body.data(), kept, RepeatBody.data());
    RepeatBody[kept] = '\0';
    RepeatPassActive = 1;
    RepeatCounter = 0;
    CountersOn = 0;
    for (int pass = 1; pass < count; ++pass) {
        ++RepeatCounter;
        DoMacro(body, bodyWide);
    }
    RepeatPassActive = 0;
    ++RepeatCounter;
    CountersOn = 1;
    return true;
}

} // namespace vx
