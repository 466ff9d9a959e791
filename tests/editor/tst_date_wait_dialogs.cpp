// The date, time, wait, web and macro-run dialogs driven through their controls: what they show, what
// OK writes and keeps in the settings, the refusals, and the favourites browser on a real folder.

#include "editor/command_dialogs.h"
#include "editor/date_or_time.h"
#include "editor/frm_date_time.h"
#include "editor/frm_favorites.h"
#include "editor/frm_mac_run.h"
#include "editor/frm_wait.h"
#include "editor/frm_web_site.h"
#include "store/config_rec.h"
#include "store/hook_share.h"
#include "tests/editor/dialog_driver.h"
#include "tests/support/scripted_message_boxes.h"
#include "tests/support/scripted_yes_no.h"
#include "tests/support/temp_registry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimeEdit>
#include <QTreeView>

using namespace vx;
using namespace vx::test;

namespace {

void clickOK(QWidget& dialog) {
    child<QPushButton>(dialog, "btnOK")->click();
}

QString visible(const std::string& bytes) {
    QString out = QString::fromLatin1(bytes);
    out.replace(QChar(1), QStringLiteral("{1}"));
    return out;
}

void writeFile(const QString& path, const QByteArray& contents) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(contents);
}

} // namespace

class TestDateWaitDialogs : public QObject {
    Q_OBJECT

private slots:
    void init() { boxes = std::make_unique<ScriptedMessageBoxes>(); }
    void cleanup() { boxes.reset(); }

    // The list shows every format with its example, starts on the stored choice, and OK stores the new
    // one.
    void dateFormats() {
        ConfigRec config;
        config.LastDateFormat = 3;
        config.SuppressZerosInDate = false;
        TDateOrTime d(TDateOrTime::DateMode, config);
        d.show();
        auto* list = child<QListWidget>(d, "lstFormats");
        QCOMPARE(d.windowTitle(), QStringLiteral("Date"));
        QCOMPARE(list->count(), 40);
        QCOMPARE(list->currentRow(), 3);
        QCOMPARE(list->item(0)->text(), QStringLiteral("MM/DD/YY"));
        QCOMPARE(list->item(0)->data(Qt::UserRole).toString(), QStringLiteral("03/30/97"));
        QCOMPARE(list->item(31)->data(Qt::UserRole).toString(), QStringLiteral("March 30, 97"));
        QVERIFY(!child<QCheckBox>(d, "cbxNoZeros")->isChecked());
        list->setCurrentRow(18);
        child<QCheckBox>(d, "cbxNoZeros")->setChecked(true);
        clickOK(d);
        QCOMPARE(d.Result(), std::string("<MMM YYYY{N}>"));
        QCOMPARE(config.LastDateFormat, 18);
        QVERIFY(config.SuppressZerosInDate);
        QCOMPARE(config.LastTimeFormat, 0);
    }

    void timeFormats() {
        ConfigRec config;
        config.LastTimeFormat = 21; // outside the table: the first row
        TDateOrTime d(TDateOrTime::TimeMode, config);
        d.show();
        auto* list = child<QListWidget>(d, "lstFormats");
        QCOMPARE(d.windowTitle(), QStringLiteral("Time"));
        QCOMPARE(list->count(), 21);
        QCOMPARE(list->currentRow(), 0);
        QCOMPARE(list->item(6)->data(Qt::UserRole).toString(), QStringLiteral("3:04 pm"));
        QCOMPARE(list->item(20)->data(Qt::UserRole).toString(), QStringLiteral("3,04p"));
        list->setCurrentRow(18);
        clickOK(d);
        QCOMPARE(d.Result(), std::string("<hh:mma{N}>")); // leading zeros suppressed by default
        QCOMPARE(config.LastTimeFormat, 18);

        // Cancel keeps the settings as they were.
        TDateOrTime again(TDateOrTime::TimeMode, config);
        again.show();
        child<QListWidget>(again, "lstFormats")->setCurrentRow(2);
        child<QPushButton>(again, "btnCancel")->click();
        QVERIFY(again.Result().empty());
        QCOMPARE(config.LastTimeFormat, 18);
    }

