// The settings text file: an export imported on a clean machine gives back every value as it was, and
// the import refuses what it must (another product's file, a key it may not write, a value it cannot
// read) with the program's messages, changing nothing in the first case.

#include "platform/registry.h"
#include "store/settings.h"
#include "store/settings_text.h"
#include "tests/support/files.h"
#include "tests/support/scripted_message_boxes.h"
#include "tests/support/temp_registry.h"
#include "tests/support/unprivileged.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <sys/stat.h>

using namespace vx;
using platform::RegKey;
using platform::RootKey;

namespace {

const std::string kKey = "Software\\Corvane\\Vexaro";

QByteArray readFile(const QString& path) {
    return test::readWholeFile(path);
}

void writeFile(const QString& path, const QByteArray& text) {
    QVERIFY(test::writeWholeFile(path, text));
}

// Everything this program keeps, as the export writes it (without the header).
std::string allSettings() {
    return registryKeyText(RootKey::CurrentUser, kKey, true) +
           registryKeyText(RootKey::LocalMachine, kKey, true) +
           registryKeyText(RootKey::CurrentUser, "Software\\Corvane\\Lumora Guide\\Vexaro 3", true);
}

} // namespace

class TestSettingsText : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TempRegistry> registry;
    std::unique_ptr<QTemporaryDir> files;
    std::unique_ptr<test::ScriptedMessageBoxes> boxes;

    QString file(const char* name) const { return QDir(files->path()).filePath(QString::fromLatin1(name)); }

