// Replacing a file by rename: the program's own files take whatever stands at their name (a link is
// replaced, never followed; a folder fails), and a file under a name the user gave refuses anything but a
// regular file. Either way the file a link leads to is untouched, a pipe never holds the writer up, and
// no temporary file stays. The temporary files are private, locked, and known by their names.

#include "platform/atomic_file.h"
#include "tests/support/files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace vx;

namespace {

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestAtomicFile : public QObject {
    Q_OBJECT

private slots:
    void whatStandsAtTheName_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("userFile");
        QTest::addColumn<bool>("written");
        QTest::addColumn<QString>("error");
        const QString link = u"The file is a symbolic link, which Vexaro does not follow."_qs;
        const QString other = u"The file is not a regular file."_qs;
        const QString isFolder = u"Cannot write %1: Is a directory"_qs;
        QTest::addRow("own file, nothing there") << u"none"_qs << false << true << QString();
        QTest::addRow("own file, a file") << u"file"_qs << false << true << QString();
        QTest::addRow("own file, a link: replaced") << u"link"_qs << false << true << QString();
        QTest::addRow("own file, a dangling link: replaced") << u"dangling"_qs << false << true << QString();
        QTest::addRow("own file, a pipe: replaced") << u"pipe"_qs << false << true << QString();
        QTest::addRow("own file, a folder") << u"folder"_qs << false << false << isFolder;
        QTest::addRow("user's file, nothing there") << u"none"_qs << true << true << QString();
        QTest::addRow("user's file, a file") << u"file"_qs << true << true << QString();
        QTest::addRow("user's file, a link: refused") << u"link"_qs << true << false << link;
        QTest::addRow("user's file, a dangling link: refused") << u"dangling"_qs << true << false << link;
        QTest::addRow("user's file, a pipe: refused") << u"pipe"_qs << true << false << other;
        QTest::addRow("user's file, a folder: refused") << u"folder"_qs << true << false << other;
    }
    void whatStandsAtTheName() {
        QFETCH(QString, kind);
        QFETCH(bool, userFile);
        QFETCH(bool, written);
        QFETCH(QString, error);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath(u"shared"_qs));
        const QString victim = dir.filePath(u"notes.txt"_qs);
        QFile notes(victim);
        QVERIFY(notes.open(QIODevice::WriteOnly) && notes.write("mine") == 4);
        notes.close();
        const QString name = dir.filePath(u"shared/out.txt"_qs);
        const QByteArray path = QFile::encodeName(name);
        if (kind == u"file")
            QVERIFY(QFile(name).open(QIODevice::WriteOnly));
        else if (kind == u"link")
            QVERIFY(QFile::link(victim, name));
        else if (kind == u"dangling")
            QVERIFY(QFile::link(dir.filePath(u"gone.txt"_qs), name));
        else if (kind == u"pipe")
            QCOMPARE(::mkfifo(path.constData(), 0666), 0);
        else if (kind == u"folder")
            QVERIFY(QDir().mkdir(name));
        struct stat before {};
        const bool existed = ::lstat(path.constData(), &before) == 0;

