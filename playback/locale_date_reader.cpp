// Reading dates and times in a locale's format notation (d M y h H m s z AP t and quoted text).
// QLocale::toDate reads two-digit years into the 1900s and cannot read its own long time format back
// when that holds a time zone, so the fields are read here.

#include "playback/locale_date_reader.h"

#include "platform/text_codec.h"

#include <QStringList>

namespace vx {

namespace {

struct Fields {
    int year = 0, yearDigits = 0, month = 0, day = 0;
    int hour = -1, minute = 0, second = 0, msec = 0;
    int pm = -1; // -1 no marker, 0 am, 1 pm
};

class Reader {
public:
    Reader(const QString& text, const QLocale& locale) : m_text(text), m_locale(locale) {}

    bool read(const QString& format, Fields& f) {
        qsizetype i = 0;
        while (i < format.size()) {
            const QChar c = format[i];
            if (c == u'\'') {
                // Quoted literal text; two quotes in a row stand for one quote, inside or outside.
                QString literal;
                qsizetype k = i + 1;
                if (k < format.size() && format[k] == u'\'') {
                    literal = u"'"_qs;
                    k += 1;
                } else {
                    while (k < format.size()) {
                        if (format[k] == u'\'') {
                            if (k + 1 < format.size() && format[k + 1] == u'\'') {
                                literal += u'\'';
                                k += 2;
                                continue;
                            }
                            ++k;
                            break;
                        }
                        literal += format[k++];
                    }
                }
                if (!literal.isEmpty() && !matchWord(literal))
                    return false;
                i = k;
                continue;
            }
            if (c.isSpace()) {
                // A blank of the format stands for any run of blanks, none included.
                while (m_pos < m_text.size() && m_text[m_pos].isSpace())
                    ++m_pos;
                ++i;
                continue;
            }
            qsizetype run = 1;
            while (i + run < format.size() && format[i + run] == c)
                ++run;
            if (!readField(c, run, format, i, f))
                return false;
        }
        while (m_pos < m_text.size() && m_text[m_pos].isSpace())
            ++m_pos;
        return m_pos == m_text.size();
    }

private:
    // One field of the format at i (a run of `run` equal characters); advances i past what it used.
    bool readField(QChar c, qsizetype run, const QString& format, qsizetype& i, Fields& f) {
        switch (c.unicode()) {
        case u'd':
            i += run;
            if (run <= 2)
                return digits(1, 2, f.day);
            return matchAnyName(true);
        case u'M':
            i += run;
            if (run <= 2)
                return digits(1, 2, f.month);
            return monthName(f.month);
        case u'y':
            i += run;
            return digits(1, 4, f.year, &f.yearDigits);
        case u'h':
        case u'H':
            i += run;
            return digits(1, 2, f.hour);
        case u'm':
            i += run;
            return digits(1, 2, f.minute);
        case u's':
            i += run;
            return digits(1, 2, f.second);
        case u'z': {
            i += run;
            int count = 0, value = 0;
            if (!digits(1, 3, value, &count))
                return false;
            f.msec = count == 1 ? value * 100 : (count == 2 ? value * 10 : value);
            return true;
        }
        case u'A':
        case u'a':
            // AP, ap, A or a: the marker in any case.
            i += (i + 1 < format.size() && (format[i + 1] == u'P' || format[i + 1] == u'p')) ? 2 : 1;
            return marker(f.pm);
        case u't':
            // The time zone, optional: a name ("CET", "GMT+1") or an offset ("+03", "-05:00").
            i += run;
            zone();
            return true;
        default:
            ++i;
            return matchWord(QString(c));
        }
    }

    void zone() {
        const auto isOffsetChar = [](QChar c) {
            return (c >= u'0' && c <= u'9') || c == u':';
        };
        while (m_pos < m_text.size() && m_text[m_pos].isLetter())
            ++m_pos;
        if (m_pos < m_text.size() && (m_text[m_pos] == u'+' || m_text[m_pos] == u'-')) {
            ++m_pos;
            while (m_pos < m_text.size() && isOffsetChar(m_text[m_pos]))
                ++m_pos;
        }
    }

    bool digits(int least, int most, int& value, int* count = nullptr) {
        int n = 0;
        value = 0;
        while (n < most && m_pos < m_text.size() && m_text[m_pos] >= u'0' && m_text[m_pos] <= u'9') {
            value = value * 10 + (m_text[m_pos].unicode() - u'0');
            ++m_pos;
            ++n;
        }
        if (count)
            *count = n;
        return n >= least;
    }

