#pragma once
// The playback engine of the main window: the fields a playing macro shares across its runs, the
// interpreter of the macro language and the key primitives it types with. It has no window of its
// own; the main window owns it and serves it through PlaybackHost.

#include "platform/win_types.h"
#include "store/config_rec.h"
#include "store/hook_share.h"
#include "store/macro_record.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace vx {

class PlaybackHost;

class MacroPlayer {
public:
    MacroPlayer(PlaybackHost& host, const ConfigRec& config, HookShare& share);
    MacroPlayer(const MacroPlayer&) = delete;
    MacroPlayer& operator=(const MacroPlayer&) = delete;

    // --- the interpreter
    // Plays one run of macro text: plain characters are typed, tags carried out, left to right.
    void DoMacro(std::string_view text);

    // --- key primitives
    static bool ExtendKey(std::uint8_t vk);
    void PostVKey(std::uint8_t vk, bool up);
    void PostExtendedKey(std::uint8_t vk, bool up);
    void PostAltVKey(std::uint8_t vk, bool up);
    void WaitKeySpeed(std::int32_t milliseconds);
    // Waits the given seconds, pumping messages; an abort ends it early.
    void WaitSeconds(double seconds);
    // The per-key text delay, or one pass of message processing.
    void TextDelayStep();

    // --- fields shared by the runs of one playback (and saved around a nested playback)
    std::uint8_t KeySpeedOn = 0;
    std::int32_t KeySpeed = 0;
    std::uint8_t AbortRequested = 0;
    std::uint8_t FrontWindowOnly = 0;
    WindowHandle FrontWindow = 0;
    WindowHandle TargetWindow = 0;
    std::uint8_t CapsLockWasOn = 0;
    std::uint8_t CapsLockOn = 0;
    std::uint8_t RepeatPassActive = 0;
    std::uint8_t CountersOn = 0;
    std::int32_t RepeatCounter = 0;
    std::uint8_t PauseBoxShown = 0;
    std::uint8_t AppWasMinimised = 0;
    std::array<char, kMaxMacroText + 1> RepeatBody{};
    std::uint8_t PauseActive = 0;

    // The number of interpreter runs on the stack: 1 inside the outermost run.
    int runDepth() const { return m_runDepth; }

    PlaybackHost& host() { return m_host; }
    const ConfigRec& config() const { return m_config; }
    HookShare& share() { return m_share; }

    // The held-modifier flags of one interpreter run: a modifier that is down until the next key.
    struct HeldKeys {
        bool ShiftHeld = false, CtrlHeld = false, RightCtrlHeld = false, LeftCtrlHeld = false,
             AltHeld = false;
    };
    void TypeChar(HeldKeys& held, std::uint8_t ch);
    void TypeAltCode(std::string_view digits);
    void ReleaseHeldKeys(HeldKeys& held);

    // --- date and time typing: the present local date or time in row `row` (1-based) of DateFormats
    // or TimeFormats, typed through the run's TypeChar; zeros: the "{Y}" form with leading zeros.
    void TypeDate(HeldKeys& held, int row, bool zeros);
    void TypeTime(HeldKeys& held, int row, bool zeros);

    // Top-level window of a window (itself when it is one); 0 when none.
    WindowHandle MakeSureItsAParent(WindowHandle window);

private:
    struct Run;
    bool tryTags(Run& run, bool& endRun);
    bool tryPause(Run& run, bool focusFlag, bool centred, bool& endRun);
    bool tryRepeat(Run& run);
    void playKey(Run& run, std::uint8_t vk, bool extended, bool speedWait, bool textDelay);
    void pauseAftermath(bool minimise);
    // The date or time format tag at text[p]: typed, p moved past it and true; false when none is there.
    bool tryDateTimeFormatTag(HeldKeys& held, std::string_view text, std::size_t& p);
    // The date-time tag at text[p], whose "<DT:" matched; p moves past it.
    void doDateTimeTag(HeldKeys& held, std::string_view text, std::size_t& p);
    void typeText(HeldKeys& held, std::string_view text);
    void endOfRun();

    PlaybackHost& m_host;
    const ConfigRec& m_config;
    HookShare& m_share;
    int m_runDepth = 0;
};

} // namespace vx
