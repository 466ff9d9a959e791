// The date-time tag: its free picture in several locales, the three kinds typed into the simulated
// window, the offsets across month and year ends, reading a written date and time back, and tags and
// pictures cut short at every position.

#include "platform/text_codec.h"
#include "playback/date_time_picture.h"
#include "playback/dt_tag.h"
#include "playback/locale_date_reader.h"
#include "playback/offset_date.h"
#include "tests/support/player_fixture.h"

#include <QTest>

#include <cstring>

using namespace vx;
using test::at;

namespace {

// Copies every byte of the array by its size rather than stopping at a zero byte, so tags holding
// the 0x01 separator and any other control byte reach the parser whole.
std::string bytes(const QByteArray& a) {
    return std::string(a.constData(), static_cast<std::size_t>(a.size()));
}

// A copy of exactly the text's length on the heap, so the sanitizer catches a read past its end.
class ExactBuffer {
public:
    // make_unique<char[]> sizes the block to the text alone, with no terminator, so a zero-length
    // text gives a zero-length block and any read past the last character leaves the allocation.
    explicit ExactBuffer(std::string_view text)
        : m_size(text.size()), m_data(std::make_unique<char[]>(text.size())) {
        std::memcpy(m_data.get(), text.data(), text.size());
    }
    // The view spans exactly m_size bytes of the heap block; callers must keep the ExactBuffer
    // alive while they use the view.
    std::string_view view() const { return {m_data.get(), m_size}; }

private:
    std::size_t m_size;
    std::unique_ptr<char[]> m_data;
};

} // namespace

// Test case for the date-time tag: picture formatting, the tag's three kinds, parsing the tag and
// its offsets, and reading dates and times back in several locales.
class TestDateTimeTag : public QObject {
    Q_OBJECT

    test::PlayerFixture f;
    sim::Desktop& desk = f.desk;
    // Sets the desktop clock to now, plays the macro and returns the text the test compares with
    // what each row expects typed.
    QString typed(const QDateTime& now, std::string_view macro) { return f.typedAt(now, macro); }

private slots:
    // The tag reads names and formats through the default locale; the test fixes it.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    // Puts the process default locale back to the system one so later code in the process does not
    // keep the US setting made in initTestCase.
    void cleanupTestCase() { QLocale::setDefault(QLocale::system()); }

    // QTest calls init before each test function, so every test starts from a fresh fixture; two
    // tests below also call it by hand between their checks.
    void init() { f.reset(); }

