// New, Open and the recent files of the main window, driven through its menus on the simulated desktop
// with offscreen Qt, and the rules of the recent-files list.

#include "platform/sim/sim_desktop.h"
#include "shell/macro_files.h"
#include "shell/main_win.h"
#include "store/desktop_folders.h"
#include "store/hot_keys.h"
#include "store/macro_file.h"
#include "store/settings.h"
#include "tests/shell/main_window_session.h"
#include "tests/store/macro_file_fixture.h"
#include "tests/support/files.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <filesystem>

using namespace vx;
using namespace vx::test;

namespace {

MacroRecord macro(std::string_view nickname, std::string_view key) {
    MacroRecord r{};
    r.Nickname = nickname;
    r.HotKey = *hotKeyCodeOf(key);
    r.Scope = ScopeGlobal;
    r.Enabled = 1;
    r.setText(nickname);
    return r;
}

RecentFiles files(std::initializer_list<const char*> names) {
    RecentFiles out;
    std::size_t i = 0;
    for (const char* name : names)
        out[i++] = name;
    return out;
}

} // namespace

Q_DECLARE_METATYPE(RecentFiles)

class TestMacroFiles : public test::MainWindowSession {
    Q_OBJECT

    std::string file(const char* name) { return temp->filePath(QString::fromLatin1(name)).toStdString(); }
    void writeMacros(const std::string& name, std::vector<MacroRecord> records) {
        QVERIFY(WriteNewMacroFile(name, records));
    }
    void start(CommandLine commandLine = {}) {
        TMainWin::StartOptions options;
        options.commandLine = std::move(commandLine);
        openWindow(std::move(options));
    }
    QStringList captions(const char* menuName) {
        QStringList out;
        for (QAction* a : window->findChild<QMenu*>(QString::fromLatin1(menuName))->actions())
            out << a->text();
        return out;
    }

private slots:
    void recentFilesMoveToTheFront_data() {
        QTest::addColumn<RecentFiles>("before");
        QTest::addColumn<QString>("opened");
        QTest::addColumn<RecentFiles>("after");
        QTest::addRow("third goes first, the first two shift, the rest stay")
            << files({"/m/a.vxm", "/m/b.vxm", "/m/c.vxm", "/m/d.vxm", "/m/e.vxm", "/m/f.vxm"}) << "/m/c.vxm"
            << files({"/m/c.vxm", "/m/a.vxm", "/m/b.vxm", "/m/d.vxm", "/m/e.vxm", "/m/f.vxm"});
        QTest::addRow("a new file pushes the sixth off")
            << files({"/m/a.vxm", "/m/b.vxm", "/m/c.vxm", "/m/d.vxm", "/m/e.vxm", "/m/f.vxm"}) << "/m/n.vxm"
            << files({"/m/n.vxm", "/m/a.vxm", "/m/b.vxm", "/m/c.vxm", "/m/d.vxm", "/m/e.vxm"});
        QTest::addRow("first stays first with the new spelling")
            << files({"/m/./a.vxm", "/m/b.vxm"}) << "/m/a.vxm" << files({"/m/a.vxm", "/m/b.vxm"});
        QTest::addRow("the same file by another path")
            << files({"/m/a.vxm", "/m/x/../b.vxm"}) << "/m/b.vxm" << files({"/m/b.vxm", "/m/a.vxm"});
        QTest::addRow("names differing in case are different files")
            << files({"/m/A.vxm", "/m/b.vxm"}) << "/m/a.vxm" << files({"/m/a.vxm", "/m/A.vxm", "/m/b.vxm"});
    }
    void recentFilesMoveToTheFront() {
        QFETCH(RecentFiles, before);
        QFETCH(QString, opened);
        QFETCH(RecentFiles, after);
        addToRecentFiles(before, opened.toStdString());
        QCOMPARE(before, after);
    }

