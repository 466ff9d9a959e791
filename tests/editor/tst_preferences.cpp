// The preferences dialog on the simulated desktop with offscreen Qt: every setting goes through the
// dialog into the registry store and comes back, the rules between its controls, the refused equal keys,
// the per-page defaults, the start at log-in and the help of each page.

#include "editor/options_form.h"
#include "platform/registry.h"
#include "platform/sim/sim_desktop.h"
#include "store/guide.h"
#include "store/help_topic.h"
#include "store/settings.h"
#include "store/startup_entry.h"
#include "tests/editor/dialog_driver.h"
#include "tests/support/files.h"
#include "tests/support/recording_help.h"
#include "tests/support/scripted_file_dialogs.h"
#include "tests/support/scripted_message_boxes.h"
#include "tests/support/temp_registry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <limits>

using namespace vx;
using test::child;

namespace {

// A user's choice in a list: the change signal comes as it does from the mouse.
void choose(QComboBox* list, int index) {
    list->setCurrentIndex(index);
    emit list->activated(index);
}

const char* const kKeyButtons[] = {"rbtnKeyNone",       "rbtnKeyCtrlUp",  "rbtnKeyCtrlPgUp",
                                   "rbtnKeyCtrlPgDn",   "rbtnKeyAltLeft", "rbtnKeyAltRight",
                                   "rbtnKeyCtrlRMouse", "rbtnTrayOnly"};

} // namespace

class TestPreferences : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TempRegistry> registry;
    std::unique_ptr<test::ScriptedMessageBoxes> boxes;
    std::unique_ptr<QTemporaryDir> home;
    ConfigRec config;
    int applied = 0;

    std::unique_ptr<TfrmOptions> open() {
        auto dialog = std::make_unique<TfrmOptions>(config, [this] { ++applied; });
        dialog->show();
        return dialog;
    }
    static void showPage(TfrmOptions& dialog, int page) {
        child<QListWidget>(dialog, "lbxOptions")->setCurrentRow(page);
    }
    static bool checked(const TfrmOptions& d, const char* name) {
        return child<QAbstractButton>(d, name)->isChecked();
    }
    static bool enabled(const TfrmOptions& d, const char* name) {
        return child<QWidget>(d, name)->isEnabled();
    }
    static void click(TfrmOptions& d, const char* name) { child<QAbstractButton>(d, name)->click(); }
    static void setText(TfrmOptions& d, const char* name, const QString& text) {
        child<QLineEdit>(d, name)->setText(text);
    }
    static QString text(const TfrmOptions& d, const char* name) { return child<QLineEdit>(d, name)->text(); }

