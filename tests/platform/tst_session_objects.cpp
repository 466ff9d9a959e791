// The shared block, the mutex and the single-instance marker as real POSIX objects: a fresh block is
// zeroed and private, others open it by name, a second instance is refused, and after a kill -9 the next
// lock holder replaces what the dead owner left.

#include "platform/instance_lock.h"
#include "platform/shared_memory.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <functional>

using namespace vx::platform;

namespace {

constexpr std::size_t kSize = 17548;

// Runs body in a child process and returns its exit code (-1 when it did not exit normally).
int inChild(const std::function<int()>& body) {
    const pid_t pid = fork();
    if (pid == 0)
        _exit(body());
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// Waits up to five seconds for one byte on a pipe.
bool readByte(int fd) {
    pollfd p{fd, POLLIN, 0};
    char c = 0;
    return poll(&p, 1, 5000) == 1 && ::read(fd, &c, 1) == 1;
}

mode_t modeOf(const std::string& objectName) {
    const int fd = shm_open(objectName.c_str(), O_RDONLY, 0);
    struct stat st {};
    const bool ok = fd >= 0 && fstat(fd, &st) == 0;
    if (fd >= 0)
        ::close(fd);
    return ok ? (st.st_mode & 0777) : 0;
}

bool exists(const std::string& objectName) {
    const int fd = shm_open(objectName.c_str(), O_RDONLY, 0);
    if (fd >= 0)
        ::close(fd);
    return fd >= 0;
}

} // namespace

class TestSessionObjects : public QObject {
    Q_OBJECT

    QTemporaryDir runtime;
    // Names of this run, so a real Vexaro of the same user and display is never touched.
    std::string blockName = "tstBLK" + std::to_string(getpid());
    std::string mutexName = "tstMTX" + std::to_string(getpid());
    std::string markerName = "tstMRK" + std::to_string(getpid());

private slots:
    void initTestCase() {
        QVERIFY(runtime.isValid());
        qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
        qputenv("DISPLAY", ":77");
    }

    void namesAreScopedToUserAndDisplay_data() {
        QTest::addColumn<QByteArray>("display");
        QTest::addColumn<QString>("suffix");
        const QString uid = QString::number(geteuid());
        QTest::addRow("local") << QByteArray(":0") << QStringLiteral("-u%1-_0").arg(uid);
        QTest::addRow("screen number") << QByteArray(":0.1") << QStringLiteral("-u%1-_0").arg(uid);
        QTest::addRow("unix socket") << QByteArray("unix:0") << QStringLiteral("-u%1-_0").arg(uid);
        QTest::addRow("remote") << QByteArray("host.example:10.0")
                                << QStringLiteral("-u%1-host.example_10").arg(uid);
        QTest::addRow("odd characters") << QByteArray("a/b c:3") << QStringLiteral("-u%1-a_b_c_3").arg(uid);
        QTest::addRow("none") << QByteArray() << QStringLiteral("-u%1-none").arg(uid);
    }
    void namesAreScopedToUserAndDisplay() {
        QFETCH(QByteArray, display);
        QFETCH(QString, suffix);
        if (display.isEmpty())
            qunsetenv("DISPLAY");
        else
            qputenv("DISPLAY", display);
        const std::string name = sessionObjectName("ELFX9JKG");
        qputenv("DISPLAY", ":77");
        QCOMPARE(QString::fromStdString(name), QStringLiteral("/vexaro-ELFX9JKG") + suffix);
    }

    void freshBlockIsZeroedAndPrivate() {
        {
            // A block left behind with content, as by a crash: the fresh one must not show it.
            const std::string stale = sessionObjectName(blockName);
            const int fd = shm_open(stale.c_str(), O_RDWR | O_CREAT, 0644);
            QVERIFY(fd >= 0);
            QCOMPARE(ftruncate(fd, kSize), 0);
            QCOMPARE(pwrite(fd, "\x7F", 1, 100), ssize_t(1));
            ::close(fd);
        }
        SharedMemory block = SharedMemory::createFresh(blockName, kSize);
        QVERIFY2(block, block.error().c_str());
        QCOMPARE(block.size(), kSize);
        const auto* bytes = block.as<unsigned char>();
        QVERIFY(std::all_of(bytes, bytes + kSize, [](unsigned char b) { return b == 0; }));
        QCOMPARE(modeOf(block.objectName()), mode_t(0600));
        QVERIFY(block.isCurrent());
    }

