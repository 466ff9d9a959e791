#pragma once
// The simulated desktop the unit tests run against: top-level windows with titles, focus and a text
// buffer that turns injected key events into text through a keyboard layout; key state; clipboard;
// started programs; played sounds; posted messages; and a virtual clock that advances only when the
// program pumps messages or sleeps, so waits of minutes take microseconds and are exactly repeatable.

#include "platform/clipboard.h"
#include "platform/clock.h"
#include "platform/hot_key_probe.h"
#include "platform/key_injector.h"
#include "platform/launcher.h"
#include "platform/message_queue.h"
#include "platform/screen_saver.h"
#include "platform/sound.h"
#include "platform/window_system.h"

#include <QString>

#include <array>
#include <chrono>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vx::sim {

// Us: the US layout. AltGr: a German-style layout whose @ { } [ ] \ ~ | and some accented characters
// sit on the AltGr level, reached on this desktop as on Windows by Ctrl+Alt.
enum class Layout { Us, AltGr };

struct KeyEventRecord {
    std::uint8_t vk = 0;
    std::uint8_t scan = 0;
    std::uint32_t flags = 0;
    WindowHandle target = 0;
    char32_t unicode = 0; // set (and vk 0) for a character typed without a key
    bool down() const { return (flags & KEYEVENTF_KEYUP) == 0; }
    bool extended() const { return (flags & KEYEVENTF_EXTENDEDKEY) != 0; }
};

struct SimWindow {
    WindowHandle handle = 0;
    std::string title; // Windows-1252
    WindowHandle parent = 0;
    bool visible = true;
    bool minimized = false;
    bool refusesActivation = false;
    bool skipTaskbar = false;
    WindowHandle owner = 0; // the window it is kept above
    Rect rect{0, 0, 640, 480};
    QString text; // what the keys typed into it produced
};

struct StartedProgram {
    std::string target, parameters, workDir;
    // The arguments of a program started by its path (startProgram), as given; none from shellOpen.
    std::vector<std::string> arguments;
};

struct PlayedSound {
    std::string path;
    bool wait = false;
};