    void menuEntriesLeaveOutTheCurrentFileAndBlanks() {
        const std::vector<RecentEntry> entries = recentMenuEntries(
            files({"/m/cur.vxm", " ", "/m/R&D.vxm", "/m/./cur.vxm", "/m/z.vxm"}), "/m/cur.vxm");
        QCOMPARE(entries.size(), std::size_t(2));
        QCOMPARE(entries[0].place, 2);
        QCOMPARE(entries[0].caption, u"&1 /m/R&&D.vxm"_qs);
        QCOMPARE(entries[1].place, 4);
        QCOMPARE(entries[1].caption, u"&2 /m/z.vxm"_qs);
    }

    void extensions_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("olderAllowed");
        QTest::addColumn<bool>("accepted");
        QTest::addRow("vxm") << "/m/a.vxm" << false << true;
        QTest::addRow("upper case") << "/m/a.VXM" << false << true;
        QTest::addRow("vx2 when opening") << "/m/a.vx2" << true << true;
        QTest::addRow("vx2 when creating") << "/m/a.vx2" << false << false;
        QTest::addRow("txt") << "/m/a.txt" << true << false;
        QTest::addRow("too short") << "vxm" << true << false;
    }
    void extensions() {
        QFETCH(QString, name);
        QFETCH(bool, olderAllowed);
        QFETCH(bool, accepted);
        QCOMPARE(hasMacroFileExtension(name.toStdString(), olderAllowed), accepted);
    }

    void init() {
        beginSession();
        config = ConfigRec{};
        config.AskFileAssociation = false;
        config.ProgramHotKey = 0;
        config.CurrentFile = file("first.vxm");
        writeMacros(config.CurrentFile, {macro("One", "Ctrl+Alt+Shift+A")});
    }
    void cleanup() { endSession(); }

    void openMakesTheChosenFileCurrentAndRemembersTheFormer() {
        writeMacros(file("second.vxm"),
                    {macro("Two", "Ctrl+Alt+Shift+B"), macro("Three", "Ctrl+Alt+Shift+C")});
        start();
        QCOMPARE(config.LastFiles[0], file("first.vxm"));
        QVERIFY(captions("mnuRecent").isEmpty()); // the current file is never offered

        dialogs->setNextFileName(file("second.vxm"));
        action(u"OpenFile1"_qs)->trigger();
        QCOMPARE(dialogs->shown().back().title, std::string("Open Vexaro Macro File"));
        QVERIFY(dialogs->shown().back().mustExist);
        QCOMPARE(config.CurrentFile, file("second.vxm"));
        QCOMPARE(listedNicknames(), (QStringList{u"Two"_qs, u"Three"_qs}));
        QCOMPARE(share->MacroCount, 2u);
        QCOMPARE(share->HotKeyInUse[*hotKeyCodeOf("Ctrl+Alt+Shift+B")], std::uint8_t(1));
        QCOMPARE(config.LastFiles[0], file("second.vxm"));
        QCOMPARE(config.LastFiles[1], file("first.vxm"));
        const QStringList expected{u"&1 "_qs + QString::fromStdString(file("first.vxm"))};
        QCOMPARE(captions("mnuRecent"), expected);
        QCOMPARE(captions("mnuPRecent"), expected);
        QVERIFY(action(u"MenuCaptureKey"_qs)->isEnabled());

        // Kept for the next start.
        ConfigRec stored = settingsDefaults();
        LoadSettings(stored);
        QCOMPARE(stored.LastFiles[1], file("first.vxm"));

        // Back through the recent files.
        window->findChild<QMenu*>(u"mnuRecent"_qs)->actions().front()->trigger();
        QCOMPARE(config.CurrentFile, file("first.vxm"));
        QCOMPARE(listedNicknames(), QStringList{u"One"_qs});
        QCOMPARE(captions("mnuRecent"), QStringList{u"&1 "_qs + QString::fromStdString(file("second.vxm"))});
        QVERIFY(boxes->shown().empty());
    }

    void refusalsChangeNothing_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("box");
        QTest::addRow("open a text file") << "OpenFile1"
                                          << "notes.txt"
                                          << "Invalid file type selected.";
        QTest::addRow("create an old-format file") << "NewFile1"
                                                   << "old.vx2"
                                                   << "Invalid file type selected.";
        QTest::addRow("cancel the open") << "OpenFile1" << QString() << QString();
        QTest::addRow("cancel the new file") << "NewFile1" << QString() << QString();
    }
    void refusalsChangeNothing() {
        QFETCH(QString, command);
        QFETCH(QString, chosen);
        QFETCH(QString, box);
        start();
        if (chosen.isEmpty())
            dialogs->setNextCancel();
        else
            dialogs->setNextFileName(file(qPrintable(chosen)));
        action(command)->trigger();
        QCOMPARE(config.CurrentFile, file("first.vxm"));
        QCOMPARE(listedNicknames(), QStringList{u"One"_qs});
        QCOMPARE(boxes->shown().size(), box.isEmpty() ? 0u : 1u);
        if (!box.isEmpty()) {
            QCOMPARE(QString::fromStdString(boxes->shown()[0].text), box);
            QCOMPARE(boxes->shown()[0].caption, std::string("Error"));
        }
        QVERIFY(!std::filesystem::exists(file(qPrintable(chosen.isEmpty() ? u"x"_qs : chosen))));
    }

    void newFileReplacesAChosenFileAndStartsEmpty() {
        writeMacros(file("old.vxm"), {macro("Old", "Ctrl+Alt+Shift+O")});
        start();
        dialogs->setNextFileName(file("old.vxm"));
        action(u"NewFile1"_qs)->trigger();
        const FileDialogRequest& request = dialogs->shown().back();
        QCOMPARE(request.title, std::string("New Vexaro Macro File"));
        QCOMPARE(request.filter, std::string("Vexaro Files (*.vxm)|*.vxm|All Files (*.*)|*.*"));
        QVERIFY(request.overwritePrompt);
        QCOMPARE(config.CurrentFile, file("old.vxm"));
        QCOMPARE(readWholeFile(QString::fromStdString(file("old.vxm"))).size(), 18);
        QVERIFY(listedNicknames().isEmpty());
        QVERIFY(!action(u"MenuCaptureKey"_qs)->isEnabled());
        QCOMPARE(config.LastFiles[0], file("old.vxm"));
    }

    void aFileThatDoesNotOpenKeepsThePreviousOne() {
        QVERIFY(writeWholeFile(QString::fromStdString(file("broken.vxm")), QByteArray("not a macro file")));
        start();
        dialogs->setNextFileName(file("broken.vxm"));
        action(u"OpenFile1"_qs)->trigger();
        QVERIFY(!boxes->shown().empty()); // the open says why
        QCOMPARE(config.CurrentFile, file("first.vxm"));
        QCOMPARE(listedNicknames(), QStringList{u"One"_qs});
        QCOMPARE(config.LastFiles[0], file("first.vxm"));
        QVERIFY(config.LastFiles[1].empty());
    }

    // The status bar names the file whose macros are listed: while the open of another asks its
    // question, and after it failed. The caption's timer refreshes the panel at any time meanwhile.
    void theStatusBarNamesTheListedFileWhileAnOpenAsksAndAfterItFailed_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("answer");
        FileBytes old;
        putOldMacro(old, 0, "Old", 1, 1, "", "old text");
        QTest::addRow("corrupt file") << u"broken.vxm"_qs << QByteArray("not a macro file") << IDNO;
        QTest::addRow("older format, conversion cancelled") << u"old.vx2"_qs << old.bytes << IDCANCEL;
    }
    void theStatusBarNamesTheListedFileWhileAnOpenAsksAndAfterItFailed() {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(int, answer);
        const QString path = temp->filePath(name);
        QVERIFY(writeWholeFile(path, bytes));
        start();
        const auto shownFile = [&] {
            return window->findChild<QLabel*>(u"sbrMainFile"_qs)->text();
        };
        struct DuringBox final : MessageBoxPresenter {
            std::function<QString()> read;
            int answer = IDNO;
            QStringList seen;
            int show(WindowHandle, std::string_view, std::string_view, std::uint32_t) override {
                seen << read();
                return answer;
            }
        } during;
        during.answer = answer;
        during.read = [&] {
            window->DoCaption();
            return shownFile();
        };
        installMessageBoxPresenter(&during);
        const auto back = qScopeGuard([&] { installMessageBoxPresenter(boxes.get()); });
        dialogs->setNextFileName(path.toStdString());
        action(u"OpenFile1"_qs)->trigger();
        const QString first = QString::fromStdString(file("first.vxm"));
        QVERIFY(!during.seen.isEmpty());
        QCOMPARE(during.seen, QStringList(during.seen.size(), first));
        QCOMPARE(shownFile(), first);
        QCOMPARE(config.CurrentFile, file("first.vxm"));
        QCOMPARE(listedNicknames(), QStringList{u"One"_qs});
    }

    // A chooser that names no folder of its own opens beside the current macro file, else in the
    // user's documents: never in the folder the program was started from.
    void choosersOpenBesideTheCurrentFile() {
        start();
        const std::string folder = temp->path().toStdString();
        for (const char* entry : {"OpenFile1", "NewFile1", "mnuToolsExport", "mnuToolsImport"}) {
            action(QString::fromLatin1(entry))->trigger();
            QCOMPARE(dialogs->shown().back().initialFolder, folder);
        }
        config.CurrentFile = file("gone/first.vxm"); // as if its folder was taken away
        action(u"mnuToolsExport"_qs)->trigger();
        QCOMPARE(dialogs->shown().back().initialFolder, GetMyDocumentsDir(false));
    }

    void aDeletedRecentFileDoesNothing() {
        config.LastFiles = files({"", ""});
        config.LastFiles[1] = file("gone.vxm");
        start();
        QCOMPARE(captions("mnuRecent"), QStringList{u"&1 "_qs + QString::fromStdString(file("gone.vxm"))});
        window->findChild<QMenu*>(u"mnuPRecent"_qs)->actions().front()->trigger();
        QCOMPARE(config.CurrentFile, file("first.vxm"));
        QVERIFY(boxes->shown().empty());
        QVERIFY(!std::filesystem::exists(file("gone.vxm")));
    }

    void aMacroSwitchingFilesAddsItToTheRecentFiles() {
        QVERIFY(MacroFile(*share, config).CreateMacroFile(file("empty.vxm")));
        start();
        QVERIFY(action(u"MenuCaptureKey"_qs)->isEnabled());
        QVERIFY(window->SwapMacroFile(file("empty.vxm")));
        QCOMPARE(config.LastFiles[0], file("empty.vxm"));
        QCOMPARE(config.LastFiles[1], file("first.vxm"));
        QCOMPARE(captions("mnuRecent"), QStringList{u"&1 "_qs + QString::fromStdString(file("first.vxm"))});
        QVERIFY(!action(u"MenuCaptureKey"_qs)->isEnabled());
    }

    void browseModesLockTheFileCommands_data() {
        QTest::addColumn<QString>("switch_");
        QTest::addColumn<bool>("openAllowed");
        QTest::addRow("browse") << "/B" << true;
        QTest::addRow("browse all") << "/BA" << false;
    }
    void browseModesLockTheFileCommands() {
        QFETCH(QString, switch_);
        QFETCH(bool, openAllowed);
        config.LastFiles[1] = file("other.vxm");
        start(ParseCommandLine(std::vector<std::string>{switch_.toStdString()}));
        QVERIFY(!action(u"NewFile1"_qs)->isEnabled());
        QVERIFY(!action(u"btnNewFile"_qs)->isEnabled());
        QCOMPARE(action(u"OpenFile1"_qs)->isEnabled(), openAllowed);
        QCOMPARE(action(u"btnOpen"_qs)->isEnabled(), openAllowed);
        QCOMPARE(action(u"MenuLastFile1"_qs)->isEnabled(), openAllowed);
    }
};

QTEST_MAIN(TestMacroFiles)
#include "tst_macro_files.moc"
