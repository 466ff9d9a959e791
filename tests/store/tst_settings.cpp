// The settings record in the registry: a fresh start takes every default under the names the registry
// layout gives, values out of range take their defaults, the all-users rule picks the root that can be
// written (checked as an ordinary user even when the tests run as root), a font round-trips, and a first
// start is seeded from the defaults file or migrated from the settings file of an old version.

#include "platform/registry.h"
#include "store/settings.h"
#include "tests/support/files.h"
#include "tests/support/own_mounts.h"
#include "tests/support/scripted_message_boxes.h"
#include "tests/support/temp_registry.h"
#include "tests/support/unprivileged.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <sys/stat.h>

#include <cstring>

#include <functional>
#include <map>

using namespace vx;
using platform::RegKey;
using platform::RootKey;

namespace {

const std::string kKey = "Software\\Corvane\\Vexaro";

void setInteger(RootKey root, const std::string& subkey, const std::string& name, std::int32_t value) {
    auto key = RegKey::open(root, subkey.empty() ? kKey : kKey + "\\" + subkey, RegKey::Access::Create);
    QVERIFY(key);
    key->writeInteger(name, value);
    QVERIFY(key->flush());
}

void setString(RootKey root, const std::string& subkey, const std::string& name, const std::string& value) {
    auto key = RegKey::open(root, kKey + "\\" + subkey, RegKey::Access::Create);
    QVERIFY(key);
    key->writeString(name, value);
    QVERIFY(key->flush());
}

std::optional<std::int32_t> storedInteger(RootKey root, const std::string& subkey, const std::string& name) {
    const auto key = RegKey::open(root, kKey + "\\" + subkey, RegKey::Access::Read);
    return key ? key->readInteger(name) : std::nullopt;
}

void writeText(const QString& path, const QByteArray& text) {
    QVERIFY(test::writeWholeFile(path, text));
}

// Every stored value with its default as the registry layout lists it: subkey, name, integer or text.
struct Expected {
    const char* subkey;
    const char* name;
    std::int64_t integer;
    const char* text; // for string values; nullptr for integers
};
const Expected kDefaults[] = {
    {"Appearance", "Show Categories", 1, nullptr},
    {"Appearance", "Show Actions", 1, nullptr},
    {"Dialogs", "Ask File Association", 1, nullptr},
    {"Dialogs", "Ask Macro Nickname", 1, nullptr},
    {"Main Window", "Left", 0, nullptr},
    {"Main Window", "Top", 0, nullptr},
    {"Main Window", "Width", 701, nullptr},
    {"Main Window", "Height", 531, nullptr},
    {"Main Window", "Maximized", 0, nullptr},
    {"Main Window", "Col 1", 100, nullptr},
    {"Main Window", "Col 2", 150, nullptr},
    {"Main Window", "Col 3", 100, nullptr},
    {"Main Window", "Categories", 133, nullptr},
    {"Main Window", "Last Category", -1, nullptr},
    {"Misc", "Sort Method", 1, nullptr},
    {"Misc", "Reverse Sort", 0, nullptr},
    {"Misc", "Program Hot Key", 1, nullptr},
    {"Misc", "Last Date Format", 0, nullptr},
    {"Misc", "Last Time Format", 0, nullptr},
    {"Misc", "Suppress Zeros in Date", 1, nullptr},
    {"Misc", "Suppress Zeros in Time", 1, nullptr},
    {"Misc", "Show Date", 0, nullptr},
    {"Misc", "Use Tray", 1, nullptr},
    {"Misc", "Show Editor", 1, nullptr},
    {"Misc", "Use Close", 1, nullptr},
    {"Misc", "Disable Screen Saver", 1, nullptr},
    {"Misc", "Abort Key", 0, nullptr},
    {"Misc", "Pause Key", 1, nullptr},
    {"Misc", "High Speed Timer", 1, nullptr},
    {"Misc", "Use Text Delay", 1, nullptr},
    {"Misc", "Text Delay", 1, nullptr},
    {"Misc", "Last File 0", 0, ""},
    {"Misc", "Last File 5", 0, ""},
    {"Network", "Network Mode", 0, nullptr},
    {"Network", "Auto Sync", 1, nullptr},
    {"Network", "Sync Minutes", 10, nullptr},
    {"Print List Font", "Color", 0, nullptr},
    {"Print List Font", "Font Name", 0, ""},
    {"Print List Font", "Size", 10, nullptr},
    {"Print List Font", "Bold", 0, nullptr},
    {"Print List Font", "Italic", 0, nullptr},
    {"Print List Font", "Underline", 0, nullptr},
    {"Print List Font", "Strikeout", 0, nullptr},
    {"Editor", "Commands Width", 153, nullptr},
    {"Editor", "Key Height", 78, nullptr},
    {"Scheduler", "Use Wave File", 0, nullptr},
    {"Scheduler", "Wave File Wait", 0, nullptr},
    {"Scheduler", "Wave File", 0, ""},
    {"Scheduler", "Timer Seconds", 10, nullptr},
};

} // namespace

