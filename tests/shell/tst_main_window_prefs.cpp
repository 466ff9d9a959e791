// The main window's preferences and macro transfer entries on the simulated desktop: saved preferences
// take effect in the running window at once, and an import through the File menu shows its macros,
// their hot keys and their schedule, inside the claim on a shared file.

#include "platform/sim/sim_desktop.h"
#include "scheduler/schedule_text.h"
#include "shell/main_win.h"
#include "store/hot_keys.h"
#include "store/lock_file.h"
#include "store/settings.h"
#include "tests/editor/dialog_driver.h"
#include "tests/store/macro_file_fixture.h"
#include "tests/support/fake_hook_library.h"
#include "tests/support/recording_tray.h"
#include "tests/support/scripted_file_dialogs.h"
#include "tests/support/temp_registry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeView>

using namespace vx;
using namespace vx::test;

namespace {

QAction* entry(QWidget& window, const char* name) {
    auto* action = window.findChild<QAction*>(QString::fromLatin1(name));
    if (!action)
        qFatal("no entry %s", name);
    return action;
}

void click(QWidget& dialog, const char* name) {
    child<QAbstractButton>(dialog, name)->click();
}

} // namespace

class TestMainWindowPrefs : public QObject {
    Q_OBJECT

    std::unique_ptr<TempRegistry> registry;
    std::unique_ptr<ScriptedMessageBoxes> boxes;
    std::unique_ptr<ScriptedFileDialogs> files;
    std::unique_ptr<RecordingTray> tray;
    std::unique_ptr<QTemporaryDir> folder;
    ConfigRec config;
    std::unique_ptr<HookShare> share;
    FakeHooks hooks;
    std::unique_ptr<TMainWin> window;

