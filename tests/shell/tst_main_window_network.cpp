// The main window with a shared macro file and with the file association: two main windows (two
// users) on one file on the simulated desktop, the hot key that reloads another user's change, the lock
// through the command line, a swap and a capture; the start-up question of the association.

#include "platform/sim/sim_desktop.h"
#include "platform/sim/sim_mime_defaults.h"
#include "shell/category_tree.h"
#include "shell/main_win.h"
#include "store/file_association.h"
#include "store/hot_keys.h"
#include "store/settings.h"
#include "tests/support/fake_hook_library.h"
#include "tests/support/files.h"
#include "tests/support/scripted_message_boxes.h"
#include "tests/support/scripted_yes_no.h"
#include "tests/support/temp_registry.h"

#include <QAction>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

using namespace vx;

namespace {

constexpr std::string_view kChanged =
    "Macro File has changed by another user.  Changed macro file will be reloaded after clicking \"ok\".";

// One user's program: settings, shared block and main window of its own.
struct User {
    ConfigRec config;
    std::unique_ptr<HookShare> share = std::make_unique<HookShare>();
    test::FakeHooks hooks;
    std::unique_ptr<TMainWin> window;

    User(const std::string& file, bool networkMode, std::vector<std::string> args = {}) {
        config.CurrentFile = file;
        config.NetworkMode = networkMode;
        config.AskFileAssociation = false;
        TMainWin::StartOptions options;
        options.commandLine = ParseCommandLine(args);
        window = std::make_unique<TMainWin>(config, *share, hooks, options);
        window->show();
    }
    QTreeView* list() const { return window->findChild<QTreeView*>(u"lvwHotKeys"_qs); }
    int rows() const { return list()->model()->rowCount(); }
    // An add operation as the main window runs it: claim, write, give back.
    bool addMacro(const std::string& nickname, std::uint16_t hotKey, const std::string& text) {
        if (window->FileInUse())
            return false;
        MacroRecord record{};
        record.Nickname = nickname;
        record.HotKey = hotKey;
        record.Scope = 1;
        record.Enabled = 1;
        std::copy(text.begin(), text.end(), record.Text.begin());
        share->MacroCount = share->MacroCount + 1;
        const bool written = window->macroFile().WriteMacro(-1, record);
        window->ReleaseSyncFile(written ? 1 : 0);
        window->FillList();
        return written;
    }
};

} // namespace

class TestMainWindowNetwork : public QObject {
    Q_OBJECT

    sim::Desktop& desk = sim::desktop();
    std::unique_ptr<test::TempRegistry> registry;
    std::unique_ptr<test::ScriptedMessageBoxes> boxes;
    std::unique_ptr<QTemporaryDir> folder;
    std::string file;

    LockRec lockRecord() const {
        LockRec record;
        LockFile(LockFileName(file)).ReadLockFile(record);
        return record;
    }

private slots:
    void init() {
        desk.reset();
        sim::mimeDesktop().reset();
        registry = std::make_unique<test::TempRegistry>();
        boxes = std::make_unique<test::ScriptedMessageBoxes>();
        folder = std::make_unique<QTemporaryDir>();
        file = folder->filePath(u"team.vxm"_qs).toStdString();
        ConfigRec config;
        QVERIFY(MacroFile(*std::make_unique<HookShare>(), config).CreateMacroFile(file));
    }
    void cleanup() {
        boxes.reset();
        registry.reset();
        folder.reset();
    }

