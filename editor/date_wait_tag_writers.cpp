#include "editor/date_wait_tag_writers.h"

#include "platform/text_codec.h"
#include "playback/date_time_formats.h"
#include "playback/date_time_picture.h"
#include "playback/dt_tag.h"
#include "playback/locale_date_reader.h"
#include "store/text_format.h"

#include <QRegularExpression>

namespace vx {

namespace {

const std::string kPleaseCorrect = "\r\nPlease correct.";

TagResult refuse(TagField field, std::string_view text) {
    return TagResult::refuse(field, std::string(text) + kPleaseCorrect);
}

bool blank(std::string_view text) {
    return TrimBlanks(text).empty();
}

// Literal text of a picture, quoted so that none of its letters reads as a token.
QString quoted(const QString& text) {
    if (text.isEmpty())
        return {};
    const QChar quote = text.contains(u'"') ? u'\'' : u'"';
    if (text.contains(quote)) {
        // Both quotes inside: quote each character with the other quote.
        QString out;
        for (const QChar c : text)
            out += quoted(QString(c));
        return out;
    }
    return quote + text + quote;
}

// The date in the short date format with a four-digit year, the time in the long time format without
// its time zone: both in the same locale that playback reads them with.
QString fourDigitYears(QString format) {
    static const QRegularExpression years(QStringLiteral("y+"));
    return format.replace(years, QStringLiteral("yyyy"));
}

} // namespace

// The format without its time zone ("t", "(t)", with the blanks before it); quoted text is kept.
QString withoutTimeZone(const QString& format) {
    QString out;
    bool quoted = false;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        if (c == u'\'')
            quoted = !quoted;
        if (quoted || c != u't') {
            out += c;
            continue;
        }
        while (i + 1 < format.size() && format[i + 1] == u't')
            ++i;
        const bool bracketed = out.endsWith(u'(') && i + 1 < format.size() && format[i + 1] == u')';
        if (bracketed) {
            out.chop(1);
            ++i;
        }
        while (!out.isEmpty() && out.back().isSpace())
            out.chop(1);
    }
    return out.trimmed();
}

int storedFormatRow(int storedIndex, int rowCount) {
    return storedIndex >= 0 && storedIndex < rowCount ? storedIndex + 1 : 1;
}

std::string writeDateOrTime(bool time, int row, bool suppressZeros) {
    const int count = time ? static_cast<int>(TimeFormats.size()) : static_cast<int>(DateFormats.size());
    if (row < 1 || row > count)
        return {};
    const std::string_view format = time ? TimeFormats[row - 1] : DateFormats[row - 1];
    return "<" + std::string(format) + (suppressZeros ? "{N}>" : "{Y}>");
}

