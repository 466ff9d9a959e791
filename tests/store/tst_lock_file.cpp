// The lock file of a shared macro file: its name, its 14 little-endian bytes, its creation free with
// counter 1, that a link, a pipe or a folder in its place is refused and a damaged file written anew,
// each told once, and that a locked file is reported and never written over.

#include "platform/sim/sim_desktop.h"
#include "store/lock_file.h"
#include "tests/support/files.h"
#include "tests/support/scripted_message_boxes.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace vx;

class TestLockFile : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    std::unique_ptr<test::ScriptedMessageBoxes> boxes;

    std::string path(const char* name) const { return dir.filePath(QString::fromLatin1(name)).toStdString(); }

private slots:
    void init() {
        sim::desktop().reset();
        boxes = std::make_unique<test::ScriptedMessageBoxes>();
    }
    void cleanup() { boxes.reset(); }

    void lockFileNameReplacesTheLastThreeCharacters_data() {
        QTest::addColumn<QString>("macroFile");
        QTest::addColumn<QString>("lockFile");
        QTest::addRow("current format") << "/share/key.vxm"
                                        << "/share/key.vxs";
        QTest::addRow("older format") << "/share/key.vx2"
                                      << "/share/key.vxs";
        QTest::addRow("upper case") << "/share/TEAM.VXM"
                                    << "/share/TEAM.vxs";
    }
    void lockFileNameReplacesTheLastThreeCharacters() {
        QFETCH(QString, macroFile);
        QFETCH(QString, lockFile);
        QCOMPARE(QString::fromStdString(LockFileName(macroFile.toStdString())), lockFile);
    }

    void firstReadCreatesAFreeLockWithCounterOneGroupWritableAsTheUmaskAllows() {
        const mode_t old = ::umask(002);
        LockFile lock(path("new.vxs"));
        LockRec record;
        record.ChangeCounter = 77;
        const bool read = lock.ReadLockFile(record);
        ::umask(old);
        QVERIFY(read);
        QCOMPARE(std::uint32_t(record.ChangeCounter), 1u);
        QCOMPARE(std::uint16_t(record.State), kLockFree);
        QCOMPARE(double(record.LastRefresh), 0.0);
        QCOMPARE(test::readWholeFile(dir.filePath(u"new.vxs"_qs)),
                 QByteArray::fromHex("0100000002000000000000000000"));
        struct stat st {};
        QCOMPARE(::stat(path("new.vxs").c_str(), &st), 0);
        QCOMPARE(st.st_mode & 0777, mode_t(0664));
    }

    void recordIsStoredLittleEndianInPlace() {
        const std::string file = path("key.vxs");
        LockFile lock(file);
        LockRec first = newLockRec();
        QVERIFY(lock.WriteLockFile(first));
        struct stat before {};
        QCOMPARE(::stat(file.c_str(), &before), 0);

        LockRec record;
        record.ChangeCounter = 0x01020304;
        record.State = kLockInUse;
        record.LastRefresh = 38046.5; // 2004-02-29 12:00
        QVERIFY(lock.WriteLockFile(record));
        QCOMPARE(test::readWholeFile(QString::fromStdString(file)),
                 QByteArray::fromHex("04030201010000000000d093e240"));
        struct stat after {};
        QCOMPARE(::stat(file.c_str(), &after), 0);
        QCOMPARE(after.st_ino, before.st_ino); // written in place: every user keeps the one file

        LockRec back;
        QVERIFY(lock.ReadLockFile(back));
        QCOMPARE(std::uint32_t(back.ChangeCounter), 0x01020304u);
        QCOMPARE(std::uint16_t(back.State), kLockInUse);
        QCOMPARE(double(back.LastRefresh), 38046.5);
        QVERIFY(boxes->shown().empty());
    }

    void anEmptyFileIsTakenAsNew() {
        QVERIFY(test::writeWholeFile(dir.filePath(u"empty.vxs"_qs), {}));
        LockFile lock(path("empty.vxs"));
        LockRec record;
        QVERIFY(lock.ReadLockFile(record));
        QCOMPARE(std::uint32_t(record.ChangeCounter), 1u);
        QCOMPARE(test::readWholeFile(dir.filePath(u"empty.vxs"_qs)).size(), 14);
    }

    // What may be found in the lock file's place in a folder other users write. Each kind is told
    // once however often the program looks (at start, at every claim and write); a link, a pipe or a
    // folder is refused and nothing is written through it, a damaged regular file reads as free with
    // the counter it still holds and is written anew by the first claim.
    void eachKindOfLockFileIsRefusedOrRepairedWithOneMessage_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("toldText");
        QTest::addColumn<quint32>("counterRead"); // of a repaired file
        QTest::addRow("link to another user's file")
            << "link"
            << "The lock file is a symbolic link, which Vexaro does not follow." << 0u;
        QTest::addRow("link to nothing yet")
            << "dangling"
            << "The lock file is a symbolic link, which Vexaro does not follow." << 0u;
        QTest::addRow("pipe") << "fifo"
                              << "The lock file is not a regular file." << 0u;
        QTest::addRow("folder") << "folder"
                                << "The lock file is not a regular file." << 0u;
        QTest::addRow("3 bytes") << "short"
                                 << "it held 3 of the 14 bytes of a lock record" << 0x000907u;
        QTest::addRow("garbage") << "garbage"
                                 << "it held no lock record" << 0x64636261u;
        QTest::addRow("1 GB of nothing") << "huge"
                                         << "it held no lock record" << 0u;
    }
    void eachKindOfLockFileIsRefusedOrRepairedWithOneMessage() {
        QFETCH(QString, kind);
        QFETCH(QString, toldText);
        QFETCH(quint32, counterRead);
        const QTemporaryDir share; // a folder of its own for each kind
        const std::string file = share.filePath(u"team.vxs"_qs).toStdString();
        const std::string planted = share.filePath(u"planted.txt"_qs).toStdString();
        const QString victim = share.filePath(u"notes.txt"_qs);
        QByteArray notes(1001, 'n');
        QVERIFY(test::writeWholeFile(victim, notes));
        if (kind == u"link") {
            QCOMPARE(::symlink(victim.toStdString().c_str(), file.c_str()), 0);
        } else if (kind == u"dangling") {
            QCOMPARE(::symlink(planted.c_str(), file.c_str()), 0);
        } else if (kind == u"fifo") {
            QCOMPARE(::mkfifo(file.c_str(), 0666), 0);
        } else if (kind == u"folder") {
            QCOMPARE(::mkdir(file.c_str(), 0777), 0);
        } else if (kind == u"short") {
            QVERIFY(test::writeWholeFile(QString::fromStdString(file), QByteArray::fromHex("070900")));
        } else if (kind == u"garbage") {
            QVERIFY(test::writeWholeFile(QString::fromStdString(file), "abcdefghijklmnopqrstuvwxyz"));
        } else {
            QVERIFY(test::writeWholeFile(QString::fromStdString(file), {}));
            QCOMPARE(::truncate(file.c_str(), off_t(1) << 30), 0);
        }
        const bool repairable = kind == u"short" || kind == u"garbage" || kind == u"huge";

        // As the program looks at start, then at two claims and a release.
        LockFile lock(file);
        LockRec record;
        QCOMPARE(lock.ReadLockFile(record), repairable);
        QCOMPARE(lock.ReadLockFile(record), repairable);
        if (repairable) {
            QCOMPARE(std::uint32_t(record.ChangeCounter), counterRead);
            QCOMPARE(std::uint16_t(record.State), kLockFree);
        }
        const auto claim = [](LockRec& r) {
            if (r.State == kLockInUse)
                return false;
            r.State = kLockInUse;
            r.LastRefresh = 46000.25;
            return true;
        };
        QCOMPARE(lock.update(claim), repairable);
        QCOMPARE(lock.update(claim), repairable);
        QCOMPARE(lock.WriteLockFile(newLockRec()), repairable);

        QCOMPARE(boxes->shown().size(), std::size_t(1));
        const test::ShownBox& box = boxes->shown().front();
        QVERIFY2(box.text.find("\"" + file + "\"") != std::string::npos, box.text.c_str());
        QVERIFY2(box.text.find(toldText.toStdString()) != std::string::npos, box.text.c_str());
        QCOMPARE(box.flags, repairable ? mb::IconWarning : mb::IconError);
        QCOMPARE(test::readWholeFile(victim), notes);
        QVERIFY(!QFileInfo::exists(QString::fromStdString(planted)));
        struct stat st {};
        QCOMPARE(::lstat(file.c_str(), &st), 0);
        if (repairable) {
            QCOMPARE(test::readWholeFile(QString::fromStdString(file)),
                     QByteArray::fromHex("01000000020000000000000000000000").left(14));
        } else {
            QVERIFY(!S_ISREG(st.st_mode));
        }
    }

    void aRefusedFileIsToldAgainAfterItWasUsable() {
        const std::string file = path("again.vxs");
        QCOMPARE(::mkfifo(file.c_str(), 0666), 0);
        LockFile lock(file);
        LockRec record;
        QVERIFY(!lock.ReadLockFile(record));
        QCOMPARE(::unlink(file.c_str()), 0);
        QVERIFY(lock.ReadLockFile(record));
        QCOMPARE(::unlink(file.c_str()), 0);
        QCOMPARE(::mkfifo(file.c_str(), 0666), 0);
        QVERIFY(!lock.ReadLockFile(record));
        QCOMPARE(boxes->shown().size(), std::size_t(2));
    }

    void anAccessWaitsForAnotherInstanceAndGivesUpInTime() {
        const std::string file = path("held.vxs");
        LockFile lock(file);
        QVERIFY(lock.WriteLockFile(newLockRec()));
        const QByteArray before = test::readWholeFile(QString::fromStdString(file));

        // Another instance in the middle of its own read-check-write.
        const int other = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
        QVERIFY(other >= 0);
        struct flock hold {};
        hold.l_type = F_WRLCK;
        hold.l_whence = SEEK_SET;
        QCOMPARE(::fcntl(other, F_OFD_SETLK, &hold), 0);

        lock.setLockWait(std::chrono::milliseconds(500));
        const auto start = sim::desktop().monotonic();
        LockRec record = newLockRec();
        record.ChangeCounter = 9;
        QVERIFY(!lock.WriteLockFile(record));
        QVERIFY(sim::desktop().monotonic() - start >= std::chrono::milliseconds(500));
        QCOMPARE(test::readWholeFile(QString::fromStdString(file)), before);
        QCOMPARE(boxes->shown().size(), std::size_t(1));

        ::close(other); // its access is over: ours goes through
        QVERIFY(lock.WriteLockFile(record));
        LockRec back;
        QVERIFY(lock.ReadLockFile(back));
        QCOMPARE(std::uint32_t(back.ChangeCounter), 9u);
    }

    void aFolderThatCannotBeReachedIsReported() {
        LockFile lock(path("missing-folder/key.vxs"));
        LockRec record;
        QVERIFY(!lock.ReadLockFile(record));
        QCOMPARE(boxes->shown().size(), std::size_t(1));
        QVERIFY(boxes->shown().front().text.find("No such file or directory") != std::string::npos);
    }
};

QTEST_GUILESS_MAIN(TestLockFile)
#include "tst_lock_file.moc"
