// The receiving side of the hook library: a hot key finds and plays its macro, captured keys fill the
// capture buffer, and the abort, caps-lock and pause keys reach the playing macro.

#include "playback/macro_player.h"

#include "platform/clock.h"
#include "platform/key_injector.h"
#include "playback/playback_host.h"
#include "store/hot_keys.h"

namespace vx {

namespace {
constexpr WParam kCapsLockBit = 0x8000;
constexpr auto kReleasePoll = std::chrono::milliseconds(2);
constexpr auto kReleaseLimit = std::chrono::seconds(10);
} // namespace

// Waits until the hot key's keys are up, so the macro is not typed with them held. A key that stays down
// (a stuck key, a key the playback left down) must not freeze the program: after a while the keys the
// injector holds are released, and if something is still down the hot key is dropped.
bool MacroPlayer::waitForHotKeyRelease(std::uint16_t vk) {
    auto& keys = platform::keyInjector();
    auto& clock = platform::clock();
    const auto anyDown = [&] {
        for (int key : {int(vk::Shift), int(vk::Control), int(vk::Menu), int(vk::LWin), int(vk::RWin)})
            if (keys.asyncKeyState(key) & 0x8000)
                return true;
        return vk != 0 && (keys.asyncKeyState(vk) & 0x8000) != 0;
    };
    const auto start = clock.monotonic();
    bool released = false;
    while (anyDown()) {
        if (clock.monotonic() - start > kReleaseLimit) {
            if (released)
                return false;
            keys.releaseAllKeys();
            keys.flush();
            released = true;
        }
        clock.sleep(kReleasePoll);
    }
    return true;
}

void MacroPlayer::HotKeyMessage(WParam wParam, LParam lParam) {
    if (m_share.Suspended || m_share.PlaybackRunning || wParam >= 0x10000)
        return;
    if ((wParam & ~kCapsLockBit) >= kHotKeyCount)
        return; // no macro can carry such a code
    // The hot key's own key too when Caps Lock was on: while it is down the hook's grab of it is still
    // active, and every key typed before its release would go to the grab instead of the window.
    const DecodedHotKey key = DecodeHotKey(static_cast<std::uint16_t>(wParam & ~kCapsLockBit));
    if (!waitForHotKeyRelease(key.vk))
        return;

    if (PauseActive) {
        // Only the paused macro's own hot key does something now: it resumes the macro.
        if (GetMacro(wParam) == CurrentSlot)
            m_host.resumePauseBox();
        else
            m_host.DoAMessage("Warning",
                              "A current playback macro is in the middle of a PAUSE. Another macro "
                              "cannot be executed until the PAUSE is either cancelled or resumed.");
        return;
    }

    CurrentSlot = static_cast<std::int32_t>(wParam);
    if (wParam & kCapsLockBit) {
        CurrentSlot = static_cast<std::int32_t>(wParam & ~kCapsLockBit);
        if (!HotKeyPlaying)
            CapsLockWasOn = 1;
    } else if (!HotKeyPlaying) {
        CapsLockWasOn = 0;
    }
    TargetWindow = static_cast<WindowHandle>(lParam);

    {
        // A box shown on the way (the shared file, the record) takes the keys: they go back to the
        // window the hot key was pressed in, and the macro types only once that window has them.
        m_hotKeyStarting = true;
        struct Started {
            bool& flag;
            ~Started() { flag = false; }
        } started{m_hotKeyStarting};
        const unsigned dialogs = m_host.dialogsShown();
        if (m_host.networkReloadIfChanged())
            return;
        CurrentSlot = GetMacro(static_cast<std::uint32_t>(CurrentSlot));
        if (CurrentSlot < 1)
            return;
        // A record that cannot be read plays nothing, never the macro read before it.
        if (!m_host.ReadMacro(CurrentSlot, CurrentMacro))
            return;
        if (m_host.dialogsShown() != dialogs)
            activateTarget();
    }
    HotKeyPlaying = 1;
    struct Clear {
        std::uint8_t& flag;
        ~Clear() { flag = 0; }
    } clear{HotKeyPlaying};
    IntoProgram();
}

void MacroPlayer::PauseMessage() {
    if (!m_share.PlaybackRunning || PauseActive)
        return;
    const ScreenSize screen = m_host.screenAtStart();
    if (!m_host.ShowPauseBox((screen.height - 94) / 2, (screen.width - 224) / 2, false, "Macro is Paused"))
        AbortRequested = 1;
}

void MacroPlayer::beginCapture(bool toNew) {
    CaptureEnded = 0;
    CaptureCount = 0;
    CaptureToNew = toNew ? 1 : 0;
}

void MacroPlayer::CapturedKeyMessage(WParam wParam, LParam lParam) {
    // Any program can post to the main window: only the running capture's own slot counts.
    if (!m_share.CaptureOn || wParam != m_share.CaptureSlot || static_cast<int>(wParam) < 1 ||
        static_cast<int>(wParam) > m_share.MacroCount)
        return;
    CurrentSlot = static_cast<std::int32_t>(wParam);
    if (CaptureEnded)
        return;
    CaptureBuffer[CaptureCount++] = static_cast<char>(lParam & 0xFF);
    if (CaptureCount >= kMaxMacroText) {
        CaptureEnded = 1;
        CaptureBuffer[kMaxMacroText] = '\0';
        m_host.DoAMessage("Error", "Vexaro capture buffer is full.  Current keystrokes will be saved and the "
                                   "capture aborted.");
        CaptureEnded = 0; // the end below is this capture's own
        CaptureDoneMessage(wParam);
    }
}

void MacroPlayer::CaptureDoneMessage(WParam wParam) {
    if (!m_share.CaptureOn || wParam != m_share.CaptureSlot || static_cast<int>(wParam) < 1 ||
        static_cast<int>(wParam) > m_share.MacroCount || CaptureEnded)
        return;
    CaptureEnded = 1;
    CurrentSlot = static_cast<std::int32_t>(wParam);
    // A record that cannot be read or written (the user was told why) still ends the capture.
    bool saved = CaptureToNew || m_host.ReadMacro(CurrentSlot, CaptureMacro);
    if (saved) {
        CaptureMacro.setText(
            std::string_view(CaptureBuffer.data(), std::min<std::size_t>(CaptureCount, kMaxMacroText)));
        saved = m_host.WriteMacro(CaptureToNew ? -1 : CurrentSlot, CaptureMacro);
        SetHotKeys(m_share);
    }
    m_host.captureFinished(CurrentSlot, saved);
    CaptureToNew = 0;
}

} // namespace vx
