// The command tags the editor's dialogs write: values as typed in, the exact bytes or the refusal out.

#include "editor/tag_writers.h"

#include <QTest>

using namespace vx;

Q_DECLARE_METATYPE(std::string)

namespace {

// The tag bytes with chr(1) and chr(2) spelt out, so a failure shows where they went.
QString visible(const std::string& bytes) {
    // Builds the readable form one byte at a time; bytes other than chr(1) and chr(2) are appended
    // as Latin-1 characters.
    QString out;
    for (const char c : bytes) {
        if (c == '\x01')
            out += QStringLiteral("{1}");
        else if (c == '\x02')
            out += QStringLiteral("{2}");
        else
            out += QLatin1Char(c);
    }
    return out;
}

// A row's expectation: the tag, or "!" followed by the refusal.
void check(const TagResult& result, const QString& expected) {
    // A refusal must also leave the tag empty; an accepted result puts its refusal text into the
    // failure message.
    if (expected.startsWith(QLatin1Char('!'))) {
        QVERIFY2(result.refused(), qPrintable(QStringLiteral("accepted: ") + visible(result.tag)));
        QCOMPARE(QString::fromStdString(result.refusal), expected.mid(1));
        QVERIFY(result.tag.empty());
    } else {
        QVERIFY2(!result.refused(), result.refusal.c_str());
        QCOMPARE(visible(result.tag), expected);
    }
}

} // namespace