    void otherMappingsSeeTheSameBytes() {
        SharedMemory owner = SharedMemory::createFresh(blockName, kSize);
        QVERIFY2(owner, owner.error().c_str());
        owner.as<unsigned char>()[17] = 1;

        SharedMemory reader = SharedMemory::open(blockName, kSize);
        QVERIFY2(reader, reader.error().c_str());
        QCOMPARE(int(reader.as<unsigned char>()[17]), 1);
        reader.as<unsigned char>()[17279] = 0; // the hook library clears a byte
        owner.as<unsigned char>()[17279] = 1;
        QCOMPARE(int(reader.as<unsigned char>()[17279]), 1);

        // Another process opens it by name and writes into it.
        const std::string name = blockName;
        QCOMPARE(inChild([&name] {
                     SharedMemory other = SharedMemory::open(name, kSize);
                     if (!other || other.as<unsigned char>()[17] != 1)
                         return 1;
                     other.as<unsigned char>()[739] = 1;
                     return 0;
                 }),
                 0);
        QCOMPARE(int(owner.as<unsigned char>()[739]), 1);
    }

    void openRefusesWhatItCannotUse() {
        SharedMemory missing = SharedMemory::open("tstNOBLOCK" + std::to_string(getpid()), kSize);
        QVERIFY(!missing);
        QCOMPARE(missing.failure(), SharedMemory::Failure::Create);
        QVERIFY(!missing.error().empty());

        SharedMemory owner = SharedMemory::createFresh(blockName, kSize);
        QVERIFY(owner);
        QVERIFY(!SharedMemory::open(blockName, kSize + 1));

        // A block others may read is not ours to trust.
        const int fd = shm_open(owner.objectName().c_str(), O_RDONLY, 0);
        QVERIFY(fd >= 0);
        QCOMPARE(fchmod(fd, 0644), 0);
        ::close(fd);
        QVERIFY(!SharedMemory::open(blockName, kSize));
    }

    void ownerRemovesItsBlockAndMutexAtExit() {
        std::string blockObject, mutexObject;
        {
            SharedMemory block = SharedMemory::createFresh(blockName, kSize);
            NamedMutex mutex = NamedMutex::create(mutexName);
            QVERIFY(block);
            QVERIFY2(mutex, mutex.error().c_str());
            blockObject = block.objectName();
            mutexObject = mutex.objectName();
            QVERIFY(exists(blockObject));
            QVERIFY(QFile::exists(QStringLiteral("/dev/shm/sem.") +
                                  QString::fromStdString(mutexObject.substr(1))));
        }
        QVERIFY(!exists(blockObject));
        QVERIFY(
            !QFile::exists(QStringLiteral("/dev/shm/sem.") + QString::fromStdString(mutexObject.substr(1))));
    }

    void secondInstanceIsRefusedAndTouchesNothing() {
        InstanceLock first(markerName);
        QVERIFY2(first.held(), first.error().c_str());
        SharedMemory block = SharedMemory::createFresh(blockName, kSize);
        QVERIFY(block);
        block.as<unsigned char>()[0] = 42;

        const std::string marker = markerName;
        // The refused start learns who holds the lock: its parent here, running this test's program.
        const std::string program = QCoreApplication::applicationFilePath().toStdString();
        QCOMPARE(inChild([&marker, &program] {
                     InstanceLock second(marker);
                     const LockHolder holder = second.holder();
                     return second.state() == InstanceLock::State::HeldElsewhere && holder.pid == getppid() &&
                                    holder.program == program
                                ? 0
                                : 1;
                 }),
                 0);
        QVERIFY(block.isCurrent());
        QCOMPARE(int(block.as<unsigned char>()[0]), 42);
        // Also within one process: the lock belongs to the open file, not to the process.
        QCOMPARE(InstanceLock(markerName).state(), InstanceLock::State::HeldElsewhere);
    }

