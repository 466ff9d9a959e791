// Typing dates and times: the fixed-format date and time tags and the date-time tag. The present
// time is read once per tag, and each character goes through the calling run's TypeChar, so its held
// modifiers and waits apply as to plain text.

#include "playback/macro_player.h"

#include "platform/clock.h"
#include "playback/date_time_formats.h"
#include "playback/dt_tag.h"

#include <QLocale>

namespace vx {

void MacroPlayer::typeText(HeldKeys& held, std::string_view text) {
    // An abort only shortens the waits: the rest of a date or time is still typed.
    for (const char c : text)
        TypeChar(held, static_cast<std::uint8_t>(c));
}

void MacroPlayer::TypeDate(HeldKeys& held, int row, bool zeros) {
    typeText(held, formatDateRow(row, zeros, platform::clock().localNow().date()));
}

void MacroPlayer::TypeTime(HeldKeys& held, int row, bool zeros) {
    typeText(held, formatTimeRow(row, zeros, platform::clock().localNow().time()));
}

bool MacroPlayer::tryDateTimeFormatTag(HeldKeys& held, std::string_view text, std::size_t& p) {
    const auto tag = matchDateTimeFormatTag(text.substr(p));
    if (!tag)
        return false;
    if (tag->isDate)
        TypeDate(held, tag->row, tag->zeros);
    else
        TypeTime(held, tag->row, tag->zeros);
    p += tag->length;
    return true;
}

void MacroPlayer::doDateTimeTag(HeldKeys& held, std::string_view text, std::size_t& p) {
    const DtTag tag = parseDtTag(text.substr(p));
    // The default locale is the user's own unless the program chose another.
    if (const auto typed = dtTagText(tag, platform::clock().localNow(), QLocale()))
        typeText(held, *typed);
    p += tag.length;
}

} // namespace vx
