// Dates and times typed through their tags on the simulated desktop: every row of the two format
// tables in both forms, the clock read once per tag, the held modifiers of the run, and the texts that
// look like a tag but are none.

#include "playback/date_time_formats.h"
#include "tests/support/player_fixture.h"

#include <QTest>

using namespace vx;
using test::at;

// Test case for the date and time format tags typed into the simulated notepad, their format
// tables and the run state around them.
class TestDateTimeTyping : public QObject {
    Q_OBJECT

    test::PlayerFixture f;
    sim::Desktop& desk = f.desk;
    // Sets the desktop clock to now, plays the macro and returns the text the checks compare with.
    QString typed(const QDateTime& now, std::string_view macro) { return f.typedAt(now, macro); }

private slots:
    // Each test starts from a fresh fixture; three tests below also call init by hand between
    // checks.
    void init() { f.reset(); }

    // Each row's format text, and what its two tags type on 5 March 2008.
    void dateRows_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("withZeros");
        QTest::addColumn<QString>("withoutZeros");
        // Each row holds its table number, the table's text and what the {Y} and {N} forms type on
        // 5 March 2008.
        const auto date = [](int row, const char* format, const char* yes, const char* no) {
            QTest::addRow("%d %s", row, format)
                << row << QString::fromLatin1(format) << QString::fromLatin1(yes) << QString::fromLatin1(no);
        };
        date(1, "MM/DD/YY", "03/05/08", "3/5/08");
        date(2, "MM-DD-YY", "03-05-08", "3-5-08");
        date(3, "MM.DD.YY", "03.05.08", "3.5.08");
        date(4, "MM/DD/YYYY", "03/05/2008", "3/5/2008");
        date(5, "MM-DD-YYYY", "03-05-2008", "3-5-2008");
        date(6, "MM.DD.YYYY", "03.05.2008", "3.5.2008");
        date(7, "DD/MM/YY", "05/03/08", "5/3/08");
        date(8, "DD-MM-YY", "05-03-08", "5-3-08");
        date(9, "DD.MM.YY", "05.03.08", "5.3.08");
        date(10, "DD/MM/YYYY", "05/03/2008", "5/3/2008");
        date(11, "DD-MM-YYYY", "05-03-2008", "5-3-2008");
        date(12, "DD.MM.YYYY", "05.03.2008", "5.3.2008");
        // Without zeros the two-digit year still keeps its leading 0, so 2008 gives 08 while month
        // and day lose theirs.
        date(13, "YY/MM/DD", "08/03/05", "08/3/5");
        date(14, "YY-MM-DD", "08-03-05", "08-3-5");
        date(15, "YY.MM.DD", "08.03.05", "08.3.5");
        date(16, "YYYY/MM/DD", "2008/03/05", "2008/3/5");
        date(17, "YYYY-MM-DD", "2008-03-05", "2008-3-5");
        date(18, "YYYY.MM.DD", "2008.03.05", "2008.3.5");
        // A month written with capital letters types its abbreviation in capitals; Mmm and Mmmmm
        // use the name's own case.
        date(19, "MMM YYYY", "MAR 2008", "MAR 2008");
        date(20, "Mmm YYYY", "Mar 2008", "Mar 2008");
        date(21, "DD MMM YY", "05 MAR 08", "5 MAR 08");
        date(22, "DD Mmm YY", "05 Mar 08", "5 Mar 08");
        date(23, "DD MMM YYYY", "05 MAR 2008", "5 MAR 2008");
        date(24, "DD Mmm YYYY", "05 Mar 2008", "5 Mar 2008");
        date(25, "DD Mmmmm YY", "05 March 08", "5 March 08");
        date(26, "DD Mmmmm YYYY", "05 March 2008", "5 March 2008");
        date(27, "Mmm DD YY", "Mar 05 08", "Mar 5 08");
        date(28, "Mmm DD, YY", "Mar 05, 08", "Mar 5, 08");
        date(29, "Mmm DD YYYY", "Mar 05 2008", "Mar 5 2008");
        date(30, "Mmm DD, YYYY", "Mar 05, 2008", "Mar 5, 2008");
        date(31, "Mmmmm DD YY", "March 05 08", "March 5 08");
        date(32, "Mmmmm DD, YY", "March 05, 08", "March 5, 08");
        date(33, "Mmmmm DD YYYY", "March 05 2008", "March 5 2008");
        date(34, "Mmmmm DD, YYYY", "March 05, 2008", "March 5, 2008");
        // With no separators the {N} form simply joins the unpadded parts: 3, 5 and 08 give 3508.
        date(35, "MMDDYY", "030508", "3508");
        date(36, "MMDDYYYY", "03052008", "352008");
        date(37, "DDMMYY", "050308", "5308");
        date(38, "DDMMYYYY", "05032008", "532008");
        date(39, "YYMMDD", "080305", "0835");
        date(40, "YYYYMMDD", "20080305", "200835");
    }

    void dateRows() {
        QFETCH(int, row);
        QFETCH(QString, format);
        QFETCH(QString, withZeros);
        QFETCH(QString, withoutZeros);
        // The table is indexed from zero while rows are numbered from one, so row 1 is element 0.
        QCOMPARE(QString::fromLatin1(DateFormats[static_cast<std::size_t>(row - 1)]), format);
        const std::string f = format.toStdString();
        // The two forms of one format are typed in one macro with a | between them, so both must
        // parse as tags in a row.
        QCOMPARE(typed(at(2008, 3, 5, 9, 7, 4), "<" + f + "{Y}>|<" + f + "{N}>"),
                 withZeros + u'|' + withoutZeros);
    }

    // Each row's format text, and what its tags type at 09:07:04 in both forms, at 21:07:04 and at
    // 15:04:23 without zeros.
    void timeRows_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("morningZeros");
        QTest::addColumn<QString>("morning");
        QTest::addColumn<QString>("evening");
        QTest::addColumn<QString>("afternoon");
        // Each row adds the text typed at 21:07:04 and at 15:04:23, both without zeros.
        const auto time = [](int row, const char* format, const char* yes, const char* no,
                             const char* evening, const char* afternoon) {
            QTest::addRow("%d %s", row, format)
                << row << QString::fromLatin1(format) << QString::fromLatin1(yes) << QString::fromLatin1(no)
                << QString::fromLatin1(evening) << QString::fromLatin1(afternoon);
        };
        time(1, "hh:mm", "09:07", "9:07", "21:07", "15:04");
        time(2, "hh.mm", "09.07", "9.07", "21.07", "15.04");
        time(3, "hh,mm", "09,07", "9,07", "21,07", "15,04");
        time(4, "hh:mm:ss", "09:07:04", "9:07:04", "21:07:04", "15:04:23");
        time(5, "hh.mm.ss", "09.07.04", "9.07.04", "21.07.04", "15.04.23");
        time(6, "hh,mm,ss", "09,07,04", "9,07,04", "21,07,04", "15,04,23");
        // A marker in the format turns the hour to 12-hour form: 21:07 becomes 9:07 pm and 15:04
        // becomes 3:04 pm.
        time(7, "hh:mm am", "09:07 am", "9:07 am", "9:07 pm", "3:04 pm");
        time(8, "hh.mm am", "09.07 am", "9.07 am", "9.07 pm", "3.04 pm");
        time(9, "hh,mm am", "09,07 am", "9,07 am", "9,07 pm", "3,04 pm");
        time(10, "hh:mm:ss am", "09:07:04 am", "9:07:04 am", "9:07:04 pm", "3:04:23 pm");
        time(11, "hh.mm.ss am", "09.07.04 am", "9.07.04 am", "9.07.04 pm", "3.04.23 pm");
        time(12, "hh,mm,ss am", "09,07,04 am", "9,07,04 am", "9,07,04 pm", "3,04,23 pm");
        time(13, "hh:mm AM", "09:07 AM", "9:07 AM", "9:07 PM", "3:04 PM");
        time(14, "hh.mm AM", "09.07 AM", "9.07 AM", "9.07 PM", "3.04 PM");
        time(15, "hh,mm AM", "09,07 AM", "9,07 AM", "9,07 PM", "3,04 PM");
        time(16, "hh:mm:ss AM", "09:07:04 AM", "9:07:04 AM", "9:07:04 PM", "3:04:23 PM");
        time(17, "hh.mm.ss AM", "09.07.04 AM", "9.07.04 AM", "9.07.04 PM", "3.04.23 PM");
        time(18, "hh,mm,ss AM", "09,07,04 AM", "9,07,04 AM", "9,07,04 PM", "3,04,23 PM");
        // A lone a in the format types only the letter a or p.
        time(19, "hh:mma", "09:07a", "9:07a", "9:07p", "3:04p");
        time(20, "hh.mma", "09.07a", "9.07a", "9.07p", "3.04p");
        time(21, "hh,mma", "09,07a", "9,07a", "9,07p", "3,04p");
    }

    void timeRows() {
        QFETCH(int, row);
        QFETCH(QString, format);
        QFETCH(QString, morningZeros);
        QFETCH(QString, morning);
        QFETCH(QString, evening);
        QFETCH(QString, afternoon);
        // The time table is indexed from zero, as in dateRows.
        QCOMPARE(QString::fromLatin1(TimeFormats[static_cast<std::size_t>(row - 1)]), format);
        const std::string yes = "<" + format.toStdString() + "{Y}>", no = "<" + format.toStdString() + "{N}>";
        // Both forms are typed first at 09:07:04; the later macros add to the same notepad text.
        QCOMPARE(typed(at(2008, 3, 5, 9, 7, 4), yes + "|" + no + "|"), morningZeros + u'|' + morning + u'|');
        desk.setLocalNow(at(2008, 3, 5, 21, 7, 4));
        f.player->DoMacro(no + "|");
        // The date is changed as well, but a time format uses only the clock time, so 15:04:23
        // decides what is typed.
        desk.setLocalNow(at(1997, 3, 30, 15, 4, 23));
        f.player->DoMacro(no);
        // The notepad holds all four texts, each ended by a | except the last.
        QCOMPARE(desk.typedText(f.notepad),
                 morningZeros + u'|' + morning + u'|' + evening + u'|' + afternoon);
    }

    void monthTables() {
        // Both month tables must hold exactly twelve entries.
        QCOMPARE(MonthAbbrevs.size(), 12u);
        QCOMPARE(MonthNames.size(), 12u);
        for (std::size_t m = 0; m < 12; ++m) {
            // Each month name must begin with its abbreviation, and no name or format text may be
            // longer than 15 characters.
            QVERIFY(MonthNames[m].substr(0, 3) == MonthAbbrevs[m]);
            QVERIFY(MonthNames[m].size() <= 15);
        }
        // Index 8 is the ninth month, September, and the longest name in the table.
        QCOMPARE(QString::fromLatin1(MonthNames[8]), u"September"_qs);
        for (auto format : DateFormats)
            QVERIFY(format.size() <= 15);
        for (auto format : TimeFormats)
            QVERIFY(format.size() <= 15);
    }

    // The Part's edge cases and the sim desktop's own clock.
    void tags_data() {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QByteArray>("macro");
        QTest::addColumn<QString>("expected");
        // Each row gives the clock, the macro and the expected text.
        const auto row = [](const char* name, QDateTime now, const char* macro, const char* expected) {
            QTest::addRow("%s", name) << now << QByteArray(macro) << QString::fromLatin1(expected);
        };
        const QDateTime leapDay = at(2004, 2, 29, 9, 5, 7);
        row("leap day, zeros", leapDay, "<DD Mmmmm YYYY{Y}> <hh:mm:ss{Y}>", "29 February 2004 09:05:07");
        row("leap day, no zeros", leapDay, "<MM/DD/YY{N}> <hh:mm am{N}>", "2/29/04 9:05 am");
        row("two-digit year keeps its zero", at(2008, 3, 5, 0, 0, 0), "<YY-MM-DD{N}>", "08-3-5");
        row("no separators, no zeros", at(2008, 11, 12, 0, 0, 0), "<MMDDYY{N}>", "111208");
        // Hour 0 is 00 with zeros and 0 without them in 24-hour form, but 12 in 12-hour form.
        row("midnight 24-hour", at(2008, 3, 5, 0, 5, 0), "<hh:mm{Y}> <hh:mm{N}>", "00:05 0:05");
        row("midnight 12-hour", at(2008, 3, 5, 0, 5, 0), "<hh:mm am{N}> <hh:mma{Y}>", "12:05 am 12:05a");
        row("noon", at(2008, 3, 5, 12, 0, 0), "<hh:mm:ss AM{Y}>", "12:00:00 PM");
        // From 12:00 to 12:59 the marker is pm, and 13:00 is 1 pm.
        row("12:59 is pm", at(2008, 3, 5, 12, 59, 0), "<hh:mm am{Y}>", "12:59 pm");
        row("13:00 is 1 pm", at(2008, 3, 5, 13, 0, 0), "<hh:mm am{N}>", "1:00 pm");
        row("last second of the day", at(2008, 3, 5, 23, 59, 59), "<hh.mm.ss am{Y}>", "11.59.59 pm");
        // Milliseconds do not round up the seconds: 23:59:59.999 still types 23:59:59.
        row("milliseconds are dropped", at(2008, 3, 5, 23, 59, 59, 999), "<hh:mm:ss{Y}>", "23:59:59");
        row("longest text", at(2008, 9, 30, 0, 0, 0), "<Mmmmm DD, YYYY{Y}>", "September 30, 2008");
        row("month names stay English", at(2008, 5, 5, 0, 0, 0), "<DD Mmm YYYY{N}>", "5 May 2008");
        row("capitals", at(2008, 3, 5, 21, 0, 0), "<DD MMM YY{Y}> <hh:mm AM{Y}>", "05 MAR 08 09:00 PM");
        // In year 999 YYYY with {Y} pads to four digits, 0999, and with {N} gives 999; "<YY{Y}"
        // has no closing > and is typed as text.
        row("year below 1000", at(999, 1, 2, 0, 0, 0), "<YYYY-MM-DD{Y}>|<YYYY-MM-DD{N}>|<YY{Y}",
            "0999-01-02|999-1-2|<YY{Y}");
        row("between plain text", leapDay, "on <YYYYMMDD{Y}>.", "on 20040229.");
        // The tag must match a table entry with its exact case and have a closing bracket plus an
        // upper-case Y or N flag; anything else is typed as written.
        row("lower-case format", leapDay, "<mm/dd/yy{Y}>", "<mm/dd/yy{Y}>");
        row("lower-case flag", leapDay, "<MM/DD/YY{y}>", "<MM/DD/YY{y}>");
        row("other flag letter", leapDay, "<MM/DD/YY{X}>", "<MM/DD/YY{X}>");
        row("no flag", leapDay, "<MM/DD/YY>", "<MM/DD/YY>");
        row("no closing bracket", leapDay, "<MM/DD/YY{Y}", "<MM/DD/YY{Y}");
        // HH:MM is not in the time table, whose entries are written in lower case, so it is not a
        // tag.
        row("flag in the wrong case of format", leapDay, "<HH:MM{Y}>", "<HH:MM{Y}>");
        // Two tags next to each other type their texts with nothing between them.
        row("two tags in a row", leapDay, "<Mmm YYYY{Y}><hh,mm{N}>", "Feb 20049,05");
    }

    void tags() {
        QFETCH(QDateTime, now);
        QFETCH(QByteArray, macro);
        QFETCH(QString, expected);
        QCOMPARE(typed(now, std::string_view(macro.constData(), static_cast<std::size_t>(macro.size()))),
                 expected);
        // Checks that no key is left held down once the tag has been typed.
        QVERIFY2(f.allKeysUp(), "a key was left down");
    }

    // A held Shift applies to the first character of the date only: TypeChar releases it after one key.
    void heldShiftAppliesToTheFirstCharacter() {
        // Shift with 2 types '@', so "29" comes out as "@9" and the rest of the date is typed
        // unshifted.
        QCOMPARE(typed(at(2004, 2, 29, 9, 5, 7), "<SHIFT><DD Mmm YYYY{Y}>"), u"@9 Feb 2004"_qs);
    }

    // One reading of the clock per tag: all pieces of a time come from the same instant, and a date
    // tag followed by a time tag can straddle midnight.
    void clockIsReadOncePerTag() {
        desk.setPumpStep(std::chrono::milliseconds(1));
        // Starting 3 ms before midnight, all three fields must come from one reading, so 23:59:59
        // is expected and not a mix with the next day's zeros.
        QCOMPARE(typed(at(2004, 2, 29, 23, 59, 59, 997), "<hh:mm:ss{Y}>"), u"23:59:59"_qs);
        // init resets the fixture so that the second check starts on an empty notepad.
        init();
        desk.setPumpStep(std::chrono::milliseconds(1));
        // The date tag reads 29 February before midnight and the time tag, read separately and
        // later, already reads 00:00:00.
        QCOMPARE(typed(at(2004, 2, 29, 23, 59, 59, 990), "<YYYY-MM-DD{Y}> <hh:mm:ss{Y}>"),
                 u"2004-02-29 00:00:00"_qs);
    }

    // An abort in the middle of a date shortens the waits but the date is typed whole; the run then
    // stops at its next step.
    void abortInsideADateStillTypesItWhole() {
        // The hook raises the abort once three characters, "29 ", are in the notepad.
        desk.setPumpHook([this] {
            if (desk.typedText(f.notepad).size() == 3)
                f.player->AbortRequested = 1;
        });
        // The whole date is still typed after the abort, but the "after" that follows is not.
        QCOMPARE(typed(at(2004, 2, 29, 9, 5, 7), "<DD Mmmmm YYYY{Y}>after"), u"29 February 2004"_qs);
    }

    // The settings that remember the dialog's last choice do not change what a tag types.
    void suppressZeroSettingsDoNotMatter() {
        // With both settings off, {N} still drops the zeros: 9 February 2004 gives 9.2.04 and
        // 9:05.
        f.config.SuppressZerosInDate = false;
        f.config.SuppressZerosInTime = false;
        QCOMPARE(typed(at(2004, 2, 9, 9, 5, 7), "<DD.MM.YY{N}> <hh:mm{N}>"), u"9.2.04 9:05"_qs);
        init();
        f.config.SuppressZerosInDate = true;
        f.config.SuppressZerosInTime = true;
        // With both settings on, {Y} still keeps the zeros: 09.02.04 and 09:05.
        QCOMPARE(typed(at(2004, 2, 9, 9, 5, 7), "<DD.MM.YY{Y}> <hh:mm{Y}>"), u"09.02.04 09:05"_qs);
    }
};

QTEST_GUILESS_MAIN(TestDateTimeTyping)
#include "tst_date_time_typing.moc"
