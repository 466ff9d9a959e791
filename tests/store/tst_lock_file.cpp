// The lock file of a shared macro file: its name, its 14 little-endian bytes, its creation free with
// counter 1, and that a damaged or locked file is reported and never written over.

#include "platform/sim/sim_desktop.h"
#include "store/lock_file.h"
#include "tests/support/files.h"
#include "tests/support/scripted_message_boxes.h"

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

    void aShortFileIsReportedAndNeverWrittenOver() {
        const QByteArray damaged = QByteArray::fromHex("0700000001");
        QVERIFY(test::writeWholeFile(dir.filePath(u"short.vxs"_qs), damaged));
        LockFile lock(path("short.vxs"));
        LockRec record;
        QVERIFY(!lock.ReadLockFile(record));
        QVERIFY(!lock.WriteLockFile(newLockRec()));
        bool decided = false;
        QVERIFY(!lock.update([&](LockRec&) { return decided = true; }));
        QVERIFY(!decided);
        QCOMPARE(test::readWholeFile(dir.filePath(u"short.vxs"_qs)), damaged);
        QCOMPARE(boxes->shown().size(), std::size_t(3));
        const test::ShownBox& box = boxes->shown().front();
        QCOMPARE(box.caption, std::string("Vexaro"));
        QCOMPARE(box.flags, mb::IconError);
        QVERIFY(box.text.starts_with("The following error occurred while loading the file, \"" +
                                     path("short.vxs") + "\":\r\n"));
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
