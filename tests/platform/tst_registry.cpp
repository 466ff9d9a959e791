// The registry store on real files in a temporary folder: typed values survive a round trip, names
// ignore case, each root is its own file, concurrent writers lose nothing, damaged lines are kept aside,
// and a hive the process cannot write says so.

#include "platform/registry.h"
#include "platform/registry_tree.h"
#include "tests/support/files.h"
#include "tests/support/temp_registry.h"
#include "tests/support/unprivileged.h"

#include <QFile>
#include <QTest>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <climits>

using namespace vx::platform;
using vx::test::TempRegistry;

namespace {

QByteArray fileText(const std::filesystem::path& file) {
    return vx::test::readWholeFile(QString::fromStdString(file.string()));
}

void writeFile(const std::filesystem::path& file, const QByteArray& text) {
    std::filesystem::create_directories(file.parent_path());
    QVERIFY(vx::test::writeWholeFile(QString::fromStdString(file.string()), text));
}

mode_t modeOf(const std::filesystem::path& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0;
}

RegKey openOrFail(RootKey root, std::string_view path) {
    std::string error;
    std::optional<RegKey> key = RegKey::open(root, path, RegKey::Access::Create, &error);
    if (!key)
        qFatal("cannot open %s: %s", std::string(path).c_str(), error.c_str());
    return std::move(*key);
}

} // namespace

class TestRegistry : public QObject {
    Q_OBJECT

    std::unique_ptr<TempRegistry> registry;

private slots:
    void init() {
        registry = std::make_unique<TempRegistry>();
        QVERIFY(registry->isValid());
        takeHiveDamage(); // what earlier tests found
    }
    void cleanup() { registry.reset(); }

