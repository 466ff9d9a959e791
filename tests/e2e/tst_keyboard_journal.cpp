// The keyboard journal against the instant of death: a process that lends spare keycodes, every change
// of the keymap rebinding them to other characters, is killed at instants spread over its changes; after
// each kill the repair gives every lent keycode back and leaves the journal empty.
// VX_JOURNAL_KILLS sets the number of kills (default 150).

// Qt first: Xlib's macros (Bool, Status) break Qt headers included after it.
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include "platform/keyboard_repair.h"
#include "platform/x11/keyboard_journal.h"
#include "tests/e2e/support/journal_file.h"
#include "tests/e2e/support/text_target_client.h"
#include "tests/e2e/support/x_session.h"

#include <X11/Xlib.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

using namespace vx;

class TestKeyboardJournal : public QObject {
    Q_OBJECT
    std::unique_ptr<test::XSession> session;
    Display* display = nullptr;
    int emptyAtStart = 0;

    // Waits until the child has said its first line (it lends or types from then on).
    static bool begun(QProcess& child) {
        return test::waitFor(
                   [&] {
                       child.waitForReadyRead(0);
                       return child.canReadLine() || child.state() == QProcess::NotRunning;
                   },
                   10000) &&
               child.state() == QProcess::Running;
    }

    // Kills the child, repairs the keyboard as the next start does, and says how many keycodes are left
    // bound.
    int killAndRepair(QProcess& child) {
        ::kill(static_cast<pid_t>(child.processId()), SIGKILL);
        child.waitForFinished(10000);
        platform::repairKeyboard();
        return emptyAtStart - test::emptyKeycodeCount(display);
    }

private slots:
    void initTestCase() {
        session = std::make_unique<test::XSession>(false);
        QVERIFY2(session->ok(), qPrintable(session->error()));
        // The journal of the test's display, in a runtime folder of the test's own, shared with the child.
        const QString runtime = session->tempPath() + u"/runtime"_qs;
        QVERIFY(QDir().mkpath(runtime));
        QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
        display = XOpenDisplay(nullptr);
        QVERIFY(display);
        emptyAtStart = test::emptyKeycodeCount(display);
        QVERIFY2(emptyAtStart > 2, "the keymap has no spare keycodes");
    }

    void cleanupTestCase() {
        platform::repairKeyboard();
        if (display)
            XCloseDisplay(display);
    }

    // Killed at instants spread over its changes of the keymap (0 to 40 ms after the lending began, the
    // instant moving by a millisecond from one kill to the next), the lender leaves keycodes lent, each
    // either with the characters it had or with those it was changing to; the repair gives every one
    // back, whichever.
    void killedAtAnyInstantWhileLending() {
        bool ok = false;
        const int asked = qEnvironmentVariableIntValue("VX_JOURNAL_KILLS", &ok);
        const int kills = ok && asked > 0 ? asked : 150;
        int done = 0, lentAtDeath = 0, left = 0;
        bool keyDown = false;
        while (done < kills && left == 0 && !keyDown) {
            const int kill = ++done;
            QProcess lender;
            lender.start(QStringLiteral(VX_LEND_KEYCODES), {});
            QVERIFY2(begun(lender),
                     qPrintable(u"the lender ended with "_qs + QString::number(lender.exitCode())));
            QThread::usleep(static_cast<unsigned long>(1000 * (kill % 41)));
            if (test::emptyKeycodeCount(display) < emptyAtStart)
                ++lentAtDeath;
            // A failure ends the series: the next lender would start from fewer spares.
            left = killAndRepair(lender);
            keyDown = test::anyKeyDown(display);
        }
        qInfo("%d kills, %d with keycodes lent at death: %d keycodes left bound, %s key down after the last "
              "repair",
              done, lentAtDeath, left, keyDown ? "a" : "no");
        QCOMPARE(left, 0);
        QVERIFY(!keyDown);
        QVERIFY(lentAtDeath > 0);
        const auto record = test::readKeyboardJournal();
        QVERIFY(record);
        QVERIFY(test::journalRecordsNothing(*record));
    }

    // A program that starts typing while another process holds the journal for a moment (the crash
    // helper repairing what a crashed program left) waits for it and records what it lends: killed, it
    // leaves nothing the repair does not give back.
    void aJournalHeldForAMomentIsWaitedFor() {
        const int fd =
            ::open(platform::x11::keyboardJournalPath().c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        QVERIFY(fd >= 0);
        QVERIFY(flock(fd, LOCK_EX) == 0);
        QProcess typist;
        typist.start(QStringLiteral(VX_TYPE_LENT), {});
        QVERIFY(typist.waitForStarted(10000));
        QThread::msleep(300); // the moment the journal is held
        ::close(fd);
        QVERIFY2(begun(typist),
                 qPrintable(u"the typist ended with "_qs + QString::number(typist.exitCode())));
        QVERIFY(test::waitFor([&] { return test::emptyKeycodeCount(display) < emptyAtStart; }, 10000));
        QCOMPARE(killAndRepair(typist), 0);
        QVERIFY(!test::anyKeyDown(display));
    }

    // The crash helper of a program that has ended leaves the journal alone when a new start owns it
    // and types: it neither gives back the new owner's keycodes nor empties its journal.
    void theCrashHelperLeavesANewOwnerAlone() {
        QProcess lender;
        lender.start(QStringLiteral(VX_LEND_KEYCODES), {});
        QVERIFY2(begun(lender),
                 qPrintable(u"the lender ended with "_qs + QString::number(lender.exitCode())));
        for (int helperRun = 0; helperRun < 5; ++helperRun) {
            // The failed program has ended: the pipe the helper waits on has no writer left.
            int ends[2] = {-1, -1};
            QVERIFY(pipe2(ends, O_CLOEXEC) == 0);
            QProcess helper;
            const int readEnd = ends[0];
            helper.setChildProcessModifier([readEnd] { dup2(readEnd, 3); });
            helper.start(
                QStringLiteral(VX_CRASH_HELPER),
                {u"3"_qs, session->tempPath() + u"/no report.txt"_qs, u"0"_qs, u"0"_qs, u"/bin/true"_qs});
            ::close(ends[0]);
            ::close(ends[1]);
            QVERIFY(helper.waitForFinished(20000));
            const auto record = test::readKeyboardJournal();
            QVERIFY(record);
            QCOMPARE(qint64(record->pid), lender.processId());
        }
        QCOMPARE(killAndRepair(lender), 0);
        QVERIFY(!test::anyKeyDown(display));
    }
};

QTEST_GUILESS_MAIN(TestKeyboardJournal)
#include "tst_keyboard_journal.moc"
