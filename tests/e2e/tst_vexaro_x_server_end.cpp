// The X server going away under a running vexaro, as every logout ends it: the server ended alone (by
// SIGTERM as a display manager ends it, or killed outright), or at the same moment as SIGTERM reaches
// vexaro. Each time vexaro ends within 2 s, in order (its settings stored, its exit status its own, not
// a signal's), writes no crash report anywhere, and leaves its single-instance lock free, so a start
// on a new server of the same display number comes up. One connection of vexaro's cut by the server
// while the rest of the desktop goes on (the toolkit's, the message window's, the hook's) ends it the
// same way, with the keys a macro held let up and its lent keycode given back. The programs vexaro
// starts beside it end as promptly and in order when the server goes away: faultpost showing a crash's
// report keeps the report as it was, under its name, and brisel asking its question changes no setting.
//
// VX_SERVER_END_TRIALS sets the trials of each kind (10 by default).

// Qt first: Xlib's macros (Bool, Status) break Qt headers included after it.
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "tests/e2e/support/test_macros.h"
#include "tests/e2e/support/vexaro_desktop.h"

#include "platform/x11/x11_window_tools.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string>

using namespace vx;
using namespace vx::test;

namespace {

constexpr qint64 kPromptMs = 2000;

// The programs as they are installed, side by side: a crash report would be written beside them.
bool install(const QString& folder) {
    return installSideBySide(folder, {QStringLiteral(VX_VEXARO), QStringLiteral(VX_INPUTTAP),
                                      QStringLiteral(VX_CRASH_HELPER), QStringLiteral(VX_FAULTPOST),
                                      QStringLiteral(VX_BRISEL)});
}

QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

const char* signalName(int signal) {
    return signal == SIGTERM ? "SIGTERM" : "SIGKILL";
}

// Sends the signal to that process alone (a pid of 0 would name the test's whole process group).
void sendSignal(qint64 pid, int signal) {
    if (pid > 0)
        ::kill(static_cast<pid_t>(pid), signal);
}

// A desktop busier than most: what a look through all its windows takes is long enough to end in.
constexpr int kManyWindows = 400;

// Opens that many windows of the probe's own, titled, and waits until the window manager lists them all
// (the list's length alone: reading every window's properties at each look slows a busy machine's
// window manager down further).
bool openWindows(const XProbe& probe, int count) {
    Display* display = probe.display();
    for (int i = 0; i < count; ++i) {
        const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 10 + i % 50,
                                                  10 + i % 40, 120, 40, 0, 0, 0xffffff);
        XStoreName(display, window, ("Other " + std::to_string(i)).c_str());
        XMapWindow(display, window);
    }
    XSync(display, False);
    const Window root = DefaultRootWindow(display);
    const Atom clientList = platform::x11::atoms(display).netClientList;
    return waitFor(
        [&] {
            const auto listed = platform::x11::readLongs(display, root, clientList, XA_WINDOW);
            return listed && listed->size() >= static_cast<std::size_t>(count);
        },
        120000, 50);
}

// The write calls the process has made so far (each request it sends the X server is one); -1 when it
// cannot be read.
qint64 writeCalls(qint64 pid) {
    QFile io(u"/proc/%1/io"_qs.arg(pid));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : io.readAll().split('\n'))
        if (line.startsWith("syscw:"))
            return line.mid(6).trimmed().toLongLong();
    return -1;
}

int trialCount() {
    return qEnvironmentVariableIsSet("VX_SERVER_END_TRIALS")
               ? qEnvironmentVariableIntValue("VX_SERVER_END_TRIALS")
               : 10;
}