    // The examples show what the format types with the box as it stands, as the box is ticked and
    // cleared: 30 March 1997, 15:04:23.
    void examplesFollowTheLeadingZerosBox_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("withZeros");
        QTest::addColumn<QString>("withoutZeros");
        QTest::addRow("date MM/DD/YY") << int(TDateOrTime::DateMode) << 0 << "03/30/97"
                                       << "3/30/97";
        QTest::addRow("date DD.MM.YYYY") << int(TDateOrTime::DateMode) << 11 << "30.03.1997"
                                         << "30.3.1997";
        QTest::addRow("time hh:mm am") << int(TDateOrTime::TimeMode) << 6 << "03:04 pm"
                                       << "3:04 pm";
        QTest::addRow("time hh:mma") << int(TDateOrTime::TimeMode) << 18 << "03:04p"
                                     << "3:04p";
        QTest::addRow("24-hour time") << int(TDateOrTime::TimeMode) << 0 << "15:04"
                                      << "15:04";
    }
    void examplesFollowTheLeadingZerosBox() {
        QFETCH(int, mode);
        QFETCH(int, row);
        QFETCH(QString, withZeros);
        QFETCH(QString, withoutZeros);
        for (const bool suppressed : {true, false}) {
            ConfigRec config;
            config.SuppressZerosInDate = config.SuppressZerosInTime = suppressed;
            TDateOrTime d(mode, config);
            d.show();
            auto* list = child<QListWidget>(d, "lstFormats");
            auto* noZeros = child<QCheckBox>(d, "cbxNoZeros");
            QCOMPARE(noZeros->isChecked(), suppressed);
            QCOMPARE(list->item(row)->data(Qt::UserRole).toString(), suppressed ? withoutZeros : withZeros);
            noZeros->setChecked(!suppressed);
            QCOMPARE(list->item(row)->data(Qt::UserRole).toString(), suppressed ? withZeros : withoutZeros);
        }
    }

    // The favourites browser says where favourites come from, and how one gets there while it has none.
    void favoritesSayWhereTheyComeFrom_data() {
        QTest::addColumn<QString>("shortcut");
        QTest::addColumn<bool>("noneYet");
        QTest::addRow("an empty folder") << QString() << true;
        QTest::addRow("a folder with other files only") << u"notes.txt"_qs << true;
        QTest::addRow("a web link") << u"News/Daily.url"_qs << false;
        QTest::addRow("a desktop link") << u"Docs.desktop"_qs << false;
    }
    void favoritesSayWhereTheyComeFrom() {
        QFETCH(QString, shortcut);
        QFETCH(bool, noneYet);
        QTemporaryDir root;
        if (!shortcut.isEmpty()) {
            QVERIFY(QDir(root.path()).mkpath(QFileInfo(shortcut).path()));
            writeFile(root.filePath(shortcut), "[InternetShortcut]\nURL=https://example.org/\n");
        }
        TfrmFavorites f(nullptr, root.path());
        f.show();
        auto* note = child<QLabel>(f, "lblFavoritesNote");
        QVERIFY(note->isVisible());
        QVERIFY2(note->text().contains(root.path()), qPrintable(note->text()));
        QVERIFY2(note->text().contains(u".url or .desktop"_qs), qPrintable(note->text()));
        QCOMPARE(note->text().startsWith(u"No favourites yet."_qs), noneYet);
        QCOMPARE(note->text().contains(u"Drag a link from your browser"_qs), noneYet);
    }

    void dateTimeChoices() {
        TfrmDateTime d(nullptr, QLocale(QStringLiteral("en_GB")));
        d.show();
        auto* format = child<QComboBox>(d, "cbxFormat");
        QCOMPARE(format->count(), 4);
        QCOMPARE(format->itemText(1), QStringLiteral("dd/mm/yyyy"));
        QCOMPARE(format->itemText(3), QStringLiteral("hh:nn"));
        QVERIFY(child<QRadioButton>(d, "rbtnCurrent")->isChecked());
        QCOMPARE(child<QDateEdit>(d, "dtpDate")->date(), QDate::currentDate());
        QCOMPARE(child<QTimeEdit>(d, "dtpTime")->time(), QTime(0, 0));
        QVERIFY(!child<QDateEdit>(d, "dtpDate")->isEnabled() && !child<QLineEdit>(d, "edtDays")->isEnabled());

        child<QRadioButton>(d, "rbtnAdjust")->click();
        QVERIFY(!child<QDateEdit>(d, "dtpDate")->isEnabled() && child<QLineEdit>(d, "edtDays")->isEnabled());
        QCOMPARE(child<QComboBox>(d, "cbxDays")->currentText(), QStringLiteral("Past"));
        format->setCurrentIndex(1);
        child<QLineEdit>(d, "edtDays")->clear();
        clickOK(d);
        QCOMPARE(boxes->shown().at(0).text,
                 std::string("You must specify a day adjustment.\r\nPlease correct."));
        QCOMPARE(boxes->shown().at(0).flags & mb::IconMask, mb::IconError);
        QVERIFY(d.isVisible());

        child<QLineEdit>(d, "edtDays")->setText(QStringLiteral("7"));
        child<QComboBox>(d, "cbxDays")->setCurrentIndex(1);
        child<QLineEdit>(d, "edtMonths")->setText(QStringLiteral("1"));
        child<QLineEdit>(d, "edtMinutes")->setText(QStringLiteral("30"));
        child<QComboBox>(d, "cbxMinutes")->setCurrentIndex(1);
        clickOK(d);
        QCOMPARE(visible(d.Result()),
                 QStringLiteral("<DT:dd/mm/yyyy{1}F:00:3:{F00007}{P00001}{P00000}{F00030}>"));
    }

    void dateTimeSpecificAndBadFormats() {
        TfrmDateTime d(nullptr, QLocale(QStringLiteral("de_DE")));
        d.show();
        child<QRadioButton>(d, "rbtnSpecific")->click();
        QVERIFY(child<QDateEdit>(d, "dtpDate")->isEnabled() && !child<QLineEdit>(d, "edtDays")->isEnabled());
        child<QDateEdit>(d, "dtpDate")->setDate(QDate(2024, 2, 29));
        child<QTimeEdit>(d, "dtpTime")->setTime(QTime(8, 5, 9));
        auto* format = child<QComboBox>(d, "cbxFormat");
        format->setEditText(QStringLiteral("   "));
        clickOK(d);
        QCOMPARE(boxes->shown().at(0).text, std::string("You must specify a format.\r\nPlease correct."));
        format->setEditText(QStringLiteral("yyyy\u5e74"));
        clickOK(d);
        QCOMPARE(
            boxes->shown().at(1).text,
            std::string("The format holds a character that Vexaro cannot type (U+5E74).\r\nPlease correct."));
        format->setEditText(QStringLiteral("dd.mm.yyyy hh:nn:ss"));
        clickOK(d);
        QCOMPARE(visible(d.Result()),
                 QStringLiteral("<DT:dd.mm.yyyy hh:nn:ss{1}F:00:2:29.02.2024{1}08:05:09>"));
    }

    // Each choice shows only the boxes it needs; the form's height follows.
    void waitShowsWhatTheChoiceNeeds_data() {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QStringList>("shown");
        QTest::addRow("appear") << "rbtnAppear"
                                << QStringList{QStringLiteral("pnlTitle"), QStringLiteral("grpMaximum")};
        QTest::addRow("lose focus") << "rbtnLoseFocus"
                                    << QStringList{QStringLiteral("pnlTitle"), QStringLiteral("grpMaximum")};
        QTest::addRow("play back") << "rbtnPlayBack" << QStringList{};
        QTest::addRow("time") << "rbtnTime" << QStringList{QStringLiteral("pnlTime")};
        QTest::addRow("web") << "rbtnWebPage"
                             << QStringList{QStringLiteral("pnlURL"), QStringLiteral("grpMaximum")};
        QTest::addRow("key") << "rbtnKeyPress"
                             << QStringList{QStringLiteral("pnlKey"), QStringLiteral("grpMaximum")};
    }
    void waitShowsWhatTheChoiceNeeds() {
        QFETCH(QString, choice);
        QFETCH(QStringList, shown);
        TfrmWait d;
        d.show();
        child<QRadioButton>(d, choice.toLatin1().constData())->click();
        for (const char* panel : {"pnlTitle", "pnlURL", "pnlTime", "pnlKey", "grpMaximum"})
            QCOMPARE(child<QWidget>(d, panel)->isVisible(), shown.contains(QString::fromLatin1(panel)));
        QApplication::processEvents();
        QCOMPARE(d.height(), d.sizeHint().height());
    }

    void waitValues() {
        TfrmWait d;
        d.show();
        auto* maxMinutes = child<QLineEdit>(d, "edtMaxMinutes");
        QVERIFY(!maxMinutes->isEnabled());
        child<QRadioButton>(d, "rbtnMaximum")->click();
        QVERIFY(maxMinutes->isEnabled());
        QTest::keyClicks(maxMinutes, QStringLiteral("1x"));
        QCOMPARE(maxMinutes->text(), QStringLiteral("1"));
        child<QLineEdit>(d, "edtMaxSeconds")->setText(QStringLiteral("30"));
        child<QLineEdit>(d, "edtTitle")->setText(QStringLiteral("Untitled - Notepad"));
        clickOK(d);
        QCOMPARE(visible(d.Result()), QStringLiteral("<WAITWIN2:1:30:Untitled - Notepad{1}>"));

        // The time wait ignores the maximum group, even chosen with empty boxes.
        TfrmWait time;
        time.show();
        child<QRadioButton>(time, "rbtnMaximum")->click();
        child<QRadioButton>(time, "rbtnTime")->click();
        clickOK(time);
        QCOMPARE(boxes->shown().at(0).text, std::string("No minutes were specified.\r\nPlease correct."));
        child<QLineEdit>(time, "edtMinutes")->setText(QStringLiteral("2"));
        child<QLineEdit>(time, "edtSeconds")->setText(QStringLiteral("5"));
        clickOK(time);
        QCOMPARE(time.Result(), std::string("<WAITTIME:125>"));

        TfrmWait key;
        key.show();
        child<QRadioButton>(key, "rbtnKeyPress")->click();
        QCOMPARE(child<QComboBox>(key, "cbxKey")->count(), 55);
        QCOMPARE(child<QComboBox>(key, "cbxKey")->currentText(), QStringLiteral("ENTER"));
        clickOK(key);
        QCOMPARE(key.Result(), std::string("<WAITKEY2:0:0:50>"));
    }

    // The favourites tree: OK only on an internet shortcut or desktop link, and the address it holds.
    void favorites() {
        QTemporaryDir dir;
        QDir(dir.path()).mkpath(QStringLiteral("News"));
        writeFile(dir.filePath(QStringLiteral("Example.URL")),
                  "[InternetShortcut]\r\nURL=www.example.org\r\n");
        writeFile(dir.filePath(QStringLiteral("News/Daily.desktop")),
                  "[Desktop Entry]\nType=Link\nURL=https://news.example/today\n");
        writeFile(dir.filePath(QStringLiteral("notes.txt")), "URL=http://no");
        TfrmFavorites d(nullptr, dir.path());
        d.show();
        auto* tree = child<QTreeView>(d, "tvwFavorites");
        auto* ok = child<QPushButton>(d, "btnOK");
        QTRY_VERIFY(d.model()->index(dir.filePath(QStringLiteral("notes.txt"))).isValid());
        QVERIFY(!ok->isEnabled());
        tree->setCurrentIndex(d.model()->index(dir.filePath(QStringLiteral("notes.txt"))));
        QVERIFY(!ok->isEnabled());
        tree->setCurrentIndex(d.model()->index(dir.filePath(QStringLiteral("News"))));
        QVERIFY(!ok->isEnabled());
        tree->setCurrentIndex(d.model()->index(dir.filePath(QStringLiteral("Example.URL"))));
        QVERIFY(ok->isEnabled());
        ok->click();
        QCOMPARE(d.Address(), std::string("http://www.example.org"));

        TfrmFavorites link(nullptr, dir.path());
        link.show();
        link.model()->fetchMore(link.model()->index(dir.filePath(QStringLiteral("News"))));
        QTRY_VERIFY(link.model()->index(dir.filePath(QStringLiteral("News/Daily.desktop"))).isValid());
        child<QTreeView>(link, "tvwFavorites")
            ->setCurrentIndex(link.model()->index(dir.filePath(QStringLiteral("News/Daily.desktop"))));
        clickOK(link);
        QCOMPARE(link.Address(), std::string("https://news.example/today"));
    }

    void webSite() {
        QTemporaryDir home;
        QDir(home.path()).mkpath(QStringLiteral("Favorites"));
        writeFile(home.filePath(QStringLiteral("Favorites/Docs.url")),
                  "[InternetShortcut]\nURL=https://docs/\n");
        const QByteArray savedHome = qgetenv("HOME");
        qputenv("HOME", home.path().toLocal8Bit());
        QCOMPARE(favoritesFolder(), home.filePath(QStringLiteral("Favorites")));

        TfrmWebSite d;
        d.show();
        auto* address = child<QLineEdit>(d, "edtWebSite");
        QCOMPARE(address->text(), QStringLiteral("http://"));
        // OK on the box as it starts, and on an empty one, is refused.
        clickOK(d);
        QCOMPARE(boxes->shown().at(0).text, std::string("You must specify a website.\r\nPlease correct."));
        QVERIFY(d.isVisible());
        address->setText(QStringLiteral("  "));
        clickOK(d);
        QCOMPARE(boxes->shown().at(1).text, std::string("You must specify a website.\r\nPlease correct."));
        whenModal([&](QDialog& favorites) {
            auto& f = static_cast<TfrmFavorites&>(favorites);
            const QString file = home.filePath(QStringLiteral("Favorites/Docs.url"));
            QTRY_VERIFY(f.model()->index(file).isValid());
            child<QTreeView>(f, "tvwFavorites")->setCurrentIndex(f.model()->index(file));
            clickOK(f);
        });
        child<QPushButton>(d, "btnFavorites")->click();
        qputenv("HOME", savedHome);
        QCOMPARE(address->text(), QStringLiteral("https://docs/"));
        clickOK(d);
        QCOMPARE(d.Result(), std::string("<HTTP:https://docs/>"));
    }

    // The nicknames of the macros in use, sorted; a notice when some have none, which "Do not ask me
    // this again" turns off for good.
    void macroRun() {
        TempRegistry registry;
        ScriptedYesNo yesNo;
        ConfigRec config;
        auto share = std::make_unique<HookShare>();
        share->MacroCount = 5;
        config.Nickname[0] = "Zeta";
        config.Nickname[1] = "  "; // no nickname
        config.Nickname[2] = "Alpha";
        share->InRecycleBin[3] = 1;
        config.Nickname[3] = "Beta";
        config.Nickname[4] = "Gamma";
        share->DeletedForGood[5] = 1;
        config.Nickname[5] = "Beyond the count";

        yesNo.setNextAnswer(IDYES, true);
        TfrmMacRun d(config, *share);
        QCOMPARE(yesNo.shown().size(), std::size_t(1));
        QCOMPARE(yesNo.shown()[0].caption, std::string("Vexaro"));
        QVERIFY(yesNo.shown()[0].okBox);
        QVERIFY(yesNo.shown()[0].message.starts_with("One or more macros do not have nicknames"));
        QVERIFY(!config.AskMacroNickname);
        d.show();
        auto* list = child<QListWidget>(d, "lstNicknames");
        QStringList names;
        for (int i = 0; i < list->count(); ++i)
            names << list->item(i)->text();
        QCOMPARE(names, (QStringList{QStringLiteral("Beta"), QStringLiteral("Zeta")}));
        clickOK(d);
        QCOMPARE(boxes->shown().at(0).text, std::string("You must select a hotkey name.\r\nPlease correct."));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
        QCOMPARE(child<QLineEdit>(d, "edtNickname")->text(), QStringLiteral("Zeta"));
        clickOK(d);
        QCOMPARE(visible(d.Result()), QStringLiteral("<MACRUN2:Zeta{1}>"));

        // Turned off: no notice the next time; a name not in the list is accepted.
        TfrmMacRun again(config, *share);
        QCOMPARE(yesNo.shown().size(), std::size_t(1));
        again.show();
        child<QLineEdit>(again, "edtNickname")->setText(QStringLiteral("Elsewhere"));
        clickOK(again);
        QCOMPARE(visible(again.Result()), QStringLiteral("<MACRUN2:Elsewhere{1}>"));

        // No macros at all: an empty list and no notice.
        config.AskMacroNickname = true;
        auto empty = std::make_unique<HookShare>();
        TfrmMacRun none(config, *empty);
        QCOMPARE(yesNo.shown().size(), std::size_t(1));
        QCOMPARE(child<QListWidget>(none, "lstNicknames")->count(), 0);
    }

    void timeCommandOpensTimeMode() {
        ConfigRec config;
        auto share = std::make_unique<HookShare>();
        whenModal([](QDialog& d) {
            QCOMPARE(d.windowTitle(), QStringLiteral("Time"));
            clickOK(d);
        });
        QCOMPARE(runCommandDialog(CmdTime, nullptr, {config, *share}), std::string("<hh:mm{N}>"));
    }

private:
    std::unique_ptr<ScriptedMessageBoxes> boxes;
};

QTEST_MAIN(TestDateWaitDialogs)
#include "tst_date_wait_dialogs.moc"