private slots:
    void init() {
        sim::desktop().reset();
        registry = std::make_unique<test::TempRegistry>();
        boxes = std::make_unique<test::ScriptedMessageBoxes>();
        home = std::make_unique<QTemporaryDir>();
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home->filePath(u"config"_qs)));
        qputenv("XDG_CONFIG_DIRS", QFile::encodeName(home->filePath(u"xdg"_qs)));
        config = ConfigRec{};
        LoadSettings(config);
        applied = 0;
    }
    void cleanup() {
        boxes.reset();
        registry.reset();
        home.reset();
    }

    // Every control set away from its setting, saved, then the settings loaded anew from the store and
    // shown by a new dialog.
    void everySettingGoesThroughTheStoreAndBack() {
        {
            auto d = open();
            click(*d, "cbxSysTray"); // on by default
            click(*d, "cbxCloseHide");
            click(*d, "rbtnKeyAltLeft");
            click(*d, "cbxShowCats");
            click(*d, "cbxShowActions");
            click(*d, "cbxDate");
            click(*d, "cbxAskAssoc");
            click(*d, "cbxWarnNick");
            click(*d, "cbxAllUsersSame");
            choose(child<QComboBox>(*d, "cmbxBreak"), 3);
            choose(child<QComboBox>(*d, "cmbxPause"), 2);
            click(*d, "cbxHighSpeed");
            setText(*d, "edtTextDelay", u"2500"_qs);
            click(*d, "cbxFileLock");
            click(*d, "cbxAutoUpdate");
            click(*d, "cbxAutoUpdate");
            setText(*d, "edtSyncMin", u"25"_qs);
            click(*d, "rbtnWaveFile");
            setText(*d, "edtWAVFile", u"/sounds/Gong \u00e9.wav"_qs);
            click(*d, "cbxWait");
            setText(*d, "edtCheckTime", u"45"_qs);
            click(*d, "cbxScreenSaver");
            click(*d, "cbxShowEditor"); // off: the guide's box is free
            click(*d, "cbxQStart");
            click(*d, "cbxTextDelay"); // last: its field stays filled
            click(*d, "btnOK");
            QCOMPARE(d->result(), int(QDialog::Accepted));
            QCOMPARE(boxes->shown().size(), std::size_t(0));
        }
        QCOMPARE(applied, 1);
        ConfigRec stored;
        LoadSettings(stored);
        QCOMPARE(stored.UseTray, false);
        QCOMPARE(stored.UseClose, false);
        QCOMPARE(stored.ProgramHotKey, std::uint16_t(4));
        QCOMPARE(stored.ShowCategories, false);
        QCOMPARE(stored.ShowActions, false);
        QCOMPARE(stored.ShowDate, true);
        QCOMPARE(stored.AskFileAssociation, false);
        QCOMPARE(stored.AskMacroNickname, false);
        QCOMPARE(stored.AllUsersSame, false);
        QCOMPARE(stored.AbortKey, 3);
        QCOMPARE(stored.PauseKey, 2);
        QCOMPARE(stored.UseTextDelay, false);
        QCOMPARE(stored.TextDelay, 2500);
        QCOMPARE(stored.HighSpeedTimer, false);
        QCOMPARE(stored.NetworkMode, true);
        QCOMPARE(stored.AutoSync, true);
        QCOMPARE(stored.SyncMinutes, std::uint16_t(25));
        QCOMPARE(stored.UseWaveFile, true);
        QCOMPARE(QFile::decodeName(QByteArray::fromStdString(stored.WaveFile)),
                 u"/sounds/Gong \u00e9.wav"_qs);
        QCOMPARE(stored.WaveFileWait, true);
        QCOMPARE(stored.TimerSeconds, std::uint16_t(45));
        QCOMPARE(stored.DisableScreenSaver, false);
        QCOMPARE(stored.ShowEditor, false);
        QCOMPARE(LoadShowGuide(kGuideProduct), true);

        config = stored;
        auto again = open();
        QVERIFY(checked(*again, "rbtnKeyAltLeft"));
        QVERIFY(!checked(*again, "cbxSysTray"));
        QCOMPARE(child<QComboBox>(*again, "cmbxBreak")->currentIndex(), 3);
        QCOMPARE(text(*again, "edtTextDelay"), u"2500"_qs);
        QVERIFY(!enabled(*again, "edtTextDelay"));
        QCOMPARE(text(*again, "edtSyncMin"), u"25"_qs);
        QVERIFY(enabled(*again, "edtSyncMin"));
        QCOMPARE(text(*again, "edtWAVFile"), u"/sounds/Gong \u00e9.wav"_qs);
        QVERIFY(enabled(*again, "btnTest"));
        QVERIFY(checked(*again, "cbxQStart"));
        QVERIFY(!checked(*again, "cbxShowEditor"));
    }

    void theActivationKeyShowsAsItsButton_data() {
        QTest::addColumn<int>("value");
        QTest::addColumn<bool>("useTray");
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("trayChecked");
        QTest::addRow("none") << 0 << false << u"rbtnKeyNone"_qs << false;
        QTest::addRow("Ctrl+Up") << 1 << false << u"rbtnKeyCtrlUp"_qs << false;
        QTest::addRow("Ctrl+right mouse") << 6 << true << u"rbtnKeyCtrlRMouse"_qs << true;
        QTest::addRow("icon only checks the tray") << 7 << false << u"rbtnTrayOnly"_qs << true;
        QTest::addRow("unknown") << 12 << false << u"rbtnKeyCtrlUp"_qs << false;
    }
    void theActivationKeyShowsAsItsButton() {
        QFETCH(int, value);
        QFETCH(bool, useTray);
        QFETCH(QString, button);
        QFETCH(bool, trayChecked);
        config.ProgramHotKey = static_cast<std::uint16_t>(value);
        config.UseTray = useTray;
        auto d = open();
        QVERIFY(checked(*d, button.toLatin1().constData()));
        QCOMPARE(checked(*d, "cbxSysTray"), trayChecked);
        QCOMPARE(enabled(*d, "rbtnTrayOnly"), trayChecked);
    }

    void leavingTheTrayMovesIconOnlyToCtrlUp() {
        config.ProgramHotKey = 7;
        auto d = open();
        click(*d, "cbxSysTray");
        QVERIFY(checked(*d, "rbtnKeyCtrlUp"));
        QVERIFY(!enabled(*d, "rbtnTrayOnly"));
        click(*d, "btnApply");
        QCOMPARE(config.ProgramHotKey, std::uint16_t(1));
        QCOMPARE(config.UseTray, false);
    }

    // The same key for both is told at once, and again on OK, which keeps the dialog open and saves
    // nothing.
    void theAbortAndPauseKeysMustDiffer() {
        auto d = open();
        click(*d, "cbxDate");
        choose(child<QComboBox>(*d, "cmbxBreak"), 1); // the pause key's
        QCOMPARE(boxes->shown().size(), std::size_t(1));
        QCOMPARE(boxes->shown()[0].text, std::string("The Abort Key and Pause Key cannot be the same"));
        click(*d, "btnOK");
        QCOMPARE(boxes->shown().size(), std::size_t(2));
        QCOMPARE(boxes->shown().back().text,
                 std::string("The Abort Key and Pause Key cannot be the same\r\nPlease correct."));
        QCOMPARE(boxes->shown().back().caption, std::string("Error"));
        QVERIFY(d->isVisible());
        QCOMPARE(applied, 0);
        ConfigRec stored;
        LoadSettings(stored);
        QCOMPARE(stored.ShowDate, false);
        QCOMPARE(config.AbortKey, 0);

        choose(child<QComboBox>(*d, "cmbxPause"), 2);
        QCOMPARE(boxes->shown().size(), std::size_t(2));
        click(*d, "btnOK");
        QVERIFY(!d->isVisible());
        QCOMPARE(config.AbortKey, 1);
        QCOMPARE(config.PauseKey, 2);
    }

    // With an activation key only the editor or the guide shows at start: the editor, when both are asked.
    void theStartupBoxesAllowOneWithAnActivationKey() {
        config.ShowEditor = false;
        auto d = open();
        QVERIFY(checked(*d, "cbxQStart"));
        click(*d, "cbxShowEditor");
        QVERIFY(!enabled(*d, "cbxQStart"));
        QVERIFY(checked(*d, "cbxQStart")); // cleared on save, not before
        click(*d, "btnApply");
        QVERIFY(!checked(*d, "cbxQStart"));
        QVERIFY(!LoadShowGuide(kGuideProduct));
        QVERIFY(config.ShowEditor);

        click(*d, "rbtnKeyNone");
        QVERIFY(enabled(*d, "cbxQStart"));
        click(*d, "cbxQStart");
        click(*d, "btnApply");
        QVERIFY(LoadShowGuide(kGuideProduct));
        QVERIFY(config.ShowEditor);
    }

    void bothStartupBoxesOnLoadAsTheEditorOnly() {
        SaveShowGuide(kGuideProduct, true);
        config.ShowEditor = true;
        auto d = open();
        QVERIFY(checked(*d, "cbxShowEditor"));
        QVERIFY(!checked(*d, "cbxQStart"));
    }

    void restoringDefaultsTouchesTheVisiblePageOnly() {
        config.NetworkMode = true;
        config.AutoSync = false;
        config.SyncMinutes = 3;
        auto d = open();
        click(*d, "cbxCloseHide");
        showPage(*d, TfrmOptions::Network);
        QCOMPARE(d->currentPage(), int(TfrmOptions::Network));
        boxes->setNextAnswer(IDNO);
        click(*d, "btnDefs");
        QCOMPARE(boxes->shown().back().text,
                 std::string("This will reset the defaults for this page only.\r\nDo you want to continue?"));
        QCOMPARE(boxes->shown().back().caption, std::string("Confirm"));
        QVERIFY(checked(*d, "cbxFileLock"));
        boxes->setNextAnswer(IDYES);
        click(*d, "btnDefs");
        QVERIFY(!checked(*d, "cbxFileLock"));
        QVERIFY(checked(*d, "cbxAutoUpdate"));
        QCOMPARE(text(*d, "edtSyncMin"), u"10"_qs);
        QVERIFY(!enabled(*d, "cbxAutoUpdate"));
        QVERIFY(!checked(*d, "cbxCloseHide")); // the Activation page kept its change
        QCOMPARE(config.NetworkMode, true);    // nothing saved yet
    }

    void numberFieldsTakeTheirLeadingDigits_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<quint32>("maximum");
        QTest::addColumn<quint32>("value");
        QTest::addRow("plain") << u"250"_qs << quint32(65535) << quint32(250);
        QTest::addRow("leading blanks") << u"  42"_qs << quint32(65535) << quint32(42);
        QTest::addRow("digits then text") << u"12abc"_qs << quint32(65535) << quint32(12);
        QTest::addRow("no digits") << u"abc"_qs << quint32(65535) << quint32(0);
        QTest::addRow("empty") << QString() << quint32(65535) << quint32(0);
        QTest::addRow("sign") << u"-5"_qs << quint32(65535) << quint32(0);
        QTest::addRow("leading zeros") << u"007"_qs << quint32(99) << quint32(7);
        QTest::addRow("beyond the width") << u"70000"_qs << quint32(65535) << quint32(65535);
        QTest::addRow("beyond 32 bits")
            << u"99999999999999999999"_qs << quint32(std::numeric_limits<std::int32_t>::max())
            << quint32(std::numeric_limits<std::int32_t>::max());
    }
    void numberFieldsTakeTheirLeadingDigits() {
        QFETCH(QString, text);
        QFETCH(quint32, maximum);
        QFETCH(quint32, value);
        QCOMPARE(leadingNumber(text.toStdString(), maximum), value);
    }

    // What the next start would correct is corrected as it is saved, and the field shows it.
    void theTickIsCorrectedAsItIsSaved_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("stored");
        QTest::addRow("zero") << u"0"_qs << 10;
        QTest::addRow("above a minute") << u"75"_qs << 10;
        QTest::addRow("a minute") << u"60"_qs << 60;
        QTest::addRow("one") << u"1s"_qs << 1;
    }
    void theTickIsCorrectedAsItIsSaved() {
        QFETCH(QString, typed);
        QFETCH(int, stored);
        auto d = open();
        setText(*d, "edtCheckTime", typed);
        click(*d, "btnApply");
        QCOMPARE(int(config.TimerSeconds), stored);
        QCOMPARE(text(*d, "edtCheckTime"), QString::number(stored));
        ConfigRec loaded;
        LoadSettings(loaded);
        QCOMPARE(int(loaded.TimerSeconds), stored);
    }

    void runOnStartupMakesAndRemovesTheAutostartEntry() {
        const QString entry = home->filePath(u"config/autostart/Vexaro 3.desktop"_qs);
        auto d = open();
        QVERIFY(!checked(*d, "cbxRunStart"));
        click(*d, "cbxRunStart");
        click(*d, "btnApply");
        const QByteArray text = test::readWholeFile(entry);
        QVERIFY2(text.startsWith("[Desktop Entry]\nType=Application\n"), text.constData());
        QVERIFY(text.contains("\nExec="));
        QVERIFY(checked(*d, "cbxRunStart"));

        auto again = open();
        QVERIFY(checked(*again, "cbxRunStart"));
        click(*again, "cbxRunStart");
        click(*again, "btnOK");
        QVERIFY(!QFile::exists(entry));
    }

    // Without the right to change the machine's settings, they cannot be shared.
    void sharingNeedsTheMachinesSettings() {
        {
            auto d = open();
            QVERIFY(enabled(*d, "cbxAllUsersSame"));
        }
        // Something other than a file where the machine's settings are kept cannot be written.
        const QString hive =
            QString::fromStdString(platform::hiveFile(platform::RootKey::LocalMachine).string());
        QFile::remove(hive);
        QVERIFY(QDir().mkpath(hive));
        auto d = open();
        QVERIFY(!enabled(*d, "cbxAllUsersSame"));
    }

    void theWaveFileIsChosenAndPlayed() {
        test::ScriptedFileDialogs files;
        auto d = open();
        QVERIFY(!enabled(*d, "btnBrowse"));
        click(*d, "rbtnWaveFile");
        files.setNextFileName("/sounds/bell.wav");
        click(*d, "btnBrowse");
        QCOMPARE(files.shown().back().title, std::string("Select Sound File"));
        QCOMPARE(files.shown().back().filter, std::string("Sound Files (*.wav)|*.wav|All Files (*.*)|*.*"));
        QCOMPARE(text(*d, "edtWAVFile"), u"/sounds/bell.wav"_qs);
        click(*d, "btnTest");
        QCOMPARE(sim::desktop().playedSounds().size(), std::size_t(1));
        QCOMPARE(sim::desktop().playedSounds()[0].path, std::string("/sounds/bell.wav"));
        QVERIFY(sim::desktop().playedSounds()[0].wait);
        setText(*d, "edtWAVFile", u"   "_qs);
        click(*d, "btnTest");
        QCOMPARE(sim::desktop().playedSounds().size(), std::size_t(1));
    }

    void eachPageHasItsHelp() {
        qputenv("VEXARO_HELP_DIR", VX_HELP_SOURCE_DIR);
        test::RecordingHelp help;
        auto d = open();
        const QStringList topics = {u"activation"_qs, u"appearance"_qs, u"dialogs"_qs, u"miscellaneous"_qs,
                                    u"network"_qs,    u"scheduler"_qs,  u"startup"_qs};
        for (int page = 0; page < topics.size(); ++page) {
            showPage(*d, page);
            click(*d, "btnHelp");
        }
        qunsetenv("VEXARO_HELP_DIR");
        QCOMPARE(boxes->shown().size(), std::size_t(0)); // no page is missing
        QCOMPARE(help.pages.size(), std::size_t(topics.size()));
        for (int page = 0; page < topics.size(); ++page)
            QCOMPARE(QFileInfo(QString::fromStdString(help.pages[static_cast<std::size_t>(page)])).fileName(),
                     topics[page] + u".htm"_qs);
    }
};

QTEST_MAIN(TestPreferences)
#include "tst_preferences.moc"