        std::string reason;
        const bool done = userFile
                              ? platform::writeUserFile(path.toStdString(), "new text", 0640, &reason)
                              : platform::writeFileAtomically(path.toStdString(), "new text", 0640, &reason);
        QCOMPARE(done, written);
        QCOMPARE(QString::fromStdString(reason), QString(error).replace(u"%1"_qs, name));
        struct stat after {};
        QCOMPARE(::lstat(path.constData(), &after), existed || written ? 0 : -1);
        if (written) {
            QVERIFY(S_ISREG(after.st_mode));
            // A user's file keeps its permissions; anything else gets the mode asked for.
            QCOMPARE(after.st_mode & 0777,
                     userFile && kind == u"file" ? before.st_mode & 0777 : mode_t(0640));
            QCOMPARE(readAll(name), QByteArray("new text"));
        } else {
            QCOMPARE(after.st_ino, before.st_ino);
            QCOMPARE(after.st_mode, before.st_mode);
        }
        QCOMPARE(readAll(victim), QByteArray("mine"));
        QCOMPARE(test::folderEntries(dir.filePath(u"shared"_qs)),
                 existed || written ? QStringList{u"out.txt"_qs} : QStringList{});
    }

    // A user's file that is replaced keeps its permissions: a private file stays private.
    void aUsersFileKeepsItsMode() {
        QTemporaryDir dir;
        const std::string path = dir.filePath(u"private.txt"_qs).toStdString();
        QVERIFY(platform::writeUserFile(path, "one", 0600));
        QVERIFY(platform::writeUserFile(path, "two", 0644));
        struct stat st {};
        QCOMPARE(::stat(path.c_str(), &st), 0);
        QCOMPARE(st.st_mode & 0777, mode_t(0600));
    }

    // A writer that fails leaves nothing: no temporary file, the file at the name as it was.
    void aFailedFillLeavesNothing() {
        QTemporaryDir dir;
        const QString name = dir.filePath(u"out.pdf"_qs);
        QVERIFY(QFile(name).open(QIODevice::WriteOnly));
        std::string reason = "unchanged";
        QVERIFY(!platform::replaceUserFile(
            name.toStdString(), 0644,
            [](platform::FileReplacement& file) {
                // A writer that opens the file by name reaches this very file.
                QFile byName(QString::fromStdString(file.descriptorPath()));
                return byName.open(QIODevice::WriteOnly) && byName.write("part") == 4 && false;
            },
            &reason));
        QCOMPARE(reason, std::string());
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"out.pdf"_qs});
        QCOMPARE(readAll(name), QByteArray());
    }

    // The temporary file: private to its writer, locked while it lives, named after its target.
    void aReplacementIsPrivateAndLocked() {
        QTemporaryDir dir;
        std::string path;
        const int fd = platform::createReplacement(dir.filePath(u"team.vxm"_qs).toStdString(), path);
        QVERIFY(fd >= 0);
        struct stat st {};
        QCOMPARE(::fstat(fd, &st), 0);
        QCOMPARE(st.st_mode & 0777, mode_t(0600));
        const int other = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        QVERIFY(other >= 0);
        QCOMPARE(::flock(other, LOCK_EX | LOCK_NB), -1);
        ::close(fd);
        QCOMPARE(::flock(other, LOCK_EX | LOCK_NB), 0);
        ::close(other);
        const std::string name = path.substr(path.rfind('/') + 1);
        QVERIFY(platform::isReplacementName(name, "team.vxm"));
    }

    void replacementNames_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("matches");
        QTest::addRow("a copy") << u".team.vxm.0123456789abcdef.tmp"_qs << true;
        QTest::addRow("capitals") << u".team.vxm.0123456789ABCDEF.tmp"_qs << false;
        QTest::addRow("too few digits") << u".team.vxm.0123456789abcde.tmp"_qs << false;
        QTest::addRow("another file's") << u".teams.vxm.0123456789abcdef.tmp"_qs << false;
        QTest::addRow("no dot") << u"team.vxm.0123456789abcdef.tmp"_qs << false;
        QTest::addRow("another extension") << u".team.vxm.0123456789abcdef.bak"_qs << false;
        QTest::addRow("the file") << u"team.vxm"_qs << false;
    }
    void replacementNames() {
        QFETCH(QString, entry);
        QFETCH(bool, matches);
        QCOMPARE(platform::isReplacementName(entry.toStdString(), "team.vxm"), matches);
    }

    void aNewFileTakesTheUmask() {
        const mode_t old = ::umask(027);
        const mode_t mode = platform::newFileMode();
        ::umask(old);
        QCOMPARE(mode, mode_t(0640));
    }
};

QTEST_GUILESS_MAIN(TestAtomicFile)
#include "tst_atomic_file.moc"
