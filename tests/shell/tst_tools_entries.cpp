// The main window's Tools, Help and web entries on the simulated desktop with offscreen Qt: the pages
// and programs they open, restoring the defaults and the association, and the settings carried out to
// a file and back in. The test runs from a folder of its own, so it decides what stands beside it.

#include "appkit/web_addresses.h"
#include "platform/registry.h"
#include "platform/sim/sim_desktop.h"
#include "platform/sim/sim_mime_defaults.h"
#include "shell/main_win.h"
#include "shell/tools_entries.h"
#include "store/desktop_folders.h"
#include "store/file_association.h"
#include "store/guide.h"
#include "store/help_topic.h"
#include "store/hot_keys.h"
#include "store/macro_file.h"
#include "store/settings.h"
#include "store/settings_text.h"
#include "tests/shell/main_window_session.h"
#include "tests/support/files.h"
#include "tests/support/recording_help.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <filesystem>

using namespace vx;
using namespace vx::test;
using platform::RegKey;
using platform::RootKey;

namespace {

using test::RecordingHelp;

MacroRecord macro(std::string_view nickname, std::string_view key) {
    MacroRecord r{};
    r.Nickname = nickname;
    r.HotKey = *hotKeyCodeOf(key);
    r.Scope = ScopeGlobal;
    r.Enabled = 1;
    return r;
}

// A file beside the test program, removed again when the test ends.
class ProgramFile {
public:
    explicit ProgramFile(const std::string& name) : m_path(GetProgramDir() + name) {
        writeWholeFile(QString::fromStdString(m_path), "#!/bin/sh\n");
    }
    ~ProgramFile() { std::filesystem::remove(m_path); }
    ProgramFile(const ProgramFile&) = delete;
    ProgramFile& operator=(const ProgramFile&) = delete;
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

} // namespace

class TestToolsEntries : public test::MainWindowSession {
    Q_OBJECT

    std::string file(const char* name) { return temp->filePath(QString::fromLatin1(name)).toStdString(); }
    void start(CommandLine commandLine = {}) {
        TMainWin::StartOptions options;
        options.commandLine = std::move(commandLine);
        openWindow(std::move(options));
    }
    std::vector<std::string> openedTargets() const {
        std::vector<std::string> out;
        for (const sim::StartedProgram& p : desk.startedPrograms())
            out.push_back(p.target);
        return out;
    }

private slots:
    void updatePage_data() {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("page");
        QTest::addRow("lettered release") << " v 3.5a"
                                          << "https://s/upd/vxv3_5a.htm";
        QTest::addRow("release 0") << " v 3.5"
                                   << "https://s/upd/vxv3_5.htm";
        QTest::addRow("numbered release") << " v 3.5.30"
                                          << "https://s/upd/vxv3_5_30.htm";
        QTest::addRow("upper case, no v blank") << "V3.5A"
                                                << "https://s/upd/vxv3_5a.htm";
        QTest::addRow("no version") << ""
                                    << "https://s/upd/vx.htm";
    }
    void updatePage() {
        QFETCH(QString, version);
        QFETCH(QString, page);
        QCOMPARE(QString::fromStdString(updatePageAddress("https://s/", version.toStdString())), page);
    }

    void init() {
        beginSession();
        sim::mimeDesktop().reset();
        qputenv("XDG_DATA_HOME", temp->filePath(u"data"_qs).toLocal8Bit());
        qputenv("VEXARO_COMMON_FILES", temp->filePath(u"common"_qs).toLocal8Bit());
        config = settingsDefaults();
        config.AskFileAssociation = false;
        config.ProgramHotKey = 0;
        config.CurrentFile = file("first.vxm");
        QVERIFY(WriteNewMacroFile(config.CurrentFile, std::vector{macro("One", "Ctrl+Alt+Shift+A")}));
    }
    void cleanup() { endSession(); }

    void menusStandInTheirPlaces() {
        start();
        QStringList bar;
        for (QAction* a : window->menuBar()->actions())
            if (a->menu())
                bar << a->menu()->objectName();
        QCOMPARE(bar.indexOf(u"mnuTools"_qs) + 1, bar.indexOf(u"MenuHelp"_qs));
        QStringList help;
        for (QAction* a : window->findChild<QMenu*>(u"MenuHelp"_qs)->actions())
            if (!a->isSeparator())
                help << (a->menu() ? a->menu()->objectName() : a->objectName());
        QCOMPARE(help, (QStringList{u"mnuHelp"_qs, u"mnuTutorial"_qs, u"mnuWeb"_qs, u"mnuLumoraGuide"_qs,
                                    u"mnuAbout"_qs}));
    }