class TestTagWriters : public QObject {
    Q_OBJECT

private slots:
    void delay_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("decimal");
        QTest::addColumn<QString>("expected");
        // Every refused delay in this table gives the same message, whatever the reason.
        const QString range = QStringLiteral("!Value must be greater than zero and no larger than 60.");
        // Accepted delays are written as two integer digits, a point and two fraction digits, so 5
        // becomes 05.00.
        QTest::addRow("whole") << "5"
                               << "."
                               << "<DELAY:05.00>";
        QTest::addRow("half") << "0.5"
                              << "."
                              << "<DELAY:00.50>";
        // The expected 12.35 means rounding half up is done on the typed digits.
        QTest::addRow("rounds half up as written") << "12.345"
                                                   << "."
                                                   << "<DELAY:12.35>";
        QTest::addRow("largest") << "60"
                                 << "."
                                 << "<DELAY:60.00>";
        // The range is tested before rounding: 59.999 passes and rounds to 60.00, while 60.001
        // below is refused even though it would also round to 60.00.
        QTest::addRow("rounds to 60") << "59.999"
                                      << "."
                                      << "<DELAY:60.00>";
        // In the same way, 0.004 is above zero and so is accepted, even though it is then written
        // as 00.00.
        QTest::addRow("tiny passes before rounding") << "0.004"
                                                     << "."
                                                     << "<DELAY:00.00>";
        QTest::addRow("blanks trimmed") << "  7.1 "
                                        << "."
                                        << "<DELAY:07.10>";
        // The second column is the locale's decimal separator; a comma is accepted only when it is
        // that separator, while a point is accepted under either.
        QTest::addRow("locale comma") << "2,25"
                                      << ","
                                      << "<DELAY:02.25>";
        QTest::addRow("point under comma locale") << "2.25"
                                                  << ","
                                                  << "<DELAY:02.25>";
        QTest::addRow("leading point") << ".5"
                                       << "."
                                       << "<DELAY:00.50>";
        QTest::addRow("leading zeros") << "0000000005"
                                       << "."
                                       << "<DELAY:05.00>";
        QTest::addRow("above 60") << "60.001"
                                  << "." << range;
        QTest::addRow("zero") << "0"
                              << "." << range;
        QTest::addRow("zero with decimals") << "0.00"
                                            << "." << range;
        QTest::addRow("empty") << ""
                               << "." << range;
        QTest::addRow("letters") << "abc"
                                 << "." << range;
        QTest::addRow("negative") << "-1"
                                  << "." << range;
        // Only plain digits and one separator are accepted: a sign, an exponent, a second point or
        // a lone point is refused.
        QTest::addRow("exponent") << "1e1"
                                  << "." << range;
        QTest::addRow("two points") << "1.2.3"
                                    << "." << range;
        QTest::addRow("comma not the locale's") << "2,5"
                                                << "." << range;
        QTest::addRow("lone point") << "."
                                    << "." << range;
    }
    void delay() {
        QFETCH(QString, typed);
        QFETCH(QString, decimal);
        QFETCH(QString, expected);
        // writeDelay takes the separator as a string, so the one-character QString is passed
        // through unchanged.
        check(writeDelay(typed.toStdString(), decimal.toStdString()), expected);
    }

    void altKeypad_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        // One to three digits are zero-padded to three inside <ALT:...>; exactly four digits
        // switch to <ALT4:...> and keep a leading zero, so 0169 stays 0169.
        QTest::addRow("one digit") << "7"
                                   << "<ALT:007>";
        QTest::addRow("two digits") << "65"
                                    << "<ALT:065>";
        QTest::addRow("three digits") << "123"
                                      << "<ALT:123>";
        QTest::addRow("four digits") << "1234"
                                     << "<ALT4:1234>";
        QTest::addRow("leading zero kept") << "0169"
                                           << "<ALT4:0169>";
        QTest::addRow("letters") << "1a"
                                 << "!Value must be numeric.";
        QTest::addRow("sign") << "-1"
                              << "!Value must be numeric.";
        QTest::addRow("empty") << ""
                               << "!Value must be numeric.";
        // Five digits are refused with the same message as non-digits, so four digits is the upper
        // bound.
        QTest::addRow("five digits") << "12345"
                                     << "!Value must be numeric.";
    }
    void altKeypad() {
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        check(writeAltKeypad(typed.toStdString()), expected);
    }

    void pause_data() {
        QTest::addColumn<QString>("top");
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("keepFocus");
        QTest::addColumn<QString>("expected");
        // The pause tag holds top and left padded to three digits and separated by a comma, then
        // the trimmed message, chr(2), T or F for keepFocus, and a closing chr(1) before ">".
        QTest::addRow("message and focus") << "10"
                                           << "200"
                                           << "Check" << true << "<PAUSE2:010,200Check{2}T{1}>";
        QTest::addRow("empty at zero") << "0"
                                       << "0"
                                       << "" << false << "<PAUSE2:000,000{2}F{1}>";
        // Unlike the remark, the pause message may contain ">", because chr(2) and chr(1) mark
        // where it ends.
        QTest::addRow("message trimmed, > allowed") << "1"
                                                    << "2"
                                                    << "  a > b  " << false << "<PAUSE2:001,002a > b{2}F{1}>";
        QTest::addRow("bad top") << "x"
                                 << "0"
                                 << "" << false << "!Invalid Top Window Coordinate entered.  Please correct.";
        QTest::addRow("empty left") << "0"
                                    << ""
                                    << "" << false
                                    << "!Invalid Left Window Coordinate entered.  Please correct.";
        QTest::addRow("negative top")
            << "-1"
            << "0"
            << "" << false << "!Invalid Top Window Coordinate entered.  Please correct.";
        // Coordinates above three digits are refused, as are negative, non-numeric or empty ones,
        // each naming the field it came from.
        QTest::addRow("top too wide")
            << "1000"
            << "0"
            << "" << false << "!Invalid Top Window Coordinate entered.  Please correct.";
        // A chr(2) inside the message is refused, because it would stand where the tag's own
        // chr(2) separator goes.
        QTest::addRow("message ending early")
            << "0"
            << "0"
            << "a\x02T" << false << "!The message cannot hold a control character.  Please correct.";
    }
    void pause() {
        QFETCH(QString, top);
        QFETCH(QString, left);
        QFETCH(QString, message);
        QFETCH(bool, keepFocus);
        QFETCH(QString, expected);
        check(writePause(top.toStdString(), left.toStdString(), message.toStdString(), keepFocus), expected);
    }

    void repeat_data() {
        QTest::addColumn<int>("choice");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        // The choices are stored as ints in the data table and turned back into RepeatChoice in
        // repeat().
        const int start = int(RepeatChoice::Start), counter = int(RepeatChoice::Counter);
        // A start count is padded to four digits; zero, empty and non-numeric counts all give the
        // same refusal.
        QTest::addRow("count") << start << "12"
                               << "<REPEAT:0012>";
        QTest::addRow("largest count") << start << "9999"
                                       << "<REPEAT:9999>";
        QTest::addRow("count 0") << start << "0"
                                 << "!Value must be greater than zero.";
        QTest::addRow("count empty") << start << ""
                                     << "!Value must be greater than zero.";
        QTest::addRow("count letters") << start << "ab"
                                       << "!Value must be greater than zero.";
        // A counter writes one "I" per unit of width, for widths 1 to 4 only.
        QTest::addRow("width 1") << counter << "1"
                                 << "<I>";
        QTest::addRow("width 4") << counter << "4"
                                 << "<IIII>";
        QTest::addRow("width 5") << counter << "5"
                                 << "!Width must be between 1 and 4.";
        QTest::addRow("width 0") << counter << "0"
                                 << "!Width must be between 1 and 4.";
        // End ignores the typed text entirely, so even junk produces <ENDREP>.
        QTest::addRow("end ignores the box") << int(RepeatChoice::End) << "junk"
                                             << "<ENDREP>";
    }
    void repeat() {
        QFETCH(int, choice);
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        check(writeRepeat(RepeatChoice(choice), typed.toStdString()), expected);
    }

    void remarkAndSpeed_data() {
        QTest::addColumn<bool>("speed");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        // The remark is trimmed of surrounding blanks, and an empty remark still produces a tag.
        QTest::addRow("remark") << false << "  note this  "
                                << "<REM:note this>";
        QTest::addRow("empty remark") << false << ""
                                      << "<REM:>";
        // ">" is refused because it would close the tag early; "<" is accepted as it is.
        QTest::addRow("remark with >") << false << "a>b"
                                       << "!The comment cannot hold the character \">\".  Please correct.";
        QTest::addRow("remark with <") << false << "a<b"
                                       << "<REM:a<b>";
        // Speed is padded to four digits, and unlike the repeat count, zero is allowed.
        QTest::addRow("speed") << true << "50"
                               << "<SPKEY:0050>";
        QTest::addRow("speed 0") << true << "0"
                                 << "<SPKEY:0000>";
        QTest::addRow("speed negative") << true << "-5"
                                        << "!Value must be zero or greater.";
        QTest::addRow("speed empty") << true << ""
                                     << "!Value must be zero or greater.";
        QTest::addRow("speed letters") << true << "1x"
                                       << "!Value must be zero or greater.";
    }
    void remarkAndSpeed() {
        QFETCH(bool, speed);
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        // Remark and speed rows share one table and are told apart by the speed column.
        check(speed ? writeSpeed(typed.toStdString()) : writeRemark(typed.toStdString()), expected);
    }

    void symbolGrid() {
        // The four checked cells fit 128 + 8 × first + second, so the 16-by-8 grid covers symbols
        // 128 to 255, with cell (1, 0) giving 136 and cell (0, 1) giving 129.
        QCOMPARE(static_cast<std::uint8_t>(symbolOfCell(0, 0)), 128);
        QCOMPARE(static_cast<std::uint8_t>(symbolOfCell(1, 0)), 136);
        QCOMPARE(static_cast<std::uint8_t>(symbolOfCell(0, 1)), 129);
        QCOMPARE(static_cast<std::uint8_t>(symbolOfCell(15, 7)), 255);
    }
};

QTEST_GUILESS_MAIN(TestTagWriters)
#include "tst_tag_writers.moc"