// A crash's report as the crash hand-off leaves it to faultpost: written, and claimed by a lock of the
// open file, which keeps the report's name from the next crash while a report window shows it. The
// descriptor (-1: the report could not be made) goes to faultpost as its descriptor 4.
int claimReport(const QString& path, const QByteArray& text) {
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    flock hold{};
    hold.l_type = F_WRLCK;
    hold.l_whence = SEEK_SET;
    if (fd >= 0 && (::write(fd, text.constData(), static_cast<size_t>(text.size())) != text.size() ||
                    ::fcntl(fd, F_OFD_SETLK, &hold) != 0)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Whether a crash's claim holds the report's name now.
bool claimed(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    flock probe{};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    const bool held = fd >= 0 && ::fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
    if (fd >= 0)
        ::close(fd);
    return held;
}

QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every hive of the user's settings, by its path.
std::map<QString, QByteArray> settingsFiles(const VexaroUser& user) {
    std::map<QString, QByteArray> files;
    QDirIterator it(user.path(u"registry"_qs), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files[path] = contents(path);
    }
    return files;
}

qint64 median(std::vector<qint64> values) {
    if (values.empty())
        return -1;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

class TestVexaroXServerEnd : public QObject {
    Q_OBJECT
    QString installed;       // the folder the programs are installed in
    QString program;         // vexaro there
    QStringList installList; // what the folder holds before any run
    QTemporaryDir temp;      // the installed programs and the users' folders, which outlive the servers
    int users = 0;
    std::unique_ptr<VexaroDesktop> desktop; // for the cut connections, whose server stays

    // A user of his own for a trial; faultpost, were a crash handed to it, would write down that it ran.
    std::unique_ptr<VexaroUser> newUser(const QString& under) {
        auto user = std::make_unique<VexaroUser>(under + u"/user-"_qs + QString::number(++users));
        const QString script = user->path(u"reporter.sh"_qs);
        QFile file(script);
        if (file.open(QIODevice::WriteOnly))
            file.write(u"#!/bin/sh\necho \"$@\" >> '%1'\n"_qs.arg(user->path(u"reporter.txt"_qs)).toUtf8());
        file.close();
        QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        user->setVariable(u"VEXARO_FAULTPOST"_qs, script);
        return user;
    }

    // What a crash would have left: a report beside the program, a file in the program's current folder
    // (the user's home), the reporter started.
    // Each is taken away once seen, so that the next trial starts clean.
    QString crashTraces(const VexaroUser& user, const QStringList& homeBefore) const {
        QStringList traces;
        for (const QString& name : entries(installed))
            if (!installList.contains(name)) {
                QFile report(installed + u'/' + name);
                report.open(QIODevice::ReadOnly);
                traces << u"the program's folder got \"%1\": %2"_qs.arg(name,
                                                                        QString::fromUtf8(report.read(4000)));
                report.remove();
            }
        for (const QString& name : entries(user.home()))
            if (!homeBefore.contains(name))
                traces << u"the current folder got \"%1\""_qs.arg(name);
        if (QFile::exists(user.path(u"reporter.txt"_qs)))
            traces << u"the reporter was started"_qs;
        return traces.join(u"; "_qs);
    }

    // A server on a display number that other tests, which take the lowest free ones, are unlikely to
    // take in the moments between its end and its successor.
    std::unique_ptr<XSession> serverOnOwnNumber(int& number) {
        for (int attempt = 0; attempt < 20; ++attempt) {
            number = 600 + static_cast<int>((getpid() + attempt * 37) % 300);
            auto session = std::make_unique<XSession>(true, QSize{800, 600}, number);
            if (session->ok())
                return session;
        }
        return nullptr;
    }

private slots:
    void initTestCase() {
        QVERIFY(temp.isValid());
        installed = temp.filePath(u"programs"_qs);
        QVERIFY(install(installed));
        program = installed + u"/vexaro"_qs;
        installList = entries(installed);
    }

    void cleanupTestCase() { desktop.reset(); }

    // The server ends under a vexaro started hidden (at log-in), alone or as SIGTERM reaches vexaro;
    // the trials take turns between a server that ends by SIGTERM and one killed outright, and between
    // the signal to vexaro going first and the server's end going first.
    void serverEnds_data() {
        QTest::addColumn<bool>("withSigterm");
        QTest::addRow("server alone") << false;
        QTest::addRow("server and SIGTERM to vexaro") << true;
    }
    void serverEnds() {
        QFETCH(bool, withSigterm);
        const int trials = trialCount();
        int number = -1;
        auto session = serverOnOwnNumber(number);
        QVERIFY2(session, "no X server on a display number of the test's own");
        const QString folder = temp.path();
        QStringList failures;
        std::vector<qint64> took;
        for (int trial = 0; trial < trials; ++trial) {
            const int serverSignal = trial % 2 == 0 ? SIGTERM : SIGKILL;
            const bool vexaroFirst = trial % 4 < 2;
            const auto user = newUser(folder);
            const QString file = user->path(u"m.vxm"_qs);
            QVERIFY(writeMacroFile(file, {{"Note", "Ctrl+Alt+Shift+N", "note"}}));
            VexaroProcess vexaro(*user, {u"/F"_qs, file, u"/HIDE"_qs, u"/SM7"_qs}, program);
            QVERIFY2(vexaro.waitUntilReady(), qPrintable(vexaro.output()));
            const QStringList homeBefore = entries(user->home());
            const qint64 server = session->serverPid();
            QVERIFY(server > 0);

            QElapsedTimer timer;
            timer.start();
            if (withSigterm && vexaroFirst)
                sendSignal(vexaro.pid(), SIGTERM);
            sendSignal(server, serverSignal);
            if (withSigterm && !vexaroFirst)
                sendSignal(vexaro.pid(), SIGTERM);
            const bool ended = vexaro.waitForExit(10000);
            const qint64 ms = timer.elapsed();
            const QString trialName = u"trial %1 (server by %2%3)"_qs.arg(trial).arg(
                QString::fromLatin1(signalName(serverSignal)),
                withSigterm ? (vexaroFirst ? u", vexaro's SIGTERM first"_qs : u", vexaro's SIGTERM after"_qs)
                            : QString());
            if (!ended) {
                failures << trialName + u": still running after 10 s"_qs;
                vexaro.killHard();
            } else {
                took.push_back(ms);
                if (ms > kPromptMs)
                    failures << trialName + u": ended after %1 ms"_qs.arg(ms);
                if (vexaro.crashed())
                    failures << trialName + u": ended by signal %1"_qs.arg(vexaro.endingSignal());
                if (!user->storesInteger("Sync Minutes", 7))
                    failures << trialName + u": the settings were not stored (exit status %1: %2)"_qs
                                                .arg(vexaro.exitCode())
                                                .arg(vexaro.output());
            }
            if (const QString traces = crashTraces(*user, homeBefore); !traces.isEmpty())
                failures << trialName + u": "_qs + traces;
            QVERIFY(session->endServer(SIGKILL));

            session = std::make_unique<XSession>(true, QSize{800, 600}, number);
            QVERIFY2(session->ok(), qPrintable(session->error()));
            VexaroProcess next(*user, {u"/F"_qs, file, u"/HIDE"_qs}, program);
            if (!next.waitUntilReady(10000))
                failures << trialName + u": the next start did not come up: "_qs + next.output();
            sendSignal(next.pid(), SIGTERM);
            next.waitForExit(10000);
            if (!vexaro.output().isEmpty())
                qInfo("%s said: %s", qPrintable(trialName), qPrintable(vexaro.output().trimmed()));
        }
        qInfo("%d trials: vexaro ended in %lld ms (median), %lld ms at most", static_cast<int>(took.size()),
              static_cast<long long>(median(took)),
              static_cast<long long>(took.empty() ? -1 : *std::max_element(took.begin(), took.end())));
        for (const QString& failure : failures)
            qWarning("%s", qPrintable(failure));
        QVERIFY2(failures.isEmpty(),
                 qPrintable(u"%1 failures in %2 trials"_qs.arg(failures.size()).arg(trials)));
    }

    // The server ends under a program vexaro starts beside it, at a logout as anywhere: faultpost showing
    // a crash's report (held on its descriptor 4, as the crash hand-off leaves it) and brisel asking
    // whether to restore the program defaults; and faultpost in the midst of its look through the
    // desktop's windows for another report window (its Restart, pressed on a desktop of many windows of
    // another client), where its calls on a broken connection come one after another. The trials take
    // turns between a server that ends by SIGTERM and one killed outright. Each time the program ends
    // within 2 s, by itself rather than by a signal, without a crash's traces; the report stays as it
    // was under its name, claimed until faultpost's end and free after it; nobody answered brisel, so
    // every setting stays as it was.
    void besideProgramEnds_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("window"); // what it shows when the server ends
        QTest::addColumn<int>("otherWindows");
        QTest::addRow("faultpost showing a report") << u"faultpost"_qs << u"Fatal Error: Vexaro"_qs << 0;
        QTest::addRow("faultpost looking through many windows")
            << u"faultpost"_qs << u"Fatal Error: Vexaro"_qs << kManyWindows;
        QTest::addRow("brisel asking") << u"brisel"_qs << u"Restore Program Defaults"_qs << 0;
    }
    void besideProgramEnds() {
        QFETCH(QString, name);
        QFETCH(QString, window);
        QFETCH(int, otherWindows);
        const bool reporter = name == u"faultpost"_qs;
        const int trials = trialCount();
        int number = -1;
        auto session = serverOnOwnNumber(number);
        QVERIFY2(session, "no X server on a display number of the test's own");
        const QByteArray reportText =
            "/opt/vexaro/vexaro\r\n/HIDE \r\n2026-01-02 03:04:05\r\n3.0.6.0\r\nLinux\r\nDebian\r\n523744\r\n"
            "300100\r\n1000\r\n\r\nSIGSEGV\r\nSegmentation fault\r\n0x0000000000000010\r\n\r\n"
            "0x10 vexaro+0x10 vx::crash()\r\n";
        QStringList failures;
        std::vector<qint64> took;
        for (int trial = 0; trial < trials; ++trial) {
            const int serverSignal = trial % 2 == 0 ? SIGTERM : SIGKILL;
            const QString trialName =
                u"trial %1 (server by %2)"_qs.arg(trial).arg(QString::fromLatin1(signalName(serverSignal)));
            const auto user = newUser(temp.path());
            const QString report = user->path(u"Error - vexaro.txt"_qs);
            QStringList arguments;
            int held = -1;
            if (reporter) {
                held = claimReport(report, reportText);
                QVERIFY(held >= 0);
                arguments = {u"Vexaro"_qs, u"Software\\Corvane\\Vexaro"_qs, report};
            }
            const XProbe probe;
            QVERIFY(probe.ok());
            const QStringList homeBefore = entries(user->home());
            VexaroProcess program(*user, arguments, installed + u'/' + name, [held] {
                if (held == 4)
                    ::fcntl(held, F_SETFD, 0);
                else if (held >= 0)
                    ::dup2(held, 4);
            });
            // Faultpost holds the claim alone from here, as after the failed program's end.
            if (held >= 0)
                ::close(held);
            const auto shown = probe.waitForWindow(window, program.pid(), std::nullopt, 20000);
            QVERIFY2(shown, qPrintable(probe.describeWindows() + u"; "_qs + program.output()));
            if (reporter)
                QVERIFY2(claimed(report), "the report's name is claimed while its window shows");
            const auto settings = settingsFiles(*user);
            const qint64 server = session->serverPid();
            QVERIFY(server > 0);
            if (otherWindows > 0) {
                // The other windows come once faultpost's window is found: a look for it through them
                // all, many times over, took minutes on a busy machine. Then faultpost gets the keys back.
                QVERIFY2(openWindows(probe, otherWindows), qPrintable(probe.describeWindows()));
                QVERIFY(waitFor([&] { return probe.activate(shown->id) && probe.holdsKeyboard(shown->id); },
                                10000));
                // Restart: before it starts the program again, faultpost looks for another report window
                // among the desktop's windows, a few requests each. The server ends once that look is
                // well under way: its requests have begun to go out.
                const qint64 before = writeCalls(program.pid());
                probe.press({XK_Alt_L, XK_t});
                QVERIFY2(
                    waitFor([&] { return writeCalls(program.pid()) >= before + otherWindows / 2; }, 10000),
                    "faultpost did not look through the windows");
            }
            QElapsedTimer timer;
            timer.start();
            sendSignal(server, serverSignal);
            const bool ended = program.waitForExit(10000);
            const qint64 ms = timer.elapsed();
            if (!ended) {
                failures << trialName + u": still running after 10 s"_qs;
                program.killHard();
            } else {
                took.push_back(ms);
                if (ms > kPromptMs)
                    failures << trialName + u": ended after %1 ms"_qs.arg(ms);
                if (program.crashed())
                    failures << trialName + u": ended by signal %1"_qs.arg(program.endingSignal());
            }
            if (reporter) {
                if (contents(report) != reportText)
                    failures << trialName + u": the report changed: \"%1\""_qs.arg(
                                                QString::fromLatin1(contents(report).left(200)));
                if (ended && claimed(report))
                    failures << trialName + u": the report's name is still claimed after faultpost's end"_qs;
            }
            if (settingsFiles(*user) != settings)
                failures << trialName + u": the settings changed"_qs;
            if (const QString traces = crashTraces(*user, homeBefore); !traces.isEmpty())
                failures << trialName + u": "_qs + traces;
            qInfo("%s: exit status %d, %s said: %s", qPrintable(trialName), program.exitCode(),
                  qPrintable(name), qPrintable(program.output().trimmed()));
            QVERIFY(session->endServer(SIGKILL));
            session = std::make_unique<XSession>(true, QSize{800, 600}, number);
            QVERIFY2(session->ok(), qPrintable(session->error()));
        }
        qInfo("%d trials: %s ended in %lld ms (median), %lld ms at most", static_cast<int>(took.size()),
              qPrintable(name), static_cast<long long>(median(took)),
              static_cast<long long>(took.empty() ? -1 : *std::max_element(took.begin(), took.end())));
        for (const QString& failure : failures)
            qWarning("%s", qPrintable(failure));
        QVERIFY2(failures.isEmpty(),
                 qPrintable(u"%1 failures in %2 trials"_qs.arg(failures.size()).arg(trials)));
    }

    // The server cuts one connection of vexaro's (as xkill does) while a macro holds Shift with a lent
    // keycode: vexaro ends within 2 s in order, and the desktop, which goes on, gets its keys and
    // keymap back.
    void connectionCut_data() {
        QTest::addColumn<QString>("whose");
        QTest::addRow("the toolkit's (main window)") << u"main"_qs;
        QTest::addRow("the message window's") << u"messages"_qs;
        QTest::addRow("the hook's") << u"hook"_qs;
    }
    void connectionCut() {
        QFETCH(QString, whose);
        if (!desktop)
            desktop = std::make_unique<VexaroDesktop>();
        QVERIFY2(desktop->ok(), qPrintable(desktop->error()));
        XProbe& probe = desktop->probe();
        const auto user = newUser(temp.path());
        const QString file = user->path(u"held.vxm"_qs);
        // "\xA7" (section sign) has no key in the US map: it is typed through a lent keycode.
        QVERIFY(writeMacroFile(file, {{"Held", "Ctrl+Alt+Shift+H", "<SHFD>v\xA7<DELAY:20.00><SHFU>"}}));
        const int spareBefore = emptyKeycodeCount(probe.display());
        VexaroProcess vexaro(*user, {u"/F"_qs, file, u"/HIDE"_qs, u"/SM7"_qs}, program);
        QVERIFY2(vexaro.waitUntilReady(), qPrintable(vexaro.output()));
        // Hidden, without a notification area: minimised, its window still the toolkit's.
        std::optional<ClientWindow> main;
        QVERIFY(waitFor([&] { return (main = vexaro.mainWindow()).has_value(); }, 10000));
        const unsigned long window = whose == u"main"_qs       ? main->id
                                     : whose == u"messages"_qs ? vexaro.share().MainWnd
                                                               : vexaro.share().HookWnd;
        QVERIFY(window != 0);
        const auto target = desktop->activeTarget(u"Letter"_qs);
        QVERIFY(target);
        desktop->pressCtrlAltShift(XK_h);
        QVERIFY2(waitFor([&] { return target->text().size() == 2; }, 10000), qPrintable(target->text()));
        QVERIFY(anyKeyDown(probe.display())); // the macro's Shift
        const QStringList homeBefore = entries(user->home());

        QElapsedTimer timer;
        timer.start();
        XKillClient(probe.display(), window);
        XSync(probe.display(), False);
        QVERIFY2(vexaro.waitForExit(10000), "still running after 10 s");
        const qint64 ms = timer.elapsed();
        qInfo("vexaro ended %lld ms after its connection was cut", static_cast<long long>(ms));
        QVERIFY2(ms <= kPromptMs, qPrintable(QString::number(ms)));
        QCOMPARE(vexaro.endingSignal(), 0);
        QVERIFY(user->storesInteger("Sync Minutes", 7));
        QVERIFY(waitFor([&] { return !anyKeyDown(probe.display()); }, 2000));
        QVERIFY(waitFor([&] { return emptyKeycodeCount(probe.display()) == spareBefore; }, 2000));
        const QString traces = crashTraces(*user, homeBefore);
        QVERIFY2(traces.isEmpty(), qPrintable(traces));

        VexaroProcess next(*user, {u"/F"_qs, file, u"/HIDE"_qs}, program);
        QVERIFY2(next.waitUntilReady(10000), qPrintable(next.output()));
        sendSignal(next.pid(), SIGTERM);
        QVERIFY(next.waitForExit(10000));
    }
};

QTEST_GUILESS_MAIN(TestVexaroXServerEnd)
#include "tst_vexaro_x_server_end.moc"
