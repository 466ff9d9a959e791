// The free date-time picture of the <DT:> tag.

#include "playback/date_time_picture.h"

#include "platform/text_codec.h"

namespace vx {

namespace {

char lowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The text at position i reads `word` (lower-case ASCII) without regard to case.
bool wordAt(std::string_view text, std::size_t i, std::string_view word) {
    if (text.size() - i < word.size())
        return false;
    for (std::size_t k = 0; k < word.size(); ++k)
        if (lowerAscii(text[i + k]) != word[k])
            return false;
    return true;
}

bool isQuote(char c) {
    return c == '"' || c == '\'';
}

// The position just past the quoted text that opens at i, or the end when the quote is left open.
std::size_t pastQuoted(std::string_view text, std::size_t i) {
    const std::size_t close = text.find(text[i], i + 1);
    return close == std::string_view::npos ? text.size() : close + 1;
}

// An am/pm or a/p marker anywhere outside quotes turns every hour of the picture to the 12-hour clock.
bool hasMarker(std::string_view picture) {
    for (std::size_t i = 0; i < picture.size();) {
        if (isQuote(picture[i])) {
            i = pastQuoted(picture, i);
            continue;
        }
        if (wordAt(picture, i, "am/pm") || wordAt(picture, i, "a/p"))
            return true;
        ++i;
    }
    return false;
}

std::string number(int value, int width) {
    std::string digits = std::to_string(value);
    if (static_cast<int>(digits.size()) < width)
        digits.insert(0, static_cast<std::size_t>(width) - digits.size(), '0');
    return digits;
}

QString separatorOf(const QString& format, QChar fallback) {
    bool quoted = false;
    for (const QChar c : format) {
        if (c == u'\'') {
            quoted = !quoted;
            continue;
        }
        if (!quoted && !c.isLetter() && !c.isSpace())
            return QString(c);
    }
    return QString(fallback);
}

// The longest token of the letter is `longest` characters; a longer run is cut into such tokens.
std::size_t tokenLength(std::size_t run, std::size_t longest) {
    return run < longest ? run : longest;
}

} // namespace

QString dateSeparator(const QLocale& locale) {
    return separatorOf(locale.dateFormat(QLocale::ShortFormat), u'/');
}

QString timeSeparator(const QLocale& locale) {
    return separatorOf(locale.timeFormat(QLocale::ShortFormat), u':');
}

std::string FormatDateTimePicture(std::string_view picture, QDate date, QTime time, const QLocale& locale) {
    const bool twelveHour = hasMarker(picture);
    const int hour = time.hour();
    const int shownHour = twelveHour ? (hour % 12 == 0 ? 12 : hour % 12) : hour;
    std::string out;
    bool afterHour = false; // the last token was an hour, so m and mm are minutes

    std::size_t i = 0;
    while (i < picture.size()) {
        const char c = picture[i];
        if (isQuote(c)) {
            // Quoted text is copied as it stands; a quote left open runs to the end of the picture.
            const std::size_t close = picture.find(c, i + 1);
            const std::size_t textEnd = close == std::string_view::npos ? picture.size() : close;
            out.append(picture.substr(i + 1, textEnd - i - 1));
            i = close == std::string_view::npos ? picture.size() : close + 1;
            continue;
        }
        if (wordAt(picture, i, "am/pm")) {
            out.append(picture.substr(hour < 12 ? i : i + 3, 2));
            i += 5;
            afterHour = false;
            continue;
        }
        if (wordAt(picture, i, "a/p")) {
            out += picture[hour < 12 ? i : i + 2];
            i += 3;
            afterHour = false;
            continue;
        }
        if (c == '/') {
            out += toCp1252(dateSeparator(locale));
            ++i;
            continue;
        }
        if (c == ':') {
            out += toCp1252(timeSeparator(locale));
            ++i;
            continue;
        }

        const char letter = lowerAscii(c);
        std::size_t run = 1;
        while (i + run < picture.size() && lowerAscii(picture[i + run]) == letter)
            ++run;
        std::size_t used = 0;
        bool hourToken = false;
        switch (letter) {
        case 'd':
            used = tokenLength(run, 4);
            if (used <= 2)
                out += number(date.day(), static_cast<int>(used));
            else
                out += toCp1252(
                    locale.dayName(date.dayOfWeek(), used == 3 ? QLocale::ShortFormat : QLocale::LongFormat));
            break;
        case 'm':
            used = tokenLength(run, 4);
            if (used <= 2)
                out += number(afterHour ? time.minute() : date.month(), static_cast<int>(used));
            else
                out += toCp1252(
                    locale.monthName(date.month(), used == 3 ? QLocale::ShortFormat : QLocale::LongFormat));
            break;
        case 'y':
            used = tokenLength(run, 4);
            out += used <= 2 ? number(((date.year() % 100) + 100) % 100, 2) : number(date.year(), 4);
            break;
        case 'h':
            used = tokenLength(run, 2);
            out += number(shownHour, static_cast<int>(used));
            hourToken = true;
            break;
        case 'n':
            used = tokenLength(run, 2);
            out += number(time.minute(), static_cast<int>(used));
            break;
        case 's':
            used = tokenLength(run, 2);
            out += number(time.second(), static_cast<int>(used));
            break;
        case 'z':
            used = tokenLength(run, 3);
            out += number(time.msec(), used == 3 ? 3 : 1);
            break;
        default:
            out += c;
            ++i;
            continue;
        }
        i += used;
        afterHour = hourToken;
    }
    return out;
}

} // namespace vx
