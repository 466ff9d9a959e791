#pragma once
// The small vocabulary of the desktop services the program logic is written against: 32-bit window
// handles, message numbers, key-event flags, virtual-key codes, message-box flags and show commands.
// The values are the ones stored in files and carried in messages, so they never change.

#include <cstdint>

namespace vx {

using WindowHandle = std::uint32_t; // an X window id fits; 0 means "no window"
using WParam = std::uint32_t;
using LParam = std::int32_t;

constexpr std::uint32_t WM_USER = 0x0400;

// keybd_event flags
constexpr std::uint32_t KEYEVENTF_EXTENDEDKEY = 0x0001;
constexpr std::uint32_t KEYEVENTF_KEYUP = 0x0002;

// Virtual-key codes the program names directly.
namespace vk {
constexpr std::uint8_t LButton = 0x01, RButton = 0x02, MButton = 0x04;
constexpr std::uint8_t Back = 0x08, Tab = 0x09, Return = 0x0D;
constexpr std::uint8_t Shift = 0x10, Control = 0x11, Menu = 0x12, Pause = 0x13, Capital = 0x14;
constexpr std::uint8_t Escape = 0x1B, Space = 0x20;
constexpr std::uint8_t Prior = 0x21, Next = 0x22, End = 0x23, Home = 0x24;
constexpr std::uint8_t Left = 0x25, Up = 0x26, Right = 0x27, Down = 0x28;
constexpr std::uint8_t Snapshot = 0x2C, Insert = 0x2D, Delete = 0x2E;
constexpr std::uint8_t LWin = 0x5B, RWin = 0x5C, Apps = 0x5D;
constexpr std::uint8_t Numpad0 = 0x60, Multiply = 0x6A, Add = 0x6B, Subtract = 0x6D, Decimal = 0x6E,
                       Divide = 0x6F;
constexpr std::uint8_t F1 = 0x70, F24 = 0x87;
constexpr std::uint8_t Marker = 0x88; // unassigned code used as the "keys so far were read" marker
constexpr std::uint8_t NumLock = 0x90, Scroll = 0x91;
constexpr std::uint8_t LShift = 0xA0, RShift = 0xA1, LControl = 0xA2, RControl = 0xA3, LMenu = 0xA4,
                       RMenu = 0xA5;
constexpr std::uint8_t Attn = 0xF6, CrSel = 0xF7, ExSel = 0xF8, ErEof = 0xF9, Play = 0xFA, Zoom = 0xFB,
                       Pa1 = 0xFD;
} // namespace vk

// Message-box flags and results.
namespace mb {
constexpr std::uint32_t Ok = 0x0, OkCancel = 0x1, AbortRetryIgnore = 0x2, YesNoCancel = 0x3, YesNo = 0x4,
                        RetryCancel = 0x5;
constexpr std::uint32_t IconError = 0x10, IconQuestion = 0x20, IconWarning = 0x30, IconInformation = 0x40;
constexpr std::uint32_t DefButton2 = 0x100, DefButton3 = 0x200;
constexpr std::uint32_t TopMost = 0x40000;
constexpr std::uint32_t ButtonMask = 0xF, IconMask = 0xF0;
} // namespace mb
constexpr int IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7;

enum class ShowCommand { Hide, ShowNormal, Minimize, Restore, Show };

// SetWindowPos flags
constexpr std::uint32_t SWP_NOSIZE = 0x1, SWP_NOMOVE = 0x2, SWP_NOZORDER = 0x4;

struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

struct ScreenSize {
    int width = 0, height = 0;
};

} // namespace vx
