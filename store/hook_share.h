#pragma once
// The block of named shared memory that vexaro and the hook library both map: a wire format between two
// programs, so every offset is fixed. Slot arrays are numbered 1..500 like the macro records.

#include "platform/win_types.h"
#include "store/packed.h"

#include <cstddef>
#include <string_view>

namespace vx {

// Names of the objects other programs open by name; the platform layer scopes them to the user and the
// X display (platform/shared_memory.h).
constexpr std::string_view kHookShareName = "ELFX9JKG";        // this block
constexpr std::string_view kHookMutexName = "QW24jwdM";        // created beside it, never waited on
constexpr std::string_view kInstanceMarkerName = "EUKCVT664G"; // the single-instance marker

constexpr int kHotKeyCount = 722;
constexpr int kSlotCount = 500;
constexpr std::size_t kHookShareSize = 17548;
// The message to HookWnd that makes the hook read the block anew.
constexpr std::uint32_t kHookReadBlockMessage = 0x0400 + 100;
// Its wParam when a capture has just started or ended: the hook records only keys that come between the
// two notices, since keys it had not read yet when a capture started were pressed before it began.
constexpr std::uint32_t kHookCaptureStarts = 1;
constexpr std::uint32_t kHookCaptureEnds = 2;
// From the hook library to MainWnd: another program holds the combination of a hot-key code (WParam) that
// the hook was to take (LParam 1), or a combination so reported is the hook's own now (LParam 0). Each
// change is told once, never at every press of the key.
constexpr std::uint32_t kHookRefusedMessage = 0x0400 + 8;

struct HookShare {
    U32 MainWnd;
    std::array<std::uint8_t, 4> Reserved1; // byte 4 is set to 0 at start
    // The hook library's own window (0 while no hook runs): a message to it makes the hook read the
    // combinations it grabs anew at once (NotifyHookLibrary, store/hot_keys.h).
    U32 HookWnd;
    std::array<std::uint8_t, 5> Reserved1b;
    std::array<std::uint8_t, kHotKeyCount> HotKeyInUse; // indexed by hot-key code 0..721
    std::uint8_t CaptureOn;
    U16 CaptureSlot;
    std::uint8_t CaptureState;
    std::uint8_t CaptureOption;
    std::array<std::uint8_t, 2> Reserved2;
    U16 ProgHotKey;
    U32 MouseHook;
    U32 KeyboardHook;
    U32 SecWnd;
    std::uint8_t SecWndOn;
    U16 CaptureEndVK;
    std::uint8_t CaptureEndMod1;
    std::uint8_t CaptureEndMod2;
    std::uint8_t CaptureEndMod3;
    std::uint8_t CaptureAux;
    SlotArray<U16, kSlotCount> Scope;
    SlotArray<ShortString<20>, kSlotCount> WinTitle;
    SlotArray<std::uint8_t, kSlotCount> Enabled;
    SlotArray<std::uint8_t, kSlotCount> InRecycleBin;
    SlotArray<std::uint8_t, kSlotCount> DeletedForGood;
    SlotArray<U16, kSlotCount> HotKey;
    SlotArray<std::uint8_t, kSlotCount> TopMostOnly;
    SlotArray<I32, kSlotCount> Category;
    I32 MacroCount;
    U32 AbortKey;
    U32 PauseKey;
    std::uint8_t MarkerPending;
    std::array<char, 256> BrowserUrl;
    std::uint8_t TimedExist;
    I32 IdleSeconds;
    std::uint8_t Suspended;
    std::uint8_t PlaybackRunning;
    I32 PausedHotKey;
    std::uint8_t WaitingForKey;

    // The number of slots that may be walked: MacroCount, never more than the 500 slots there are.
    int slotLimit() const { return std::clamp<int>(MacroCount, 0, kSlotCount); }
};

static_assert(sizeof(HookShare) == kHookShareSize);
static_assert(offsetof(HookShare, MainWnd) == 0);
static_assert(offsetof(HookShare, Reserved1) == 4);
static_assert(offsetof(HookShare, HookWnd) == 8);
static_assert(offsetof(HookShare, Reserved1b) == 12);
static_assert(offsetof(HookShare, HotKeyInUse) == 17);
static_assert(offsetof(HookShare, CaptureOn) == 739);
static_assert(offsetof(HookShare, CaptureSlot) == 740);
static_assert(offsetof(HookShare, CaptureState) == 742);
static_assert(offsetof(HookShare, CaptureOption) == 743);
static_assert(offsetof(HookShare, ProgHotKey) == 746);
static_assert(offsetof(HookShare, MouseHook) == 748);
static_assert(offsetof(HookShare, KeyboardHook) == 752);
static_assert(offsetof(HookShare, SecWnd) == 756);
static_assert(offsetof(HookShare, SecWndOn) == 760);
static_assert(offsetof(HookShare, CaptureEndVK) == 761);
static_assert(offsetof(HookShare, CaptureEndMod1) == 763);
static_assert(offsetof(HookShare, CaptureEndMod2) == 764);
static_assert(offsetof(HookShare, CaptureEndMod3) == 765);
static_assert(offsetof(HookShare, CaptureAux) == 766);
// Slot i of an array lies at its base offset + i * width; slot 1 is the first element stored.
static_assert(offsetof(HookShare, Scope) == 765 + 2);
static_assert(offsetof(HookShare, WinTitle) == 1746 + 21);
static_assert(offsetof(HookShare, Enabled) == 12266 + 1);
static_assert(offsetof(HookShare, InRecycleBin) == 12766 + 1);
static_assert(offsetof(HookShare, DeletedForGood) == 13266 + 1);
static_assert(offsetof(HookShare, HotKey) == 13765 + 2);
static_assert(offsetof(HookShare, TopMostOnly) == 14766 + 1);
static_assert(offsetof(HookShare, Category) == 15263 + 4);
static_assert(offsetof(HookShare, MacroCount) == 17267);
static_assert(offsetof(HookShare, AbortKey) == 17271);
static_assert(offsetof(HookShare, PauseKey) == 17275);
static_assert(offsetof(HookShare, MarkerPending) == 17279);
static_assert(offsetof(HookShare, BrowserUrl) == 17280);
static_assert(offsetof(HookShare, TimedExist) == 17536);
static_assert(offsetof(HookShare, IdleSeconds) == 17537);
static_assert(offsetof(HookShare, Suspended) == 17541);
static_assert(offsetof(HookShare, PlaybackRunning) == 17542);
static_assert(offsetof(HookShare, PausedHotKey) == 17543);
static_assert(offsetof(HookShare, WaitingForKey) == 17547);

} // namespace vx
