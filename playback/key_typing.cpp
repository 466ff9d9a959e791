// The key primitives of a playback: single key events, one character with the modifiers it needs,
// Alt + keypad codes, held modifiers and the waits between keys.

#include "playback/macro_player.h"

#include "platform/clock.h"
#include "platform/key_injector.h"
#include "platform/message_queue.h"
#include "playback/playback_host.h"
#include "store/wait.h"

#include <algorithm>
#include <string>

namespace vx {

MacroPlayer::MacroPlayer(PlaybackHost& host, const ConfigRec& config, HookShare& share)
    : m_host(host), m_config(config), m_share(share) {}

bool MacroPlayer::ExtendKey(std::uint8_t vk) {
    return vk == vk::Capital || (vk >= vk::Prior && vk <= vk::Down) || vk == vk::Insert || vk == vk::Delete ||
           vk == vk::NumLock || vk == vk::Scroll;
}

namespace {
constexpr auto kUserKeysLimit = std::chrono::seconds(10);
constexpr auto kUserKeysPoll = std::chrono::milliseconds(2);

void postKey(std::uint8_t vk, bool up, bool extended) {
    const std::uint32_t flags = (extended ? KEYEVENTF_EXTENDEDKEY : 0) | (up ? KEYEVENTF_KEYUP : 0);
    platform::keyInjector().keybdEvent(vk, platform::mapVirtualKeyToScan(vk), flags);
}
} // namespace

void MacroPlayer::PostVKey(std::uint8_t vk, bool up) {
    postKey(vk, up, ExtendKey(vk));
}
void MacroPlayer::PostExtendedKey(std::uint8_t vk, bool up) {
    postKey(vk, up, true);
}
void MacroPlayer::PostAltVKey(std::uint8_t vk, bool up) {
    postKey(vk, up, false);
}

void MacroPlayer::TypeChar(HeldKeys& held, std::uint8_t ch) {
    if (KeySpeedOn)
        WaitKeySpeed(KeySpeed);
    if (ch >= 128) {
        TypeAltCode("0" + std::to_string(ch));
        return;
    }
    waitForUserKeys();
    const std::int16_t scan = platform::keyInjector().vkKeyScan(static_cast<char>(ch));
    if (scan == -1) {
        // No key types it in the active layout: the desktop types the character itself.
        if (!platform::keyInjector().typeCharacter(ch))
            reportLeftOut();
    } else {
        const auto vk = static_cast<std::uint8_t>(scan & 0xFF);
        const auto shift = static_cast<std::uint8_t>((scan >> 8) & 0xFF);
        if (shift == 1 || shift == 7) {
            PostVKey(vk::Shift, false);
            held.ShiftHeld = true;
        }
        if (shift == 2 || shift == 6 || shift == 7) {
            PostVKey(vk::Control, false);
            held.CtrlHeld = true;
        }
        if (shift == 6 || shift == 7) {
            PostVKey(vk::Menu, false);
            held.AltHeld = true;
        }
        PostVKey(vk, false);
        PostVKey(vk, true);
    }
    TextDelayStep();
    ReleaseHeldKeys(held);
}

void MacroPlayer::TypeUnicode(HeldKeys& held, char32_t codePoint) {
    if (KeySpeedOn)
        WaitKeySpeed(KeySpeed);
    waitForUserKeys();
    if (!platform::keyInjector().typeCharacter(codePoint))
        reportLeftOut();
    TextDelayStep();
    ReleaseHeldKeys(held);
}

void MacroPlayer::TypeAltCode(std::string_view digits) {
    waitForUserKeys();
    PostAltVKey(vk::Menu, false);
    for (char d : digits) {
        if (d < '0' || d > '9')
            continue;
        const auto key = static_cast<std::uint8_t>(vk::Numpad0 + (d - '0'));
        PostAltVKey(key, false);
        PostAltVKey(key, true);
    }
    PostAltVKey(vk::Menu, true);
    if (platform::keyInjector().takeLeftOut())
        reportLeftOut();
}

void MacroPlayer::reportLeftOut() {
    if (m_toldLeftOut)
        return;
    m_toldLeftOut = true;
    m_host.DoAMessage("Vexaro", "The keyboard map has no spare key left to type the characters it has no key "
                                "for: they are left out of the macro.");
}

void MacroPlayer::ReleaseHeldKeys(HeldKeys& held) {
    const std::pair<bool*, std::uint8_t> order[] = {{&held.ShiftHeld, vk::Shift},
                                                    {&held.CtrlHeld, vk::Control},
                                                    {&held.RightCtrlHeld, vk::RControl},
                                                    {&held.LeftCtrlHeld, vk::LControl},
                                                    {&held.AltHeld, vk::Menu}};
    for (auto [flag, key] : order) {
        if (*flag) {
            *flag = false;
            PostVKey(key, true);
        }
    }
}

// Keys the user holds would change what the next key means (a modifier) or take it away (a hot key,
// whose grab takes every key until it is up): a hot key pressed while a timed macro types, or the paused
// macro's hot key that resumes it. The next key waits until they are up, pumping messages meanwhile so
// the hot key is served. A key that stays down longer than the hot-key road's wait is taken as stuck,
// and typing goes on regardless until every key is up again.
void MacroPlayer::waitForUserKeys() {
    auto& keys = platform::keyInjector();
    if (!keys.userKeyDown()) {
        m_userKeysStuck = false;
        return;
    }
    if (m_userKeysStuck)
        return;
    keys.flush(); // what was typed before goes on while the playback waits
    auto& clock = platform::clock();
    const auto start = clock.monotonic();
    while (!AbortRequested && keys.userKeyDown()) {
        if (clock.monotonic() - start > kUserKeysLimit) {
            m_userKeysStuck = true;
            return;
        }
        platform::messageQueue().waitForMessages(clock.monotonic() + kUserKeysPoll);
    }
}

// Every wait lets the keys typed before it reach the target first, not with the next batch after it.

void MacroPlayer::WaitKeySpeed(std::int32_t milliseconds) {
    platform::keyInjector().flush();
    // The high-speed timer counts the elapsed time exactly; the tick counter in whole milliseconds.
    WaitMilliseconds(milliseconds, m_config.HighSpeedTimer, AbortRequested);
}

void MacroPlayer::WaitSeconds(double seconds) {
    using namespace std::chrono;
    platform::keyInjector().flush();
    const auto wait = duration_cast<nanoseconds>(duration<double>(std::max(seconds, 0.0)));
    // Ends once more than the seconds have passed.
    PumpUntil(platform::clock().monotonic() + wait + nanoseconds(1), AbortRequested);
}

void MacroPlayer::TextDelayStep() {
    if (m_config.UseTextDelay && !(KeySpeedOn && KeySpeed == 0)) {
        platform::keyInjector().flush();
        WaitMicroseconds(m_config.TextDelay, m_config.HighSpeedTimer, AbortRequested);
    } else {
        platform::messageQueue().processMessages();
    }
}

} // namespace vx
