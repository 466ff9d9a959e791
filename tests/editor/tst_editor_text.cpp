// The pure parts of the macro editor: the bridge between a record's text and the text box, the text
// saved and the text files, the command list's order and search, the Misc Keys lookup, and the plan of
// a printed macro's pages.

#include "editor/editor_tables.h"
#include "editor/macro_print.h"
#include "editor/macro_text.h"

#include <QTest>

using namespace vx;
using namespace std::string_literals;

class TestEditorText : public QObject {
    Q_OBJECT

private slots:
    void bridge_data() {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QString>("shown");
        QTest::addRow("plain") << QByteArray("Hello") << u"Hello"_qs;
        QTest::addRow("CR LF is a line break") << QByteArray("a\r\nb\r\n") << u"a\nb\n"_qs;
        QTest::addRow("field terminators as pictures")
            << QByteArray("<ACTIVATE:Notepad\x01>\x02") << u"<ACTIVATE:Notepad\u2401>\u2402"_qs;
        QTest::addRow("lone CR and LF keep their own pictures")
            << QByteArray("a\rb\nc") << u"a\u240Db\u240Ac"_qs;
        QTest::addRow("tab stays a tab") << QByteArray("a\tb") << u"a\tb"_qs;
        QTest::addRow("Windows-1252 above 127")
            << QByteArray("\x80\xE9\x9F\xFF") << u"\u20AC\u00E9\u0178\u00FF"_qs;
        QTest::addRow("delete byte") << QByteArray("\x7F") << u"\u2421"_qs;
    }
    void bridge() {
        QFETCH(QByteArray, stored);
        QFETCH(QString, shown);
        const std::string bytes(stored.constData(), static_cast<std::size_t>(stored.size()));
        QCOMPARE(shownMacroText(bytes), shown);
        QCOMPARE(QByteArray::fromStdString(storedMacroText(shown)), stored);
        QVERIFY(storableMacroText(shown));
        QCOMPARE(storedLength(shown), stored.size());
    }

    void unstorableCharacters_data() {
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("first");
        QTest::addRow("CJK") << u"ab\u4E2D"_qs << 2;
        QTest::addRow("emoji (a surrogate pair)") << u"x\U0001F600"_qs << 1;
        QTest::addRow("lone surrogate") << QString(QChar(0xD800)) << 0;
        QTest::addRow("raw control character") << u"a\u0001"_qs << 1;
        QTest::addRow("picture of NUL") << u"\u2400"_qs << 0;
        QTest::addRow("all storable") << u"\u20AC\n\t\u2401"_qs << -1;
    }
    void unstorableCharacters() {
        QFETCH(QString, shown);
        QFETCH(int, first);
        QCOMPARE(firstUnstorableChar(shown), first);
    }

    void leadingStoredCharsNeverSplitsALineBreak() {
        const QString text = u"abcd\nef"_qs; // stored: 4 + 2 + 2 = 8
        QCOMPARE(leadingStoredChars(text, 8).toString(), text);
        QCOMPARE(leadingStoredChars(text, 6).toString(), u"abcd\n"_qs);
        QCOMPARE(leadingStoredChars(text, 5).toString(), u"abcd"_qs);
        QCOMPARE(leadingStoredChars(text, 0).toString(), QString());
    }

    void textForSave_data() {
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<bool>("truncated");
        QTest::addRow("tabs become tags") << u"a\tb\n"_qs << 5000 << QByteArray("a<TAB>b\r\n") << false;
        QTest::addRow("exactly at the limit") << u"abcde"_qs << 5 << QByteArray("abcde") << false;
        QTest::addRow("one over") << u"abcdef"_qs << 5 << QByteArray("abcde") << true;
        QTest::addRow("a tab that does not fit is left out whole")
            << u"abc\t"_qs << 5 << QByteArray("abc") << true;
        QTest::addRow("a line break that does not fit is left out whole")
            << u"abcd\n"_qs << 5 << QByteArray("abcd") << true;
    }
    void textForSave() {
        QFETCH(QString, shown);
        QFETCH(int, limit);
        QFETCH(QByteArray, stored);
        QFETCH(bool, truncated);
        const SavedMacroText saved = macroTextForSave(shown, limit);
        QCOMPARE(QByteArray::fromStdString(saved.stored), stored);
        QCOMPARE(saved.truncated, truncated);
    }

