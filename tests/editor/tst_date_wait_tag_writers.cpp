// The date, time, date-time, wait, web and macro-run tags: exact bytes and refusals, and the date-time
// tag read back by playback's own reader in several locales.

#include "editor/date_wait_tag_writers.h"
#include "platform/text_codec.h"
#include "playback/date_time_picture.h"
#include "playback/dt_tag.h"
#include "playback/locale_date_reader.h"

#include <QTest>

using namespace vx;

namespace {

QString visible(const std::string& bytes) {
    QString out = fromCp1252(bytes);
    out.replace(QChar(1), QStringLiteral("{1}"));
    return out;
}

void check(const TagResult& result, const QString& expected) {
    if (expected.startsWith(u'!')) {
        QVERIFY2(result.refused(), qPrintable(visible(result.tag)));
        QCOMPARE(QString::fromStdString(result.refusal),
                 expected.mid(1) + QStringLiteral("\r\nPlease correct."));
    } else {
        QVERIFY2(!result.refused(), result.refusal.c_str());
        QCOMPARE(visible(result.tag), expected);
    }
}

const char* const kLocales[] = {"C",     "en_US", "en_GB", "de_DE", "fr_FR", "es_ES",
                                "it_IT", "nl_NL", "pt_BR", "sv_SE", "da_DK", "fi_FI"};

} // namespace

class TestDateWaitTagWriters : public QObject {
    Q_OBJECT

private slots:
    void dateOrTime() {
        QCOMPARE(writeDateOrTime(false, 4, false), std::string("<MM/DD/YYYY{Y}>"));
        QCOMPARE(writeDateOrTime(true, 19, true), std::string("<hh:mma{N}>"));
        QCOMPARE(writeDateOrTime(false, 40, true), std::string("<YYYYMMDD{N}>"));
        QCOMPARE(writeDateOrTime(false, 41, true), std::string());
        QCOMPARE(writeDateOrTime(true, 22, true), std::string());
        // A stored list position outside the table selects the first row.
        QCOMPARE(storedFormatRow(3, 40), 4);
        QCOMPARE(storedFormatRow(39, 40), 40);
        QCOMPARE(storedFormatRow(40, 40), 1);
        QCOMPARE(storedFormatRow(-1, 21), 1);
        QCOMPARE(storedFormatRow(1000, 21), 1);
    }