    void typedValuesSurviveTheFile_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addRow("empty") << QByteArray();
        QTest::addRow("path") << QByteArray("C:\\Program Files\\Corvane\\key.vxm");
        QTest::addRow("tabs and line breaks") << QByteArray("a\tb\r\nc\n");
        QTest::addRow("escape-like text") << QByteArray("\\t \\x41 \\");
        QTest::addRow("windows-1252") << QByteArray("caf\xE9 \x80 \xFF");
        QTest::addRow("blanks at the ends") << QByteArray("  both  ");
        QTest::addRow("control bytes") << QByteArray("\x01\x1F\x7F", 3);
        QTest::addRow("looks like a key") << QByteArray("[Software]");
    }
    void typedValuesSurviveTheFile() {
        QFETCH(QByteArray, text);
        const std::string s(text.constData(), static_cast<std::size_t>(text.size()));
        const std::vector<std::uint8_t> bytes = {0x00, 0x0A, 0x7F, 0x80, 0xFF};
        {
            RegKey key = openOrFail(RootKey::CurrentUser, "Software\\Test");
            key.writeString("Text", s);
            key.writeString("Name\twith tab", "x");
            key.writeInteger("Minus One", -1);
            key.writeInteger("Min", INT_MIN);
            key.writeInteger("Max", INT_MAX);
            key.writeBinary("Bytes", bytes);
            key.writeBinary("No Bytes", {});
            key.writeBool("Flag", true);
            std::string error;
            QVERIFY2(key.flush(&error), error.c_str());
        }
        const std::optional<RegKey> key =
            RegKey::open(RootKey::CurrentUser, "Software\\Test", RegKey::Access::Read);
        QVERIFY(key);
        QCOMPARE(key->readString("Text"), std::optional<std::string>(s));
        QCOMPARE(key->readString("Name\twith tab", ""), std::string("x"));
        QCOMPARE(key->readInteger("Minus One"), std::optional<std::int32_t>(-1));
        QCOMPARE(key->readInteger("Min", 0), INT_MIN);
        QCOMPARE(key->readInteger("Max", 0), INT_MAX);
        QCOMPARE(key->readBinary("Bytes"), std::optional<std::vector<std::uint8_t>>(bytes));
        QCOMPARE(key->readBinary("No Bytes"),
                 std::optional<std::vector<std::uint8_t>>(std::vector<std::uint8_t>{}));
        QCOMPARE(key->readBool("Flag", false), true);
        QCOMPARE(key->valueType("Bytes"), std::optional<ValueType>(ValueType::Binary));
        // A value of another type, or none, reads as missing, and the default applies.
        QCOMPARE(key->readInteger("Text"), std::nullopt);
        QCOMPARE(key->readString("Max", "dflt"), std::string("dflt"));
        QCOMPARE(key->readInteger("Absent", 7), 7);
        QCOMPARE(key->readBool("Absent", true), true);
        QCOMPARE(key->readBool("Text", false), false);
    }

    void theFileIsPlainText() {
        {
            RegKey key = openOrFail(RootKey::CurrentUser, "Software\\Corvane\\Vexaro\\Misc");
            key.writeInteger("Sort Method", 3);
            key.writeString("Current File", "/home/u/key.vxm");
            key.writeBinary("Blob", std::vector<std::uint8_t>{0x01, 0xAB});
        }
        const QByteArray text = fileText(hiveFile(RootKey::CurrentUser));
        QVERIFY(text.contains("[Software\\Corvane\\Vexaro\\Misc]\n"
                              "integer\tSort Method\t3\n"
                              "string\tCurrent File\t/home/u/key.vxm\n"
                              "binary\tBlob\t01 AB \n"));
    }

    void namesIgnoreCaseAndKeepTheirs() {
        {
            RegKey key = openOrFail(RootKey::CurrentUser, "Software\\Corvane");
            key.writeInteger("Show Date", 1);
        }
        std::optional<RegKey> key =
            RegKey::open(RootKey::CurrentUser, "\\SOFTWARE\\corvane\\", RegKey::Access::Read);
        QVERIFY(key);
        QCOMPARE(key->readInteger("SHOW DATE", 0), 1);
        key->writeInteger("show date", 0); // rewriting keeps the stored name and place
        QVERIFY(key->flush());
        const QByteArray text = fileText(hiveFile(RootKey::CurrentUser));
        QVERIFY(text.contains("[Software\\Corvane]\ninteger\tShow Date\t0\n"));
        QVERIFY(!text.contains("show date"));
        // Accented letters match their capitals too.
        openOrFail(RootKey::CurrentUser, "Software\\\xE9t\xE9");
        QVERIFY(RegKey::exists(RootKey::CurrentUser, "software\\\xC9T\xC9"));
    }

    void keysNestAndGo() {
        openOrFail(RootKey::CurrentUser, "A\\B\\C");
        openOrFail(RootKey::CurrentUser, "A\\D");
        const std::optional<RegKey> a = RegKey::open(RootKey::CurrentUser, "A", RegKey::Access::Read);
        QVERIFY(a);
        QCOMPARE(a->subkeyNames(), (std::vector<std::string>{"B", "D"}));
        QVERIFY(!RegKey::open(RootKey::CurrentUser, "A\\X", RegKey::Access::Read));
        std::string error;
        QVERIFY(!RegKey::open(RootKey::CurrentUser, "A\\bad\nname", RegKey::Access::Create, &error));
        QVERIFY(!error.empty());
        QVERIFY(RegKey::remove(RootKey::CurrentUser, "a\\b"));
        QVERIFY(!RegKey::exists(RootKey::CurrentUser, "A\\B\\C"));
        QVERIFY(RegKey::exists(RootKey::CurrentUser, "A\\D"));
        QVERIFY(!RegKey::remove(RootKey::CurrentUser, "A\\B", &error));
        // An empty key is kept in the file, as a key of its own.
        QVERIFY(RegKey::exists(RootKey::CurrentUser, "A\\D"));
    }

    void aWholeKeyIsReadAndReplacedAtOnce() {
        QVERIFY(!RegKey::readTree(RootKey::CurrentUser, "Bar"));
        openOrFail(RootKey::CurrentUser, "Bar\\Old\\Deep").writeInteger("Gone", 1);
        openOrFail(RootKey::CurrentUser, "Bar").writeString("Kept", "yes");
        openOrFail(RootKey::CurrentUser, "Beside").writeInteger("Other", 7);

        QVERIFY(RegKey::updateTree(RootKey::CurrentUser, "bar", [](RegNode& key) {
            key.name = "renamed"; // the key keeps its name
            key.subkeys.clear();
            RegNode group{"Group0", {}, {}};
            group.setValue(RegValue{"Caption", ValueType::String, "Actions", 0, {}});
            group.subkeys.push_back(RegNode{"Item0", {RegValue{"Tag", ValueType::Integer, {}, 5, {}}}, {}});
            key.subkeys.push_back(std::move(group));
        }));
        const std::optional<RegNode> bar = RegKey::readTree(RootKey::CurrentUser, "BAR");
        QVERIFY(bar);
        QCOMPARE(bar->name, std::string("Bar"));
        QCOMPARE(bar->subkeys.size(), std::size_t(1));
        QCOMPARE(bar->subkeys[0].subkeys[0].values[0].integer, 5);
        QVERIFY(!RegKey::exists(RootKey::CurrentUser, "Bar\\Old"));
        QCOMPARE(RegKey::open(RootKey::CurrentUser, "Bar", RegKey::Access::Read)->readString("Kept", ""),
                 std::string("yes"));
        QCOMPARE(RegKey::open(RootKey::CurrentUser, "Beside", RegKey::Access::Read)->readInteger("Other", 0),
                 7);
        std::string error;
        QVERIFY(!RegKey::updateTree(
            RootKey::CurrentUser, "", [](RegNode&) {}, &error));
        QVERIFY(!error.empty());
    }

    void eachRootIsAFileOfItsOwn() {
        for (RootKey root : {RootKey::CurrentUser, RootKey::LocalMachine, RootKey::ClassesRoot}) {
            RegKey key = openOrFail(root, "Software\\Corvane");
            key.writeString("Root", std::string(rootKeyName(root)));
        }
        for (RootKey root : {RootKey::CurrentUser, RootKey::LocalMachine, RootKey::ClassesRoot}) {
            const std::optional<RegKey> key = RegKey::open(root, "Software\\Corvane", RegKey::Access::Read);
            QVERIFY(key);
            QCOMPARE(key->readString("Root", ""), std::string(rootKeyName(root)));
        }
        QCOMPARE(QString::fromStdString(hiveFile(RootKey::CurrentUser).string()),
                 registry->path() + QStringLiteral("/user/current_user.reg"));
        QCOMPARE(QString::fromStdString(hiveFile(RootKey::LocalMachine).string()),
                 registry->path() + QStringLiteral("/machine/local_machine.reg"));
        QCOMPARE(QString::fromStdString(hiveFile(RootKey::ClassesRoot).string()),
                 registry->path() + QStringLiteral("/classes/classes_root.reg"));
        // The user's own settings are private; the machine-wide ones readable by every user.
        QCOMPARE(modeOf(hiveFile(RootKey::CurrentUser)), mode_t(0600));
        QCOMPARE(modeOf(hiveFile(RootKey::LocalMachine)), mode_t(0644));
        QCOMPARE(modeOf(registryFolder(RootKey::CurrentUser)), mode_t(0700));
        QCOMPARE(modeOf(registryFolder(RootKey::LocalMachine)), mode_t(0755));
        QCOMPARE(rootKeyFromName("hkey_local_machine"), std::optional<RootKey>(RootKey::LocalMachine));
        QCOMPARE(rootKeyFromName("HKEY_USERS"), std::nullopt);
    }

    void defaultFoldersFollowXdg() {
        qunsetenv("VEXARO_USER_REGISTRY_DIR");
        qunsetenv("VEXARO_CLASSES_REGISTRY_DIR");
        qunsetenv("VEXARO_MACHINE_REGISTRY_DIR");
        const QByteArray config = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", "/somewhere/config");
        QCOMPARE(registryFolder(RootKey::CurrentUser).string(), std::string("/somewhere/config/vexaro"));
        QCOMPARE(registryFolder(RootKey::ClassesRoot).string(), std::string("/somewhere/config/vexaro"));
        QCOMPARE(registryFolder(RootKey::LocalMachine).string(), std::string("/etc/xdg/vexaro"));
        qputenv("XDG_CONFIG_HOME", config);
    }

    void writersNeverLoseEachOthersValues() {
        // Two keys opened before either writes: each flush merges into the file as it is then.
        RegKey first = openOrFail(RootKey::CurrentUser, "Shared");
        RegKey second = openOrFail(RootKey::CurrentUser, "Shared");
        first.writeInteger("One", 1);
        second.writeInteger("Two", 2);
        QVERIFY(first.flush());
        QVERIFY(second.flush());

        // Two processes writing at the same time.
        constexpr int kEach = 40;
        const pid_t pid = fork();
        const char* who = pid == 0 ? "child" : "parent";
        for (int i = 0; i < kEach; ++i) {
            std::optional<RegKey> key = RegKey::open(RootKey::CurrentUser, "Shared", RegKey::Access::Create);
            if (!key)
                break;
            key->writeInteger(std::string(who) + std::to_string(i), i);
            key->flush();
        }
        if (pid == 0)
            _exit(0);
        int status = 0;
        QCOMPARE(waitpid(pid, &status, 0), pid);
        const std::optional<RegKey> key = RegKey::open(RootKey::CurrentUser, "Shared", RegKey::Access::Read);
        QVERIFY(key);
        QCOMPARE(key->values().size(), std::size_t(2 + 2 * kEach));
        // No temporary file is left behind.
        QCOMPARE(
            QDir(registry->path() + QStringLiteral("/user")).entryList(QDir::Files | QDir::Hidden).size(), 1);
    }

    void damagedLinesAreKeptAside() {
        const QByteArray damaged = "; Vexaro registry hive HKEY_CURRENT_USER\n"
                                   "[Software\\Corvane]\n"
                                   "integer\tGood\t5\n"
                                   "integer\tBad\tfive\n"
                                   "something else\n"
                                   "string\tAlso Good\tyes\n";
        writeFile(hiveFile(RootKey::CurrentUser), damaged);
        std::optional<RegKey> key =
            RegKey::open(RootKey::CurrentUser, "Software\\Corvane", RegKey::Access::Read);
        QVERIFY(key);
        QCOMPARE(key->readInteger("Good", 0), 5);
        QCOMPARE(key->readString("Also Good", ""), std::string("yes"));
        QVERIFY(!key->valueExists("Bad"));
        key->writeInteger("New", 1);
        QVERIFY(key->flush());
        std::filesystem::path bad = hiveFile(RootKey::CurrentUser);
        bad += ".bad";
        QCOMPARE(fileText(bad), damaged);
        QVERIFY(!fileText(hiveFile(RootKey::CurrentUser)).contains("five"));
    }

    // A flush that changes nothing leaves the file alone; keys flushed together are one write per hive;
    // a key opened to be made by its flush is not made when nothing is stored in it.
    void onlyChangesAreWrittenAndTogether() {
        {
            RegKey key = openOrFail(RootKey::CurrentUser, "Software\\Corvane");
            key.writeInteger("Kept", 1);
            key.writeString("Text", "same");
        }
        const int writes = testing::hiveWrites();
        const QByteArray before = fileText(hiveFile(RootKey::CurrentUser));
        {
            RegKey key = openOrFail(RootKey::CurrentUser, "software\\corvane");
            key.writeInteger("KEPT", 1);
            key.writeString("text", "same");
            key.deleteValue("Never There");
            QVERIFY(key.flush());
            auto later = RegKey::open(RootKey::CurrentUser, "Software\\Later", RegKey::Access::CreateOnFlush);
            QVERIFY(later);
        }
        QCOMPARE(testing::hiveWrites(), writes);
        QCOMPARE(fileText(hiveFile(RootKey::CurrentUser)), before);
        QVERIFY(!RegKey::exists(RootKey::CurrentUser, "Software\\Later"));

        auto a = RegKey::open(RootKey::CurrentUser, "Software\\A", RegKey::Access::CreateOnFlush);
        auto b = RegKey::open(RootKey::CurrentUser, "Software\\Corvane", RegKey::Access::Read);
        auto c = RegKey::open(RootKey::LocalMachine, "Software\\C", RegKey::Access::CreateOnFlush);
        QVERIFY(a && b && c);
        a->writeInteger("One", 1);
        b->writeInteger("Kept", 2);
        c->writeString("Three", "3");
        const std::array<RegKey*, 3> keys{&*a, &*b, &*c};
        QVERIFY(RegKey::flushAll(keys));
        QCOMPARE(testing::hiveWrites(), writes + 2); // the user's hive and the machine's, once each
        QCOMPARE(
            RegKey::open(RootKey::CurrentUser, "Software\\A", RegKey::Access::Read)->readInteger("One", 0),
            1);
        QCOMPARE(
            RegKey::open(RootKey::LocalMachine, "Software\\C", RegKey::Access::Read)->readString("Three", ""),
            std::string("3"));
        const std::array<std::string, 3> made{"X\\1", "X\\2", "Software\\A"};
        QVERIFY(RegKey::createAll(RootKey::CurrentUser, made));
        QCOMPARE(testing::hiveWrites(), writes + 3);
        QVERIFY(RegKey::exists(RootKey::CurrentUser, "x\\2"));
    }

    // Many values and keys: every one found by name in any case, the order kept, one removed.
    void aKeyOfManyValues() {
        constexpr int kValues = 20000, kKeys = 2000;
        {
            RegKey key = openOrFail(RootKey::CurrentUser, "Big");
            for (int i = 0; i < kValues; ++i)
                key.writeInteger("Value " + std::to_string(i), i);
            QVERIFY(key.flush());
        }
        QVERIFY(RegKey::createAll(RootKey::CurrentUser, [&] {
            std::vector<std::string> paths;
            for (int i = 0; i < kKeys; ++i)
                paths.push_back("Big\\Sub " + std::to_string(i));
            return paths;
        }()));
        std::optional<RegKey> key = RegKey::open(RootKey::CurrentUser, "BIG", RegKey::Access::Read);
        QVERIFY(key);
        QCOMPARE(key->values().size(), std::size_t(kValues));
        QCOMPARE(key->values()[1234].name, std::string("Value 1234"));
        QCOMPARE(key->subkeyNames().size(), std::size_t(kKeys));
        for (int i = 0; i < kValues; i += 997)
            QCOMPARE(key->readInteger("VALUE " + std::to_string(i), -1), i);
        QVERIFY(RegKey::exists(RootKey::CurrentUser, "big\\sub 1999"));
        key->deleteValue("value 0");
        QVERIFY(key->flush());
        key = RegKey::open(RootKey::CurrentUser, "Big", RegKey::Access::Read);
        QVERIFY(!key->valueExists("Value 0"));
        QCOMPARE(key->readInteger("Value 19999", -1), 19999);
        QCOMPARE(key->values().front().name, std::string("Value 1"));
    }

    // Something other than a file in a hive's place is never waited on or replaced, and reported once.
    void aHiveThatIsNoFileIsRefused() {
        QVERIFY(QDir().mkpath(QString::fromStdString(registryFolder(RootKey::CurrentUser).string())));
        const std::filesystem::path file = hiveFile(RootKey::CurrentUser);
        QCOMPARE(mkfifo(file.c_str(), 0600), 0);
        QVERIFY(!RegKey::exists(RootKey::CurrentUser, "Software"));
        std::string error;
        QVERIFY(!RegKey::open(RootKey::CurrentUser, "Software", RegKey::Access::Create, &error));
        QVERIFY(error.find("not a regular file") != std::string::npos);
        QVERIFY(!hiveWritable(RootKey::CurrentUser));
        struct stat st {};
        QCOMPARE(lstat(file.c_str(), &st), 0);
        QVERIFY(S_ISFIFO(st.st_mode));
        const std::vector<HiveDamage> damage = takeHiveDamage();
        QCOMPARE(damage.size(), std::size_t(1));
        QCOMPARE(damage[0].file, file);
        QVERIFY(damage[0].notAFile);
        QVERIFY(takeHiveDamage().empty());
    }

    // The user's settings folder may be a link (settings kept with his other files), but a link into a
    // folder of another user is refused: that user would choose the settings (and with them the macro
    // file) and read what is stored. Its hive reads as empty, nothing is written there, and it is
    // reported once.
    void aSettingsFolderLinkedIntoAnotherUsersFolderIsRefused_data() {
        QTest::addColumn<bool>("anotherUsers");
        QTest::addRow("a folder of another user") << true;
        QTest::addRow("a folder of the user's own") << false;
    }
    void aSettingsFolderLinkedIntoAnotherUsersFolderIsRefused() {
        QFETCH(bool, anotherUsers);
        constexpr uid_t kNobody = 65534;
        if (anotherUsers && geteuid() != 0)
            QSKIP("only root can give a folder to another user");
        const std::filesystem::path folder = registryFolder(RootKey::CurrentUser);
        const std::filesystem::path target = folder.parent_path() / "elsewhere";
        const QByteArray hive = "; Vexaro registry hive HKEY_CURRENT_USER\n"
                                "[Software\\Corvane\\Vexaro\\Misc]\n"
                                "string\tCurrent File\t/home/other/his.vxm\n";
        writeFile(target / "current_user.reg", hive);
        if (anotherUsers) {
            QCOMPARE(chown(target.c_str(), kNobody, kNobody), 0);
            QCOMPARE(chown((target / "current_user.reg").c_str(), kNobody, kNobody), 0);
            QCOMPARE(chmod(target.c_str(), 0777), 0); // even one he lets everybody write
        }
        std::filesystem::remove_all(folder);
        std::filesystem::create_symlink(target, folder);

        const std::optional<RegKey> misc =
            RegKey::open(RootKey::CurrentUser, "Software\\Corvane\\Vexaro\\Misc", RegKey::Access::Read);
        QCOMPARE(misc.has_value(), !anotherUsers);
        std::string reason;
        QCOMPARE(hiveWritable(RootKey::CurrentUser, &reason), !anotherUsers);
        std::string error;
        std::optional<RegKey> written = RegKey::open(RootKey::CurrentUser, "Software\\Corvane\\Vexaro\\Misc",
                                                     RegKey::Access::CreateOnFlush, &error);
        QVERIFY(written);
        written->writeString("Current File", "/home/me/mine.vxm");
        QCOMPARE(written->flush(&error), !anotherUsers);
        const std::vector<HiveDamage> damage = takeHiveDamage();
        if (!anotherUsers) {
            QVERIFY(damage.empty());
            QVERIFY(fileText(target / "current_user.reg").contains("/home/me/mine.vxm"));
            return;
        }
        const std::string says = folder.string() + " is a link into a folder of another user (nobody)";
        QCOMPARE(reason, says);
        QCOMPARE(error, says);
        QCOMPARE(damage.size(), std::size_t(1));
        QCOMPARE(damage[0].file, folder);
        QCOMPARE(damage[0].foreignOwner, std::string("nobody"));
        QCOMPARE(fileText(target / "current_user.reg"), hive);
        QCOMPARE(std::distance(std::filesystem::directory_iterator(target), {}), 1); // nothing left there
        QVERIFY(!RegKey::exists(RootKey::CurrentUser, "Software"));
        QVERIFY(takeHiveDamage().empty());
    }

    void formatRoundTripsAWholeHive() {
        RegNode root;
        ensureKey(root, {"K"}).setValue(RegValue{"a\\b", ValueType::String, "x\\ty", 0, {}});
        ensureKey(root, {"K", "Sub"});
        root.setValue(RegValue{"At Root", ValueType::Integer, {}, 9, {}});
        const ParsedHive parsed = parseHive(formatHive(root, "HKEY_CURRENT_USER"));
        QCOMPARE(parsed.badLines, 0);
        RegNode copy = parsed.root;
        QCOMPARE(copy.values, root.values);
        QVERIFY(findKey(copy, {"K", "Sub"}));
        QCOMPARE(findKey(copy, {"K"})->values, root.subkeys[0].values);
    }

    void aHiveThatCannotBeWrittenSaysSo() {
        {
            RegKey key = openOrFail(RootKey::LocalMachine, "Software\\Corvane\\Vexaro");
            key.writeInteger("All Users Same", 1);
        }
        const QByteArray before = fileText(hiveFile(RootKey::LocalMachine));
        QCOMPARE(chmod(registry->path().toLocal8Bit().constData(), 0755), 0);
        QCOMPARE(chmod(registryFolder(RootKey::LocalMachine).c_str(), 0555), 0);

        const int result = vx::test::runUnprivileged([] {
            std::optional<RegKey> key =
                RegKey::open(RootKey::LocalMachine, "Software\\Corvane\\Vexaro", RegKey::Access::Read);
            if (!key || key->readInteger("All Users Same", 0) != 1)
                return 1; // reading still works
            key->writeInteger("All Users Same", 0);
            std::string error;
            if (key->flush(&error) || error.empty())
                return 2;
            if (key->readInteger("All Users Same", 5) != 1)
                return 3; // after a failed write the key reads as stored
            if (RegKey::open(RootKey::LocalMachine, "Software\\Other", RegKey::Access::Create, &error))
                return 4;
            if (RegKey::remove(RootKey::LocalMachine, "Software\\Corvane"))
                return 5;
            return 0;
        });
        QCOMPARE(chmod(registryFolder(RootKey::LocalMachine).c_str(), 0755), 0);
        if (result == vx::test::kCannotDropRights)
            QSKIP("running as root without the right to become another user");
        QCOMPARE(result, 0);
        QCOMPARE(fileText(hiveFile(RootKey::LocalMachine)), before);
    }
};

QTEST_GUILESS_MAIN(TestRegistry)
#include "tst_registry.moc"