class TestSettings : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TempRegistry> registry;
    std::unique_ptr<QTemporaryDir> files;
    std::unique_ptr<test::ScriptedMessageBoxes> boxes;
    SettingsSources sources;
    std::string dataFolder;

    QString programDir() const { return QString::fromStdString(sources.programDir); }
    QString windowsDir() const { return QString::fromStdString(sources.windowsDir); }

private slots:
    void init() {
        registry = std::make_unique<test::TempRegistry>();
        files = std::make_unique<QTemporaryDir>();
        boxes = std::make_unique<test::ScriptedMessageBoxes>();
        QVERIFY(registry->isValid() && files->isValid());
        const QString root = files->path();
        for (const char* sub : {"program", "windows", "home/Documents", "config"})
            QVERIFY(QDir().mkpath(root + QLatin1Char('/') + QLatin1String(sub)));
        qputenv("HOME", QFile::encodeName(root + QStringLiteral("/home")));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(root + QStringLiteral("/config")));
        qunsetenv("XDG_DATA_HOME");
        sources = {root.toStdString() + "/program/", root.toStdString() + "/windows/"};
        dataFolder = root.toStdString() + "/home/.local/share/vexaro/";
    }
    void cleanup() {
        boxes.reset();
        files.reset();
        registry.reset();
    }

    void freshStartTakesEveryDefault() {
        ConfigRec config;
        config.CurrentFile = "stale";
        config.TimerSeconds = 33;
        config.PrintListFont.Bold = true;
        LoadSettings(config, sources);
        QVERIFY(boxes->shown().empty());
        QCOMPARE(config.AllUsersSame, true);
        QCOMPARE(config.CurrentFile, dataFolder + "key.vxm");
        QCOMPARE(config.TimerSeconds, std::uint16_t(10));
        QCOMPARE(config.PrintListFont.Bold, false);
        QCOMPARE(config.PrintListFont.Name, std::string()); // the desktop's default sans-serif font
        QCOMPARE(config.NoMouseHook, false);
        QCOMPARE(config.LastCategory, -1);
        QCOMPARE(config.PauseKey, 1);

        // Saved, every value lies under its name and subkey with the default the layout gives.
        SaveSettings(config);
        const RootKey root = RootKey::LocalMachine; // writable here, and "All Users Same" defaults to 1
        QCOMPARE(RegKey::open(root, kKey, RegKey::Access::Read)->readInteger("All Users Same"),
                 std::optional<std::int32_t>(1));
        for (const Expected& e : kDefaults) {
            const auto key = RegKey::open(root, kKey + "\\" + e.subkey, RegKey::Access::Read);
            QVERIFY2(key, e.subkey);
            if (e.text)
                QCOMPARE(key->readString(e.name), std::optional<std::string>(e.text));
            else
                QVERIFY2(key->readInteger(e.name) ==
                             std::optional<std::int32_t>(static_cast<std::int32_t>(e.integer)),
                         e.name);
        }
        QCOMPARE(RegKey::open(root, kKey + "\\Misc", RegKey::Access::Read)->readString("Current File"),
                 std::optional<std::string>(config.CurrentFile));
        QVERIFY(!RegKey::exists(root, kKey + "\\AdvOptions")); // never written, only read
    }

    void outOfRangeValuesTakeTheirDefaults_data() {
        QTest::addColumn<QString>("subkey");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<qint64>("expected");
        const auto row = [](const char* tag, const char* subkey, const char* name, QVariant stored,
                            qint64 expected) {
            QTest::addRow("%s", tag) << QString::fromLatin1(subkey) << QString::fromLatin1(name) << stored
                                     << expected;
        };
        row("timer seconds 61", "Scheduler", "Timer Seconds", 61, 10);
        row("timer seconds 0", "Scheduler", "Timer Seconds", 0, 10);
        row("timer seconds 60", "Scheduler", "Timer Seconds", 60, 60);
        row("timer seconds 65537", "Scheduler", "Timer Seconds", 65537, 10);
        row("timer seconds -1", "Scheduler", "Timer Seconds", -1, 10);
        row("program hot key 9", "Misc", "Program Hot Key", 9, 0);
        row("program hot key 7", "Misc", "Program Hot Key", 7, 7);
        row("program hot key 65537", "Misc", "Program Hot Key", 65537, 1);
        row("text delay -5", "Misc", "Text Delay", -5, 1);
        row("text delay 0", "Misc", "Text Delay", 0, 0);
        row("text delay 2500", "Misc", "Text Delay", 2500, 2500);
        row("abort key 4", "Misc", "Abort Key", 4, 0);
        row("abort key 3", "Misc", "Abort Key", 3, 3);
        row("pause key -1", "Misc", "Pause Key", -1, 1);
        row("pause key 0", "Misc", "Pause Key", 0, 0);
        row("last date format 40", "Misc", "Last Date Format", 40, 0);
        row("last date format 39", "Misc", "Last Date Format", 39, 39);
        row("last time format 21", "Misc", "Last Time Format", 21, 0);
        row("sort method 65536", "Misc", "Sort Method", 65536, 1);
        row("sync minutes 70000", "Network", "Sync Minutes", 70000, 10);
        row("sync minutes 98", "Network", "Sync Minutes", 98, 98);
        row("text where a number belongs", "Main Window", "Width", QStringLiteral("wide"), 701);
        row("boolean stored as 2", "Misc", "Show Date", 2, 1);
        row("negative position", "Main Window", "Left", -1200, -1200);
        row("width beyond any screen", "Main Window", "Width", 2147483647, 701);
        row("place beyond any screen", "Main Window", "Left", -2147483647, 0);
    }
    void outOfRangeValuesTakeTheirDefaults() {
        QFETCH(QString, subkey);
        QFETCH(QString, name);
        QFETCH(QVariant, stored);
        QFETCH(qint64, expected);
        const std::map<QString, std::function<qint64(const ConfigRec&)>> field = {
            {QStringLiteral("Timer Seconds"),
             [](const ConfigRec& c) {
                 return c.TimerSeconds;
             }},
            {QStringLiteral("Program Hot Key"),
             [](const ConfigRec& c) {
                 return c.ProgramHotKey;
             }},
            {QStringLiteral("Text Delay"),
             [](const ConfigRec& c) {
                 return c.TextDelay;
             }},
            {QStringLiteral("Abort Key"),
             [](const ConfigRec& c) {
                 return c.AbortKey;
             }},
            {QStringLiteral("Pause Key"),
             [](const ConfigRec& c) {
                 return c.PauseKey;
             }},
            {QStringLiteral("Last Date Format"),
             [](const ConfigRec& c) {
                 return c.LastDateFormat;
             }},
            {QStringLiteral("Last Time Format"),
             [](const ConfigRec& c) {
                 return c.LastTimeFormat;
             }},
            {QStringLiteral("Sort Method"),
             [](const ConfigRec& c) {
                 return c.SortMethod;
             }},
            {QStringLiteral("Sync Minutes"),
             [](const ConfigRec& c) {
                 return c.SyncMinutes;
             }},
            {QStringLiteral("Width"),
             [](const ConfigRec& c) {
                 return c.WindowWidth;
             }},
            {QStringLiteral("Show Date"),
             [](const ConfigRec& c) {
                 return c.ShowDate;
             }},
            {QStringLiteral("Left"),
             [](const ConfigRec& c) {
                 return c.WindowLeft;
             }},
        };
        // Per-user settings, as chosen by a machine-wide "All Users Same" of 0.
        setInteger(RootKey::LocalMachine, "", "All Users Same", 0);
        if (stored.typeId() == QMetaType::QString)
            setString(RootKey::CurrentUser, subkey.toStdString(), name.toStdString(),
                      stored.toString().toStdString());
        else
            setInteger(RootKey::CurrentUser, subkey.toStdString(), name.toStdString(), stored.toInt());
        ConfigRec config;
        LoadSettings(config, sources);
        QCOMPARE(config.AllUsersSame, false);
        QCOMPARE(field.at(name)(config), expected);
    }

    void allUsersRulePicksTheRoot_data() {
        QTest::addColumn<int>("allUsersSame"); // -1: no machine-wide key
        QTest::addColumn<int>("sortMethod");
        QTest::addRow("shared settings") << 1 << 5;
        QTest::addRow("own settings") << 0 << 3;
        QTest::addRow("no machine-wide key, shared is writable") << -1 << 5;
    }
    void allUsersRulePicksTheRoot() {
        QFETCH(int, allUsersSame);
        QFETCH(int, sortMethod);
        setInteger(RootKey::CurrentUser, "Misc", "Sort Method", 3);
        if (allUsersSame >= 0)
            setInteger(RootKey::LocalMachine, "", "All Users Same", allUsersSame);
        if (allUsersSame != 0)
            setInteger(RootKey::LocalMachine, "Misc", "Sort Method", 5);
        ConfigRec config;
        LoadSettings(config, sources);
        QCOMPARE(int(config.SortMethod), sortMethod);
        QCOMPARE(config.AllUsersSame, allUsersSame != 0);
        config.Col2Width = 222;
        SaveSettings(config);
        const RootKey written = allUsersSame != 0 ? RootKey::LocalMachine : RootKey::CurrentUser;
        const RootKey untouched = allUsersSame != 0 ? RootKey::CurrentUser : RootKey::LocalMachine;
        QCOMPARE(storedInteger(written, "Main Window", "Col 2"), std::optional<std::int32_t>(222));
        QCOMPARE(storedInteger(untouched, "Main Window", "Col 2"), std::nullopt);
    }

    void readOnlySharedSettingsFallBackToTheUsersOwn() {
        // Shared settings that say "All Users Same" but that this user cannot write.
        setInteger(RootKey::LocalMachine, "", "All Users Same", 1);
        setInteger(RootKey::LocalMachine, "Misc", "Sort Method", 5);
        const QString machineHive =
            QString::fromStdString(platform::hiveFile(RootKey::LocalMachine).string());
        const QByteArray machineBefore = test::readWholeFile(machineHive);
        QVERIFY(!machineBefore.isEmpty());
        for (const QString& dir : {files->path(), registry->path()})
            QCOMPARE(chmod(QFile::encodeName(dir).constData(), 0755), 0);
        QCOMPARE(chmod(platform::registryFolder(RootKey::LocalMachine).c_str(), 0555), 0);
        QVERIFY(
            QDir().mkpath(QString::fromStdString(platform::registryFolder(RootKey::CurrentUser).string())));
        QCOMPARE(chmod(platform::registryFolder(RootKey::CurrentUser).c_str(), 0777), 0);

        const SettingsSources src = sources;
        const int result = test::runUnprivileged([&src] {
            ConfigRec config;
            LoadSettings(config, src);
            if (config.AllUsersSame || config.SortMethod != 1)
                return 1;
            config.SortMethod = 6;
            SaveSettings(config);
            const auto own = RegKey::open(RootKey::CurrentUser, kKey + "\\Misc", RegKey::Access::Read);
            if (!own || own->readInteger("Sort Method", 0) != 6)
                return 2;
            return 0;
        });
        // With no root writable at all, the defaults hold and nothing is written.
        QCOMPARE(chmod(platform::registryFolder(RootKey::CurrentUser).c_str(), 0555), 0);
        const int neither = result != 0 ? result : test::runUnprivileged([&src] {
            ConfigRec config;
            config.SortMethod = 8;
            LoadSettings(config, src);
            if (config.SortMethod != 1 || config.TimerSeconds != 10)
                return 3;
            config.SortMethod = 2;
            SaveSettings(config);
            return 0;
        });
        QCOMPARE(chmod(platform::registryFolder(RootKey::CurrentUser).c_str(), 0755), 0);
        QCOMPARE(chmod(platform::registryFolder(RootKey::LocalMachine).c_str(), 0755), 0);
        if (result == test::kCannotDropRights)
            QSKIP("running as root without the right to become another user");
        QCOMPARE(result, 0);
        QCOMPARE(neither, 0);
        QCOMPARE(test::readWholeFile(machineHive), machineBefore);
        QCOMPARE(storedInteger(RootKey::CurrentUser, "Misc", "Sort Method"), std::optional<std::int32_t>(6));
    }

    void boldUnderlinedFontRoundTrips() {
        ConfigRec config;
        LoadSettings(config, sources);
        config.PrintListFont.Name = "Courier New";
        config.PrintListFont.Size = 12;
        config.PrintListFont.Color = 0x0000FF;
        config.PrintListFont.Bold = true;
        config.PrintListFont.Underline = true;
        SaveSettings(config);
        const RootKey root = RootKey::LocalMachine;
        QCOMPARE(storedInteger(root, "Print List Font", "Bold"), std::optional<std::int32_t>(1));
        QCOMPARE(storedInteger(root, "Print List Font", "Italic"), std::optional<std::int32_t>(0));
        QCOMPARE(storedInteger(root, "Print List Font", "Underline"), std::optional<std::int32_t>(1));
        QCOMPARE(storedInteger(root, "Print List Font", "Strikeout"), std::optional<std::int32_t>(0));
        ConfigRec back;
        LoadSettings(back, sources);
        QCOMPARE(back.PrintListFont.Name, std::string("Courier New"));
        QCOMPARE(back.PrintListFont.Size, 12);
        QCOMPARE(back.PrintListFont.Color, 0x0000FF);
        QVERIFY(back.PrintListFont.Bold && back.PrintListFont.Underline);
        QVERIFY(!back.PrintListFont.Italic && !back.PrintListFont.Strikeout);
    }

    void partSaversWriteOnlyTheirPart() {
        ConfigRec config;
        config.AllUsersSame = false;
        config.CurrentFile = "/srv/macros/team.vxm";
        config.LastFiles[0] = "/srv/macros/team.vxm";
        config.KeyHeight = 90;
        QVERIFY(SaveMiscSettings(config));
        QCOMPARE(RegKey::open(RootKey::CurrentUser, kKey + "\\Misc", RegKey::Access::Read)
                     ->readString("Last File 0"),
                 std::optional<std::string>("/srv/macros/team.vxm"));
        QVERIFY(!RegKey::exists(RootKey::CurrentUser, kKey + "\\Editor"));
        QVERIFY(SaveEditorSettings(config));
        QCOMPARE(storedInteger(RootKey::CurrentUser, "Editor", "Key Height"),
                 std::optional<std::int32_t>(90));
    }

    void defaultsFileSeedsTheFirstStart_data() {
        QTest::addColumn<bool>("shared");
        QTest::addRow("shared settings") << true;
        QTest::addRow("own settings") << false;
    }
    void defaultsFileSeedsTheFirstStart() {
        QFETCH(bool, shared);
        if (!shared)
            setInteger(RootKey::LocalMachine, "", "All Users Same", 0);
        writeText(programDir() + QStringLiteral("/defprefs.vxc"),
                  "<<Linux 6.1.0>>\r\n"
                  "<HKEY_CURRENT_USER>\r\n"
                  "[Software\\Corvane\\Vexaro\\Misc]\r\n"
                  "integer\tSort Method\t4\r\n"
                  "string\tCurrent File\tD:\\Macros\\office.vxm\r\n"
                  "<HKEY_LOCAL_MACHINE>\r\n"
                  "[Software\\Corvane\\Vexaro\\Misc]\r\n"
                  "integer\tSort Method\t6\r\n"
                  "[Software\\Corvane\\Vexaro\\Main Window]\r\n"
                  "integer\tWidth\t800\r\n");
        ConfigRec config;
        LoadSettings(config, sources);
        QVERIFY(boxes->shown().empty());
        QCOMPARE(int(config.SortMethod), shared ? 6 : 4);
        QCOMPARE(config.WindowWidth, shared ? 800 : 701);
        QCOMPARE(config.CurrentFile, shared ? dataFolder + "key.vxm" : std::string("D:\\Macros\\office.vxm"));
        QVERIFY(!RegKey::open(RootKey::CurrentUser, "Software\\Corvane", RegKey::Access::Read)
                     ->valueExists("Loading"));

        // Once set up, the defaults file no longer overrides what the user chose.
        config.SortMethod = 2;
        SaveSettings(config);
        ConfigRec again;
        LoadSettings(again, sources);
        QCOMPARE(int(again.SortMethod), 2);
    }

    void oldSettingsFileIsMigrated_data() {
        QTest::addColumn<int>("answer");
        QTest::addRow("delete it") << IDYES;
        QTest::addRow("keep it") << IDNO;
    }
    void oldSettingsFileIsMigrated() {
        QFETCH(int, answer);
        writeText(windowsDir() + QStringLiteral("/VEXARO2.INI"), "[Misc]\r\n"
                                                                 "Show Date=Yes\r\n"
                                                                 "suppress zeros in date=No\r\n"
                                                                 "Sort Method=3\r\n"
                                                                 "Timer Seconds=5\r\n"
                                                                 "Abort Key=9\r\n"
                                                                 "[Print List Font]\r\n"
                                                                 "Bold=yes\r\n"
                                                                 "Size=14\r\n"
                                                                 "[Scheduler]\r\n"
                                                                 "Timer Seconds=99\r\n"
                                                                 "[Dialogs]\r\n"
                                                                 "Ask Macro Nickname=No\r\n");
        writeText(windowsDir() + QStringLiteral("/vexaro.INI"),
                  "[Ctrl+A]\r\nIn Use=Yes\r\nName=Greeting\r\n"
                  "Key Strokes=Hello<ENTER>\r\n"
                  "[Alt+B]\r\nIn Use=No\r\nName=Unused\r\n"
                  "[ctrl+alt+shift+f12]\r\nIn Use=YES\r\nName=Last\r\n");
        writeText(windowsDir() + QStringLiteral("/KEY5.DAT"), "data");
        QByteArray cfg(288 * 52, '\0');
        cfg[0] = 5;
        cfg.replace(1, 5, "First");
        writeText(windowsDir() + QStringLiteral("/KEY.CFG"), cfg);
        boxes->setNextAnswer(answer);

        ConfigRec config;
        LoadSettings(config, sources);
        QCOMPARE(boxes->shown().size(), std::size_t(1));
        QCOMPARE(boxes->shown()[0].text,
                 std::string("Vexaro has imported the settings from VEXARO2.INI into the "
                             "registry.\n\rDo you want to delete VEXARO2.INI?"));
        QCOMPARE(boxes->shown()[0].caption, std::string("Vexaro"));
        QCOMPARE(boxes->shown()[0].flags, mb::YesNo | mb::IconQuestion);
        QCOMPARE(QFile::exists(windowsDir() + QStringLiteral("/VEXARO2.INI")), answer == IDNO);

        QCOMPARE(config.ShowDate, true);
        QCOMPARE(config.SuppressZerosInDate, false);
        QCOMPARE(int(config.SortMethod), 3);
        QCOMPARE(config.AbortKey, 0);            // beyond the choices
        QCOMPARE(int(config.TimerSeconds), 10);  // the Scheduler section's 99, corrected
        QCOMPARE(config.AskMacroNickname, true); // not a section that is migrated
        QCOMPARE(config.PrintListFont.Name, std::string("Arial"));
        QVERIFY(config.PrintListFont.Bold);
        QCOMPARE(config.PrintListFont.Size, 14);
        QCOMPARE(config.CurrentFile, sources.windowsDir + "KEY.vx2");
        QCOMPARE(storedInteger(RootKey::LocalMachine, "Misc", "Sort Method"), std::optional<std::int32_t>(3));

        // The still older files: two macros in records of the older format, the names, the data files.
        QFile key(windowsDir() + QStringLiteral("/KEY.vx2"));
        QVERIFY(key.open(QIODevice::ReadOnly));
        const QByteArray records = key.readAll();
        QCOMPARE(records.size(), 2 * 5141);
        QCOMPARE(records.mid(0, 9), QByteArray("\x08Greeting"));
        QCOMPARE(records.mid(82, 6), QByteArray("\x00\x00\x01\x00\x01\x00", 6)); // code 0, scope 1, enabled
        QCOMPARE(records.mid(88, 2), QByteArray("\x0D\x00", 2));                 // text length + 1
        QCOMPARE(records.mid(90, 15), QByteArray("Hello<ENTER>\0\0\0", 15));
        QCOMPARE(records.mid(5141 + 82, 2), QByteArray("\x1F\x01", 2)); // code 287
        QVERIFY(QFile::exists(windowsDir() + QStringLiteral("/KEY.005")));
        QVERIFY(!QFile::exists(windowsDir() + QStringLiteral("/KEY5.DAT")));
        QFile names(windowsDir() + QStringLiteral("/KEY.vxe"));
        QVERIFY(names.open(QIODevice::ReadOnly));
        const QByteArray vxe = names.readAll();
        QCOMPARE(vxe.size(), 364 * 73);
        QCOMPARE(vxe.mid(0, 6), QByteArray("\x05"
                                           "First"));
    }

    // A start and a close that change nothing write no settings file (probes included); a save that
    // changes several parts writes each file once.
    void settingsFilesAreWrittenOnlyWhenChangedAndOnceASave() {
        ConfigRec first;
        LoadSettings(first, sources);
        SaveSettings(first); // the first start makes the files
        const auto version = [](RootKey root) {
            struct stat st {};
            stat(platform::hiveFile(root).c_str(), &st);
            return std::pair(st.st_ino, st.st_mtim.tv_nsec + st.st_mtim.tv_sec * 1'000'000'000LL);
        };
        const auto machine = version(RootKey::LocalMachine), user = version(RootKey::CurrentUser);
        const int writes = platform::testing::hiveWrites();

        ConfigRec config;
        LoadSettings(config, sources);
        QVERIFY(SaveMiscSettings(config)); // as every open of a macro file does
        SaveSettings(config);
        QCOMPARE(platform::testing::hiveWrites(), writes);
        QVERIFY(version(RootKey::LocalMachine) == machine);
        QVERIFY(version(RootKey::CurrentUser) == user);

        config.SortMethod = 4;
        config.WindowWidth = 800;
        config.TimerSeconds = 20;
        config.ShowActions = false;
        SaveSettings(config);
        QCOMPARE(platform::testing::hiveWrites(), writes + 1);
        ConfigRec back;
        LoadSettings(back, sources);
        QCOMPARE(back.SortMethod, std::uint16_t(4));
        QCOMPARE(back.WindowWidth, 800);
        QCOMPARE(back.TimerSeconds, std::uint16_t(20));
        QCOMPARE(back.ShowActions, false);
    }

    // A settings file that cannot be read whole is told once, naming the file, and the program goes on
    // with what could be read; unreadable lines are kept aside at the next save, and something other
    // than a file in a settings file's place is neither waited on nor replaced.
    void damagedSettingsFilesAreToldOnce_data() {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<QString>("text"); // %1 is the file
        QTest::addRow("unreadable lines")
            << u"lines"_qs
            << u"The settings file, \"%1\", holds 2 lines that cannot be read.\n\rVexaro leaves them out "
               u"and keeps the file as it was in \"%1.bad\" when it next saves the settings."_qs;
        QTest::addRow("a pipe") << u"pipe"_qs
                                << u"The settings file, \"%1\", is not a regular file.\n\rVexaro uses its "
                                   u"default settings and cannot save them there."_qs;
        QTest::addRow("a folder") << u"folder"_qs
                                  << u"The settings file, \"%1\", is not a regular file.\n\rVexaro uses its "
                                     u"default settings and cannot save them there."_qs;
        const QString loops = u"The settings file, \"%1\", cannot be read: Too many levels of symbolic "
                              u"links.\n\rVexaro uses its default settings and cannot save them there."_qs;
        QTest::addRow("a link that loops") << u"loop"_qs << loops;
        QTest::addRow("the machine-wide file, a link that loops") << u"machine loop"_qs << loops;
        // Only the first megabytes of a file are read: the lines before the cut are kept, and the
        // rest counts as one line that cannot be read. The file is kept aside by a rename.
        QTest::addRow("extended to 2 GB")
            << u"2 GB"_qs
            << u"The settings file, \"%1\", holds 3 lines that cannot be read.\n\rVexaro leaves them out "
               u"and keeps the file as it was in \"%1.bad\" when it next saves the settings."_qs;
        QTest::addRow("a 16 MB line")
            << u"16 MB line"_qs
            << u"The settings file, \"%1\", holds 3 lines that cannot be read.\n\rVexaro leaves them out "
               u"and keeps the file as it was in \"%1.bad\" when it next saves the settings."_qs;
    }
    void damagedSettingsFilesAreToldOnce() {
        QFETCH(QString, damage);
        QFETCH(QString, text);
        setInteger(RootKey::LocalMachine, "", "All Users Same", 0); // the user's own settings
        const bool machine = damage == QLatin1String("machine loop");
        const QString file = QString::fromStdString(
            platform::hiveFile(machine ? RootKey::LocalMachine : RootKey::CurrentUser).string());
        QVERIFY(QDir().mkpath(QFileInfo(file).path()));
        const QByteArray damaged = "; Vexaro registry hive HKEY_CURRENT_USER\n"
                                   "[Software\\Corvane\\Vexaro\\Misc]\n"
                                   "integer\tSort Method\t4\n"
                                   "integer\tShow Date\tyes\n"
                                   "garbage\n";
        if (damage == QLatin1String("lines"))
            writeText(file, damaged);
        else if (damage == QLatin1String("pipe"))
            QCOMPARE(mkfifo(QFile::encodeName(file).constData(), 0600), 0);
        else if (damage == QLatin1String("folder"))
            QVERIFY(QDir().mkpath(file));
        else if (damage.endsWith(QLatin1String("loop"))) {
            QVERIFY(QFile::remove(file) || !machine);
            QCOMPARE(symlink(QFile::encodeName(file).constData(), QFile::encodeName(file).constData()), 0);
        } else if (damage == QLatin1String("2 GB")) {
            writeText(file, damaged);
            QCOMPARE(truncate(QFile::encodeName(file).constData(), off_t(2) << 30), 0);
        } else {
            writeText(file, damaged + "string\tLong\t" + QByteArray(16 << 20, 'x') + "\n");
        }
        const bool keptAside = damage == QLatin1String("lines") || damage == QLatin1String("2 GB") ||
                               damage == QLatin1String("16 MB line");
        struct stat before {};
        QCOMPARE(lstat(QFile::encodeName(file).constData(), &before), 0);

        ConfigRec config;
        LoadSettings(config, sources);
        QCOMPARE(boxes->shown().size(), std::size_t(1));
        QCOMPARE(QString::fromStdString(boxes->shown()[0].text), text.arg(file));
        QCOMPARE(QString::fromStdString(boxes->shown()[0].caption), u"Vexaro"_qs);
        QCOMPARE(config.SortMethod, std::uint16_t(keptAside ? 4 : 1));
        ConfigRec again;
        LoadSettings(again, sources);
        config.ShowDate = true;
        SaveSettings(config);
        QCOMPARE(boxes->shown().size(), std::size_t(1)); // once

        if (keptAside) {
            struct stat bad {};
            QCOMPARE(lstat(QFile::encodeName(file + QStringLiteral(".bad")).constData(), &bad), 0);
            QCOMPARE(bad.st_ino, before.st_ino); // the very file, renamed: no byte copied
            QCOMPARE(bad.st_size, before.st_size);
            QVERIFY(!test::readWholeFile(file).contains("garbage"));
            QCOMPARE(storedInteger(RootKey::CurrentUser, "Misc", "Show Date"),
                     std::optional<std::int32_t>(1));
        } else {
            struct stat st {};
            QCOMPARE(lstat(QFile::encodeName(file).constData(), &st), 0);
            QCOMPARE(st.st_mode & S_IFMT, before.st_mode & S_IFMT);
            // The machine-wide settings cannot be had: the user's own take their place.
            if (machine)
                QCOMPARE(storedInteger(RootKey::CurrentUser, "Misc", "Show Date"),
                         std::optional<std::int32_t>(1));
        }
    }

    // A settings folder that is a link into another user's folder: his hive does not choose the macro
    // file nor any other setting, ours is not saved there, and the user is told once.
    void aSettingsFolderLinkedIntoAnotherUsersFolderIsRefused() {
        if (geteuid() != 0)
            QSKIP("only root can give a folder to another user");
        constexpr uid_t kNobody = 65534;
        setInteger(RootKey::LocalMachine, "", "All Users Same", 0); // the user's own settings
        const QString folder =
            QString::fromStdString(platform::registryFolder(RootKey::CurrentUser).string());
        const QString his = files->path() + QStringLiteral("/his");
        const QByteArray hive = "; Vexaro registry hive HKEY_CURRENT_USER\n"
                                "[Software\\Corvane\\Vexaro\\Misc]\n"
                                "string\tCurrent File\t/home/his/his.vxm\n"
                                "integer\tSort Method\t5\n";
        QVERIFY(QDir().mkpath(his));
        writeText(his + QStringLiteral("/current_user.reg"), hive);
        for (const QString& path : {his, his + QStringLiteral("/current_user.reg")})
            QCOMPARE(chown(QFile::encodeName(path).constData(), kNobody, kNobody), 0);
        QCOMPARE(chmod(QFile::encodeName(his).constData(), 0777), 0);
        QDir(folder).removeRecursively();
        QVERIFY(QFile::link(his, folder));

        ConfigRec config;
        LoadSettings(config, sources);
        QCOMPARE(config.CurrentFile, dataFolder + "key.vxm");
        QCOMPARE(config.SortMethod, std::uint16_t(1));
        QCOMPARE(boxes->shown().size(), std::size_t(1));
        QCOMPARE(QString::fromStdString(boxes->shown()[0].text),
                 u"The settings folder, \"%1\", is a link into a folder of another user (nobody).\n\rVexaro "
                 u"uses its default settings and cannot save them there."_qs.arg(folder));
        config.SortMethod = 3;
        QVERIFY(!SaveSettings(config));
        QVERIFY(!SaveMiscSettings(config));
        QCOMPARE(boxes->shown().size(), std::size_t(1));
        QCOMPARE(test::readWholeFile(his + QStringLiteral("/current_user.reg")), hive);
        QCOMPARE(QDir(his).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).size(), 1);
    }

    // Settings that cannot be stored (the disk is full, the file system read-only, the folder not the
    // user's to write) are told once, with the system's reason, and the file stays as it was; the
    // program goes on with them.
    void settingsThatCannotBeSavedAreToldOnce_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("reason"); // errno
        QTest::addRow("a full disk") << u"full"_qs << ENOSPC;
        QTest::addRow("a read-only file system") << u"read-only"_qs << EROFS;
        QTest::addRow("a folder the user may not write") << u"folder"_qs << EACCES;
    }
    void settingsThatCannotBeSavedAreToldOnce() {
        QFETCH(QString, fault);
        QFETCH(int, reason);
        const std::string root = registry->path().toStdString();
        const QString machineHive =
            QString::fromStdString(platform::hiveFile(RootKey::LocalMachine).string());
        const bool unprivileged = fault == QLatin1String("folder");
        if (unprivileged) {
            ConfigRec first;
            LoadSettings(first, sources);
            SaveSettings(first);
            for (const QString& dir : {files->path(), registry->path()})
                QCOMPARE(chmod(QFile::encodeName(dir).constData(), 0755), 0);
            for (const RootKey hive : {RootKey::LocalMachine, RootKey::CurrentUser}) {
                QVERIFY(QDir().mkpath(QString::fromStdString(platform::registryFolder(hive).string())));
                QCOMPARE(chmod(platform::registryFolder(hive).c_str(), 0555), 0);
            }
        }
        const SettingsSources src = sources;
        const auto body = [&]() -> int {
            if (!unprivileged) {
                if (!test::mountSmallFileSystem(root, 256 << 10))
                    return 10;
                ConfigRec first;
                LoadSettings(first, src);
                SaveSettings(first);
                if (!(fault == QLatin1String("full") ? test::fillUp(root) : test::remountReadOnly(root)))
                    return 11;
            }
            const QByteArray before = test::readWholeFile(machineHive);
            ConfigRec config;
            LoadSettings(config, src);
            boxes->clear();
            config.SortMethod = 4;
            config.WindowWidth = 640;
            SaveSettings(config); // Preferences > OK
            if (boxes->shown().size() != 1)
                return 20 + static_cast<int>(boxes->shown().size());
            const std::string& text = boxes->shown()[0].text;
            if (!text.starts_with("The settings could not be saved:\n\r") ||
                text.find(root) == std::string::npos ||
                text.find(std::strerror(reason)) == std::string::npos ||
                boxes->shown()[0].caption != "Vexaro") {
                std::fprintf(stderr, "told: %s\n", text.c_str());
                return 30;
            }
            if (SaveMiscSettings(config)) // as the next open of a macro file does
                return 31;
            SaveSettings(config); // and the program's end
            if (boxes->shown().size() != 1)
                return 40 + static_cast<int>(boxes->shown().size());
            if (config.SortMethod != 4 || test::readWholeFile(machineHive) != before)
                return 50;
            return 0;
        };
        const int result = unprivileged ? test::runUnprivileged(body) : test::runWithOwnMounts(body);
        if (unprivileged)
            for (const RootKey hive : {RootKey::LocalMachine, RootKey::CurrentUser})
                QCOMPARE(chmod(platform::registryFolder(hive).c_str(), 0755), 0);
        if (result == test::kCannotDropRights && unprivileged)
            QSKIP("running as root without the right to become another user");
        if (result == test::kNoOwnMounts && !unprivileged)
            QSKIP("the system gives the test no mounts of its own");
        QCOMPARE(result, 0);
    }

    void existingSettingsAreNeverMigratedAgain() {
        setInteger(RootKey::CurrentUser, "Misc", "Sort Method", 2);
        writeText(windowsDir() + QStringLiteral("/Vexaro2.ini"), "[Misc]\r\nSort Method=3\r\n");
        ConfigRec config;
        LoadSettings(config, sources);
        QVERIFY(boxes->shown().empty());
        QVERIFY(QFile::exists(windowsDir() + QStringLiteral("/Vexaro2.ini")));
    }
};

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