    void picture_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("picture");
        QTest::addRow("slashes of the locale") << "dd/MM/yyyy"
                                               << "en_GB"
                                               << "dd/mm/yyyy";
        QTest::addRow("minutes and marker") << "h:mm:ss AP"
                                            << "en_US"
                                            << "h:nn:ss AM/PM";
        QTest::addRow("lower-case marker") << "h:mm ap"
                                           << "en_US"
                                           << "h:nn am/pm";
        QTest::addRow("time zone left out") << "HH:mm:ss t"
                                            << "C"
                                            << "hh:nn:ss";
        QTest::addRow("bracketed time zone") << "H:mm:ss (t)"
                                             << "es_ES"
                                             << "h:nn:ss";
        QTest::addRow("quoted t kept") << "h 'at' mm"
                                       << "C"
                                       << "h \"at\" nn";
        QTest::addRow("quoted words") << "d 'de' MMMM 'de' yyyy"
                                      << "es_ES"
                                      << "d \"de\" mmmm \"de\" yyyy";
        QTest::addRow("dots copied") << "dd.MM.yy"
                                     << "de_DE"
                                     << "dd.mm.yy";
        QTest::addRow("slash not the locale's") << "yyyy/MM/dd"
                                                << "de_DE"
                                                << "yyyy\"/\"mm\"/\"dd";
        QTest::addRow("two quotes are one") << "h 'o''clock'"
                                            << "en_US"
                                            << "h \"o'clock\"";
        QTest::addRow("names") << "dddd, MMMM d, yyyy"
                               << "en_US"
                               << "dddd, mmmm d, yyyy";
    }
    void picture() {
        QFETCH(QString, format);
        QFETCH(QString, locale);
        QFETCH(QString, picture);
        QCOMPARE(pictureOfLocaleFormat(format, QLocale(locale)), picture);
    }

    // Each of the four regional formats the dialog offers types, as a picture, what the locale itself
    // shows for the same date and time.
    void picturesTypeWhatTheLocaleShows_data() {
        QTest::addColumn<QString>("locale");
        for (const char* name : kLocales)
            QTest::addRow("%s", name) << QString::fromLatin1(name);
    }
    void picturesTypeWhatTheLocaleShows() {
        QFETCH(QString, locale);
        const QLocale l(locale);
        const QDate date(1997, 3, 30);
        const QTime time(15, 4, 23);
        const QString formats[] = {l.dateFormat(QLocale::LongFormat), l.dateFormat(QLocale::ShortFormat),
                                   l.timeFormat(QLocale::LongFormat), l.timeFormat(QLocale::ShortFormat)};
        for (QString format : formats) {
            const std::string picture = toCp1252(pictureOfLocaleFormat(format, l));
            const QString shown = l.toString(QDateTime(date, time), withoutTimeZone(format));
            QCOMPARE(fromCp1252(FormatDateTimePicture(picture, date, time, l)), shown);
        }
    }

    // The specific date and time come back from playback's reader as they were picked, in every locale,
    // with four-digit years far from the present century too.
    void specificDateReadsBack_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QDate>("date");
        for (const char* name : kLocales) {
            QTest::addRow("%s leap day", name) << QString::fromLatin1(name) << QDate(2024, 2, 29);
            QTest::addRow("%s far past", name) << QString::fromLatin1(name) << QDate(1901, 12, 31);
        }
    }
    void specificDateReadsBack() {
        QFETCH(QString, locale);
        QFETCH(QDate, date);
        const QLocale l(locale);
        DateTimeValues values;
        values.format = "yyyy-mm-dd hh:nn:ss";
        values.choice = DateTimeChoice::Specific;
        values.date = date;
        values.time = QTime(15, 4, 23);
        const TagResult result = writeDateTime(values, l);
        QVERIFY(!result.refused());
        const DtTag tag = parseDtTag(result.tag);
        QVERIFY(tag.complete);
        QCOMPARE(tag.kind, 2);
        QCOMPARE(tag.length, result.tag.size());
        QCOMPARE(readTagDate(tag.date, l, 2026), std::optional<QDate>(date));
        QCOMPARE(readTagTime(tag.time, l), std::optional<QTime>(values.time));
    }

    void dateTime_data() {
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("choice");
        QTest::addColumn<QStringList>("adjust");
        QTest::addColumn<QString>("expected");
        const int current = int(DateTimeChoice::Current), adjust = int(DateTimeChoice::Adjust);
        const QStringList example{QStringLiteral("F7"), QStringLiteral("P1"), QStringLiteral("P0"),
                                  QStringLiteral("F30")};
        QTest::addRow("current") << " dd/mm/yyyy" << current << example << "<DT: dd/mm/yyyy{1}F:00:1:>";
        QTest::addRow("adjusted") << "dd/mm/yyyy" << adjust << example
                                  << "<DT:dd/mm/yyyy{1}F:00:3:{F00007}{P00001}{P00000}{F00030}>";
        QTest::addRow("largest") << "d" << adjust
                                 << QStringList{QStringLiteral("F99999"), QStringLiteral("P0"),
                                                QStringLiteral("P0"), QStringLiteral("P0")}
                                 << "<DT:d{1}F:00:3:{F99999}{P00000}{P00000}{P00000}>";
        QTest::addRow("no format") << "  " << current << example << "!You must specify a format.";
        QTest::addRow("> in a format is fine") << "h>m" << current << example << "<DT:h>m{1}F:00:1:>";
        QTest::addRow("no days") << "d" << adjust
                                 << QStringList{QStringLiteral("F"), QStringLiteral("P1"),
                                                QStringLiteral("P0"), QStringLiteral("F30")}
                                 << "!You must specify a day adjustment.";
        QTest::addRow("no months") << "d" << adjust
                                   << QStringList{QStringLiteral("F1"), QStringLiteral("P "),
                                                  QStringLiteral("P0"), QStringLiteral("F30")}
                                   << "!You must specify a month adjustment.";
        QTest::addRow("no hours") << "d" << adjust
                                  << QStringList{QStringLiteral("F1"), QStringLiteral("P1"),
                                                 QStringLiteral("P"), QStringLiteral("F30")}
                                  << "!You must specify an hour adjustment.";
        QTest::addRow("letters for minutes") << "d" << adjust
                                             << QStringList{QStringLiteral("F1"), QStringLiteral("P1"),
                                                            QStringLiteral("P1"), QStringLiteral("Fx")}
                                             << "!You must specify a minute adjustment.";
        QTest::addRow("adjustments ignored for current")
            << "d" << current
            << QStringList{QStringLiteral("F"), QStringLiteral("P"), QStringLiteral("P"), QStringLiteral("F")}
            << "<DT:d{1}F:00:1:>";
    }
    void dateTime() {
        QFETCH(QString, format);
        QFETCH(int, choice);
        QFETCH(QStringList, adjust);
        QFETCH(QString, expected);
        DateTimeValues values;
        values.format = format.toStdString();
        values.choice = DateTimeChoice(choice);
        for (int k = 0; k < 4; ++k) {
            values.future[k] = adjust[k].startsWith(u'F');
            values.adjust[k] = adjust[k].mid(1).toStdString();
        }
        check(writeDateTime(values, QLocale::c()), expected);
    }

    void wait_data() {
        QTest::addColumn<int>("choice");
        QTest::addColumn<QString>("text");        // title or URL
        QTest::addColumn<QStringList>("numbers"); // minutes, seconds, max minutes, max seconds
        QTest::addColumn<bool>("maximum");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("expected");
        const int appear = int(WaitChoice::Appear), lose = int(WaitChoice::LoseFocus),
                  time = int(WaitChoice::Time), web = int(WaitChoice::WebPage),
                  key = int(WaitChoice::KeyPress);
        const QStringList none{QString(), QString(), QString(), QString()};
        QTest::addRow("appear, 1:30")
            << appear << "Untitled - Notepad"
            << QStringList{QString(), QString(), QStringLiteral("1"), QStringLiteral("30")} << true << 0
            << "<WAITWIN2:1:30:Untitled - Notepad{1}>";
        QTest::addRow("lose focus, title as typed")
            << lose << " Mail: " << none << false << 0 << "<WAITWLF2:0:0: Mail: {1}>";
        QTest::addRow("no title") << appear << " " << none << false << 0
                                  << "!You must specify a window title.";
        QTest::addRow("play back") << int(WaitChoice::PlayBack) << "" << none << true << 0 << "<WAITPB>";
        QTest::addRow("time") << time << ""
                              << QStringList{QStringLiteral("2"), QStringLiteral("5"), QString(), QString()}
                              << false << 0 << "<WAITTIME:125>";
        QTest::addRow("time ignores the maximum")
            << time << "" << QStringList{QStringLiteral("0"), QStringLiteral("7"), QString(), QString()}
            << true << 0 << "<WAITTIME:7>";
        QTest::addRow("time, no minutes")
            << time << "" << none << false << 0 << "!No minutes were specified.";
        QTest::addRow("time, no seconds")
            << time << "" << QStringList{QStringLiteral("1"), QString(), QString(), QString()} << false << 0
            << "!No seconds were specified.";
        QTest::addRow("web, empty URL") << web << "  " << none << false << 0 << "<WAITWEB2:0:0:{1}>";
        QTest::addRow("web, URL trimmed")
            << web << " example.org/a>b " << none << false << 0 << "<WAITWEB2:0:0:example.org/a>b{1}>";
        QTest::addRow("key, indefinitely")
            << key << "" << none << false << kWaitKeyEnter << "<WAITKEY2:0:0:50>";
        QTest::addRow("key A for 5 s")
            << key << "" << QStringList{QString(), QString(), QStringLiteral("0"), QStringLiteral("5")}
            << true << 0 << "<WAITKEY2:0:5:0>";
        QTest::addRow("maximum without minutes")
            << key << "" << QStringList{QString(), QString(), QString(), QStringLiteral("5")} << true << 0
            << "!No minutes were specified.";
        QTest::addRow("maximum without seconds")
            << web << "" << QStringList{QString(), QString(), QStringLiteral("1"), QString()} << true << 0
            << "!No seconds were specified.";
        QTest::addRow("maximum of nothing")
            << appear << "T" << QStringList{QString(), QString(), QStringLiteral("0"), QStringLiteral("00")}
            << true << 0 << "!You must specify a maximum wait of at least one second.";
    }
    void wait() {
        QFETCH(int, choice);
        QFETCH(QString, text);
        QFETCH(QStringList, numbers);
        QFETCH(bool, maximum);
        QFETCH(int, key);
        QFETCH(QString, expected);
        WaitValues values;
        values.choice = WaitChoice(choice);
        values.title = values.url = text.toStdString();
        values.minutes = numbers[0].toStdString();
        values.seconds = numbers[1].toStdString();
        values.maximum = maximum;
        values.maxMinutes = numbers[2].toStdString();
        values.maxSeconds = numbers[3].toStdString();
        values.key = key;
        check(writeWait(values), expected);
    }

    // The box starts with "http://": a scheme alone names no web site, as an empty box does not.
    void webSite_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("expected");
        QTest::addRow("trimmed") << " example.org "
                                 << "<HTTP:example.org>";
        QTest::addRow("with its scheme") << "https://example.org/"
                                         << "<HTTP:https://example.org/>";
        QTest::addRow("empty") << "  "
                               << "!You must specify a website.";
        QTest::addRow("the box as it starts") << "http://"
                                              << "!You must specify a website.";
        QTest::addRow("another scheme alone, blanks around") << " HTTPS:// "
                                                             << "!You must specify a website.";
        QTest::addRow("a file address") << "file:///home/me/page.html"
                                        << "<HTTP:file:///home/me/page.html>";
        QTest::addRow("a closing bracket") << "a>b"
                                           << "!The web address cannot hold the character \">\".";
    }
    void webSite() {
        QFETCH(QString, address);
        QFETCH(QString, expected);
        check(writeWebSite(address.toStdString()), expected);
    }

    void macroRun() {
        check(writeMacroRun("Sign off"), QStringLiteral("<MACRUN2:Sign off{1}>"));
        check(writeMacroRun("a>b "), QStringLiteral("<MACRUN2:a>b {1}>"));
        check(writeMacroRun(" "), QStringLiteral("!You must select a hotkey name."));
        check(writeMacroRun("a\x01"), QStringLiteral("!The nickname cannot hold a control character."));
    }

    void favorites_data() {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<QString>("address");
        QTest::addRow("url file")
            << QByteArray("[DEFAULT]\r\nBASEURL=x\r\n[InternetShortcut]\r\nURL=https://a.example/\r\n")
            << "https://a.example/";
        QTest::addRow("no scheme") << QByteArray("[InternetShortcut]\nURL=www.example.org\n")
                                   << "http://www.example.org";
        QTest::addRow("// anywhere") << QByteArray("[InternetShortcut]\nURL=ftp://files\n") << "ftp://files";
        QTest::addRow("case of names")
            << QByteArray("[internetshortcut]\nurl = example.org\n") << "http://example.org";
        QTest::addRow("desktop link")
            << QByteArray("[Desktop Entry]\nType=Link\nName=Docs\nURL=https://docs.example\n")
            << "https://docs.example";
        QTest::addRow("other section") << QByteArray("[Other]\nURL=https://wrong\n") << "http://";
        QTest::addRow("empty file") << QByteArray() << "http://";
    }
    void favorites() {
        QFETCH(QByteArray, contents);
        QFETCH(QString, address);
        QCOMPARE(QString::fromStdString(favoriteAddress(contents.toStdString())), address);
    }
};

QTEST_GUILESS_MAIN(TestDateWaitTagWriters)
#include "tst_date_wait_tag_writers.moc"