private slots:
    void init() {
        registry = std::make_unique<test::TempRegistry>();
        files = std::make_unique<QTemporaryDir>();
        boxes = std::make_unique<test::ScriptedMessageBoxes>();
        QVERIFY(registry->isValid() && files->isValid());
        qputenv("HOME", QFile::encodeName(files->path()));
    }
    void cleanup() {
        boxes.reset();
        files.reset();
        registry.reset();
    }

    void exportThenImportGivesBackEveryValue() {
        ConfigRec config;
        config.AllUsersSame = false;
        config.CurrentFile = "D:\\Macros\\key.vxm";
        config.WaveFile = "/usr/share/sounds/alarm one.wav ";
        config.LastCategory = -1;
        config.PrintListFont.Bold = true;
        {
            auto machine = RegKey::open(RootKey::LocalMachine, kKey, RegKey::Access::Create);
            QVERIFY(machine);
            machine->writeInteger("All Users Same", 0);
            machine->writeString("Install File", "vexaro-setup-ab12.exe");
            auto guide = RegKey::open(RootKey::CurrentUser, "Software\\Corvane\\Lumora Guide\\Vexaro 3",
                                      RegKey::Access::Create);
            QVERIFY(guide);
            guide->writeInteger("Load Lumora", 0);
            guide->writeBinary("Window", std::vector<std::uint8_t>{0x00, 0x7F, 0xFF});
            guide->writeString("Empty", "");
        }
        QVERIFY(ExportSettings(config, file("settings.vxc").toStdString()));
        const std::string before = allSettings();
        QVERIFY(before.find("string\tCurrent File\tD:\\Macros\\key.vxm\r\n") != std::string::npos);
        QVERIFY(before.find("binary\tWindow\t00 7F FF \r\n") != std::string::npos);
        QVERIFY(before.find("integer\tLast Category\t-1\r\n") != std::string::npos);

        const QByteArray text = readFile(file("settings.vxc"));
        QVERIFY(text.startsWith("<<Linux "));
        QVERIFY(text.contains(">>\r\n<HKEY_CURRENT_USER>\r\n[Software\\Corvane\\Vexaro]\r\n"));
        QVERIFY(text.contains("<HKEY_LOCAL_MACHINE>\r\n[Software\\Corvane\\Vexaro]\r\n"));

        // On a clean machine.
        registry = std::make_unique<test::TempRegistry>();
        ConfigRec imported;
        QVERIFY(ImportSettings(imported, file("settings.vxc").toStdString()));
        QVERIFY(boxes->shown().empty());
        QCOMPARE(allSettings(), before);
        QCOMPARE(imported.CurrentFile, std::string("D:\\Macros\\key.vxm"));
        QCOMPARE(imported.WaveFile, config.WaveFile); // the blank at its end survives
        QVERIFY(imported.PrintListFont.Bold);
        QVERIFY(!imported.AllUsersSame);
        QVERIFY(!RegKey::open(RootKey::CurrentUser, "Software\\Corvane", RegKey::Access::Read)
                     ->valueExists("Loading"));
    }

    void importAcceptsTheGrammar() {
        // No product check, LF line ends, blanks before lines, and a key of a root this registry does not
        // keep, which is passed over.
        writeFile(file("in.vxc"), "  <HKEY_USERS>\n"
                                  "[S-1-5-18\\Software]\n"
                                  "integer\tIgnored\t1\n"
                                  "<HKEY_CURRENT_USER>\n"
                                  "<[Vexaro]>\n"
                                  "  [Software\\Corvane\\Vexaro\\Misc]  \n"
                                  "integer\tSort Method\t +7 \n"
                                  "string\tCurrent File\t\\\\server\\share\\key.vxm\n"
                                  "binary\tBlob\t0a ff\n"
                                  "unknown\tWhat\tever\n"
                                  "\n");
        QVERIFY(ImportRegistryFile(RootKey::CurrentUser, file("in.vxc").toStdString(), ImportMode::Both,
                                   "Vexaro"));
        QVERIFY(boxes->shown().empty());
        const auto misc = RegKey::open(RootKey::CurrentUser, kKey + "\\Misc", RegKey::Access::Read);
        QVERIFY(misc);
        QCOMPARE(misc->readInteger("Sort Method", 0), 7);
        QCOMPARE(misc->readString("Current File", ""), std::string("\\\\server\\share\\key.vxm"));
        QCOMPARE(misc->readBinary("Blob"), std::optional<std::vector<std::uint8_t>>({0x0A, 0xFF}));
        QVERIFY(!misc->valueExists("What"));
    }

    void importModeLimitsTheRoots_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("user");
        QTest::addColumn<bool>("machine");
        QTest::addRow("per user") << int(ImportMode::PerUser) << true << false;
        QTest::addRow("machine-wide") << int(ImportMode::MachineWide) << false << true;
        QTest::addRow("both") << int(ImportMode::Both) << true << true;
    }
    void importModeLimitsTheRoots() {
        QFETCH(int, mode);
        QFETCH(bool, user);
        QFETCH(bool, machine);
        writeFile(file("in.vxc"),
                  "<HKEY_CURRENT_USER>\r\n[Software\\Corvane\\Vexaro\\Misc]\r\ninteger\tA\t1\r\n"
                  "<HKEY_LOCAL_MACHINE>\r\n[Software\\Corvane\\Vexaro\\Misc]\r\ninteger\tA\t2\r\n"
                  "<HKEY_CLASSES_ROOT>\r\n[.vxm]\r\nstring\t\tVexaro.multi\r\n");
        QVERIFY(ImportRegistryFile(RootKey::CurrentUser, file("in.vxc").toStdString(), ImportMode(mode),
                                   "Vexaro"));
        QCOMPARE(RegKey::exists(RootKey::CurrentUser, kKey + "\\Misc"), user);
        QCOMPARE(RegKey::exists(RootKey::LocalMachine, kKey + "\\Misc"), machine);
        QCOMPARE(RegKey::open(RootKey::ClassesRoot, ".vxm", RegKey::Access::Read)->readString("", ""),
                 std::string("Vexaro.multi"));
    }

    void importRefusesWithAMessage_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("changesNothing");
        const QByteArray key = "<HKEY_CURRENT_USER>\r\n[Software\\Corvane\\Vexaro\\Misc]\r\n";
        QTest::addRow("another product, even late in the file")
            << key + "integer\tSort Method\t3\r\n<[Lumora]>\r\n"
            << QStringLiteral(
                   "This configuration file belongs to Lumora\n\rand is not compatible with this program.")
            << QStringLiteral("Import Error") << true;
        QTest::addRow("integer that is not a number")
            << key + "integer\tSort Method\tthree\r\n"
            << QStringLiteral(
                   "Could not complete the import due to the following error:\n\r\"three\" is not a valid "
                   "integer value for \"Sort Method\".")
            << QStringLiteral("Import Error") << false;
        QTest::addRow("integer beyond 32 bits")
            << key + "integer\tSort Method\t4294967296\r\n"
            << QStringLiteral(
                   "Could not complete the import due to the following error:\n\r\"4294967296\" is not a "
                   "valid integer value for \"Sort Method\".")
            << QStringLiteral("Import Error") << false;
        QTest::addRow("binary that is not hexadecimal")
            << key + "binary\tBlob\t0G \r\n"
            << QStringLiteral(
                   "Could not complete the import due to the following error:\n\r\"0G \" is not valid "
                   "binary data for \"Blob\".")
            << QStringLiteral("Import Error") << false;
    }
    void importRefusesWithAMessage() {
        QFETCH(QByteArray, text);
        QFETCH(QString, message);
        QFETCH(QString, caption);
        QFETCH(bool, changesNothing);
        writeFile(file("in.vxc"), text);
        QVERIFY(!ImportRegistryFile(RootKey::CurrentUser, file("in.vxc").toStdString(), ImportMode::Both,
                                    "Vexaro"));
        QCOMPARE(boxes->shown().size(), std::size_t(1));
        QCOMPARE(QString::fromLatin1(boxes->shown()[0].text), message);
        QCOMPARE(QString::fromLatin1(boxes->shown()[0].caption), caption);
        QCOMPARE(boxes->shown()[0].flags & mb::IconMask, mb::IconError);
        if (changesNothing)
            QVERIFY(
                !QFile::exists(QString::fromStdString(platform::hiveFile(RootKey::CurrentUser).string())));
    }

    void missingFileIsReported() {
        QVERIFY(!ImportRegistryFile(RootKey::CurrentUser, file("absent.vxc").toStdString(), ImportMode::Both,
                                    "Vexaro"));
        QCOMPARE(boxes->shown().size(), std::size_t(1));
        QVERIFY(boxes->shown()[0].text.starts_with(
            "Could not complete the import due to the following error:\n\r"));
    }

    void keyWithoutTheRightToWriteStopsTheImport() {
        writeFile(file("in.vxc"),
                  "<HKEY_CURRENT_USER>\r\n[Software\\Corvane\\Vexaro\\Misc]\r\ninteger\tA\t1\r\n"
                  "<HKEY_LOCAL_MACHINE>\r\n[Software\\Corvane\\Vexaro]\r\ninteger\tB\t2\r\n");
        for (const QString& dir : {files->path(), registry->path()})
            QCOMPARE(chmod(QFile::encodeName(dir).constData(), 0755), 0);
        for (RootKey root : {RootKey::CurrentUser, RootKey::LocalMachine})
            QVERIFY(QDir().mkpath(QString::fromStdString(platform::registryFolder(root).string())));
        QCOMPARE(chmod(platform::registryFolder(RootKey::CurrentUser).c_str(), 0777), 0);
        QCOMPARE(chmod(platform::registryFolder(RootKey::LocalMachine).c_str(), 0555), 0);
        const std::string path = file("in.vxc").toStdString();
        const int result = test::runUnprivileged([&path] {
            test::ScriptedMessageBoxes childBoxes;
            if (ImportRegistryFile(RootKey::CurrentUser, path, ImportMode::Both, "Vexaro"))
                return 1;
            if (childBoxes.shown().size() != 1 || childBoxes.shown()[0].caption != "Registry Error" ||
                childBoxes.shown()[0].text !=
                    "Cannot continue writing because you do not have the right to\n\r"
                    "write to the HKEY_LOCAL_MACHINE:Software\\Corvane\\Vexaro registry key.")
                return 2;
            // What came before the refused key was written.
            const auto misc = RegKey::open(RootKey::CurrentUser, kKey + "\\Misc", RegKey::Access::Read);
            return misc && misc->readInteger("A", 0) == 1 ? 0 : 3;
        });
        QCOMPARE(chmod(platform::registryFolder(RootKey::LocalMachine).c_str(), 0755), 0);
        if (result == test::kCannotDropRights)
            QSKIP("running as root without the right to become another user");
        QCOMPARE(result, 0);
    }

    void exportFailureIsShown() {
        ConfigRec config;
        QVERIFY(!ExportSettings(config, file("missing-folder/settings.vxc").toStdString()));
        QCOMPARE(boxes->shown().size(), std::size_t(1));
        QVERIFY(boxes->shown()[0].text.starts_with(
            "Could not complete the export due to the following error:\n\r"));
    }

    void exportOfOneKeyAppends() {
        {
            auto key = RegKey::open(RootKey::ClassesRoot, "Vexaro.multi\\shell\\open\\command",
                                    RegKey::Access::Create);
            QVERIFY(key);
            key->writeString("", "vexaro /F%1");
        }
        writeFile(file("out.vxc"), "<<Linux 6.1.0>>\r\n");
        QVERIFY(ExportRegistryKey(RootKey::ClassesRoot, "Vexaro.multi", file("out.vxc").toStdString(), true,
                                  true));
        QVERIFY(
            ExportRegistryKey(RootKey::ClassesRoot, "Nothing", file("out.vxc").toStdString(), true, false));
        QCOMPARE(readFile(file("out.vxc")), QByteArray("<<Linux 6.1.0>>\r\n<HKEY_CLASSES_ROOT>\r\n"
                                                       "[Vexaro.multi]\r\n[Vexaro.multi\\shell]\r\n"
                                                       "[Vexaro.multi\\shell\\open]\r\n"
                                                       "[Vexaro.multi\\shell\\open\\command]\r\n"
                                                       "string\t\tvexaro /F%1\r\n"));
    }
};

QTEST_GUILESS_MAIN(TestSettingsText)
#include "tst_settings_text.moc"
