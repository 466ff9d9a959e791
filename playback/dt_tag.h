#pragma once
// The date-time tag: "<DT:" picture chr(1) "F:00:" kind ":" ... ">", typing the present date and time
// (kind 1), a given date and time (kind 2: date chr(1) time ">") or the present shifted by offsets
// (kind 3: offsets ">") through a free date-time picture.

#include <QDateTime>
#include <QLocale>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace vx {

struct DtTag {
    std::string_view picture;
    int kind = 0;                // 1, 2 or 3; 0 for any other kind
    std::string_view date, time; // kind 2, as written
    std::string_view offsets;    // kind 3
    // The delimiters the kind needs were all found. A tag cut short runs to the end of the text and
    // types nothing.
    bool complete = false;
    std::size_t length = 0; // from "<" to just past the tag; for another kind, past the kind's ":"
};

// Reads the tag at the start of the text, which begins with "<DT:". Never reads past the text.
DtTag parseDtTag(std::string_view text);

// What the tag types (Windows-1252) at the present local date and time, with the locale's names and
// formats; nothing for another kind, a tag cut short, a kind-2 date or time that does not read, or
// kind-3 offsets that do not read.
std::optional<std::string> dtTagText(const DtTag& tag, const QDateTime& now, const QLocale& locale);

} // namespace vx
