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
#include "tests/e2e/support/journal_file.h"
#include "tests/e2e/support/text_target_client.h"
#include "tests/e2e/support/x_session.h"

#include <X11/Xlib.h>

#include <signal.h>

using namespace vx;

class TestKeyboardJournal : public QObject {
    Q_OBJECT
    std::unique_ptr<test::XSession> session;
    Display* display = nullptr;
    int emptyAtStart = 0;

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
            QVERIFY(lender.waitForStarted(10000));
            QVERIFY2(test::waitFor(
                         [&] {
                             lender.waitForReadyRead(0);
                             return lender.canReadLine() || lender.state() == QProcess::NotRunning;
                         },
                         10000),
                     "the lender did not begin");
            QVERIFY2(lender.state() == QProcess::Running,
                     qPrintable(u"the lender ended with "_qs + QString::number(lender.exitCode())));
            QThread::usleep(static_cast<unsigned long>(1000 * (kill % 41)));
            ::kill(static_cast<pid_t>(lender.processId()), SIGKILL);
            QVERIFY(lender.waitForFinished(10000));
            XSync(display, False);
            if (test::emptyKeycodeCount(display) < emptyAtStart)
                ++lentAtDeath;
            platform::repairKeyboard();
            // A failure ends the series: the next lender would start from fewer spares.
            left = emptyAtStart - test::emptyKeycodeCount(display);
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
};

QTEST_GUILESS_MAIN(TestKeyboardJournal)
#include "tst_keyboard_journal.moc"