class Desktop final : public platform::KeyInjector,
                      public platform::WindowSystem,
                      public platform::MessageQueue,
                      public platform::Clock,
                      public platform::Clipboard,
                      public platform::Launcher,
                      public platform::Sound,
                      public platform::ScreenSaver,
                      public platform::HotKeyProbe {
public:
    static Desktop& instance();

    // Back to a fresh desktop: no windows, US layout, all keys up, Caps Lock off, empty logs, the clock
    // at 2004-02-29 09:05:07 local time, one millisecond per pump.
    void reset();

    // --- windows
    WindowHandle createWindow(std::string title, WindowHandle parent = 0);
    void destroyWindow(WindowHandle window);
    SimWindow* find(WindowHandle window);
    void setTitle(WindowHandle window, std::string title);
    // Brings a window to the front with the focus, as the user clicking it would.
    void setForeground(WindowHandle window);
    QString typedText(WindowHandle window);

    // --- keyboard
    void setLayout(Layout layout) { m_layout = layout; }
    void setCapsLock(bool on) { m_capsLock = on; }
    // A keyboard map without a spare key: characters the layout lacks cannot be typed.
    void setNoSpareKeys(bool none) { m_noSpareKeys = none; }
    // A key the user holds on the physical keyboard (not through the injector).
    void setPhysicalKeyDown(std::uint8_t vk, bool down);
    const std::vector<KeyEventRecord>& keyEvents() const { return m_events; }
    void clearKeyEvents() { m_events.clear(); }
    // The raw events as "Shift:dn A:dn A:up Shift:up"; an extended key is marked "*" ("Left*:dn").
    std::string describeEvents(std::size_t from = 0) const;
    bool isKeyDown(std::uint8_t vk) const { return m_down[vk]; }

    // --- clock
    void setLocalNow(const QDateTime& local);
    void advance(std::chrono::nanoseconds by) { m_monotonic += by; }
    void setPumpStep(std::chrono::nanoseconds step) { m_pumpStep = step; }
    // Called once on every processMessages, after posted messages were delivered.
    void setPumpHook(std::function<void()> hook) { m_pumpHook = std::move(hook); }
    long pumpCount() const { return m_pumpCount; }
    void setPumpsQtEvents(bool on) { m_pumpsQtEvents = on; }
    // Called on every blocking sleep, after the clock advanced (the desktop goes on while a thread sleeps).
    void setSleepHook(std::function<void()> hook) { m_sleepHook = std::move(hook); }

    // --- programs, sounds, messages
    const std::vector<StartedProgram>& startedPrograms() const { return m_started; }
    // Runs when a program is started; its result is what shellOpen reports.
    void setStartHook(std::function<bool(const StartedProgram&)> hook) { m_startHook = std::move(hook); }
    // The exit status the desktop's opener ends with for a watched document or address (0: opened).
    void setOpenerStatus(int status) { m_openerStatus = status; }
    const std::vector<PlayedSound>& playedSounds() const { return m_sounds; }
    int beepCount() const { return m_beeps; }
    std::size_t pendingMessages() const { return m_queue.size(); }

    // KeyInjector
    void keybdEvent(std::uint8_t vk, std::uint8_t scan, std::uint32_t flags) override;
    std::int16_t vkKeyScan(char ch) override;
    std::int16_t asyncKeyState(int vk) override;
    bool capsLockOn() override { return m_capsLock; }
    bool typeCharacter(char32_t codePoint) override;
    char32_t takeLeftOut() override;
    void releaseAllKeys() override;
    HeldKeys heldKeys() override;
    void releaseKeysNotIn(const HeldKeys& before) override;
    bool userKeyDown() override;
    // The simulated desktop types every character at once: there is nothing to lend ahead.
    void beginPlayback() override {}
    void endPlayback() override {}
    void expectText(std::u32string_view) override {}
    void endExpected() override {}
    void flush() override {}

    // WindowSystem
    WindowHandle foregroundWindow() override;
    WindowHandle focusWindow() override;
    std::vector<WindowHandle> topLevelWindows() override { return m_stack; }
    WindowHandle findWindowByTitle(std::string_view title) override;
    std::string windowText(WindowHandle window, std::size_t maxChars) override;
    WindowHandle parentWindow(WindowHandle window) override;
    bool isWindow(WindowHandle window) override { return find(window) != nullptr; }
    bool isMinimized(WindowHandle window) override;
    bool isVisible(WindowHandle window) override;
    void showWindow(WindowHandle window, ShowCommand command) override;
    bool activate(WindowHandle window) override;
    // The simulated desktop manages every window from the moment it is shown: none is taken on later.
    void activateWhenManaged(WindowHandle) override {}
    bool setWindowPos(WindowHandle window, int x, int y, int cx, int cy, std::uint32_t flags) override;
    Rect windowRect(WindowHandle window) override;
    bool passFocus(WindowHandle from, WindowHandle to) override;
    void setOwner(WindowHandle window, WindowHandle owner) override {
        if (SimWindow* w = find(window))
            w->owner = owner;
    }
    void setSkipTaskbar(WindowHandle window, bool skip) override {
        if (SimWindow* w = find(window))
            w->skipTaskbar = skip;
    }
    ScreenSize screenSize() override { return m_screen; }
    void setScreenSize(ScreenSize size) { m_screen = size; }

    // MessageQueue
    bool postMessage(WindowHandle target, std::uint32_t message, WParam wParam, LParam lParam) override;
    void processMessages() override;
    // One pump, as the program's busy waits did: the clock advances by the pump step.
    void waitForMessages(std::chrono::nanoseconds) override { processMessages(); }
    std::unique_ptr<platform::MessageWindow> createMessageWindow(platform::MessageHandler handler) override;

    // Clock
    std::chrono::nanoseconds monotonic() override { return m_monotonic; }
    QDateTime localNow() override;
    void sleep(std::chrono::milliseconds duration) override;
    void sleepUntil(std::chrono::nanoseconds deadline) override;

    // Clipboard
    void setText(std::string_view text) override {
        if (!m_clipboardBusy) {
            m_clipboard = std::string(text);
            m_clipboardUnicode.reset();
        }
    }
    void setPasteText(std::string_view text) override {
        setText(text);
        m_selection = std::string(text);
    }
    // While busy (another program holds the clipboard) a new text does not take.
    void setClipboardBusy(bool busy) { m_clipboardBusy = busy; }
    std::string text() override { return m_clipboard; }
    void setUnicodeText(std::string_view utf8) override;
    std::string unicodeText() override;
    // The simulated clipboard outlives every program: nothing to keep.
    void keepForOthers(std::chrono::milliseconds) override {}
    // The primary selection.
    const std::string& selection() const { return m_selection; }

    // Launcher
    bool shellOpen(std::string_view target, std::string_view parameters, std::string_view workDir) override;
    bool startProgram(std::string_view program, std::span<const std::string> arguments,
                      std::string_view workDir) override;
    bool openWatched(std::string_view target, std::function<void(int status)> ended) override;

    // Sound
    bool playWave(std::string_view path, bool wait) override;
    void beep() override { ++m_beeps; }

    // ScreenSaver
    void setInhibited(bool inhibited) override { m_screenSaverInhibited = inhibited; }
    bool inhibited() const override { return m_screenSaverInhibited; }

    // HotKeyProbe: another program (a window manager) holds the combinations set here.
    void setHeldByOthers(const platform::KeyCombination& combination, bool held);
    std::vector<bool> heldByOthers(std::span<const platform::KeyCombination> combinations) override;
    // How many times the desktop was asked.
    int probeCount() const { return m_probes; }

private:
    Desktop() { reset(); }
    class SimMessageWindow;
    struct Posted {
        WindowHandle target;
        std::uint32_t message;
        WParam wParam;
        LParam lParam;
    };

    WindowHandle topLevelOf(WindowHandle window);
    void raise(WindowHandle topLevel);
    void deliverChar(char32_t ch);
    void typeKey(std::uint8_t vk, bool extended);
    bool anyDown(std::initializer_list<std::uint8_t> keys) const;

    std::map<WindowHandle, SimWindow> m_windows;
    std::vector<WindowHandle> m_stack; // top-level windows, topmost first
    WindowHandle m_foreground = 0, m_focus = 0;
    std::uint32_t m_nextHandle = 0x1000;
    ScreenSize m_screen{1024, 768};

    Layout m_layout = Layout::Us;
    bool m_capsLock = false;
    bool m_noSpareKeys = false;
    char32_t m_leftOut = 0;
    std::array<bool, 256> m_down{};
    std::array<bool, 256> m_injected{}; // pressed through the injector and not released yet
    std::array<bool, 256> m_injectedExt{};
    std::string m_altDigits;
    bool m_altCodeActive = false;
    std::vector<KeyEventRecord> m_events;

    std::chrono::nanoseconds m_monotonic{};
    std::chrono::nanoseconds m_monoAtBase{};
    QDateTime m_localBase;
    std::chrono::nanoseconds m_pumpStep{};
    std::function<void()> m_pumpHook;
    std::function<void()> m_sleepHook;
    long m_pumpCount = 0;
    bool m_pumpsQtEvents = false;

    std::deque<Posted> m_queue;
    std::map<WindowHandle, platform::MessageHandler> m_messageWindows;

    std::string m_clipboard;
    std::optional<std::string>
        m_clipboardUnicode; // set by setUnicodeText; m_clipboard is its Windows-1252 form
    std::string m_selection;
    bool m_clipboardBusy = false;
    std::vector<StartedProgram> m_started;
    std::function<bool(const StartedProgram&)> m_startHook;
    int m_openerStatus = 0;
    std::vector<PlayedSound> m_sounds;
    int m_beeps = 0;
    bool m_screenSaverInhibited = false;
    std::vector<platform::KeyCombination> m_heldByOthers;
    int m_probes = 0;
};

inline Desktop& desktop() {
    return Desktop::instance();
}

} // namespace vx::sim
