// The write probes tell the truth: a registry key or folder the process cannot write answers no (checked
// as an ordinary user even when the tests run as root), and probing leaves nothing of its own behind.
// The shared folders read their machine-wide registry values first.

#include "store/desktop_folders.h"
#include "store/write_probes.h"
#include "tests/support/temp_registry.h"
#include "tests/support/unprivileged.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <sys/stat.h>

using namespace vx;
using platform::RegKey;
using platform::RootKey;

class TestWriteProbes : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TempRegistry> registry;

private slots:
    void init() {
        registry = std::make_unique<test::TempRegistry>();
        QVERIFY(registry->isValid());
    }
    void cleanup() { registry.reset(); }

    void registryProbeCreatesAMissingKey() {
        QVERIFY(CanWriteRegKey("Software\\Corvane\\Vexaro", RootKey::CurrentUser));
        QVERIFY(RegKey::exists(RootKey::CurrentUser, "Software\\Corvane\\Vexaro"));
    }

    void registryProbeLeavesAnExistingKeyAsItWas() {
        {
            auto key = RegKey::open(RootKey::LocalMachine, "Software\\Corvane", RegKey::Access::Create);
            QVERIFY(key);
            key->writeInteger("Keep", 4);
        }
        QVERIFY(CanWriteRegKey("Software\\Corvane", RootKey::LocalMachine));
        const auto key = RegKey::open(RootKey::LocalMachine, "Software\\Corvane", RegKey::Access::Read);
        QVERIFY(key);
        QCOMPARE(key->values().size(), std::size_t(1));
        QCOMPARE(key->readInteger("Keep", 0), 4);
    }

    void probesAnswerNoWhereWritingFails() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QByteArray readOnly = dir.path().toLocal8Bit() + "/read-only";
        const QByteArray writable = dir.path().toLocal8Bit() + "/writable";
        QVERIFY(QDir().mkpath(QString::fromLocal8Bit(readOnly)));
        QVERIFY(QDir().mkpath(QString::fromLocal8Bit(writable)));
        QVERIFY(CanWriteRegKey("Software\\Corvane\\Vexaro", RootKey::LocalMachine));
        QCOMPARE(chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
        QCOMPARE(chmod(QFile::encodeName(registry->path()).constData(), 0755), 0);
        QCOMPARE(chmod(readOnly.constData(), 0555), 0);
        QCOMPARE(chmod(writable.constData(), 0777), 0);
        QCOMPARE(chmod(platform::registryFolder(RootKey::LocalMachine).c_str(), 0555), 0);
        QVERIFY(QDir().mkpath(registry->path() + QStringLiteral("/user")));
        QCOMPARE(chmod(platform::registryFolder(RootKey::CurrentUser).c_str(), 0777), 0);

        const int result = test::runUnprivileged([&] {
            if (CanWriteRegKey("Software\\Corvane\\Vexaro", RootKey::LocalMachine))
                return 1;
            if (CanWriteRegKey("Software\\Corvane\\Other", RootKey::LocalMachine))
                return 2;
            if (!CanWriteRegKey("Software\\Corvane\\Vexaro", RootKey::CurrentUser))
                return 3;
            if (CanWriteDir(readOnly.constData()))
                return 4;
            if (!CanWriteDir(writable.constData()))
                return 5;
            return 0;
        });
        QCOMPARE(chmod(platform::registryFolder(RootKey::LocalMachine).c_str(), 0755), 0);
        if (result == test::kCannotDropRights)
            QSKIP("running as root without the right to become another user");
        QCOMPARE(result, 0);
        QVERIFY(!RegKey::exists(RootKey::LocalMachine, "Software\\Corvane\\Other"));
    }

    void folderProbeTouchesNoFileOfTheUser() {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        for (const char* name : {"notes.txt", "0000000000000000000000000000000000000000"}) {
            QFile f(QDir(dir.path()).filePath(QString::fromLatin1(name)));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("mine");
        }
        QVERIFY(CanWriteDir(dir.path().toStdString()));
        QVERIFY(CanWriteDir(dir.path().toStdString() + "/"));
        const QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        QCOMPARE(left, (QStringList{QStringLiteral("0000000000000000000000000000000000000000"),
                                    QStringLiteral("notes.txt")}));
        QVERIFY(!CanWriteDir(dir.path().toStdString() + "/missing"));
        QVERIFY(!CanWriteDir(""));
    }

    void sharedFoldersPreferTheMachineWideSetting() {
        qputenv("VEXARO_COMMON_FILES", "/opt/common");
        qputenv("XDG_DATA_DIRS", "/usr/share:/usr/local/share");
        QCOMPARE(GetCommonFilesDir(), std::string("/opt/common/"));
        QCOMPARE(GetCommonAppDataDir(), std::string("/usr/share/"));
        {
            auto files = RegKey::open(RootKey::LocalMachine, "Software\\Microsoft\\Windows\\CurrentVersion",
                                      RegKey::Access::Create);
            auto data = RegKey::open(RootKey::LocalMachine,
                                     "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders",
                                     RegKey::Access::Create);
            QVERIFY(files && data);
            files->writeString("CommonFilesDir", "/srv/common files");
            data->writeString("Common AppData", "/srv/appdata/");
        }
        QCOMPARE(GetCommonFilesDir(), std::string("/srv/common files/"));
        QCOMPARE(GetCommonAppDataDir(), std::string("/srv/appdata/"));
        qunsetenv("VEXARO_COMMON_FILES");
    }
};

QTEST_GUILESS_MAIN(TestWriteProbes)
#include "tst_write_probes.moc"
