// The waits of the macro language: for a window to come to the front or lose it, for the web browser
// to finish a page, for a key; and running another macro by its nickname or switching the macro file.
// Every wait pumps messages, so the abort and pause keys still arrive, and ends at once on abort.

#include "playback/interpreter_run.h"

#include "platform/clock.h"
#include "platform/message_queue.h"
#include "platform/text_codec.h"
#include "platform/window_system.h"
#include "playback/next_field.h"
#include "playback/playback_host.h"
#include "playback/time_limit.h"
#include "store/message_box.h"
#include "store/text_format.h"

#include <functional>

namespace vx {

namespace {

constexpr int kMaxNestedMacros = 32;

struct KeyChoice {
    std::uint8_t vk;
    const char* name;
};

// The key a wait's index 0..54 stands for; vk 0 for an index outside the table.
KeyChoice keyOfIndex(long long index, std::string& name) {
    if (index >= 0 && index <= 25) {
        name = std::string(1, static_cast<char>('A' + index));
        return {static_cast<std::uint8_t>(65 + index), nullptr};
    }
    if (index >= 26 && index <= 35) {
        name = std::string(1, static_cast<char>('0' + index - 26));
        return {static_cast<std::uint8_t>(index + 22), nullptr};
    }
    if (index >= 36 && index <= 47) {
        name = "F" + std::to_string(index - 35);
        return {static_cast<std::uint8_t>(index + 76), nullptr};
    }
    static constexpr KeyChoice kOthers[] = {{27, "ESC"}, {9, "TAB"},    {13, "ENTER"}, {17, "CONTROL"},
                                            {18, "ALT"}, {16, "SHIFT"}, {32, "SPACE"}};
    if (index >= 48 && index <= 54) {
        const KeyChoice k = kOthers[index - 48];
        name = k.name;
        return k;
    }
    return {0, nullptr};
}

// Minutes and seconds of a wait tag, each a decimal number of at most six digits.
bool readLimit(std::string_view minutesText, std::string_view secondsText, long long& minutes,
               long long& seconds) {
    return minutesText.size() <= 6 && secondsText.size() <= 6 && parseDecimal(minutesText, minutes) &&
           parseDecimal(secondsText, seconds);
}

// How often a wait looks again at what it waits for when no message wakes it.
constexpr auto kLookAgain = std::chrono::milliseconds(2);

// Pumps messages until `done` holds, the time limit passes or an abort is asked for; true when it
// ended by time-out or abort. The expiry is taken before the test of the same pass: a condition that
// comes true in the very pass in which the time runs out is still too late.
bool pumpUntil(long long minutes, long long seconds, const std::uint8_t& abortRequested,
               const std::function<bool()>& done) {
    auto& clock = platform::clock();
    const auto start = clock.monotonic();
    const auto limit = std::chrono::seconds(seconds + minutes * 60);
    const bool noLimit = minutes == 0 && seconds == 0;
    for (;;) {
        const bool expired = abortRequested || TimeLimitPassed(limit, noLimit, start);
        if (done())
            return expired;
        platform::messageQueue().waitForMessages(clock.monotonic() + kLookAgain);
        if (expired)
            return true;
    }
}

} // namespace

void MacroPlayer::WaitForWindow(std::string_view title, bool appear, long long minutes, long long seconds) {
    auto& windows = platform::windowSystem();
    const std::string wanted = upperCp1252(title);
    const bool expired = pumpUntil(minutes, seconds, AbortRequested, [&] {
        const std::string front = windows.windowText(windows.foregroundWindow(), kWindowTitleChars);
        return !front.empty() && (upperCp1252(front).find(wanted) != std::string::npos) == appear;
    });
    if (expired && !AbortRequested) {
        AbortRequested = 1;
        m_host.DoAMessage("Vexaro", "The specified window, \"" + std::string(title) + "\", did not " +
                                        (appear ? "appear" : "lose focus") + " within the specified time");
    }
}

void MacroPlayer::WaitForBrowser(std::string_view address, long long minutes, long long seconds) {
    const std::string wanted = upperCp1252(address);
    const bool blank = TrimBlanks(address).empty();
    m_share.BrowserUrl.back() = '\0'; // the outside sender may leave it unterminated
    const bool expired = pumpUntil(minutes, seconds, AbortRequested, [&] {
        if (!PageTracking)
            return false;
        const std::string page = upperCp1252(fixedText(m_share.BrowserUrl));
        if (!(blank || page.find(wanted) != std::string::npos) || LoadProgress != LoadMaximum || BrowserBusy)
            return false;
        platform::clock().sleep(std::chrono::milliseconds(25));
        return !BrowserBusy;
    });
    if (expired && !AbortRequested) {
        AbortRequested = 1;
        m_share.BrowserUrl.back() = '\0';
        const std::string page(fixedText(m_share.BrowserUrl));
        m_host.DoAMessage("Vexaro",
                          blank ? std::string("The web browser did not finish loading the page within the "
                                              "specified time.")
                                : "The URL of \"" + page + "\" was returned by the web browser\r\n" +
                                      "instead of the URL \"" + wanted + "\"");
    }
}

void MacroPlayer::WaitForKey(std::string_view indexText, long long minutes, long long seconds) {
    long long index = -1;
    std::string name;
    // An index that is not a number is out of range: the wait returns at once.
    if (!parseDecimal(indexText, index) || index > 54)
        return;
    const KeyChoice key = keyOfIndex(index, name);
    if (key.vk == 0)
        return;
    LastReportedKey = 0;
    m_share.WaitingForKey = 1;
    struct Clear {
        HookShare& share;
        ~Clear() { share.WaitingForKey = 0; }
    } clear{m_share};
    const bool expired =
        pumpUntil(minutes, seconds, AbortRequested, [&] { return LastReportedKey == key.vk; });
    if (expired && !AbortRequested) {
        AbortRequested = 1;
        m_share.WaitingForKey = 0;
        m_host.DoAMessage("Vexaro", "The \"" + name + "\" key was not pressed within the specified time.");
    }
}

int MacroPlayer::FindNickname(std::string_view nickname) const {
    for (int slot = 1; slot <= m_share.slotLimit(); ++slot) {
        if (m_share.InRecycleBin[slot] || m_share.DeletedForGood[slot])
            continue;
        if (m_config.Nickname[static_cast<std::size_t>(slot - 1)] == nickname)
            return slot;
    }
    return -1;
}

bool MacroPlayer::enterNested() {
    if (m_nestedMacros < kMaxNestedMacros)
        return true;
    AbortRequested = 1;
    ShowMessageBox(m_host.mainWindow(),
                   "Macros and text files that play each other went more than 32 levels deep.\r\n"
                   "The macro will be halted.",
                   "Vexaro", mb::IconError);
    return false;
}

void MacroPlayer::runNestedMacro(std::string_view nickname) {
    const int slot = FindNickname(nickname);
    if (slot < 0 || !enterNested())
        return;
    // The caller's record comes back however the nested playback ends.
    struct Restore {
        MacroPlayer& player;
        MacroRecord saved;
        int& depth;
        ~Restore() {
            player.CurrentMacro = saved;
            --depth;
        }
    } restore{*this, CurrentMacro, m_nestedMacros};
    ++m_nestedMacros;
    if (m_host.ReadMacro(slot, CurrentMacro))
        playCurrentMacro(true);
}

bool MacroPlayer::tryWait(Run& run, MacroTag tag) {
    const std::string_view text = run.text;
    switch (tag) {
    case MacroTag::WaitWindow:
    case MacroTag::WaitWindowLoses:
    case MacroTag::WaitWeb:
    case MacroTag::WaitKey: {
        const std::string_view minutes = NextField(text, run.p + 10, ':');
        const std::size_t secondsAt = run.p + 10 + minutes.size() + 1;
        const std::string_view seconds = NextField(text, secondsAt, ':');
        const std::size_t restAt = secondsAt + seconds.size() + 1;
        long long m = 0, s = 0;
        if (restAt > text.size() || !readLimit(minutes, seconds, m, s))
            return false;
        const std::string_view rest = NextField(text, restAt, tag == MacroTag::WaitKey ? '>' : '\x01');
        const std::size_t after = restAt + rest.size();
        run.p = run.pastFrom(after, '>');
        if (tag == MacroTag::WaitKey)
            WaitForKey(rest, m, s);
        else if (tag == MacroTag::WaitWeb)
            WaitForBrowser(rest, m, s);
        else
            WaitForWindow(rest, tag == MacroTag::WaitWindow, m, s);
        return true;
    }
    case MacroTag::RunMacro: {
        const std::string_view nickname = NextField(text, run.p + 9, '\x01');
        const std::size_t after = run.p + 9 + nickname.size();
        run.p = run.pastFrom(after, '>');
        runNestedMacro(nickname);
        return true;
    }
    case MacroTag::Swap: {
        const std::string_view file = run.fieldTo(6, '>');
        run.p = run.pastNext(6, '>');
        m_host.SwapMacroFile(localFileName(file));
        return true;
    }
    default:
        return false;
    }
}

} // namespace vx