    void textFiles_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<bool>("replaced");
        QTest::addRow("UTF-8 with LF")
            << QByteArray("caf\xC3\xA9\n\xE2\x82\xAC\n") << QByteArray("caf\xE9\r\n\x80") << false;
        QTest::addRow("CR LF") << QByteArray("a\r\nb") << QByteArray("a\r\nb") << false;
        QTest::addRow("Windows-1252 file") << QByteArray("caf\xE9\r\n") << QByteArray("caf\xE9") << false;
        QTest::addRow("field terminator") << QByteArray("x\x01y") << QByteArray("x\x01y") << false;
        QTest::addRow("character with no byte") << QByteArray("a\xE4\xB8\xAD") << QByteArray("a?") << true;
    }
    void textFiles() {
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, stored);
        QFETCH(bool, replaced);
        bool wasReplaced = false;
        QCOMPARE(QByteArray::fromStdString(storedTextOfFile(file, wasReplaced)), stored);
        QCOMPARE(wasReplaced, replaced);
    }

    void exportedFileReadsBackAsItWas() {
        const std::string stored = "Line 1\r\n\x01\xE9\x80\r\n\r\n";
        bool replaced = true;
        QCOMPARE(storedTextOfFile(textFileOfStored(stored), replaced), stored);
        QVERIFY(!replaced);
    }

    void commandListIsSortedByName() {
        const auto listed = sortedCommands();
        QCOMPARE(listed.front().name, std::string_view("Activate/Launch"));
        QCOMPARE(listed.front().number, 7); // what a command does goes by its number, not its row
        QCOMPARE(listed.back().name, std::string_view("Web Site"));
        QVERIFY(
            std::is_sorted(listed.begin(), listed.end(),
                           [](const ListedCommand& a, const ListedCommand& b) { return a.name < b.name; }));
    }

    void commandSearch_data() {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("selected"); // empty: nothing is selected
        QTest::addRow("W selects Wait, before Web Site") << u"W"_qs << u"Wait"_qs;
        QTest::addRow("we selects Web Site") << u"we"_qs << u"Web Site"_qs;
        QTest::addRow("date selects Date, not Date/Time") << u"date"_qs << u"Date"_qs;
        QTest::addRow("date/ selects Date/Time") << u"date/"_qs << u"Date/Time"_qs;
        QTest::addRow("x matches nothing") << u"x"_qs << QString();
        QTest::addRow("empty selects nothing") << QString() << QString();
    }
    void commandSearch() {
        QFETCH(QString, search);
        QFETCH(QString, selected);
        const auto listed = sortedCommands();
        const std::optional<int> row = searchCommand(listed, search.toStdString());
        QCOMPARE(row.has_value(), !selected.isEmpty());
        if (row)
            QCOMPARE(QString::fromLatin1(listed[static_cast<std::size_t>(*row)].name), selected);
    }

    void miscKeysMatchWithoutRegardToCase() {
        QCOMPARE(miscKeyText("keypad ."), std::optional<std::string_view>("<KEYP.>"));
        QCOMPARE(miscKeyText("LEFT CONTROL"), std::optional<std::string_view>("<LCTRL>"));
        QVERIFY(!miscKeyText("Misc Keys"));
        QCOMPARE(EditorKeys[19].text, std::string_view("\x01", 1));
    }

    void printedPages_data() {
        QTest::addColumn<int>("lines");
        QTest::addColumn<QList<int>>("linesPerPage");
        // page 1100 high, margin 50, lines of 20, header 80: a page holds lines from 130 to below 1030.
        QTest::addRow("empty text, no page") << 0 << QList<int>{};
        QTest::addRow("one line") << 1 << QList<int>{1};
        QTest::addRow("exactly a page") << 45 << QList<int>{45};
        QTest::addRow("one more") << 46 << QList<int>{45, 1};
        QTest::addRow("three pages") << 100 << QList<int>{45, 45, 10};
    }
    void printedPages() {
        QFETCH(int, lines);
        QFETCH(QList<int>, linesPerPage);
        const PrintGeometry geometry{1100, 50, 20, 80};
        const std::vector<PlannedPage> pages = planMacroPages(lines, geometry);
        QList<int> counts;
        int next = 0;
        for (const PlannedPage& page : pages) {
            counts << static_cast<int>(page.lines.size());
            QCOMPARE(page.lines.front().y, 130);
            for (const PlannedLine& line : page.lines) {
                QCOMPARE(line.line, next++);
                QVERIFY(line.y + geometry.lineHeight <= 1100 - 50);
            }
            QVERIFY(page.pageNumberY >= 1030); // the page number stands below the last line
        }
        QCOMPARE(counts, linesPerPage);
    }
};

QTEST_GUILESS_MAIN(TestEditorText)
#include "tst_editor_text.moc"