    bool matchWord(const QString& word) {
        if (word.isEmpty() || m_text.size() - m_pos < word.size())
            return false;
        if (QStringView(m_text).mid(m_pos, word.size()).compare(word, Qt::CaseInsensitive) != 0)
            return false;
        m_pos += word.size();
        return true;
    }

    // The longest of the candidates that stands at the position; its index, or -1.
    int matchLongest(const QStringList& candidates) {
        int best = -1;
        qsizetype bestLength = 0;
        for (int k = 0; k < candidates.size(); ++k) {
            const QString& word = candidates[k];
            if (word.size() > bestLength && m_text.size() - m_pos >= word.size() &&
                QStringView(m_text).mid(m_pos, word.size()).compare(word, Qt::CaseInsensitive) == 0) {
                best = k;
                bestLength = word.size();
            }
        }
        if (best >= 0)
            m_pos += bestLength;
        return best;
    }

    bool matchAnyName(bool days) {
        QStringList names;
        for (int k = 1; k <= (days ? 7 : 12); ++k)
            for (auto form : {QLocale::LongFormat, QLocale::ShortFormat})
                names << (days ? m_locale.dayName(k, form) : m_locale.monthName(k, form));
        return matchLongest(names) >= 0;
    }

    bool monthName(int& month) {
        QStringList names;
        for (int k = 1; k <= 12; ++k)
            names << m_locale.monthName(k, QLocale::LongFormat) << m_locale.monthName(k, QLocale::ShortFormat)
                  << m_locale.standaloneMonthName(k, QLocale::LongFormat)
                  << m_locale.standaloneMonthName(k, QLocale::ShortFormat);
        const int found = matchLongest(names);
        if (found < 0)
            return false;
        month = found / 4 + 1;
        return true;
    }

    bool marker(int& pm) {
        const QStringList names{m_locale.amText(), m_locale.pmText(), u"AM"_qs, u"PM"_qs};
        const int found = matchLongest(names);
        if (found < 0)
            return false;
        pm = found % 2;
        return true;
    }

    const QString& m_text;
    const QLocale& m_locale;
    qsizetype m_pos = 0;
};

std::optional<Fields> readWith(const QString& text, const QString& format, const QLocale& locale) {
    Fields f;
    Reader reader(text, locale);
    if (!reader.read(format, f))
        return std::nullopt;
    return f;
}

std::optional<QTime> timeOf(const Fields& f) {
    if (f.hour < 0)
        return std::nullopt;
    int hour = f.hour;
    if (f.pm >= 0) {
        if (hour > 12)
            return std::nullopt;
        hour = hour % 12 + (f.pm == 1 ? 12 : 0);
    }
    const QTime time(hour, f.minute, f.second, f.msec);
    if (!time.isValid())
        return std::nullopt;
    return time;
}

} // namespace

std::optional<QDate> readTagDate(std::string_view text, const QLocale& locale, int presentYear) {
    const QString written = fromCp1252(text).trimmed();
    if (const auto f = readWith(written, locale.dateFormat(QLocale::ShortFormat), locale);
        f && f->yearDigits > 0 && f->month > 0 && f->day > 0) {
        int year = f->year;
        if (f->yearDigits <= 2) {
            // The century that puts the year within [present - 50, present + 49].
            const int lowest = presentYear - 50;
            year = lowest + ((year - lowest) % 100 + 100) % 100;
        }
        const QDate date(year, f->month, f->day);
        if (date.isValid())
            return date;
    }
    const QDate iso = QDate::fromString(written, Qt::ISODate);
    if (iso.isValid())
        return iso;
    return std::nullopt;
}

std::optional<QTime> readTagTime(std::string_view text, const QLocale& locale) {
    const QString written = fromCp1252(text).trimmed();
    for (auto form : {QLocale::LongFormat, QLocale::ShortFormat}) {
        if (const auto f = readWith(written, locale.timeFormat(form), locale))
            if (const auto time = timeOf(*f))
                return time;
    }
    const QTime iso = QTime::fromString(written, Qt::ISODate);
    if (iso.isValid())
        return iso;
    return std::nullopt;
}

} // namespace vx
