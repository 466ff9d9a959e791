// The association of the macro file types: the class keys in the registry store, the MIME package and
// desktop entry in the user's data folder, and our entry as the desktop's default; a second association
// changes nothing, a damaged one is restored whole, and a failure is told.

#include "platform/sim/sim_mime_defaults.h"
#include "store/desktop_folders.h"
#include "store/file_association.h"
#include "tests/support/files.h"
#include "tests/support/temp_registry.h"
#include "tests/support/unprivileged.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace vx;
using platform::RegKey;
using platform::RootKey;

class TestFileAssociation : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TempRegistry> registry;
    std::unique_ptr<QTemporaryDir> data;
    QByteArray savedDataHome;

    static std::string classDefault(std::string_view path) {
        const auto key = RegKey::open(RootKey::ClassesRoot, path, RegKey::Access::Read);
        return key ? key->readString("", "<missing>") : "<no key>";
    }
    QString dataFile(const char* name) const { return data->filePath(QString::fromLatin1(name)); }

private slots:
    void init() {
        registry = std::make_unique<test::TempRegistry>();
        data = std::make_unique<QTemporaryDir>();
        savedDataHome = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", data->path().toLocal8Bit());
        sim::mimeDesktop().reset();
    }
    void cleanup() {
        qputenv("XDG_DATA_HOME", savedDataHome);
        data.reset();
        registry.reset();
    }

    void associatingWritesEverythingOnceAndASecondRunChangesNothing() {
        QVERIFY(!IsAssociated());
        QCOMPARE(AssociateFiles().kind, AssociationResult::Done);
        QVERIFY(IsAssociated());

        const std::string program = GetProgramDir() + "vexaro";
        QCOMPARE(classDefault(".vx2"), std::string("Vexaro.multi"));
        QCOMPARE(classDefault(".vxm"), std::string("Vexaro.multi"));
        QCOMPARE(classDefault("Vexaro.multi"), std::string("Vexaro Macro file"));
        QCOMPARE(classDefault("Vexaro.multi\\shell\\open\\command"), "\"" + program + "\" \"/F%1\"");
        QCOMPARE(classDefault("Vexaro.multi\\DefaultIcon"), "\"" + program + "\",1");

        const QByteArray package = test::readWholeFile(dataFile("mime/packages/vexaro-macro.xml"));
        QVERIFY(package.contains("<mime-type type=\"application/x-vexaro-macro\">"));
        QVERIFY(package.contains("<glob pattern=\"*.vxm\"/>"));
        QVERIFY(package.contains("<glob pattern=\"*.vx2\"/>"));
        const QByteArray entry = test::readWholeFile(dataFile("applications/vexaro.desktop"));
        QVERIFY(entry.contains("\nExec=" + QByteArray::fromStdString(desktopExecWord(program)) + " /F %f\n"));
        QVERIFY(entry.contains("\nMimeType=application/x-vexaro-macro;\n"));
        QCOMPARE(sim::mimeDesktop().updatedFolders(),
                 std::vector<std::filesystem::path>{data->path().toStdString()});
        QCOMPARE(sim::mimeDesktop().defaultApplication("application/x-vexaro-macro"),
                 std::string("vexaro.desktop"));

        const QByteArray hive =
            test::readWholeFile(QString::fromStdString(platform::hiveFile(RootKey::ClassesRoot)));
        const QDateTime entryTime = QFileInfo(dataFile("applications/vexaro.desktop")).lastModified();
        QCOMPARE(AssociateFiles().kind, AssociationResult::Done);
        QCOMPARE(sim::mimeDesktop().updatedFolders().size(), std::size_t(1));
        QCOMPARE(sim::mimeDesktop().defaultsSet(), 1);
        QCOMPARE(test::readWholeFile(QString::fromStdString(platform::hiveFile(RootKey::ClassesRoot))), hive);
        QCOMPARE(QFileInfo(dataFile("applications/vexaro.desktop")).lastModified(), entryTime);
    }

    void aDamagedAssociationCountsAsMissingAndIsRestoredWhole_data() {
        QTest::addColumn<int>("damage");
        QTest::addRow("class description changed by another program") << 0;
        QTest::addRow("extension key removed") << 1;
        QTest::addRow("another program is the default for the type") << 2;
        QTest::addRow("desktop entry of a program that moved") << 3;
        QTest::addRow("MIME package removed") << 4;
    }
    void aDamagedAssociationCountsAsMissingAndIsRestoredWhole() {
        QFETCH(int, damage);
        QCOMPARE(AssociateFiles().kind, AssociationResult::Done);
        switch (damage) {
        case 0: {
            auto key = RegKey::open(RootKey::ClassesRoot, "Vexaro.multi", RegKey::Access::Read);
            key->writeString("", "Other Program File");
            QVERIFY(key->flush());
            RegKey::remove(RootKey::ClassesRoot, "Vexaro.multi\\DefaultIcon");
            break;
        }
        case 1:
            QVERIFY(RegKey::remove(RootKey::ClassesRoot, ".vx2"));
            break;
        case 2:
            sim::mimeDesktop().setDefault("application/x-vexaro-macro", "other.desktop");
            break;
        case 3:
            QVERIFY(test::writeWholeFile(dataFile("applications/vexaro.desktop"),
                                         "[Desktop Entry]\nExec=/old/vexaro /F %f\n"));
            break;
        case 4:
            QVERIFY(QFile::remove(dataFile("mime/packages/vexaro-macro.xml")));
            break;
        }
        QVERIFY(!IsAssociated());
        QCOMPARE(AssociateFiles().kind, AssociationResult::Done);
        QVERIFY(IsAssociated());
        QCOMPARE(classDefault("Vexaro.multi\\DefaultIcon"), "\"" + GetProgramDir() + "vexaro\",1");
        QCOMPARE(classDefault(".vx2"), std::string("Vexaro.multi"));
    }

    void aClassesRootThatCannotBeWrittenIsToldAndNothingIsWritten() {
        QCOMPARE(::chmod(QFile::encodeName(registry->path()).constData(), 0755), 0);
        QCOMPARE(::chmod(QFile::encodeName(data->path()).constData(), 0777), 0);
        QVERIFY(QDir().mkpath(registry->path() + u"/classes"_qs));
        QCOMPARE(::chmod(platform::registryFolder(RootKey::ClassesRoot).c_str(), 0555), 0);
        const int result = test::runUnprivileged([] {
            const AssociationResult outcome = AssociateFiles();
            return outcome.kind == AssociationResult::NoPermission ? 0 : 1;
        });
        QCOMPARE(::chmod(platform::registryFolder(RootKey::ClassesRoot).c_str(), 0755), 0);
        if (result == test::kCannotDropRights)
            QSKIP("running as root without the right to become another user");
        QCOMPARE(result, 0);
        QVERIFY(!QFile::exists(dataFile("applications/vexaro.desktop")));
        QCOMPARE(associationFailureText({AssociationResult::NoPermission, {}}),
                 std::string(
                     "Cannot modify file associations for \".vxm\" files.  You do not have the necessary "
                     "permissions to perform this task.  Please contact your system administrator for more "
                     "details."));
    }

    void aFailingDesktopToolIsToldAndNothingIsClaimed_data() {
        QTest::addColumn<bool>("defaultFails");
        QTest::addColumn<QString>("text");
        QTest::addRow("the default cannot be set")
            << true
            << u"The following error occurred while attempting to associate the macro files:\n\rxdg-mime failed"_qs;
        QTest::addRow("the MIME database cannot be rebuilt")
            << false
            << u"The following error occurred while attempting to associate the macro files:\n\rupdate-mime-database could not be found."_qs;
    }
    void aFailingDesktopToolIsToldAndNothingIsClaimed() {
        QFETCH(bool, defaultFails);
        QFETCH(QString, text);
        if (defaultFails)
            sim::mimeDesktop().failDefaults("xdg-mime failed");
        else
            sim::mimeDesktop().failUpdates("update-mime-database could not be found.");
        const AssociationResult result = AssociateFiles();
        QCOMPARE(QString::fromStdString(associationFailureText(result)), text);
        QVERIFY(!IsAssociated());
        QVERIFY(sim::mimeDesktop().defaultApplication("application/x-vexaro-macro").empty());
    }

    void desktopCommandWordsAreQuotedAsTheEntryFormatAsks_data() {
        QTest::addColumn<QString>("word");
        QTest::addColumn<QString>("written");
        QTest::addRow("plain") << u"/opt/vexaro/bin/vexaro"_qs << u"/opt/vexaro/bin/vexaro"_qs;
        QTest::addRow("blank") << u"/home/ann/My Apps/vexaro"_qs << u"\"/home/ann/My Apps/vexaro\""_qs;
        QTest::addRow("dollar and backquote") << u"/opt/$x`y/vexaro"_qs << u"\"/opt/\\\\$x\\\\`y/vexaro\""_qs;
        QTest::addRow("double quote") << u"/opt/a\"b/vexaro"_qs << u"\"/opt/a\\\\\"b/vexaro\""_qs;
        QTest::addRow("backslash") << u"/opt/a\\b/vexaro"_qs << u"\"/opt/a\\\\\\\\b/vexaro\""_qs;
        QTest::addRow("percent") << u"/opt/100%/vexaro"_qs << u"/opt/100%%/vexaro"_qs;
        QTest::addRow("percent and blank") << u"/opt/100 %/vexaro"_qs << u"\"/opt/100 %%/vexaro\""_qs;
    }
    void desktopCommandWordsAreQuotedAsTheEntryFormatAsks() {
        QFETCH(QString, word);
        QFETCH(QString, written);
        QCOMPARE(QString::fromStdString(desktopExecWord(word.toStdString())), written);
    }
};

QTEST_GUILESS_MAIN(TestFileAssociation)
#include "tst_file_association.moc"