    // A holder that has not written its process id yet, or a file that names none, is not named.
    void holderNotKnown_data() {
        QTest::addColumn<QByteArray>("contents");
        QTest::addRow("empty") << QByteArray();
        QTest::addRow("half written") << QByteArray("12");
        QTest::addRow("not a number") << QByteArray("x\n");
        QTest::addRow("not a process id") << QByteArray("-4\n");
    }
    void holderNotKnown() {
        QFETCH(QByteArray, contents);
        InstanceLock first(markerName);
        QVERIFY2(first.held(), first.error().c_str());
        QFile file(QString::fromStdString(first.path()));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(contents);
        file.close();
        const LockHolder holder = InstanceLock(markerName).holder();
        QCOMPARE(holder.pid, 0);
        QVERIFY(holder.program.empty());
    }

    void killedOwnerIsReplacedByTheNextLockHolder() {
        int ready[2], hold[2];
        QCOMPARE(pipe(ready), 0);
        QCOMPARE(pipe(hold), 0);
        const pid_t pid = fork();
        if (pid == 0) {
            InstanceLock lock(markerName);
            SharedMemory block = SharedMemory::createFresh(blockName, kSize);
            NamedMutex mutex = NamedMutex::create(mutexName);
            if (!lock.held() || !block || !mutex)
                _exit(1);
            block.as<unsigned char>()[17542] = 1;
            (void)!::write(ready[1], "r", 1);
            char c;
            (void)!::read(hold[0], &c, 1); // until killed
            _exit(0);
        }
        QVERIFY(pid > 0);
        QVERIFY(readByte(ready[0]));
        QCOMPARE(InstanceLock(markerName).state(), InstanceLock::State::HeldElsewhere);

        SharedMemory before = SharedMemory::open(blockName, kSize);
        QVERIFY(before);
        QCOMPARE(kill(pid, SIGKILL), 0);
        int status = 0;
        QCOMPARE(waitpid(pid, &status, 0), pid);
        QVERIFY(WIFSIGNALED(status));

        // The block outlives its owner; the lock does not.
        QVERIFY(SharedMemory::open(blockName, kSize));
        QCOMPARE(int(before.as<unsigned char>()[17542]), 1);
        InstanceLock next(markerName);
        QVERIFY2(next.held(), next.error().c_str());
        SharedMemory fresh = SharedMemory::createFresh(blockName, kSize);
        QVERIFY2(fresh, fresh.error().c_str());
        QCOMPARE(int(fresh.as<unsigned char>()[17542]), 0);
        QVERIFY(NamedMutex::create(mutexName));
        // A reader of the old block learns that it has to open the name again.
        QVERIFY(!before.isCurrent());
        QVERIFY(fresh.isCurrent());
        // The old owner's copy going away must not remove the new block.
        before = SharedMemory();
        QVERIFY(fresh.isCurrent());
        for (int fd : {ready[0], ready[1], hold[0], hold[1]})
            ::close(fd);
    }

    void fallbackRuntimeFolderIsPrivate() {
        QTemporaryDir tmp;
        QVERIFY(tmp.isValid());
        qunsetenv("XDG_RUNTIME_DIR");
        qputenv("TMPDIR", tmp.path().toLocal8Bit());
        const std::string expected =
            tmp.path().toStdString() + "/vexaro-runtime-" + std::to_string(geteuid());

        // A folder left open to others is made private before it is used.
        QCOMPARE(mkdir(expected.c_str(), 0777), 0);
        QCOMPARE(chmod(expected.c_str(), 0777), 0);
        {
            InstanceLock lock(markerName);
            QVERIFY2(lock.held(), lock.error().c_str());
            QVERIFY(lock.path().rfind(expected + "/", 0) == 0);
            struct stat st {};
            QCOMPARE(stat(expected.c_str(), &st), 0);
            QCOMPARE(st.st_mode & 0777, mode_t(0700));
        }

        // A link planted in its place is refused.
        QCOMPARE(rmdir(expected.c_str()) == 0 || QDir(QString::fromStdString(expected)).removeRecursively(),
                 true);
        QCOMPARE(symlink(tmp.path().toLocal8Bit().constData(), expected.c_str()), 0);
        InstanceLock refused(markerName);
        QCOMPARE(refused.state(), InstanceLock::State::Failed);
        QVERIFY(!refused.error().empty());

        qunsetenv("TMPDIR");
        qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    }
};

QTEST_GUILESS_MAIN(TestSessionObjects)
#include "tst_session_objects.moc"
