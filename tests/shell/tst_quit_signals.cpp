// The quit signals in a program of their own whose quit path never ends: the first reaches the event
// loop, a second ends the program at once by that signal, and a signal ignored at start (nohup) stays
// ignored.

#include <QProcess>
#include <QTest>

#include <signal.h>

namespace {

bool waitForLine(QProcess& process, const QByteArray& line, QByteArray& seen) {
    QDeadlineTimer deadline(20000);
    while (!seen.contains(line + '\n')) {
        if (deadline.hasExpired() || process.state() == QProcess::NotRunning)
            return false;
        process.waitForReadyRead(100);
        seen += process.readAllStandardOutput();
    }
    return true;
}

} // namespace

class TestQuitSignals : public QObject {
    Q_OBJECT

private slots:
    void aSecondSignalEndsAtOnce_data() {
        QTest::addColumn<bool>("hangUpIgnored");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("second");
        QTest::addRow("SIGTERM, SIGTERM") << false << SIGTERM << SIGTERM;
        QTest::addRow("SIGHUP, SIGINT") << false << SIGHUP << SIGINT;
        QTest::addRow("SIGINT, SIGHUP") << false << SIGINT << SIGHUP;
        QTest::addRow("under nohup: SIGHUP, SIGTERM, SIGTERM") << true << SIGTERM << SIGTERM;
    }
    void aSecondSignalEndsAtOnce() {
        QFETCH(bool, hangUpIgnored);
        QFETCH(int, first);
        QFETCH(int, second);
        QProcess child;
        if (hangUpIgnored)
            child.setChildProcessModifier([] { ::signal(SIGHUP, SIG_IGN); });
        child.start(QStringLiteral(VX_QUIT_SIGNALS_CHILD), {});
        QVERIFY(child.waitForStarted(10000));
        QByteArray seen;
        QVERIFY2(waitForLine(child, "ready", seen), seen.constData());
        const auto pid = static_cast<pid_t>(child.processId());
        if (hangUpIgnored)
            ::kill(pid, SIGHUP); // ignored: the SIGTERM after it is the first

        ::kill(pid, first);
        QVERIFY2(waitForLine(child, "quitting", seen), seen.constData());
        QCOMPARE(child.state(), QProcess::Running);

        ::kill(pid, second);
        QVERIFY(child.waitForFinished(10000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        QCOMPARE(child.exitCode(), second);
        seen += child.readAllStandardOutput();
        QCOMPARE(seen.count("quitting"), 1);
    }
};

QTEST_GUILESS_MAIN(TestQuitSignals)
#include "tst_quit_signals.moc"
