#include "platform/x11/vk_keys.h"

#include <X11/XF86keysym.h>
#define XK_3270
#include <X11/keysym.h>

#include <array>

namespace vx::platform::x11 {
namespace {

struct Entry {
    KeySym keysym;
    const char* keyName;
};

constexpr std::array<Entry, 256> makeTable() {
    std::array<Entry, 256> t{};
    auto sym = [&t](int vk, KeySym s) {
        t[static_cast<std::size_t>(vk)] = {s, nullptr};
    };
    auto at = [&t](int vk, KeySym s, const char* name) {
        t[static_cast<std::size_t>(vk)] = {s, name};
    };

    sym(0x03, XK_Cancel);
    sym(0x08, XK_BackSpace);
    sym(0x09, XK_Tab);
    sym(0x0C, XK_Clear);
    sym(0x0D, XK_Return);
    sym(0x10, XK_Shift_L);
    sym(0x11, XK_Control_L);
    sym(0x12, XK_Alt_L);
    sym(0x13, XK_Pause);
    sym(0x14, XK_Caps_Lock);
    sym(0x1B, XK_Escape);
    at(0x20, XK_space, "SPCE");
    // The navigation keys are always the dedicated keys, never the keypad's.
    sym(0x21, XK_Prior);
    sym(0x22, XK_Next);
    sym(0x23, XK_End);
    sym(0x24, XK_Home);
    sym(0x25, XK_Left);
    sym(0x26, XK_Up);
    sym(0x27, XK_Right);
    sym(0x28, XK_Down);
    sym(0x29, XK_Select);
    sym(0x2A, XK_Print);
    sym(0x2B, XK_Execute);
    sym(0x2C, XK_Print);
    sym(0x2D, XK_Insert);
    sym(0x2E, XK_Delete);
    sym(0x2F, XK_Help);
    constexpr const char* digitRow[10] = {"AE10", "AE01", "AE02", "AE03", "AE04",
                                          "AE05", "AE06", "AE07", "AE08", "AE09"};
    for (int i = 0; i < 10; ++i)
        at(0x30 + i, static_cast<KeySym>(XK_0 + i), digitRow[i]);
    constexpr const char* letters[26] = {"AC01", "AB05", "AB03", "AC03", "AD03", "AC04", "AC05",
                                         "AC06", "AD08", "AC07", "AC08", "AC09", "AB07", "AB06",
                                         "AD09", "AD10", "AD01", "AD04", "AC02", "AD05", "AD07",
                                         "AB04", "AD02", "AB02", "AD06", "AB01"};
    for (int i = 0; i < 26; ++i)
        at(0x41 + i, static_cast<KeySym>(XK_a + i), letters[i]);
    sym(0x5B, XK_Super_L);
    sym(0x5C, XK_Super_R);
    sym(0x5D, XK_Menu);
    sym(0x5F, XF86XK_Sleep);
    for (int i = 0; i < 10; ++i)
        sym(0x60 + i, static_cast<KeySym>(XK_KP_0 + i));
    sym(0x6A, XK_KP_Multiply);
    sym(0x6B, XK_KP_Add);
    sym(0x6C, XK_KP_Separator);
    sym(0x6D, XK_KP_Subtract);
    sym(0x6E, XK_KP_Decimal);
    sym(0x6F, XK_KP_Divide);
    for (int i = 0; i < 24; ++i)
        sym(0x70 + i, static_cast<KeySym>(XK_F1 + i));
    sym(0x90, XK_Num_Lock);
    sym(0x91, XK_Scroll_Lock);
    sym(0xA0, XK_Shift_L);
    sym(0xA1, XK_Shift_R);
    sym(0xA2, XK_Control_L);
    sym(0xA3, XK_Control_R);
    sym(0xA4, XK_Alt_L);
    at(0xA5, XK_Alt_R, "RALT");
    at(0xBA, XK_semicolon, "AC10");
    at(0xBB, XK_equal, "AE12");
    at(0xBC, XK_comma, "AB08");
    at(0xBD, XK_minus, "AE11");
    at(0xBE, XK_period, "AB09");
    at(0xBF, XK_slash, "AB10");
    at(0xC0, XK_grave, "TLDE");
    at(0xDB, XK_bracketleft, "AD11");
    at(0xDC, XK_backslash, "BKSL");
    at(0xDD, XK_bracketright, "AD12");
    at(0xDE, XK_apostrophe, "AC11");
    at(0xE2, XK_less, "LSGT");
    // The 3270 keys; Zoom is the full-screen key of today's keyboards.
    sym(0xF6, XK_3270_Attn);
    sym(0xF7, XK_3270_CursorSelect);
    sym(0xF8, XK_3270_ExSelect);
    sym(0xF9, XK_3270_EraseEOF);
    sym(0xFA, XK_3270_Play);
    sym(0xFB, XF86XK_FullScreen);
    sym(0xFD, XK_3270_PA1);
    sym(0xFE, XK_Clear);
    return t;
}

constexpr auto kTable = makeTable();

constexpr std::uint8_t kCharacterVks[] = {
    0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4A, 0x4B, 0x4C, 0x4D, 0x4E, 0x4F, 0x50, 0x51,
    0x52, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59, 0x5A, 0x30, 0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37,
    0x38, 0x39, 0xBA, 0xBB, 0xBC, 0xBD, 0xBE, 0xBF, 0xC0, 0xDB, 0xDC, 0xDD, 0xDE, 0xE2, 0x20};

} // namespace

VkKey vkKey(std::uint8_t vk, bool extended) {
    if (vk == 0x0D && extended)
        return {XK_KP_Enter, {}};
    const Entry& e = kTable[vk];
    return {e.keysym, e.keyName ? std::string_view(e.keyName) : std::string_view()};
}

unsigned vkMouseButton(std::uint8_t vk) {
    switch (vk) {
    case 0x01:
        return 1;
    case 0x02:
        return 3;
    case 0x04:
        return 2;
    default:
        return 0;
    }
}

std::basic_string_view<std::uint8_t> characterVks() {
    return {kCharacterVks, sizeof kCharacterVks};
}

} // namespace vx::platform::x11