    void helpEntriesShowTheirPages() {
        RecordingHelp help;
        start();
        action("mnuHelp")->trigger();
        action("mnuTutorial")->trigger();
        QVERIFY(boxes->shown().empty());
        QCOMPARE(help.pages.size(), std::size_t(2));
        QVERIFY(QString::fromStdString(help.pages[0]).endsWith(u"/Contents.htm"_qs));
        QVERIFY(QString::fromStdString(help.pages[1]).endsWith(u"/tutorial_introduction.htm"_qs));
    }

    void webEntriesOpenTheProductPagesWithTheLinkId() {
        {
            auto key = RegKey::open(RootKey::CurrentUser, kSettingsKey, RegKey::Access::Create);
            key->writeString("Install File", "C:\\Downloads\\vexaro-XY12.exe");
        }
        start();
        const std::string site = kProductWebSite;
        for (const char* name : {"mnuHomePage", "mnuKnowledgebase", "mnuSupport", "mnuCheckforUpdate"})
            action(name)->trigger();
        window->tools().pmnuHomePageClick();
        const std::vector<std::string> opened = openedTargets();
        QCOMPARE(opened.size(), std::size_t(5));
        QCOMPARE(opened[0], site + "?ID=XY12");
        QCOMPARE(opened[1], site + "kb.htm?ID=XY12");
        QCOMPARE(opened[2], site + "support.htm?ID=XY12");
        QVERIFY2(QString::fromStdString(opened[3]).startsWith(QString::fromStdString(site + "upd/vx")) &&
                     QString::fromStdString(opened[3]).endsWith(u".htm?ID=XY12"_qs),
                 opened[3].c_str());
        QCOMPARE(opened[4], site);
    }

    void guideEntryShowsOnlyWhenTheGuideIsInstalled() {
        start();
        QVERIFY(!action("mnuLumoraGuide")->isVisible());
        window.reset();

        std::filesystem::create_directories(file("common/Corvane"));
        QVERIFY(writeWholeFile(QString::fromStdString(file("common/Corvane/lumora")), "#!/bin/sh\n"));
        ProgramFile document("VXLumora.doc");
        start(ParseCommandLine(std::vector<std::string>{"/NLM"})); // not offered at start
        QVERIFY(desk.startedPrograms().empty());
        QVERIFY(action("mnuLumoraGuide")->isVisible());
        action("mnuLumoraGuide")->trigger();
        QCOMPARE(openedTargets(), std::vector<std::string>{file("common/Corvane/lumora")});
        QCOMPARE(desk.startedPrograms()[0].arguments,
                 (std::vector<std::string>{"/F" + document.path(), "/NVexaro 3"}));
    }

    void defaultsProgramGetsTheWindowOrIsMissing() {
        start();
        action("mnuToolsDefault")->trigger();
        QVERIFY(desk.startedPrograms().empty());
        QCOMPARE(boxes->shown().size(), std::size_t(1));
        QCOMPARE(boxes->shown()[0].caption, std::string("Error"));
        QCOMPARE(boxes->shown()[0].text, "The file \"" + GetProgramDir() +
                                             "brisel\" does not exist.\r\nPlease reinstall the program in "
                                             "order to install this file.");

        ProgramFile brisel("brisel");
        action("mnuToolsDefault")->trigger();
        QCOMPARE(desk.startedPrograms().size(), std::size_t(1));
        QCOMPARE(desk.startedPrograms()[0].target, brisel.path());
        QCOMPARE(desk.startedPrograms()[0].arguments,
                 std::vector<std::string>{std::to_string(window->messageWindow())});
    }

    void restoredDefaultsKeepTheInstallersValues() {
        {
            auto key = RegKey::open(RootKey::CurrentUser, kSettingsKey, RegKey::Access::Create);
            key->writeString("Install File", "vexaro-XY12.exe");
        }
        ConfigRec changed = settingsDefaults();
        changed.AllUsersSame = false;
        changed.SortMethod = 5;
        changed.LastFiles[0] = "/m/a.vxm";
        SaveSettings(changed);
        ConfigRec loaded;
        LoadSettings(loaded);
        QCOMPARE(loaded.SortMethod, std::uint16_t(5));

        QVERIFY(RestoreProgramDefaults());
        LoadSettings(loaded);
        QCOMPARE(loaded.SortMethod, settingsDefaults().SortMethod);
        QCOMPARE(loaded.LastFiles[0], std::string());
        QCOMPARE(GetLinkIdSuffix(), std::string("?ID=XY12"));
    }

