// Faultpost started on reports that are not what the crash hand-off writes, under a private Xvfb with
// openbox: a damaged report of 8 MB of blank lines, a named pipe, a folder, a report the user may not
// read, a report named in Cyrillic that is not there. Each brings up the report window and over it one
// message within a second (on a machine so busy that a good report's window, started at the same
// moment, takes longer: within a second of it) that names the fault and the file as it is spelt; View Report
// of the damaged one opens at once and costs little memory. Without an X display faultpost says that it needs
// one and ends.

// Qt first: Xlib's macros (Bool, Status) break Qt headers included after it.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTest>

#include "tests/e2e/support/vexaro_desktop.h"

#include <X11/keysym.h>

#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>

using namespace vx;
using namespace vx::test;

namespace {

constexpr uid_t kNobody = 65534;

// The peak of the process's resident memory in KB (VmHWM); -1 when it cannot be read.
qint64 peakMemoryKb(qint64 pid) {
    QFile status(u"/proc/%1/status"_qs.arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// The windows of the process on screen now but its report window.
int boxesOf(const XProbe& probe, qint64 pid) {
    int count = 0;
    for (const ClientWindow& w : probe.clientWindows())
        if (w.pid == pid && w.title != u"Fatal Error: Vexaro"_qs)
            ++count;
    return count;
}

} // namespace

class TestFaultpostReports : public QObject {
    Q_OBJECT
    std::unique_ptr<VexaroDesktop> desktop;
    XProbe* probe = nullptr;
    std::unique_ptr<VexaroUser> user;
    std::unique_ptr<VexaroUser> nobody; // the user nobody's folders, when the test runs as root
    std::unique_ptr<QProcess> faultpost;
    // Faultpost on a good report, started with each bad one: on a busy machine every start takes longer,
    // and a bad report's window and message are to come within a second of a good report's window.
    std::unique_ptr<QProcess> reference;
    QString goodReport;

    // Faultpost on the report, as the crash hand-off starts it; as the user nobody when `unprivileged`
    // and the test runs as root (whom no permission stops).
    std::unique_ptr<QProcess> start(const QString& report, bool unprivileged) {
        auto process = std::make_unique<QProcess>();
        const bool asNobody = unprivileged && geteuid() == 0;
        process->setProcessEnvironment((asNobody ? nobody : user)->environment());
        process->setProcessChannelMode(QProcess::ForwardedChannels);
        if (asNobody)
            process->setChildProcessModifier([] {
                if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0)
                    _exit(126);
            });
        process->start(QStringLiteral(VX_FAULTPOST), {u"Vexaro"_qs, u"Software\\Corvane\\Vexaro"_qs, report});
        return process;
    }

private slots:
    void initTestCase() {
        desktop = std::make_unique<VexaroDesktop>();
        QVERIFY2(desktop->ok(), qPrintable(desktop->error()));
        probe = &desktop->probe();
        // The user nobody reaches the session's folder (its own files in it stay closed to him).
        QVERIFY(::chmod(QFile::encodeName(desktop->tempPath()).constData(), 0755) == 0);
        user = desktop->newUser();
        nobody = desktop->newUser();
        if (geteuid() == 0)
            QVERIFY(QProcess::execute(u"chown"_qs, {u"-R"_qs, u"%1:%1"_qs.arg(kNobody), nobody->folder()}) ==
                    0);

        goodReport = user->path(u"Error - vexaro.txt"_qs);
        QFile file(goodReport);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("/opt/vexaro/vexaro\r\n/HIDE \r\n2026-01-02 03:04:05\r\n3.0.6.0\r\nLinux\r\nDebian\r\n"
                   "523744\r\n300100\r\n1000\r\n\r\nSIGSEGV\r\nSegmentation fault\r\n0x0000000000000010\r\n"
                   "\r\n0x10 vexaro+0x10 vx::crash()\r\n");
    }
    void cleanup() {
        for (std::unique_ptr<QProcess>* process : {&faultpost, &reference}) {
            if (*process) {
                (*process)->kill();
                (*process)->waitForFinished(5000);
                process->reset();
            }
        }
    }
    void cleanupTestCase() {
        nobody.reset();
        user.reset();
        desktop.reset();
    }

    void aBadReportGetsAWindowAndOneMessage_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("says"); // after "Error: the file "<path>" "
        QTest::addRow("8 MB of blank lines")
            << u"blank lines"_qs << u"Error - vexaro.txt"_qs
            << u"is damaged: it is larger than a crash report can be. Only its beginning is shown."_qs;
        QTest::addRow("named pipe") << u"pipe"_qs << u"Error - vexaro.txt"_qs
                                    << u"is a named pipe, not a crash report."_qs;
        QTest::addRow("folder") << u"folder"_qs << u"Error - vexaro.txt"_qs
                                << u"is a folder, not a crash report."_qs;
        QTest::addRow("unreadable") << u"unreadable"_qs << u"Error - vexaro.txt"_qs
                                    << u"cannot be read: Permission denied."_qs;
        QTest::addRow("missing, named in Cyrillic")
            << u"missing"_qs << u"Отчёт об ошибке Ω.txt"_qs << u"does not exist."_qs;
    }
    void aBadReportGetsAWindowAndOneMessage() {
        QFETCH(QString, kind);
        QFETCH(QString, name);
        QFETCH(QString, says);
        const QString folder =
            desktop->tempPath() + u"/reports-"_qs + QString::fromLatin1(QTest::currentDataTag());
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                  QFile::ReadOther | QFile::ExeOther));
        const QString report = folder + u"/"_qs + name;
        const QByteArray path = QFile::encodeName(report);
        if (kind == u"blank lines") {
            QFile file(report);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.write(QByteArray(8 << 20, '\n')) == 8 << 20);
        } else if (kind == u"pipe") {
            QCOMPARE(::mkfifo(path.constData(), 0644), 0);
        } else if (kind == u"folder") {
            QVERIFY(QDir().mkpath(report));
        } else if (kind == u"unreadable") {
            QFile file(report);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("/opt/vexaro/vexaro\r\n");
            file.close();
            QVERIFY(::chmod(path.constData(), geteuid() == 0 ? 0600 : 0) == 0);
        }
        QElapsedTimer clock;
        clock.start();
        faultpost = start(report, kind == u"unreadable");
        reference = start(goodReport, false);
        QVERIFY(faultpost->waitForStarted(5000) && reference->waitForStarted(5000));
        const qint64 pid = faultpost->processId();
        qint64 goodMs = -1, windowMs = -1, ms = -1;
        std::optional<ClientWindow> window, box;
        // The window, and over it the message.
        waitFor(
            [&] {
                if (goodMs < 0 && probe->findWindow(u"Fatal Error: Vexaro"_qs, reference->processId()))
                    goodMs = clock.elapsed();
                if (windowMs < 0 && (window = probe->findWindow(u"Fatal Error: Vexaro"_qs, pid)))
                    windowMs = clock.elapsed();
                if (ms < 0 && (box = probe->findWindow(u"Error"_qs, pid, true)))
                    ms = clock.elapsed();
                return goodMs >= 0 && windowMs >= 0 && ms >= 0;
            },
            10000);
        qInfo("a good report's window after %lld ms; this one's window after %lld ms, its message after %lld "
              "ms",
              goodMs, windowMs, ms);
        QVERIFY2(window && box, qPrintable(probe->describeWindows()));
        QVERIFY2(ms < std::max<qint64>(1000, goodMs + 1000),
                 qPrintable(u"%1 ms (a good report's window: %2 ms)"_qs.arg(ms).arg(goodMs)));
        const qint64 referencePid = reference->processId();
        reference->kill();
        reference->waitForFinished(5000);
        QVERIFY(waitFor([&] { return !probe->findWindow(u"Fatal Error: Vexaro"_qs, referencePid); }, 5000));
        QVERIFY(probe->exists(window->id));
        QCOMPARE(boxesOf(*probe, pid), 1);
        QVERIFY(desktop->messageSays(u"Error"_qs, pid, u"Error: the file \"%1\" %2"_qs.arg(report, says)));
        probe->press({XK_Return});
        QVERIFY(waitFor([&] { return !probe->exists(box->id); }, 5000));
        QVERIFY(probe->exists(window->id));
        // One message: none follows the first.
        QTest::qWait(300);
        QCOMPARE(boxesOf(*probe, pid), 0);

        if (kind == u"blank lines") {
            // What was read is shown at once, at little cost.
            QVERIFY(probe->activate(window->id));
            clock.restart();
            probe->press({XK_Alt_L, XK_v});
            const auto details = probe->waitForWindow(u"Report Details"_qs, pid, true, 10000);
            QVERIFY2(details, qPrintable(probe->describeWindows()));
            qInfo("View Report after %lld ms, %lld KB at the peak", clock.elapsed(), peakMemoryKb(pid));
            QVERIFY2(clock.elapsed() < 1000, qPrintable(u"%1 ms"_qs.arg(clock.elapsed())));
            QVERIFY(peakMemoryKb(pid) < 200 * 1024);
        }
    }

    // Without a display faultpost says so in plain words, as vexaro does, and ends with an error status.
    void withoutADisplayItSaysItNeedsOne_data() {
        QTest::addColumn<QString>("display"); // empty: DISPLAY not set
        QTest::addRow("DISPLAY not set") << QString();
        QTest::addRow("no X server there") << u":987"_qs;
    }
    void withoutADisplayItSaysItNeedsOne() {
        QFETCH(QString, display);
        QProcessEnvironment environment = user->environment();
        environment.remove(u"DISPLAY"_qs);
        environment.remove(u"WAYLAND_DISPLAY"_qs);
        if (!display.isEmpty())
            environment.insert(u"DISPLAY"_qs, display);
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(VX_FAULTPOST),
                      {u"Vexaro"_qs, u"Software\\Corvane\\Vexaro"_qs, desktop->tempPath() + u"/none.txt"_qs});
        QVERIFY(process.waitForFinished(10000));
        const QString said = QString::fromUtf8(process.readAllStandardError());
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 1);
        QVERIFY2(said.contains(u"Faultpost needs an X display"_qs), qPrintable(said));
        QVERIFY2(!said.contains(u"Reinstalling"_qs), qPrintable(said));
    }
};

QTEST_GUILESS_MAIN(TestFaultpostReports)
#include "tst_faultpost_reports.moc"
