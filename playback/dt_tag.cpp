#include "playback/dt_tag.h"

#include "playback/date_time_picture.h"
#include "playback/locale_date_reader.h"
#include "playback/next_field.h"
#include "playback/offset_date.h"
#include "store/text_format.h"

namespace vx {

namespace {

constexpr std::size_t kPictureOffset = 4; // past "<DT:"
constexpr std::size_t kFlagsLength = 5;   // "F:00:", skipped as written
constexpr char kFieldEnd = '\x01';

} // namespace

DtTag parseDtTag(std::string_view text) {
    DtTag tag;
    tag.length = text.size();
    tag.picture = NextField(text, kPictureOffset, kFieldEnd);
    const std::size_t kindStart = kPictureOffset + tag.picture.size() + 1 + kFlagsLength;
    const std::string_view kind = NextField(text, kindStart, ':');
    if (kindStart + kind.size() >= text.size())
        return tag; // the picture's end, the flags or the kind's ":" is missing
    const std::size_t rest = kindStart + kind.size() + 1;

    long long number = 0;
    tag.kind = parseDecimal(kind, number) && number >= 1 && number <= 3 ? static_cast<int>(number) : 0;
    switch (tag.kind) {
    case 1: {
        const std::string_view ignored = NextField(text, rest, '>');
        tag.complete = rest + ignored.size() < text.size();
        tag.length = std::min(rest + ignored.size() + 1, text.size());
        break;
    }
    case 2: {
        tag.date = NextField(text, rest, kFieldEnd);
        const std::size_t timeStart = rest + tag.date.size() + 1;
        tag.time = NextField(text, timeStart, '>');
        tag.complete = timeStart + tag.time.size() < text.size();
        tag.length = std::min(timeStart + tag.time.size() + 1, text.size());
        break;
    }
    case 3:
        tag.offsets = NextField(text, rest, '>');
        tag.complete = rest + tag.offsets.size() < text.size();
        tag.length = std::min(rest + tag.offsets.size() + 1, text.size());
        break;
    default:
        // A kind this program does not know: its layout is unknown, so reading stops after the kind.
        tag.complete = true;
        tag.length = rest;
        break;
    }
    return tag;
}

std::optional<std::string> dtTagText(const DtTag& tag, const QDateTime& now, const QLocale& locale) {
    if (!tag.complete)
        return std::nullopt;
    switch (tag.kind) {
    case 1:
        return FormatDateTimePicture(tag.picture, now.date(), now.time(), locale);
    case 2: {
        const auto date = readTagDate(tag.date, locale, now.date().year());
        const auto time = readTagTime(tag.time, locale);
        if (!date || !time)
            return std::nullopt;
        return FormatDateTimePicture(tag.picture, *date, *time, locale);
    }
    case 3:
        return OffsetDate(tag.offsets, tag.picture, now.date(), now.time(), locale);
    default:
        return std::nullopt;
    }
}

} // namespace vx