    void restoringTheAssociationAsksFirst() {
        start();
        boxes->setNextAnswer(IDNO);
        action("mnuToolsFile")->trigger();
        QCOMPARE(boxes->shown().back().text,
                 std::string("This will restore the .vxm file extension to be\r\n"
                             "associated with Vexaro.\r\nWould you like to continue?"));
        QCOMPARE(boxes->shown().back().caption, std::string("Vexaro"));
        QCOMPARE(boxes->shown().back().flags, mb::YesNo | mb::IconWarning);
        QVERIFY(!IsAssociated());
        boxes->setNextAnswer(IDYES);
        action("mnuToolsFile")->trigger();
        QVERIFY(IsAssociated());
    }

    void settingsTravelOutAndBackIn() {
        const std::string second = file("second.vxm");
        QVERIFY(WriteNewMacroFile(second, std::vector{macro("Two", "Ctrl+Alt+Shift+B")}));
        config.CurrentFile = second;
        config.SortMethod = 5;
        config.ProgramHotKey = 3;
        config.TimerSeconds = 20;
        config.WindowWidth = 777;
        config.WindowHeight = 444;
        start();
        dialogs->setNextFileName(file("settings.vxc"));
        action("mnuToolsExport")->trigger();
        QCOMPARE(dialogs->shown().back().title, std::string("Export Program Configuration"));
        QCOMPARE(dialogs->shown().back().filter,
                 std::string("Configuration Files (*.vxc)|*.vxc|All Files (*.*)|*.*"));
        QVERIFY(dialogs->shown().back().overwritePrompt);
        QVERIFY(readWholeFile(QString::fromStdString(file("settings.vxc"))).contains("\tSort Method\t5\r\n"));

        // Elsewhere: other settings and the first file.
        window.reset();
        config.CurrentFile = file("first.vxm");
        config.SortMethod = 1;
        config.ProgramHotKey = 0;
        config.TimerSeconds = 10;
        config.WindowWidth = 500;
        SaveSettings(config);
        start();
        QCOMPARE(listedNicknames(), QStringList{u"One"_qs});

        dialogs->setNextCancel();
        action("mnuToolsImport")->trigger();
        QCOMPARE(dialogs->shown().back().title, std::string("Import Program Configuration"));
        QVERIFY(dialogs->shown().back().mustExist);
        QCOMPARE(config.SortMethod, std::uint16_t(1));

        dialogs->setNextFileName(file("settings.vxc"));
        action("mnuToolsImport")->trigger();
        QCOMPARE(config.SortMethod, std::uint16_t(5));
        QCOMPARE(config.TimerSeconds, std::uint16_t(20));
        QCOMPARE(share->ProgHotKey, std::uint16_t(3));
        QCOMPARE(window->scheduler().MyTimer.interval(), 20000);
        QCOMPARE(config.CurrentFile, second);
        QCOMPARE(listedNicknames(), QStringList{u"Two"_qs});
        QCOMPARE(window->width(), 777);
        QVERIFY(boxes->shown().empty());
    }

    void anImportedFileThatCannotOpenLeavesTheOpenOne() {
        config.CurrentFile = file("gone.vxm");
        SaveSettings(config);
        dialogs->setNextFileName(file("gone.vxc"));
        QVERIFY(ExportSettings(config, file("gone.vxc")));
        config.CurrentFile = file("first.vxm");
        SaveSettings(config);
        start();
        boxes->setNextAnswer(IDNO); // the open asks whether to create the missing file, then for another
        boxes->setNextAnswer(IDCANCEL);
        action("mnuToolsImport")->trigger();
        QCOMPARE(config.CurrentFile, file("first.vxm"));
        QCOMPARE(listedNicknames(), QStringList{u"One"_qs});
        ConfigRec stored;
        LoadSettings(stored);
        QCOMPARE(stored.CurrentFile, file("first.vxm"));
    }

    void browseAllModeLocksDefaultsAndImport() {
        start(ParseCommandLine(std::vector<std::string>{"/BA"}));
        QVERIFY(!action("mnuToolsDefault")->isEnabled());
        QVERIFY(!action("mnuToolsImport")->isEnabled());
        QVERIFY(action("mnuToolsExport")->isEnabled());
    }
};

QTEST_MAIN(TestToolsEntries)
#include "tst_tools_entries.moc"