    void pictures_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QDateTime>("when");
        QTest::addColumn<QByteArray>("picture");
        QTest::addColumn<QString>("expected");
        // 9 February 2004 is a Monday, with 45 ms so that the z and zzz codes have a value to
        // show.
        const QDateTime monday = at(2004, 2, 9, 9, 5, 7, 45);
        const auto row = [](const char* name, const char* locale, QDateTime when, QByteArray picture,
                            QString expected) {
            QTest::addRow("%s", name) << QString::fromLatin1(locale) << when << picture << expected;
        };
        const char* us = "en_US";
        row("day and month without zeros", us, monday, "d/m/yy", u"9/2/04"_qs);
        row("day and month with zeros", us, monday, "dd/mm/yyyy", u"09/02/2004"_qs);
        row("day names", us, monday, "ddd dddd", u"Mon Monday"_qs);
        row("month names", us, monday, "mmm mmmm", u"Feb February"_qs);
        // With no zero padding, m directly after an hour counts as minutes: 9:05:07 gives 9:5:7.
        row("m after an hour is minutes", us, monday, "h:m:s", u"9:5:7"_qs);
        row("mm after an hour is minutes", us, monday, "hh:mm:ss", u"09:05:07"_qs);
        // Here mm follows dd and so is the month (02), while nn is always minutes (05).
        row("mm after a day is the month", us, monday, "yyyy-mm-dd hh:nn", u"2004-02-09 09:05"_qs);
        row("mm after seconds is the month", us, monday, "hh:nn:ss mm", u"09:05:07 02"_qs);
        // The quoted 'h' sits between hh and mm yet mm still reads as minutes, 05, so quoted text
        // does not break the link to the hour.
        row("quoted text keeps the hour", us, monday, "hh 'h' mm", u"09 h 05"_qs);
        row("n and nn", us, monday, "h:n hh:nn", u"9:5 09:05"_qs);
        row("milliseconds", us, monday, "z zzz", u"45 045"_qs);
        // A marker anywhere in the picture turns the hour to 12-hour form: 21 becomes 09 with pm.
        row("am/pm", us, at(2004, 2, 9, 21, 5, 0), "hh:nn am/pm", u"09:05 pm"_qs);
        row("AM/PM keeps its case", us, at(2004, 2, 9, 21, 5, 0), "h AM/PM", u"9 PM"_qs);
        row("a/p", us, at(2004, 2, 9, 21, 5, 0), "h:nna/p", u"9:05p"_qs);
        row("A/P in the morning", us, monday, "hA/P", u"9A"_qs);
        row("midnight is 12 a", us, at(2004, 2, 9, 0, 30, 0), "h:nn a/p", u"12:30 a"_qs);
        row("noon is 12 p", us, at(2004, 2, 9, 12, 0, 0), "h:nn a/p", u"12:00 p"_qs);
        // The marker switches the hour even when it comes first: 13:00 gives "pm 1".
        row("marker before the hour", us, at(2004, 2, 9, 13, 0, 0), "am/pm h", u"pm 1"_qs);
        row("24-hour without a marker", us, at(2004, 2, 9, 21, 5, 0), "hh:nn", u"21:05"_qs);
        // Inside double quotes am/pm is copied as text and does not count as a marker, so the hour
        // stays 21.
        row("quoted marker does not count", us, at(2004, 2, 9, 21, 5, 0), "hh\"am/pm\"", u"21am/pm"_qs);
        row("single quotes", us, monday, "'Today is' dddd", u"Today is Monday"_qs);
        row("double quotes", us, monday, "\"at\" hh", u"at 09"_qs);
        row("empty quotes", us, monday, "dd''mm", u"0902"_qs);
        // An open single quote copies the rest of the picture literally, dd included.
        row("quote left open", us, monday, "dd 'open dd", u"09 open dd"_qs);
        row("lone quote at the end", us, monday, "dd\"", u"09"_qs);
        row("other letters are copied", us, monday, "c t e x q", u"c t e x q"_qs);
        // A lone a is copied, but in "am/" the a is copied and the m becomes the month, 2.
        row("a alone is copied", us, monday, "a am/", u"a a2/"_qs);
        row("capitals read the same", us, monday, "DD/MM/YYYY HH:NN", u"09/02/2004 09:05"_qs);
        row("locale long date picture", us, monday, "dddd, MMMM d, yyyy", u"Monday, February 9, 2004"_qs);
        // Five d read as dddd followed by d: "Monday" then "9".
        row("five d", us, monday, "ddddd", u"Monday9"_qs);
        row("lone y", us, monday, "y", u"04"_qs);
        row("three y", us, monday, "yyy", u"2004"_qs);
        // Three h read as hh then h: "09" then "9".
        row("three h", us, monday, "hhh", u"099"_qs);
        row("two z", us, monday, "zz", u"45"_qs);
        // Four z read as zzz then z: "045" then "45".
        row("four z", us, monday, "zzzz", u"04545"_qs);
        row("year below 1000", us, at(999, 1, 2, 3, 4, 5), "yyyy yy", u"0999 99"_qs);
        // In de_DE the slashes of dd/mm/yy come out as the locale's date separator, so 2 March
        // 2004 gives 02.03.04; the month name keeps its umlaut.
        row("German names and dots", "de_DE", at(2004, 3, 2, 9, 5, 7), "dddd d. mmmm yyyy, dd/mm/yy",
            u"Dienstag 2. M\u00E4rz 2004, 02.03.04"_qs);
        // fi_FI replaces both the date slash and the time colon with a dot.
        row("Finnish separators", "fi_FI", monday, "dd/mm/yyyy hh:nn:ss", u"09.02.2004 09.05.07"_qs);
        row("British separators", "en_GB", monday, "dd/mm/yyyy hh:nn", u"09/02/2004 09:05"_qs);
        // The result comes back through fromCp1252, and the part of the Japanese month name that
        // Windows-1252 has no letter for comes out as '?'.
        row("a name without Windows-1252 letters", "ja_JP", at(2004, 3, 2, 0, 0, 0), "mmmm", u"3?"_qs);
        row("empty picture", us, monday, "", QString());
    }

    void pictures() {
        QFETCH(QString, locale);
        QFETCH(QDateTime, when);
        QFETCH(QByteArray, picture);
        QFETCH(QString, expected);
        // FormatDateTimePicture returns Windows-1252 bytes, so the output is decoded with
        // fromCp1252 before it is compared.
        QCOMPARE(fromCp1252(FormatDateTimePicture(bytes(picture), when.date(), when.time(), QLocale(locale))),
                 expected);
    }

    // Every prefix of a picture with every letter and quotes left open: no read past its end.
    void picturesCutShort() {
        // Holds every code, both markers, both separators and the two quote kinds left open, so
        // the cuts below stop inside each of them.
        const std::string picture =
            "d dd ddd dddd m mm mmm mmmm yy yyyy h hh n nn s ss z zzz am/pm a/p / : 'q\" \"q'";
        for (std::size_t cut = 0; cut <= picture.size(); ++cut) {
            // Each prefix from 0 up to the whole length sits in its own exact-size block, so a
            // read one byte past the cut reaches unallocated memory.
            const ExactBuffer buffer(std::string_view(picture).substr(0, cut));
            const std::string out =
                FormatDateTimePicture(buffer.view(), QDate(2004, 2, 29), QTime(23, 59, 59, 999),
                                      QLocale(QLocale::English, QLocale::UnitedStates));
            // Every non-empty prefix must give some output; only the empty one may give nothing.
            QVERIFY(cut == 0 || !out.empty());
        }
        // On the whole picture 29 February 2004 is a Sunday; the am/pm marker makes hour 23 print
        // as 11, and inside single quotes the double quote is copied as text.
        QCOMPARE(
            QString::fromStdString(FormatDateTimePicture(picture, QDate(2004, 2, 29), QTime(23, 59, 59, 999),
                                                         QLocale(QLocale::English, QLocale::UnitedStates))),
            u"29 29 Sun Sunday 2 02 Feb February 04 2004 11 11 59 59 59 59 999 999 pm p / : q\" \"q"_qs);
    }

    // The three kinds, typed into the window at 2004-02-29 09:05:07 with the US locale.
    void kinds_data() {
        QTest::addColumn<QByteArray>("macro");
        QTest::addColumn<QString>("expected");
        // Each row names a macro and the text it should type on 29 February 2004 at 09:05:07.
        const auto row = [](const char* name, QByteArray macro, QString expected) {
            QTest::addRow("%s", name) << macro << expected;
        };
        // The 0x01 byte separates the picture from the "F:00:" part; the number after that is the
        // kind, with 1 taking the present clock.
        row("present",
            "<DT:dd/mm/yyyy hh:nn:ss\x01"
            "F:00:1:>",
            u"29/02/2004 09:05:07"_qs);
        row("present between text",
            "x<DT:mmmm\x01"
            "F:00:1:>y",
            u"xFebruaryy"_qs);
        // A > inside quotes is part of the picture and does not end the tag.
        row("picture holding >",
            "<DT:'>'dd\x01"
            "F:00:1:>",
            u">29"_qs);
        // For kind 1 the text after the kind's colon up to > is skipped, and typing resumes after
        // the >.
        row("text before the kind's >",
            "<DT:dd\x01"
            "F:00:1:ignored>!",
            u"29!"_qs);
        // Kind 2 reads a date and a time after its colon: 3/5/08 in the US locale is 5 March 2008,
        // a Wednesday, and the trailing "UTC" does not stop 3:04:23 PM from reading as 15:04.
        row("specific, short date and long time",
            "<DT:dddd d mmmm yyyy h:nn am/pm\x01"
            "F:00:2:3/5/08\x01"
            "3:04:23 PM UTC>",
            u"Wednesday 5 March 2008 3:04 pm"_qs);
        row("specific, four-digit year",
            "<DT:yyyy-mm-dd hh:nn:ss\x01"
            "F:00:2:3/5/2008\x01"
            "3:04:23 PM>",
            u"2008-03-05 15:04:23"_qs);
        row("specific, ISO",
            "<DT:yyyy-mm-dd hh:nn:ss\x01"
            "F:00:2:2008-03-05\x01"
            "15:04:23>",
            u"2008-03-05 15:04:23"_qs);
        row("specific, leap day of 2000",
            "<DT:dd.mm.yyyy\x01"
            "F:00:2:2/29/00\x01"
            "0:00:00 AM>",
            u"29.02.2000"_qs);
        // When the date or time of kind 2 fails to read, the tag types nothing but the run goes
        // on, so the z after it is still typed.
        row("specific, date that does not exist",
            "<DT:dd\x01"
            "F:00:2:2/30/04\x01"
            "3:04:23 PM>z",
            u"z"_qs);
        row("specific, date that does not read",
            "<DT:dd\x01"
            "F:00:2:tomorrow\x01"
            "3:04:23 PM>z",
            u"z"_qs);
        row("specific, time that does not read",
            "<DT:dd\x01"
            "F:00:2:3/5/08\x01"
            "25:61>z",
            u"z"_qs);
        // Kind 3 shifts the present moment by days, months, hours and minutes in that order: 29
        // Feb plus 7 days is 7 March, minus 1 month is 7 February, and 09:05 plus 30 minutes is
        // 09:35.
        row("adjusted",
            "<DT:dd/mm/yyyy hh:nn\x01"
            "F:00:3:{F00007}{P00001}{P00000}{F00030}>",
            u"07/02/2004 09:35"_qs);
        // 29 February 2004 minus 60 days is 31 December 2003; one month back lands on 31 November,
        // which falls back to 30 November.
        row("adjusted back over a year end",
            "<DT:yyyy-mm-dd\x01"
            "F:00:3:{P00060}{P00001}{P00000}{P00000}>",
            u"2003-11-30"_qs);
        row("adjusted, offsets that do not read",
            "<DT:dd\x01"
            "F:00:3:{F0000x}{P00001}{P00000}{F00030}>z",
            u"z"_qs);
        // An unknown kind ends the tag right after its colon, so the > and what follows are typed
        // as text.
        row("another kind stops after its colon",
            "<DT:dd\x01"
            "F:00:9:>z",
            u">z"_qs);
        row("a kind that is no number",
            "<DT:dd\x01"
            "F:00:x:>z",
            u">z"_qs);
        // Only the upper-case "<DT:" opens the tag.
        row("lower-case tag is text", "<dt:dd>", u"<dt:dd>"_qs);
    }

    void kinds() {
        QFETCH(QByteArray, macro);
        QFETCH(QString, expected);
        // The clock is set to 29 February 2004, 09:05:07, the moment every row's expectation is
        // worked from.
        QCOMPARE(typed(at(2004, 2, 29, 9, 5, 7), bytes(macro)), expected);
        // Checks that the simulated keyboard ends with no key held, whatever the tag typed.
        QVERIFY2(f.allKeysUp(), "a key was left down");
    }

    // A tag cut short at every position types nothing and ends the run, never reading past the text;
    // shorter than "<DT:" it is plain text.
    void tagsCutShort_data() {
        QTest::addColumn<QByteArray>("macro");
        QTest::addColumn<QString>("expected");
        // One tag of each kind, plus one with a two-digit kind, so that cuts fall inside the
        // picture, the quotes, the date, the time, the offsets and the kind.
        const QByteArray tags[] = {
            "<DT:dd/mm/yyyy\x01"
            "F:00:1:>",
            "<DT:dddd 'x\x01"
            "F:00:2:3/5/08\x01"
            "3:04:23 PM>",
            "<DT:dd/mm/yyyy\x01"
            "F:00:3:{F00007}{P00001}{P00000}{F00030}>",
            "<DT:dd\x01"
            "F:00:12:>",
        };
        // Cuts run from 1 to one short of the whole, so each row is incomplete; under 4 bytes the
        // prefix is not yet "<DT:" and must be typed as it stands.
        for (const QByteArray& whole : tags)
            for (int cut = 1; cut < whole.size(); ++cut)
                QTest::addRow("%s cut at %d", whole.toPercentEncoding().constData(), cut)
                    << whole.left(cut) << (cut < 4 ? QString::fromLatin1(whole.left(cut)) : QString());
    }

    void tagsCutShort() {
        QFETCH(QByteArray, macro);
        QFETCH(QString, expected);
        // The macro is read from an exact-size copy so that a read past the cut would leave the
        // allocation.
        const ExactBuffer buffer(bytes(macro));
        QCOMPARE(typed(at(2004, 2, 29, 9, 5, 7), buffer.view()), expected);
    }

    void parseStopsInsideTheText() {
        const std::string tag = "<DT:dd\x01"
                                "F:00:2:3/5/08\x01"
                                "3:04 PM>rest";
        // The tag is followed by "rest" so that the parse is shown to stop at the closing > and
        // not at the end of the string.
        const DtTag parsed = parseDtTag(tag);
        QVERIFY(parsed.complete);
        QCOMPARE(parsed.kind, 2);
        QCOMPARE(QString::fromStdString(std::string(parsed.date)), u"3/5/08"_qs);
        QCOMPARE(QString::fromStdString(std::string(parsed.time)), u"3:04 PM"_qs);
        // The length covers the tag through its closing >, so only the four bytes of "rest" are
        // left over.
        QCOMPARE(parsed.length, tag.size() - 4);
    }

    void offsets_data() {
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QByteArray>("offsets");
        QTest::addColumn<QDateTime>("expected");
        const auto row = [](const char* name, QDateTime start, const char* offsets, QDateTime expected) {
            QTest::addRow("%s", name) << start << QByteArray(offsets) << expected;
        };
        // All date rows use noon so that only the day changes and no hour offset can cross a day
        // boundary.
        const QTime noon(12, 0);
        const auto day = [noon](int y, int m, int d) {
            return QDateTime(QDate(y, m, d), noon);
        };
        // A day past the end of the target month moves forward to the first of the next month: 31
        // February 2004 becomes 1 March.
        row("31 January + 1 month, leap year", day(2004, 1, 31), "{P0}{F1}{P0}{P0}", day(2004, 3, 1));
        row("31 January + 1 month, common year", day(2005, 1, 31), "{P0}{F1}{P0}{P0}", day(2005, 3, 1));
        row("30 January + 1 month", day(2004, 1, 30), "{P0}{F1}{P0}{P0}", day(2004, 3, 1));
        row("29 January + 1 month, leap year", day(2004, 1, 29), "{P0}{F1}{P0}{P0}", day(2004, 2, 29));
        row("29 January + 1 month, common year", day(2005, 1, 29), "{P0}{F1}{P0}{P0}", day(2005, 3, 1));
        row("31 March + 1 month", day(2004, 3, 31), "{P0}{F1}{P0}{P0}", day(2004, 5, 1));
        row("31 December + 2 months over the year", day(2004, 12, 31), "{P0}{F2}{P0}{P0}", day(2005, 3, 1));
        // Two months are added in one step, so 31 January lands on 31 March and does not pass
        // through February.
        row("31 January + 2 months is computed at once", day(2004, 1, 31), "{P0}{F2}{P0}{P0}",
            day(2004, 3, 31));
        // Going back, a day past the target month's end is clamped to that month's last day: 31
        // March 2004 minus one month is 29 February.
        row("31 March - 1 month, leap year", day(2004, 3, 31), "{P0}{P1}{P0}{P0}", day(2004, 2, 29));
        row("31 March - 1 month, common year", day(2005, 3, 31), "{P0}{P1}{P0}{P0}", day(2005, 2, 28));
        // 1900 is not a leap year and 2000 is, so February ends on the 28th and on the 29th in
        // turn.
        row("31 March - 1 month, 1900", day(1900, 3, 31), "{P0}{P1}{P0}{P0}", day(1900, 2, 28));
        row("31 March - 1 month, 2000", day(2000, 3, 31), "{P0}{P1}{P0}{P0}", day(2000, 2, 29));
        row("31 May - 1 month", day(2004, 5, 31), "{P0}{P1}{P0}{P0}", day(2004, 4, 30));
        row("15 January - 1 month", day(2004, 1, 15), "{P0}{P1}{P0}{P0}", day(2003, 12, 15));
        // Twenty-five months back from January 2004 is two years and one month: December 2001.
        row("15 January - 25 months", day(2004, 1, 15), "{P0}{P25}{P0}{P0}", day(2001, 12, 15));
        row("15 December + 13 months", day(2004, 12, 15), "{P0}{F13}{P0}{P0}", day(2006, 1, 15));
        // The day is shifted first: 30 January plus 1 day is 31 January, and plus 1 month then
        // gives 1 March.
        row("days before months", day(2004, 1, 30), "{F1}{F1}{P0}{P0}", day(2004, 3, 1));
        row("28 February + 1 day, leap year", day(2004, 2, 28), "{F1}{P0}{P0}{P0}", day(2004, 2, 29));
        row("28 February + 1 day, common year", day(2005, 2, 28), "{F1}{P0}{P0}{P0}", day(2005, 3, 1));
        row("28 February 1900 + 1 day", day(1900, 2, 28), "{F1}{P0}{P0}{P0}", day(1900, 3, 1));
        row("1 March 2000 - 1 day", day(2000, 3, 1), "{P1}{P0}{P0}{P0}", day(2000, 2, 29));
        row("366 days over a leap year", day(2004, 1, 1), "{F366}{P0}{P0}{P0}", day(2005, 1, 1));
        row("23:30 + 1 hour", at(2004, 2, 29, 23, 30, 0), "{P0}{P0}{F1}{P0}", at(2004, 3, 1, 0, 30, 0));
        row("00:30 - 1 hour", at(2004, 3, 1, 0, 30, 0), "{P0}{P0}{P1}{P0}", at(2004, 2, 29, 23, 30, 0));
        row("year end + 1 minute", at(2004, 12, 31, 23, 59, 30), "{P0}{P0}{P0}{F1}",
            at(2005, 1, 1, 0, 0, 30));
        row("new year - 1 minute", at(2005, 1, 1, 0, 0, 0), "{P0}{P0}{P0}{P1}", at(2004, 12, 31, 23, 59, 0));
        row("seconds and milliseconds stay", at(2004, 2, 29, 9, 5, 7, 250), "{P0}{P0}{F1}{F1}",
            at(2004, 2, 29, 10, 6, 7, 250));
        row("every field", at(2004, 2, 29, 9, 5, 7), "{F00007}{P00001}{P00000}{F00030}",
            at(2004, 2, 7, 9, 35, 7));
        // 2880 minutes are two days, carried into the date: 29 February 2004 becomes 2 March.
        row("minutes over days", at(2004, 2, 29, 9, 0, 0), "{P0}{P0}{P0}{F2880}", at(2004, 3, 2, 9, 0, 0));
        // A result past the last day of year 9999 is clamped to its final millisecond.
        row("clamped after 9999", at(9999, 12, 31, 12, 0, 0), "{F1}{P0}{P0}{P0}",
            at(9999, 12, 31, 23, 59, 59, 999));
        // A result before 1 January of year 1 is clamped to its midnight.
        row("clamped before year 1", at(1, 1, 1, 0, 0, 30), "{P0}{P0}{P0}{P1}", at(1, 1, 1, 0, 0, 0));
        row("largest days", at(2004, 2, 29, 9, 0, 0), "{F999999999}{F999999999}{F999999999}{F999999999}",
            at(9999, 12, 31, 23, 59, 59, 999));
        row("largest back", at(2004, 2, 29, 9, 0, 0), "{P999999999}{P999999999}{P999999999}{P999999999}",
            at(1, 1, 1, 0, 0, 0));
        // Only an upper-case F counts forward; X, f, P and Q all subtract, so the moment goes back
        // one day, one month, one hour and one minute, to 28 January at 07:59.
        row("any letter but F goes back", at(2004, 2, 29, 9, 0, 0), "{X1}{f1}{P1}{Q1}",
            at(2004, 1, 28, 7, 59, 0));
        // Text after the fourth closing brace is ignored, and the parse still succeeds.
        row("text after the last field", at(2004, 2, 29, 9, 0, 0), "{F1}{P0}{P0}{P0}junk",
            at(2004, 3, 1, 9, 0, 0));
    }

    void offsets() {
        QFETCH(QDateTime, start);
        QFETCH(QByteArray, offsets);
        QFETCH(QDateTime, expected);
        // parseOffsets returns an empty optional when the text does not read, so the test checks
        // it has a value first.
        const auto parsed = parseOffsets(bytes(offsets));
        QVERIFY(parsed);
        // Only date and time are compared, so the result carries no time zone into the check.
        const LocalDateTime shifted = shiftDateTime(start.date(), start.time(), *parsed);
        QCOMPARE(shifted.date, expected.date());
        QCOMPARE(shifted.time, expected.time());
    }

    void badOffsets_data() {
        QTest::addColumn<QByteArray>("offsets");
        // Each bad row breaks one rule of the offsets: exactly four groups, each a brace, a sign
        // letter, one to nine plain digits and a closing brace.
        QTest::addRow("empty") << QByteArray();
        QTest::addRow("three fields") << QByteArray("{F00007}{P00001}{P00000}");
        QTest::addRow("last field open") << QByteArray("{F00007}{P00001}{P00000}{F00030");
        QTest::addRow("no opening brace") << QByteArray("F00007}{P00001}{P00000}{F00030}");
        QTest::addRow("letter in the number") << QByteArray("{F0000A}{P00001}{P00000}{F00030}");
        QTest::addRow("empty number") << QByteArray("{F}{P1}{P1}{P1}");
        QTest::addRow("digit as the sign") << QByteArray("{100007}{P1}{P1}{P1}");
        QTest::addRow("minus in the number") << QByteArray("{F-0001}{P1}{P1}{P1}");
        QTest::addRow("plus in the number") << QByteArray("{F+0001}{P1}{P1}{P1}");
        QTest::addRow("blank in the number") << QByteArray("{F 0001}{P1}{P1}{P1}");
        // Ten digits are one too many; nine, as in 999999999, are accepted.
        QTest::addRow("ten digits") << QByteArray("{F1234567890}{P1}{P1}{P1}");
        QTest::addRow("sign only at the end") << QByteArray("{F1}{P1}{P1}{");
        const QByteArray whole("{F00007}{P00001}{P00000}{F00030}");
        // Every prefix of a valid text is rejected, since each one lacks part of its fourth group.
        for (int cut = 1; cut < whole.size(); ++cut)
            QTest::addRow("cut at %d", cut) << whole.left(cut);
    }

    void badOffsets() {
        QFETCH(QByteArray, offsets);
        // The text lies in an exact-size block so that parsing a cut text cannot read past it
        // unnoticed.
        const ExactBuffer buffer(bytes(offsets));
        QVERIFY(!parseOffsets(buffer.view()));
        // OffsetDate must also fail on these texts, so the tag gives nothing rather than a date
        // built from part of the offsets.
        QVERIFY(!OffsetDate(buffer.view(), "dd", QDate(2004, 2, 29), QTime(9, 0), QLocale()));
    }

    void readDates_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QByteArray>("text");
        // A date that does not read is expected as an invalid QDate, which value_or maps the empty
        // result to.
        QTest::addColumn<QDate>("expected"); // invalid: does not read
        const auto row = [](const char* name, const char* locale, const char* text, QDate expected) {
            QTest::addRow("%s", name) << QString::fromLatin1(locale) << QByteArray(text) << expected;
        };
        row("US two-digit year", "en_US", "2/29/04", QDate(2004, 2, 29));
        row("US four-digit year", "en_US", "12/31/1999", QDate(1999, 12, 31));
        // With 2004 as the reference year, two-digit years run from 50 back to 49 on: 54 is 1954
        // and 53 is 2053.
        row("two-digit year 50 years back", "en_US", "1/1/54", QDate(1954, 1, 1));
        row("two-digit year 49 years on", "en_US", "1/1/53", QDate(2053, 1, 1));
        row("leap day of 2000", "en_US", "2/29/00", QDate(2000, 2, 29));
        row("German", "de_DE", "29.02.04", QDate(2004, 2, 29));
        row("Finnish", "fi_FI", "29.2.2004", QDate(2004, 2, 29));
        row("British", "en_GB", "29/02/2004", QDate(2004, 2, 29));
        row("month name", "C", "29 Feb 2004", QDate(2004, 2, 29));
        // ISO dates read in any locale, whatever its own order.
        row("ISO in any locale", "de_DE", "2004-02-29", QDate(2004, 2, 29));
        row("blanks around", "en_US", " 2/29/04 ", QDate(2004, 2, 29));
        row("day that does not exist", "en_US", "2/30/04", QDate());
        row("month 13", "en_US", "13/1/04", QDate());
        // A date in the German order does not read under en_US.
        row("another locale's order", "en_US", "29.02.04", QDate());
        // Trailing text makes the whole date fail, but blanks around it are allowed.
        row("text after the date", "en_US", "2/29/04x", QDate());
        row("empty", "en_US", "", QDate());
    }

    void readDates() {
        QFETCH(QString, locale);
        QFETCH(QByteArray, text);
        QFETCH(QDate, expected);
        // The last argument is the reference year the two-digit window is built around.
        const auto date = readTagDate(bytes(text), QLocale(locale), 2004);
        QCOMPARE(date.value_or(QDate()), expected);
    }

    void readTimes_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QTime>("expected"); // invalid: does not read
        const auto row = [](const char* name, const char* locale, const char* text, QTime expected) {
            QTest::addRow("%s", name) << QString::fromLatin1(locale) << QByteArray(text) << expected;
        };
        row("US long", "en_US", "3:04:23 PM", QTime(15, 4, 23));
        // A trailing zone name is skipped and does not change the time.
        row("US long with a zone", "en_US", "3:04:23 PM CET", QTime(15, 4, 23));
        row("US short", "en_US", "3:04 PM", QTime(15, 4));
        row("midnight", "en_US", "12:00:00 AM", QTime(0, 0));
        row("noon", "en_US", "12:00:00 PM", QTime(12, 0));
        // Hour 0 with AM is accepted as midnight, while hour 13 with PM is rejected.
        row("hour 0 with a marker", "en_US", "0:30:00 AM", QTime(0, 30));
        row("lower-case marker", "en_US", "9:05:07 am", QTime(9, 5, 7));
        row("German with a zone", "de_DE", "15:04:23 MEZ", QTime(15, 4, 23));
        row("Finnish", "fi_FI", "15.04.23", QTime(15, 4, 23));
        row("ISO", "en_US", "15:04:23", QTime(15, 4, 23));
        row("hour 13 with a marker", "en_US", "13:00:00 PM", QTime());
        row("hour 25", "de_DE", "25:00:00", QTime());
        row("unknown marker", "en_US", "3:04:23 XM", QTime());
        row("empty", "en_US", "", QTime());
    }

    void readTimes() {
        QFETCH(QString, locale);
        QFETCH(QByteArray, text);
        QFETCH(QTime, expected);
        // An empty optional becomes an invalid QTime, the value the rows use for text that does
        // not read.
        QCOMPARE(readTagTime(bytes(text), QLocale(locale)).value_or(QTime()), expected);
    }

    // What a locale writes in its short date and long time format reads back.
    void readsWhatTheLocaleWrites_data() {
        QTest::addColumn<QString>("locale");
        // The C locale is in the list so that its own formats are covered by the same round trip.
        for (const char* name :
             {"en_US", "en_AU", "en_GB", "de_DE", "fr_FR", "fi_FI", "es_ES", "nl_NL", "sv_SE", "C"})
            QTest::addRow("%s", name) << QString::fromLatin1(name);
    }

    void readsWhatTheLocaleWrites() {
        QFETCH(QString, locale);
        const QLocale loc(locale);
        // A leap day and dates on both sides of 2004 test the two-digit year window when a short
        // format writes only two digits.
        for (const QDate date : {QDate(2004, 2, 29), QDate(1999, 12, 31), QDate(2030, 1, 1)}) {
            // The locale's text is turned into Windows-1252 bytes, the form readTagDate takes.
            const std::string written = toCp1252(loc.toString(date, QLocale::ShortFormat));
            QCOMPARE(readTagDate(written, loc, 2004).value_or(QDate()), date);
        }
        // The times include midnight's first second, after noon and the day's last second to cover
        // both sides of any AM/PM marker.
        for (const QTime time : {QTime(0, 0, 1), QTime(12, 30, 0), QTime(15, 4, 23), QTime(23, 59, 59)}) {
            const std::string written = toCp1252(loc.toString(time, QLocale::LongFormat));
            QCOMPARE(readTagTime(written, loc).value_or(QTime()), time);
        }
    }
};

QTEST_GUILESS_MAIN(TestDateTimeTag)
#include "tst_date_time_tag.moc"
