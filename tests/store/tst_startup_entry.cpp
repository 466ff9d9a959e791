// Starting at log-in: which autostart entries count, where the entry is made (the machine-wide folder
// only for shared settings and only when it can be written), what it holds, and that switching it off
// holds even for a machine-wide entry this user may not remove.

#include "store/file_association.h"
#include "store/startup_entry.h"
#include "tests/support/files.h"
#include "tests/support/unprivileged.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace vx;

class TestStartupEntry : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir;
    QString user, common;

    QString userEntry(const QString& name = u"Vexaro 3"_qs) const {
        return user + u"/"_qs + name + u".desktop"_qs;
    }
    QString commonEntry(const QString& name = u"Vexaro 3"_qs) const {
        return common + u"/"_qs + name + u".desktop"_qs;
    }
    static void put(const QString& path, const QByteArray& text = "[Desktop Entry]\nType=Application\n") {
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QVERIFY(test::writeWholeFile(path, text));
    }

private slots:
    void init() {
        dir = std::make_unique<QTemporaryDir>();
        QVERIFY(dir->isValid());
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir->filePath(u"home-config"_qs)));
        qputenv("XDG_CONFIG_DIRS", QFile::encodeName(dir->filePath(u"etc-xdg"_qs)) + ":/nowhere");
        user = dir->filePath(u"home-config/autostart"_qs);
        common = dir->filePath(u"etc-xdg/autostart"_qs);
        QVERIFY(QDir().mkpath(common));
    }

    void eitherNameInEitherFolderCounts_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("starts");
        const QByteArray plain = "[Desktop Entry]\nType=Application\nExec=vexaro\n";
        QTest::addRow("none") << QString() << QByteArray() << false;
        QTest::addRow("user's") << u"user/Vexaro 3"_qs << plain << true;
        QTest::addRow("user's, older name") << u"user/Vexaro"_qs << plain << true;
        QTest::addRow("machine-wide") << u"common/Vexaro 3"_qs << plain << true;
        QTest::addRow("machine-wide, older name") << u"common/Vexaro"_qs << plain << true;
        QTest::addRow("switched off") << u"user/Vexaro 3"_qs << QByteArray(plain + "Hidden=true\n") << false;
        QTest::addRow("switched off by the desktop")
            << u"user/Vexaro 3"_qs << QByteArray(plain + "X-GNOME-Autostart-enabled=false\n") << false;
        QTest::addRow("another program's name") << u"user/Vexaro 2"_qs << plain << false;
    }
    void eitherNameInEitherFolderCounts() {
        QFETCH(QString, path);
        QFETCH(QByteArray, text);
        QFETCH(bool, starts);
        if (!path.isEmpty()) {
            const QString name = path.section(u'/', 1);
            put(path.startsWith(u"user"_qs) ? userEntry(name) : commonEntry(name), text);
        }
        QCOMPARE(StartupEntryExists(), starts);
    }

    void theUsersHiddenEntryHidesTheMachineWideOne() {
        put(commonEntry());
        put(userEntry(), "[Desktop Entry]\nType=Application\nHidden=true\n");
        QVERIFY(!StartupEntryExists());
    }

    void theEntryStartsTheProgramFromItsFolder() {
        SetStartupEntry(true, false);
        const QString text = QString::fromUtf8(test::readWholeFile(userEntry()));
        const QString program = QString::fromStdString(associatedProgram());
        QVERIFY2(text.startsWith(u"[Desktop Entry]\nType=Application\n"_qs), qPrintable(text));
        QVERIFY2(text.contains(u"\nExec="_qs +
                               QString::fromStdString(desktopExecWord(program.toStdString())) + u"\n"_qs),
                 qPrintable(text));
        QVERIFY2(text.contains(u"\nPath="_qs + QFileInfo(program).path() + u"\n"_qs), qPrintable(text));
        QVERIFY(text.contains(u"\nIcon=vexaro\n"_qs));
        QVERIFY(!text.contains(u"Hidden"_qs));
        QVERIFY(!QFile::exists(commonEntry()));
        QVERIFY(StartupEntryExists());
    }

    void entryStringsEscapeWhatTheFormatReserves() {
        QCOMPARE(startupEntryText("/opt/my progs\\x/vexaro").find("\nPath=/opt/my progs\\\\x\n") !=
                     std::string::npos,
                 true);
    }

    // Shared settings put the entry where every user's session finds it; the older entries go.
    void sharedSettingsUseTheMachineWideFolder() {
        put(userEntry(u"Vexaro"_qs));
        put(commonEntry(u"Vexaro"_qs));
        SetStartupEntry(true, true);
        QVERIFY(QFile::exists(commonEntry()));
        QVERIFY(!QFile::exists(userEntry()));
        QVERIFY(!QFile::exists(userEntry(u"Vexaro"_qs)));
        QVERIFY(!QFile::exists(commonEntry(u"Vexaro"_qs)));
        SetStartupEntry(false, true);
        QVERIFY(!QFile::exists(commonEntry()));
        QVERIFY(!QFile::exists(userEntry()));
        QVERIFY(!StartupEntryExists());
    }

    void withoutAMachineWideFolderTheUsersOwnServes() {
        QVERIFY(QDir(common).removeRecursively());
        SetStartupEntry(true, true);
        QVERIFY(QFile::exists(userEntry()));
        QVERIFY(StartupEntryExists());
    }

    // An ordinary user cannot write the machine-wide folder: the entry goes to his own, and switching
    // off a machine-wide entry he cannot remove hides it for him.
    void aFolderThatCannotBeWrittenIsNotUsed() {
        put(commonEntry());
        QVERIFY(QDir().mkpath(user));
        for (const QString& path : {dir->path(), dir->filePath(u"home-config"_qs), user, common})
            QCOMPARE(chmod(QFile::encodeName(path).constData(), path == common ? 0555 : 0777), 0);
        QCOMPARE(chmod(QFile::encodeName(dir->filePath(u"etc-xdg"_qs)).constData(), 0755), 0);
        const int result = test::runUnprivileged([] {
            if (!StartupEntryExists())
                return 1;
            SetStartupEntry(false, true);
            if (StartupEntryExists())
                return 2;
            SetStartupEntry(true, true);
            return StartupEntryExists() ? 0 : 3;
        });
        QCOMPARE(chmod(QFile::encodeName(common).constData(), 0755), 0);
        if (result == test::kCannotDropRights)
            QSKIP("running as root without the right to become another user");
        QCOMPARE(result, 0);
        QVERIFY(QFile::exists(commonEntry()));
        QVERIFY(!test::readWholeFile(userEntry()).contains("Hidden=true"));
    }
};

QTEST_GUILESS_MAIN(TestStartupEntry)
#include "tst_startup_entry.moc"
