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
#include <span>
#include <string>
#include <string_view>

namespace vx {

class PlaybackHost;

// Window titles are read and compared on their first 500 characters (a buffer of 501 with its zero).
constexpr std::size_t kWindowTitleChars = 501;
enum class MacroTag;

class MacroPlayer {
public:
    MacroPlayer(PlaybackHost& host, const ConfigRec& config, HookShare& share);
    MacroPlayer(const MacroPlayer&) = delete;
    MacroPlayer& operator=(const MacroPlayer&) = delete;

    // --- a playback
    // Plays CurrentMacro into the program in front: typed, or pasted through the clipboard, with every
    // field it changes restored afterwards so playbacks nest.
    void IntoProgram();
    // Plays a timed macro's text: a playback of its own without the frame of IntoProgram (the hook is
    // not told, the fields are not saved), with caps lock off for its run.
    void PlayTimedMacro(std::string_view text);
    // A macro whose whole text is a launch line starts its program instead of being typed.
    bool RunLaunchLine(std::string_view text);

    // --- the interpreter
    // Plays one run of macro text: plain characters are typed, tags carried out, left to right.
    void DoMacro(std::string_view text);
    // A character of a played text beyond Windows-1252 (a text file's), standing in the text as '?'.
    struct WideChar {
        std::size_t at = 0;
        char32_t codePoint = 0;
    };
    // The same for a text with such characters, in the order of their places.
    void DoMacro(std::string_view text, std::span<const WideChar> wide);

    // --- the hook library's messages
    void HotKeyMessage(WParam wParam, LParam lParam);
    void CapturedKeyMessage(WParam wParam, LParam lParam);
    void CaptureDoneMessage(WParam wParam);
    void AbortMessage() { AbortRequested = 1; }
    // The window a macro types into, from the hot key's press until its playback ends; 0 while none.
    WindowHandle playsInto() const { return m_share.PlaybackRunning || m_hotKeyStarting ? TargetWindow : 0; }
    void CapsLockMessage(WParam wParam) { CapsLockOn = wParam != 0 ? 1 : 0; }
    void PauseMessage();
    // Starts collecting captured keys for a slot (the capture dialog calls it).
    void beginCapture(bool toNew);

    // --- finding the macro of a hot key
    // The slot of the macro that belongs to the code for the window in front, or 0.
    int GetMacro(std::uint32_t code);
    int FindWindowSpecificMacro(std::uint32_t code);

    // --- waits of the macro language (minutes and seconds 0 and 0: no time limit)
    void WaitForWindow(std::string_view title, bool appear, long long minutes, long long seconds);
    void WaitForBrowser(std::string_view address, long long minutes, long long seconds);
    void WaitForKey(std::string_view index, long long minutes, long long seconds);
    // The first slot in neither deletion state whose nickname is exactly the text; -1 when none.
    int FindNickname(std::string_view nickname) const;

    // --- windows named by a part of their title
    bool ActivateIt(std::string_view title);
    bool GetWinHandle(WindowHandle& window, std::string_view title);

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
    std::uint8_t HotKeyPlaying = 0;
    std::int32_t CurrentSlot = 0;
    MacroRecord CurrentMacro{};
    std::string LaunchTitle; // the title the last launch tag waits for, at most 30 characters
    // The web browser's page-load state and the last key, as outside senders report them.
    bool PageTracking = false;
    std::int32_t LoadProgress = 0;
    std::int32_t LoadMaximum = 0;
    bool BrowserBusy = false;
    std::int32_t LastReportedKey = 0;
    std::array<char, kMaxMacroText + 1> CaptureBuffer{};
    std::uint32_t CaptureCount = 0;
    std::uint8_t CaptureEnded = 1;
    std::uint8_t CaptureToNew = 0;
    // The record a capture writes: for a new macro the one its dialog filled (set before the capture
    // starts), for an existing macro its record read again when the capture ends. Apart from
    // CurrentMacro, so a macro that plays during the capture cannot change it.
    MacroRecord CaptureMacro{};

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
    // Types a character of Unicode as itself, with the waits and the release of TypeChar.
    void TypeUnicode(HeldKeys& held, char32_t codePoint);
    void TypeAltCode(std::string_view digits);
    void ReleaseHeldKeys(HeldKeys& held);
    // Tells the user, once in the program's life, that characters were left out for want of a key.
    void reportLeftOut();

    // --- date and time typing: the present local date or time in row `row` (1-based) of DateFormats
    // or TimeFormats, typed through the run's TypeChar; zeros: the "{Y}" form with leading zeros.
    void TypeDate(HeldKeys& held, int row, bool zeros);
    void TypeTime(HeldKeys& held, int row, bool zeros);

    // Top-level window of a window (itself when it is one); 0 when none.
    WindowHandle MakeSureItsAParent(WindowHandle window);
    // The window whose title equals the text ignoring case, else the first, topmost first, whose title
    // contains it ignoring case; 0 when none (and for an empty text).
    WindowHandle findWindowByTitleText(std::string_view title);

    // One run of the interpreter over a text (interpreter_run.h).
    struct Run;

private:
    class OwnPlayback;
    class SavedPlaybackFields;
    // IntoProgram, or a macro played by another (nested): then part of its caller's playback.
    void playCurrentMacro(bool nested);
    // Waits until no key the user holds is down before the next key is typed.
    void waitForUserKeys();
    bool tryTags(Run& run, bool& endRun);
    bool tryPause(Run& run, bool focusFlag, bool centred, bool& endRun);
    bool waitForHotKeyRelease(std::uint16_t vk);
    bool tryRepeat(Run& run);
    bool tryCommand(Run& run, MacroTag tag);
    bool LaunchProgram(std::string_view command, int delaySeconds);
    bool WaitActivate(std::string_view title, double limitSeconds);
    // Opens a web address in the desktop's browser; halts the macro, saying why, when none starts.
    void openWebPage(const std::string& address);
    void playTextFile(Run& run, const std::string& fileName);
    bool tryWait(Run& run, MacroTag tag);
    void runNestedMacro(std::string_view nickname);
    bool enterNested();
    void playKey(Run& run, std::uint8_t vk, bool extended, bool speedWait, bool textDelay);
    void pauseAftermath(bool minimise);
    // Gives the keys back to the window the macro types into (its top-level window), after a box of ours
    // had them.
    void activateTarget();
    // The date or time format tag at text[p]: typed, p moved past it and true; false when none is there.
    bool tryDateTimeFormatTag(HeldKeys& held, std::string_view text, std::size_t& p);
    // The date-time tag at text[p], whose "<DT:" matched; p moves past it.
    void doDateTimeTag(HeldKeys& held, std::string_view text, std::size_t& p);
    void typeText(HeldKeys& held, std::string_view text);

    PlaybackHost& m_host;
    const ConfigRec& m_config;
    HookShare& m_share;
    int m_runDepth = 0;
    int m_ownBase = -1;              // the run depth at which the innermost playback of its own began
    bool m_aftermathMinimise = true; // its pause aftermath minimises the application again
    bool m_userKeysStuck = false;    // a key the user held outlasted the wait: typing goes on regardless
    int m_nestedMacros = 0;          // played text files and run macros on the stack
    bool m_toldLeftOut = false;
    bool m_hotKeyStarting = false; // between a hot key's message and its playback
};

} // namespace vx
