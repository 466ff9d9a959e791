#include "platform/sim/sim_layouts.h"

#include "platform/text_codec.h"

namespace vx::sim {
namespace {

struct KeyChars {
    std::uint8_t vk;
    char16_t base, shift, altGr;
};

// Keys whose characters are the same on both layouts.
constexpr KeyChars kCommon[] = {
    {0x20, u' ', u' ', 0},
};

constexpr KeyChars kUs[] = {
    {0x30, u'0', u')', 0},  {0x31, u'1', u'!', 0}, {0x32, u'2', u'@', 0},  {0x33, u'3', u'#', 0},
    {0x34, u'4', u'$', 0},  {0x35, u'5', u'%', 0}, {0x36, u'6', u'^', 0},  {0x37, u'7', u'&', 0},
    {0x38, u'8', u'*', 0},  {0x39, u'9', u'(', 0}, {0xBA, u';', u':', 0},  {0xBB, u'=', u'+', 0},
    {0xBC, u',', u'<', 0},  {0xBD, u'-', u'_', 0}, {0xBE, u'.', u'>', 0},  {0xBF, u'/', u'?', 0},
    {0xC0, u'`', u'~', 0},  {0xDB, u'[', u'{', 0}, {0xDC, u'\\', u'|', 0}, {0xDD, u']', u'}', 0},
    {0xDE, u'\'', u'"', 0},
};

constexpr KeyChars kAltGr[] = {
    {0x30, u'0', u'=', u'}'},        {0x31, u'1', u'!', 0},
    {0x32, u'2', u'"', u'\u00B2'},   {0x33, u'3', u'\u00A7', u'\u00B3'},
    {0x34, u'4', u'$', 0},           {0x35, u'5', u'%', 0},
    {0x36, u'6', u'&', 0},           {0x37, u'7', u'/', u'{'},
    {0x38, u'8', u'(', u'['},        {0x39, u'9', u')', u']'},
    {0xBA, u'\u00FC', u'\u00DC', 0}, {0xBB, u'+', u'*', u'~'},
    {0xBC, u',', u';', 0},           {0xBD, u'-', u'_', 0},
    {0xBE, u'.', u':', 0},           {0xBF, u'#', u'\'', 0},
    {0xC0, u'\u00F6', u'\u00D6', 0}, {0xDB, u'\u00DF', u'?', u'\\'},
    {0xDC, u'^', u'\u00B0', 0},      {0xDD, u'\u00B4', u'`', 0},
    {0xDE, u'\u00E4', u'\u00C4', 0}, {0xE2, u'<', u'>', u'|'},
    {0x51, u'q', u'Q', u'@'},        {0x45, u'e', u'E', u'\u20AC'},
    {0x4D, u'm', u'M', u'\u00B5'},
};

template <std::size_t N>
const KeyChars* lookup(const KeyChars (&table)[N], std::uint8_t vk) {
    for (const auto& k : table)
        if (k.vk == vk)
            return &k;
    return nullptr;
}

const KeyChars* keyOf(Layout layout, std::uint8_t vk) {
    if (const auto* k = lookup(kCommon, vk))
        return k;
    return layout == Layout::Us ? lookup(kUs, vk) : lookup(kAltGr, vk);
}

char32_t pick(const KeyChars& k, Level level) {
    switch (level) {
    case Level::Base:
        return k.base;
    case Level::Shift:
        return k.shift;
    case Level::AltGr:
        return k.altGr;
    }
    return 0;
}

} // namespace

char32_t layoutChar(Layout layout, std::uint8_t vk, Level level) {
    if (const auto* k = keyOf(layout, vk))
        return pick(*k, level);
    if (vk >= 'A' && vk <= 'Z') {
        if (level == Level::Base)
            return static_cast<char32_t>(vk - 'A' + 'a');
        if (level == Level::Shift)
            return vk;
    }
    return 0;
}

std::int16_t layoutScan(Layout layout, char ch) {
    const auto byte = static_cast<std::uint8_t>(ch);
    switch (byte) {
    case '\b':
        return 0x08;
    case '\t':
        return 0x09;
    case '\r':
    case '\n':
        return 0x0D;
    case 0x1B:
        return 0x1B;
    default:
        break;
    }
    if (byte < 0x20 || byte == 0x7F)
        return -1;
    const char32_t wanted = cp1252ToUnicode(byte);
    constexpr std::pair<Level, std::int16_t> levels[] = {
        {Level::Base, 0}, {Level::Shift, 1}, {Level::AltGr, 6}};
    for (auto [level, shift] : levels)
        for (int vk = 1; vk < 256; ++vk)
            if (layoutChar(layout, static_cast<std::uint8_t>(vk), level) == wanted)
                return static_cast<std::int16_t>((shift << 8) | vk);
    return -1;
}

} // namespace vx::sim