    void start(const std::vector<FixtureMacro>& macros, bool networkMode = false,
               std::vector<std::string> args = {}) {
        config = ConfigRec{};
        config.AskFileAssociation = false;
        config.NetworkMode = networkMode;
        config.CurrentFile = folder->filePath(u"macros.vxm"_qs).toStdString();
        writeAll(QString::fromStdString(config.CurrentFile), validFile(macros));
        share = std::make_unique<HookShare>();
        TMainWin::StartOptions options;
        options.commandLine = ParseCommandLine(args);
        window = std::make_unique<TMainWin>(config, *share, hooks, options);
        QVERIFY(window->created());
        window->show();
    }
    int rows() const { return window->findChild<QTreeView*>(u"lvwHotKeys"_qs)->model()->rowCount(); }

private slots:
    void init() {
        sim::desktop().reset();
        registry = std::make_unique<TempRegistry>();
        boxes = std::make_unique<ScriptedMessageBoxes>();
        files = std::make_unique<ScriptedFileDialogs>();
        tray = std::make_unique<RecordingTray>();
        folder = std::make_unique<QTemporaryDir>();
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder->filePath(u"config"_qs)));
    }
    void cleanup() {
        window.reset();
        tray.reset();
        files.reset();
        boxes.reset();
        registry.reset();
        folder.reset();
    }

    void theEntriesStandInTheirMenus() {
        start({});
        auto* options = window->findChild<QMenu*>(u"MenuOptions"_qs);
        QVERIFY(options);
        QCOMPARE(options->actions().value(0), entry(*window, "mnuOptsPrefs"));
        QCOMPARE(entry(*window, "mnuOptsPrefs")->text(), u"&Preferences..."_qs);
        const QList<QAction*> file = window->findChild<QMenu*>(u"MenuFile"_qs)->actions();
        const qsizetype hide = file.indexOf(entry(*window, "MenuHide"));
        QVERIFY(file.indexOf(entry(*window, "MenuImport")) < hide);
        QVERIFY(file.indexOf(entry(*window, "MenuExport")) < hide);
        QCOMPARE(entry(*window, "MenuImport")->text(), u"&Import HotKeys..."_qs);
        QCOMPARE(entry(*window, "MenuExport")->text(), u"E&xport HotKeys..."_qs);
    }

    void browseModeChangesNothing() {
        start({}, false, {"/B"});
        emit window->findChild<QMenu*>(u"MenuFile"_qs)->aboutToShow();
        emit window->findChild<QMenu*>(u"MenuOptions"_qs)->aboutToShow();
        for (const char* name : {"MenuImport", "MenuExport", "mnuOptsPrefs"})
            QVERIFY2(!entry(*window, name)->isEnabled(), name);
        entry(*window, "MenuImport")->trigger();
        QVERIFY(files->shown().empty());
    }

    // What the running window shows and hands on follows the saved preferences.
    void savedPreferencesTakeEffectAtOnce() {
        FixtureMacro timed;
        timed.hotKey = kTimedMacroCode;
        timed.scope = 1;
        start({timed});
        QVERIFY(entry(*window, "MenuHide")->isEnabled());
        QVERIFY(sim::desktop().inhibited());
        QCOMPARE(tray->icons, 1);
        whenModal([](QDialog& d) {
            click(d, "cbxSysTray");
            click(d, "rbtnKeyNone");
            child<QComboBox>(d, "cmbxBreak")->setCurrentIndex(3);
            child<QComboBox>(d, "cmbxPause")->setCurrentIndex(2);
            child<QLineEdit>(d, "edtCheckTime")->setText(u"30"_qs);
            click(d, "cbxDate");
            click(d, "cbxScreenSaver");
            click(d, "btnOK");
        });
        entry(*window, "mnuOptsPrefs")->trigger();
        QCOMPARE(share->AbortKey, 3u);
        QCOMPARE(share->PauseKey, 2u);
        QCOMPARE(share->ProgHotKey, std::uint16_t(0));
        QVERIFY(!entry(*window, "MenuHide")->isEnabled());
        QCOMPARE(window->scheduler().MyTimer.interval(), 30000);
        CaptionState caption;
        caption.showDate = true;
        caption.now = sim::desktop().localNow();
        QCOMPARE(window->windowTitle(), captionText(caption));
        QVERIFY(!sim::desktop().inhibited()); // the screen saver is no longer held off
        QCOMPARE(tray->icons, 0);             // out of the notification area
        ConfigRec stored;
        LoadSettings(stored);
        QCOMPARE(stored.TimerSeconds, std::uint16_t(30));
        QCOMPARE(stored.ProgramHotKey, std::uint16_t(0));
    }

    // Switched on in the preferences, network mode takes the shared file's counter as known and starts
    // the periodic reload.
    void networkModeFollowsThePreferences() {
        start({});
        QVERIFY(!window->networkFile().SyncTimer.isActive());
        whenModal([](QDialog& d) {
            click(d, "cbxFileLock");
            click(d, "btnOK");
        });
        entry(*window, "mnuOptsPrefs")->trigger();
        QVERIFY(config.NetworkMode);
        QVERIFY(window->networkFile().SyncTimer.isActive());
        QCOMPARE(QString::fromStdString(window->networkFile().lockPath()),
                 QString::fromStdString(LockFileName(config.CurrentFile)));
        QVERIFY(QFile::exists(QString::fromStdString(LockFileName(config.CurrentFile))));
    }

    // The import adds its macros to the list, takes their hot keys and schedules them; in network mode
    // the others learn of the change through the lock's counter.
    void anImportShowsItsMacrosAndTellsTheOthers() {
        start({}, true);
        LockRec before;
        LockFile(LockFileName(config.CurrentFile)).ReadLockFile(before);
        FixtureMacro global;
        global.hotKey = hotKeyCodeOf("F5").value();
        FixtureMacro timed;
        timed.nickname = "Every hour";
        timed.hotKey = kTimedMacroCode;
        timed.text = "tick";
        const QString source = folder->filePath(u"other.vxm"_qs);
        writeAll(source, validFile({global, timed}));
        files->setNextFileName(source.toStdString());
        whenModal([](QDialog& d) {
            click(d, "OpenFile");
            click(d, "SelectAll");
            click(d, "Ok");
        });
        entry(*window, "MenuImport")->trigger();
        QCOMPARE(rows(), 2);
        QCOMPARE(share->HotKeyInUse[global.hotKey], std::uint8_t(1));
        QCOMPARE(share->TimedExist, std::uint8_t(1));
        QCOMPARE(window->scheduler().ScheduleCount(), 1);
        LockRec after;
        LockFile(LockFileName(config.CurrentFile)).ReadLockFile(after);
        QCOMPARE(std::uint32_t(after.ChangeCounter), before.ChangeCounter + 1);
        QCOMPARE(std::uint16_t(after.State), kLockFree);

        // Cancelled, the claim is given back without a change.
        whenModal([](QDialog& d) { click(d, "Button1"); });
        entry(*window, "MenuImport")->trigger();
        LockRec cancelled;
        LockFile(LockFileName(config.CurrentFile)).ReadLockFile(cancelled);
        QCOMPARE(std::uint32_t(cancelled.ChangeCounter), std::uint32_t(after.ChangeCounter));
        QCOMPARE(std::uint16_t(cancelled.State), kLockFree);
    }

    void anImportWaitsWhileAnotherUserChangesTheFile() {
        start({}, true);
        LockFile lock(LockFileName(config.CurrentFile));
        LockRec record;
        QVERIFY(lock.ReadLockFile(record));
        record.State = kLockInUse;
        record.LastRefresh = 45000.5;
        QVERIFY(lock.WriteLockFile(record));
        entry(*window, "MenuImport")->trigger();
        QVERIFY(files->shown().empty()); // no dialog: the file is in use
        QVERIFY(!boxes->shown().empty());
    }

    void anExportLeavesTheCurrentFileAlone() {
        FixtureMacro one;
        start({one});
        const QByteArray before = readAll(QString::fromStdString(config.CurrentFile));
        const QString target = folder->filePath(u"out.vxm"_qs);
        files->setNextFileName(target.toStdString());
        whenModal([](QDialog& d) {
            click(d, "SelectAll");
            click(d, "SaveFile");
        });
        entry(*window, "MenuExport")->trigger();
        VX_COMPARE_BYTES(readAll(target), validFile({one}));
        QCOMPARE(readAll(QString::fromStdString(config.CurrentFile)), before);
    }
};

QTEST_MAIN(TestMainWindowPrefs)
#include "tst_main_window_prefs.moc"