QString pictureOfLocaleFormat(const QString& localeFormat, const QLocale& locale) {
    // A picture has no time zone.
    const QString format = withoutTimeZone(localeFormat);
    QString out, literal;
    const auto flush = [&] {
        out += quoted(literal);
        literal.clear();
    };
    const QString dateSep = dateSeparator(locale), timeSep = timeSeparator(locale);
    qsizetype i = 0;
    while (i < format.size()) {
        const QChar c = format[i];
        if (c == u'\'') {
            // Quoted text; two quotes stand for one quote, inside quotes or outside.
            if (i + 1 < format.size() && format[i + 1] == u'\'') {
                literal += u'\'';
                i += 2;
                continue;
            }
            ++i;
            while (i < format.size()) {
                if (format[i] == u'\'') {
                    if (i + 1 < format.size() && format[i + 1] == u'\'') {
                        literal += u'\'';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                literal += format[i++];
            }
            continue;
        }
        qsizetype run = 1;
        while (i + run < format.size() && format[i + run] == c)
            ++run;
        QString token;
        switch (c.unicode()) {
        case u'd':
            token = QString(std::min<qsizetype>(run, 4), u'd');
            break;
        case u'M':
            token = QString(std::min<qsizetype>(run, 4), u'm');
            break;
        case u'y':
            token = run <= 2 ? QStringLiteral("yy") : QStringLiteral("yyyy");
            break;
        case u'h':
        case u'H':
            token = QString(std::min<qsizetype>(run, 2), u'h');
            break;
        case u'm':
            token = QString(std::min<qsizetype>(run, 2), u'n');
            break;
        case u's':
            token = QString(std::min<qsizetype>(run, 2), u's');
            break;
        case u'z':
            token = run >= 3 ? QStringLiteral("zzz") : QStringLiteral("z");
            break;
        case u'A':
        case u'a': {
            const bool upper = c == u'A';
            // "AP", "ap", "A" and "a" are one marker each.
            run = (i + 1 < format.size() && (format[i + 1] == u'P' || format[i + 1] == u'p')) ? 2 : 1;
            token = upper ? QStringLiteral("AM/PM") : QStringLiteral("am/pm");
            break;
        }
        default:
            if (c.isLetter() || c == u'"' || (c == u'/' && dateSep != u"/") ||
                (c == u':' && timeSep != u":")) {
                literal += QString(run, c);
            } else {
                flush();
                out += QString(run, c);
            }
            i += run;
            continue;
        }
        flush();
        out += token;
        i += run;
    }
    flush();
    return out.trimmed();
}

TagResult writeDateTime(const DateTimeValues& values, const QLocale& locale) {
    if (blank(values.format))
        return refuse(TagField::Format, "You must specify a format.");
    if (TagResult bad = refuseCharacters(values.format, {}, TagField::Format, "format", kPleaseCorrect);
        bad.refused())
        return bad;
    std::string tag = "<DT:" + values.format + "\x01" + "F:00:";
    switch (values.choice) {
    case DateTimeChoice::Current:
        return TagResult::accept(tag + "1:>");
    case DateTimeChoice::Specific: {
        std::string date =
            toCp1252(locale.toString(values.date, fourDigitYears(locale.dateFormat(QLocale::ShortFormat))));
        std::string time =
            toCp1252(locale.toString(values.time, withoutTimeZone(locale.timeFormat(QLocale::LongFormat))));
        const std::string whole = tag + "2:" + date + "\x01" + time + ">";
        const DtTag written = parseDtTag(whole); // views into whole
        const auto readDate = readTagDate(written.date, locale, values.date.year());
        const auto readTime = readTagTime(written.time, locale);
        if (!readDate || *readDate != values.date || !readTime || *readTime != values.time) {
            date = values.date.toString(Qt::ISODate).toStdString();
            time = values.time.toString(Qt::ISODate).toStdString();
        }
        return TagResult::accept(tag + "2:" + date + "\x01" + time + ">");
    }
    case DateTimeChoice::Adjust:
        break;
    }
    static constexpr TagField kFields[] = {TagField::Days, TagField::Months, TagField::Hours,
                                           TagField::Minutes};
    static constexpr std::string_view kMissing[] = {
        "You must specify a day adjustment.", "You must specify a month adjustment.",
        "You must specify an hour adjustment.", "You must specify a minute adjustment."};
    tag += "3:";
    for (std::size_t k = 0; k < 4; ++k) {
        long long amount = 0;
        if (blank(values.adjust[k]) || !readWholeNumber(values.adjust[k], amount) || amount > 99999)
            return refuse(kFields[k], kMissing[k]);
        tag += (values.future[k] ? "{F" : "{P") + zeroPadded(amount, 5) + "}";
    }
    return TagResult::accept(tag + ">");
}

const std::array<std::string_view, 55> WaitKeyNames = {
    "A",  "B",  "C",  "D",   "E",   "F",   "G",   "H",   "I",     "J",    "K",   "L",     "M",    "N",
    "O",  "P",  "Q",  "R",   "S",   "T",   "U",   "V",   "W",     "X",    "Y",   "Z",     "0",    "1",
    "2",  "3",  "4",  "5",   "6",   "7",   "8",   "9",   "F1",    "F2",   "F3",  "F4",    "F5",   "F6",
    "F7", "F8", "F9", "F10", "F11", "F12", "ESC", "TAB", "ENTER", "CTRL", "ALT", "SHIFT", "SPACE"};

bool waitHasMaximum(WaitChoice choice) {
    return choice == WaitChoice::Appear || choice == WaitChoice::LoseFocus || choice == WaitChoice::WebPage ||
           choice == WaitChoice::KeyPress;
}

TagResult writeWait(const WaitValues& values) {
    const WaitChoice choice = values.choice;
    const bool windowWait = choice == WaitChoice::Appear || choice == WaitChoice::LoseFocus;
    if (windowWait) {
        if (blank(values.title))
            return refuse(TagField::Title, "You must specify a window title.");
        if (TagResult bad =
                refuseCharacters(values.title, {}, TagField::Title, "window title", kPleaseCorrect);
            bad.refused())
            return bad;
    }
    if (choice == WaitChoice::Time) {
        long long minutes = 0, seconds = 0;
        if (blank(values.minutes) || !readWholeNumber(values.minutes, minutes) || minutes > 9999)
            return refuse(TagField::Minutes, "No minutes were specified.");
        if (blank(values.seconds) || !readWholeNumber(values.seconds, seconds) || seconds > 99)
            return refuse(TagField::Seconds, "No seconds were specified.");
        return TagResult::accept("<WAITTIME:" + std::to_string(minutes * 60 + seconds) + ">");
    }
    if (choice == WaitChoice::PlayBack)
        return TagResult::accept("<WAITPB>");

    long long m = 0, s = 0;
    if (values.maximum) {
        if (blank(values.maxMinutes) || !readWholeNumber(values.maxMinutes, m) || m > 999)
            return refuse(TagField::MaxMinutes, "No minutes were specified.");
        if (blank(values.maxSeconds) || !readWholeNumber(values.maxSeconds, s) || s > 99)
            return refuse(TagField::MaxSeconds, "No seconds were specified.");
        if (m == 0 && s == 0)
            return refuse(TagField::MaxMinutes, "You must specify a maximum wait of at least one second.");
    }
    const std::string limit = std::to_string(m) + ":" + std::to_string(s) + ":";
    switch (choice) {
    case WaitChoice::Appear:
        return TagResult::accept("<WAITWIN2:" + limit + values.title + "\x01>");
    case WaitChoice::LoseFocus:
        return TagResult::accept("<WAITWLF2:" + limit + values.title + "\x01>");
    case WaitChoice::WebPage: {
        const std::string url = TrimBlanks(values.url);
        if (TagResult bad = refuseCharacters(url, {}, TagField::Address, "URL", kPleaseCorrect);
            bad.refused())
            return bad;
        return TagResult::accept("<WAITWEB2:" + limit + url + "\x01>");
    }
    default: {
        const int key = values.key >= 0 && values.key < static_cast<int>(WaitKeyNames.size()) ? values.key
                                                                                              : kWaitKeyEnter;
        return TagResult::accept("<WAITKEY2:" + limit + std::to_string(key) + ">");
    }
    }
}

TagResult writeWebSite(std::string_view address) {
    const std::string text = TrimBlanks(address);
    // The box starts with "http://"; a scheme with nothing after it names no site either.
    const std::size_t scheme = text.find("://");
    if (text.empty() || (scheme != std::string::npos && scheme + 3 == text.size()))
        return refuse(TagField::Address, "You must specify a website.");
    if (TagResult bad = refuseCharacters(text, ">", TagField::Address, "web address", kPleaseCorrect);
        bad.refused())
        return bad;
    return TagResult::accept("<HTTP:" + text + ">");
}

std::string favoriteAddress(std::string_view contents) {
    std::string section, address;
    std::size_t start = 0;
    while (start < contents.size()) {
        std::size_t end = contents.find('\n', start);
        if (end == std::string_view::npos)
            end = contents.size();
        std::string line = TrimBlanks(contents.substr(start, end - start));
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line = TrimBlanks(std::string_view(line).substr(0, line.size() - 1));
        if (line.starts_with('[') && line.ends_with(']')) {
            section = upperCp1252(line.substr(1, line.size() - 2));
            continue;
        }
        if (section != "INTERNETSHORTCUT" && section != "DESKTOP ENTRY")
            continue;
        const std::size_t equals = line.find('=');
        if (equals != std::string::npos && upperCp1252(TrimBlanks(line.substr(0, equals))) == "URL") {
            address = TrimBlanks(line.substr(equals + 1));
            break;
        }
    }
    if (address.find("//") == std::string::npos)
        address.insert(0, "http://");
    return address;
}

TagResult writeMacroRun(std::string_view nickname) {
    if (blank(nickname))
        return refuse(TagField::Nickname, "You must select a hotkey name.");
    if (TagResult bad = refuseCharacters(nickname, {}, TagField::Nickname, "nickname", kPleaseCorrect);
        bad.refused())
        return bad;
    return TagResult::accept("<MACRUN2:" + std::string(nickname) + "\x01>");
}

} // namespace vx
