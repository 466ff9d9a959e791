// Qt (through the text codec) before any X11 header.
#include "platform/text_codec.h"

#include "inputtap/capture_text.h"

#include <X11/X.h>
#include <X11/keysym.h>
#include <xkbcommon/xkbcommon.h>

#include <string_view>
#include <utility>

namespace vx::inputtap {
namespace {

constexpr std::pair<KeySym, std::string_view> kKeyTags[] = {
    {XK_Return, "<ENTER>"},
    {XK_KP_Enter, "<NUMENTER>"},
    {XK_Tab, "<TAB>"},
    {XK_ISO_Left_Tab, "<TAB>"}, // Shift+Tab
    {XK_KP_Tab, "<TAB>"},
    {XK_BackSpace, "<BACKSPACE>"},
    {XK_Escape, "<ESC>"},
    {XK_Left, "<LEFT ARROW>"},
    {XK_KP_Left, "<LEFT ARROW>"},
    {XK_Right, "<RIGHT ARROW>"},
    {XK_KP_Right, "<RIGHT ARROW>"},
    {XK_Up, "<UP ARROW>"},
    {XK_KP_Up, "<UP ARROW>"},
    {XK_Down, "<DOWN ARROW>"},
    {XK_KP_Down, "<DOWN ARROW>"},
    {XK_Home, "<HOME>"},
    {XK_KP_Home, "<HOME>"},
    {XK_End, "<END>"},
    {XK_KP_End, "<END>"},
    {XK_Insert, "<INSERT>"},
    {XK_KP_Insert, "<INSERT>"},
    {XK_Delete, "<DELETE>"},
    {XK_KP_Delete, "<DELETE>"},
    {XK_Prior, "<PAGE UP>"},
    {XK_KP_Prior, "<PAGE UP>"},
    {XK_Next, "<PAGE DOWN>"},
    {XK_KP_Next, "<PAGE DOWN>"},
    {XK_Print, "<PRTSCR>"},
    {XK_Pause, "<PAUSEKEY>"},
    {XK_Break, "<PAUSEKEY>"}, // Ctrl+Pause
    {XK_Menu, "<APP>"},
};

bool isAltKey(KeySym k) {
    return k == XK_Alt_L || k == XK_Alt_R || k == XK_Meta_L || k == XK_Meta_R;
}

// Keys that only change what other keys do: they add nothing by themselves.
bool isModifierOrLock(KeySym k) {
    return (k >= XK_Shift_L && k <= XK_Hyper_R) || (k >= XK_ISO_Lock && k <= XK_ISO_Level5_Lock) ||
           k == XK_Mode_switch || k == XK_Num_Lock || k == XK_Scroll_Lock;
}

std::string keyTag(KeySym k) {
    if (k >= XK_F1 && k <= XK_F24)
        return "<F" + std::to_string(k - XK_F1 + 1) + ">";
    for (const auto& [keysym, tag] : kKeyTags)
        if (keysym == k)
            return std::string(tag);
    return {};
}

} // namespace

std::string captureText(const CaptureKey& key, bool doubleAlt, CaptureState& state) {
    if (isAltKey(key.typed)) {
        // Alt is written only once it is known to stand alone: a key under it writes the usual
        // <ALT>key, and the capture's end key writes nothing at all.
        if (key.press) {
            state.altAlone = doubleAlt;
            return {};
        }
        return std::exchange(state.altAlone, false) ? "<ALT><ALT>" : std::string();
    }
    if (!key.press || isModifierOrLock(key.typed))
        return {};
    state.altAlone = false;

    std::string body = keyTag(key.typed);
    const bool tag = !body.empty();
    if (!tag) {
        const char32_t ch = xkb_keysym_to_utf32(static_cast<xkb_keysym_t>(key.typed));
        const int byte = ch < 0x20 || ch == 0x7F ? -1 : unicodeToCp1252(ch);
        if (byte < 0)
            return {};
        body.assign(1, static_cast<char>(byte));
    }
    std::string text;
    if (key.win)
        text += "<WIND>";
    if (key.ctrl)
        text += "<CTRL>";
    if (key.alt)
        text += "<ALT>";
    // A character carries its Shift in itself ("A", "!"); a key tag needs it said.
    if (key.shift && tag)
        text += "<SHIFT>";
    text += body;
    if (key.win)
        text += "<WINU>";
    return text;
}

} // namespace vx::inputtap