    void categoryChangesTakeTheSharedFilesLock() {
        User ann(file, true), bob(file, true);
        QVERIFY(bob.addMacro("Greeting", 0, "hi"));
        // Ann has not seen Bob's change: her new category waits until her window shows it.
        ann.window->findChild<QAction*>(u"tbtnNewCat"_qs)->trigger();
        QCOMPARE(boxes->shown().back().text, std::string(kChanged));
        QVERIFY(ann.window->macroFile().categories().empty());
        QCOMPARE(ann.rows(), 1);
        ann.window->findChild<QAction*>(u"tbtnNewCat"_qs)->trigger();
        QCOMPARE(ann.window->macroFile().categories().size(), std::size_t(1));
        QCOMPARE(std::uint16_t(lockRecord().State), kLockFree);

        // Bob files his macro under it only after his window has the category too.
        boxes->clear();
        bob.list()->selectionModel()->select(bob.list()->model()->index(0, 0),
                                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        bob.window->categories().moveRowsToCategory({0}, 1);
        QCOMPARE(boxes->shown().back().text, std::string(kChanged));
        QCOMPARE(bob.window->macroFile().categories().size(), std::size_t(1));
        QCOMPARE(bob.share->Category[1], 0);
        bob.window->categories().moveRowsToCategory({0}, 1);
        QCOMPARE(bob.share->Category[1], 1);
        QCOMPARE(std::uint16_t(lockRecord().State), kLockFree);
    }

    void theFirstHotKeyAfterAnotherUsersChangeOnlyReloads() {
        User ann(file, true), bob(file, true);
        QVERIFY(bob.addMacro("Greeting", 0, "hi")); // Ctrl+A
        const WindowHandle target = desk.createWindow("Notes");
        desk.setForeground(target);

        desk.postMessage(ann.window->messageWindow(), WM_USER + 2, 0, target);
        desk.processMessages();
        QCOMPARE(desk.typedText(target), QString());
        QCOMPARE(ann.rows(), 1);
        QCOMPARE(ann.share->HotKeyInUse[0], std::uint8_t(1));

        desk.postMessage(ann.window->messageWindow(), WM_USER + 2, 0, target);
        desk.processMessages();
        QCOMPARE(desk.typedText(target), u"hi"_qs);
    }

    void aRefusedChangeReloadsAndKeepsTheSelectedRowByItsIndex_data() {
        QTest::addColumn<int>("selected");
        QTest::addColumn<bool>("bobDeletes");
        QTest::addColumn<int>("selectedAfter");
        QTest::addRow("same row after an addition") << 1 << false << 1;
        QTest::addRow("last row when the list got shorter") << 2 << true << 1;
        QTest::addRow("none when none was selected") << -1 << false << -1;
    }
    void aRefusedChangeReloadsAndKeepsTheSelectedRowByItsIndex() {
        QFETCH(int, selected);
        QFETCH(bool, bobDeletes);
        QFETCH(int, selectedAfter);
        User ann(file, true);
        for (const char* name : {"one", "two", "three"})
            QVERIFY(ann.addMacro(name, 10000, "x"));
        User bob(file, true);
        if (bobDeletes) {
            QVERIFY(!bob.window->FileInUse());
            QVERIFY(bob.window->macroFile().DeleteMacro(3, true));
            bob.window->ReleaseSyncFile(1);
        } else {
            QVERIFY(bob.addMacro("four", 10000, "x"));
        }
        ann.list()->selectionModel()->clearSelection();
        if (selected >= 0)
            ann.list()->selectionModel()->setCurrentIndex(ann.list()->model()->index(selected, 0),
                                                          QItemSelectionModel::ClearAndSelect |
                                                              QItemSelectionModel::Rows);
        boxes->clear();
        QVERIFY(ann.window->FileInUse());
        QCOMPARE(boxes->shown().size(), std::size_t(1));
        QCOMPARE(boxes->shown().front().text, std::string(kChanged));
        QCOMPARE(ann.rows(), bobDeletes ? 2 : 4);
        const QModelIndexList rows = ann.list()->selectionModel()->selectedRows();
        QCOMPARE(rows.isEmpty() ? -1 : rows.front().row(), selectedAfter);
        QVERIFY(!ann.window->FileInUse()); // the next try claims the lock
        ann.window->ReleaseSyncFile(0);
    }

    // A file renamed over the shared file outside the lock (no change counted) is not another instance's
    // change: the claim goes through, and the write finds another file than the one loaded. It writes
    // nothing into it, says so, reads it again and gives the lock back unchanged; the next try adds to
    // the file read, and another instance's counted change keeps its own notice alone.
    void aFileRenamedOverTheSharedFileIsNeverWrittenBySlot() {
        User ann(file, true), bob(file, true);
        QVERIFY(ann.addMacro("one", 10000, "x"));
        QVERIFY(ann.addMacro("two", 10000, "x"));
        const std::string his = folder->filePath(u"his.vxm"_qs).toStdString();
        std::vector<MacroRecord> hisMacros(3);
        for (std::size_t i = 0; i < hisMacros.size(); ++i)
            hisMacros[i].Nickname = std::string_view(i == 0 ? "first" : i == 1 ? "second" : "third");
        QVERIFY(WriteNewMacroFile(his, hisMacros));
        const QByteArray hisBytes = test::readWholeFile(QString::fromStdString(his));
        QCOMPARE(::rename(his.c_str(), file.c_str()), 0);
        const std::uint32_t counter = lockRecord().ChangeCounter;

        boxes->clear();
        QVERIFY(!ann.addMacro("three", 10000, "x"));
        QCOMPARE(test::readWholeFile(QString::fromStdString(file)), hisBytes);
        QCOMPARE(boxes->shown().size(), std::size_t(1));
        QCOMPARE(boxes->shown()[0].text, "The macro file, \"" + file +
                                             "\", was replaced since it was opened.\n\r"
                                             "The change was not saved; the file will be read again.");
        QTRY_COMPARE(ann.rows(), 3);
        QCOMPARE(std::uint16_t(lockRecord().State), kLockFree);
        QCOMPARE(std::uint32_t(lockRecord().ChangeCounter), counter);

        QVERIFY(ann.addMacro("three", 10000, "x"));
        QCOMPARE(test::readWholeFile(QString::fromStdString(file)).mid(18, 3 * int(sizeof(MacroRecord))),
                 hisBytes.mid(18));
        QCOMPARE(ann.rows(), 4);
        // Bob learns of Ann's counted change by its own notice, and his next change goes through.
        boxes->clear();
        QVERIFY(!bob.addMacro("four", 10000, "x"));
        QCOMPARE(boxes->shown().size(), std::size_t(1));
        QCOMPARE(boxes->shown()[0].text, std::string(kChanged));
        QVERIFY(bob.addMacro("four", 10000, "x"));
        QCOMPARE(bob.rows(), 5);
        QCOMPARE(boxes->shown().size(), std::size_t(1));
    }

    // Another instance saved the shared file (a new file in its place): what this instance reads by the
    // slots of its index is not told as a replacement, whether that instance still holds the lock (its
    // change is counted only when it gives the lock back) or has counted it. Nothing is read from the
    // new file by the old slots; it is read again, and then read.
    void aReadOfAnotherInstancesSaveOnlyReadsTheFileAgain_data() {
        QTest::addColumn<bool>("counted");
        QTest::addRow("while he holds the lock") << false;
        QTest::addRow("once he gave it back") << true;
    }
    void aReadOfAnotherInstancesSaveOnlyReadsTheFileAgain() {
        QFETCH(bool, counted);
        User ann(file, true);
        QVERIFY(ann.addMacro("Greeting", 5, "hello"));
        User bob(file, true);
        QVERIFY(!bob.window->FileInUse());
        MacroRecord changed{};
        QVERIFY(bob.window->ReadMacro(1, changed));
        changed.setText("hello there");
        QVERIFY(bob.window->macroFile().WriteMacro(1, changed));
        if (counted)
            bob.window->ReleaseSyncFile(1);

        boxes->clear();
        MacroRecord read{};
        QVERIFY(!ann.window->ReadMacro(1, read));
        QCOMPARE(read.text(), std::string_view());
        QTRY_VERIFY(ann.window->ReadMacro(1, read));
        QCOMPARE(read.text(), std::string_view("hello there"));
        QVERIFY(boxes->shown().empty());
        if (!counted)
            bob.window->ReleaseSyncFile(1);
    }

    void networkModeFromTheCommandLineReadsTheLock() {
        User ann(file, false, {"/N"});
        QVERIFY(ann.config.NetworkMode);
        QCOMPARE(ann.window->networkFile().lockPath(), LockFileName(file));
        QCOMPARE(ann.window->networkFile().knownCounter(), 1u);
        QVERIFY(!ann.window->FileInUse());
        QCOMPARE(std::uint16_t(lockRecord().State), kLockInUse);
        ann.window->ReleaseSyncFile(0);
        QCOMPARE(std::uint16_t(lockRecord().State), kLockFree);
    }

    void aMacroFileCreatedAtStartGetsItsLockOnceItExists() {
        const std::string fresh = folder->filePath(u"new/team.vxm"_qs).toStdString();
        boxes->setNextAnswer(IDYES); // create the missing file
        User ann(fresh, true);
        QCOMPARE(boxes->shown().size(), std::size_t(1)); // only the question to create it
        QVERIFY(!ann.window->FileInUse());               // no notice of a change: the file is new
        ann.window->ReleaseSyncFile(0);
        QVERIFY(QFile::exists(QString::fromStdString(LockFileName(fresh))));
        QCOMPARE(boxes->shown().size(), std::size_t(1));
    }

    void aSwapToAFileThatDoesNotOpenKeepsTheLockOfTheCurrentFile() {
        User ann(file, true), bob(file, true);
        boxes->setNextAnswer(IDCANCEL); // the missing file is not created
        QVERIFY(!ann.window->SwapMacroFile(folder->filePath(u"missing.vxm"_qs).toStdString()));
        QCOMPARE(ann.config.CurrentFile, file);
        QCOMPARE(ann.window->networkFile().lockPath(), LockFileName(file));
        QVERIFY(bob.addMacro("Greeting", 0, "hi"));
        QVERIFY(ann.window->networkReloadIfChanged());
    }

    void aFinishedCaptureGivesTheLockBackAsAChange() {
        User ann(file, true);
        QVERIFY(ann.addMacro("Captured", 0, ""));
        QVERIFY(!ann.window->FileInUse());
        ann.window->captureFinished(1, true);
        const LockRec record = lockRecord();
        QCOMPARE(std::uint16_t(record.State), kLockFree);
        QCOMPARE(std::uint32_t(record.ChangeCounter), 3u);
    }

    void theStartUpQuestionAssociatesWhenTheUserSaysYes_data() {
        QTest::addColumn<bool>("associated");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("tick");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("associatedAfter");
        QTest::addColumn<bool>("askAfter");
        QTest::addRow("yes") << false << IDYES << false << true << true << true;
        QTest::addRow("no is asked again next time") << false << IDNO << false << true << false << true;
        QTest::addRow("no, and do not ask again") << false << IDNO << true << true << false << false;
        QTest::addRow("already associated") << true << IDYES << false << false << true << true;
    }
    void theStartUpQuestionAssociatesWhenTheUserSaysYes() {
        QFETCH(bool, associated);
        QFETCH(int, answer);
        QFETCH(bool, tick);
        QFETCH(bool, asked);
        QFETCH(bool, associatedAfter);
        QFETCH(bool, askAfter);
        const QByteArray savedData = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", folder->filePath(u"data"_qs).toLocal8Bit());
        if (associated)
            QCOMPARE(AssociateFiles().kind, AssociationResult::Done);
        test::ScriptedYesNo questions;
        questions.setNextAnswer(answer, tick);
        ConfigRec config;
        config.CurrentFile = file;
        auto share = std::make_unique<HookShare>();
        test::FakeHooks hooks;
        // Asked once the program is ready: its hot keys play while the question waits for the user.
        bool readyWhenAsked = false;
        std::unique_ptr<TMainWin> window;
        questions.whenShown = [&] {
            readyWhenAsked = window && window->created() && share->KeyboardHook != 0;
        };
        window = std::make_unique<TMainWin>(config, *share, hooks, TMainWin::StartOptions{});
        QVERIFY(questions.shown().empty());
        QTRY_COMPARE(questions.shown().size(), std::size_t(asked ? 1 : 0));
        QCoreApplication::processEvents(); // nothing more comes
        qputenv("XDG_DATA_HOME", savedData);

        QCOMPARE(questions.shown().size(), std::size_t(asked ? 1 : 0));
        QCOMPARE(readyWhenAsked, asked);
        if (asked) {
            QCOMPARE(questions.shown().front().caption, std::string("Vexaro"));
            QCOMPARE(
                questions.shown().front().message,
                std::string("Some files may not be associated with Vexaro. It is recommended that .vxm files "
                            "be associated with Vexaro to ensure full functionality.\r\n\r\nWould you like "
                            "to associate these files with Vexaro now?"));
        }
        QCOMPARE(sim::mimeDesktop().defaultApplication(kMacroMimeType) == kMacroDesktopEntry,
                 associatedAfter);
        QCOMPARE(config.AskFileAssociation, askAfter);
        ConfigRec stored = settingsDefaults();
        LoadSettings(stored);
        QCOMPARE(stored.AskFileAssociation, askAfter);
    }
};

QTEST_MAIN(TestMainWindowNetwork)
#include "tst_main_window_network.moc"
