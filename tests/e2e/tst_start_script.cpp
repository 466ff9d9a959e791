// scripts/start-vexaro as a user runs it, from a terminal that is then closed: the terminal is a
// session of its own on a pseudo-terminal, with a shell left at its prompt after the script, and
// closing it hangs the session up. Vexaro, started away from that session, runs on and plays its hot
// keys; its messages are in the log file the script names.

// Qt first: Xlib's macros (Bool, Status) break Qt headers included after it.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include "tests/e2e/support/test_macros.h"
#include "tests/e2e/support/vexaro_desktop.h"
#include "tests/support/files.h"

#include <X11/keysym.h>

#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

using namespace vx;
using namespace vx::test;

namespace {

// A terminal running `command` in bash: the shell leads a new session whose controlling terminal is a
// pseudo-terminal, as a terminal emulator starts it. Closing the terminal hangs the session up.
class Terminal {
public:
    Terminal(const QString& command, const QProcessEnvironment& environment) {
        std::vector<std::string> variables;
        for (const QString& name : environment.keys())
            variables.push_back((name + u'=' + environment.value(name)).toStdString());
        std::vector<char*> envp;
        for (std::string& v : variables)
            envp.push_back(v.data());
        envp.push_back(nullptr);
        std::string shell = "/bin/bash", option = "-c", text = command.toStdString();
        char* argv[] = {shell.data(), option.data(), text.data(), nullptr};
        m_shell = forkpty(&m_master, nullptr, nullptr, nullptr);
        if (m_shell == 0) {
            execve(argv[0], argv, envp.data());
            _exit(127);
        }
    }
    ~Terminal() {
        close();
        if (m_shell > 0 && waitpid(m_shell, nullptr, WNOHANG) == 0) {
            ::kill(m_shell, SIGKILL);
            waitpid(m_shell, nullptr, 0);
        }
    }
    bool ok() const { return m_shell > 0 && m_master >= 0; }

    // What the terminal showed, read until it holds `text` or the time runs out.
    QString waitForOutput(const QString& text, int timeoutMs) {
        QElapsedTimer clock;
        clock.start();
        while (!m_output.contains(text) && clock.elapsed() < timeoutMs) {
            pollfd fd{m_master, POLLIN, 0};
            if (poll(&fd, 1, 100) > 0) {
                char buffer[4096];
                const ssize_t n = read(m_master, buffer, sizeof buffer);
                if (n <= 0)
                    break;
                m_output += QString::fromUtf8(buffer, n);
            }
        }
        return m_output;
    }
    // The user closes the terminal window: the pseudo-terminal goes.
    void close() {
        if (m_master >= 0)
            ::close(m_master);
        m_master = -1;
    }
    // Whether the shell has ended by the hang-up.
    bool shellHungUp(int timeoutMs) {
        int status = 0;
        const bool ended = waitFor([&] { return waitpid(m_shell, &status, WNOHANG) == m_shell; }, timeoutMs);
        if (ended)
            m_shell = -1;
        return ended && WIFSIGNALED(status) && WTERMSIG(status) == SIGHUP;
    }

private:
    int m_master = -1;
    pid_t m_shell = -1;
    QString m_output;
};

} // namespace

class TestStartScript : public QObject {
    Q_OBJECT
    std::unique_ptr<VexaroDesktop> desktop;
    XProbe* probe = nullptr;

    // The script in a tree of its own beside this build's programs, with a cmake that finds nothing to
    // build first on the user's PATH: the test leaves the real build folder alone. Its path, or empty.
    QString scriptFor(VexaroUser& user, const QTemporaryDir& tree) {
        if (!QDir().mkpath(tree.filePath(u"scripts"_qs)) ||
            !QDir().mkpath(tree.filePath(u"build/release"_qs)) ||
            !QDir().mkpath(tree.filePath(u"stand-ins"_qs)) ||
            !QFile::copy(QStringLiteral(VX_START_SCRIPT), tree.filePath(u"scripts/start-vexaro"_qs)) ||
            !QFile::link(QStringLiteral(VX_BIN_DIR), tree.filePath(u"build/release/bin"_qs)) ||
            !writeProgram(tree.filePath(u"stand-ins/cmake"_qs), "#!/bin/sh\nexit 0\n"))
            return {};
        user.prependPath(tree.filePath(u"stand-ins"_qs));
        return tree.filePath(u"scripts/start-vexaro"_qs);
    }

private slots:
    void initTestCase() {
        desktop = std::make_unique<VexaroDesktop>();
        QVERIFY2(desktop->ok(), qPrintable(desktop->error()));
        probe = &desktop->probe();
    }
    void cleanupTestCase() { desktop.reset(); }

    void vexaroOutlivesTheTerminalItWasStartedFrom() {
        const auto user = desktop->newUser();
        QTemporaryDir tree;
        const QString script = scriptFor(*user, tree);
        QVERIFY(!script.isEmpty());
        const int spareKeycodes = emptyKeycodeCount(probe->display());
        Terminal terminal(
            u"bash \"$0\"; echo \"script ended: $?\"; exec sleep 600"_qs.replace(u"$0"_qs, script),
            user->environment());
        QVERIFY(terminal.ok());
        const auto main = probe->waitForWindow(u"Vexaro - Explorer"_qs, 0, false, 30000);
        QVERIFY2(main && main->pid > 0, qPrintable(probe->describeWindows() + terminal.waitForOutput({}, 0)));
        const auto vexaro = static_cast<pid_t>(main->pid);
        const auto stop = qScopeGuard([vexaro] {
            ::kill(vexaro, SIGTERM);
            waitFor([vexaro] { return ::kill(vexaro, 0) != 0; }, 10000);
        });
        // The script gives the terminal back to its shell.
        const QString said = terminal.waitForOutput(u"script ended: "_qs, 10000);

        terminal.close();
        QVERIFY(terminal.shellHungUp(10000));
        // Vexaro runs on and plays the sample's hot keys.
        const auto target = desktop->newTarget(u"Letter"_qs);
        QVERIFY(target->ok() && target->activate());
        desktop->pressCtrlAltShift(XK_s);
        const QString signature = u"Best regards,\nAnn Example\n"_qs;
        QCOMPARE(target->waitForText(signature), signature);
        QVERIFY(::kill(vexaro, 0) == 0);
        QVERIFY(waitFor(
            [&] {
                return !anyKeyDown(probe->display()) && emptyKeycodeCount(probe->display()) == spareKeycodes;
            },
            5000));

        QVERIFY2(said.contains(u"script ended: 0"_qs), qPrintable(said));
        const QString log = user->path(u"home/.local/state/vexaro/vexaro.log"_qs);
        QVERIFY2(said.contains(u"Its messages go to "_qs + log), qPrintable(said));
        QVERIFY(QFileInfo::exists(log));
    }

    // A start that fails is told in the terminal, with what Vexaro wrote to the log, and the script
    // ends with Vexaro's status.
    void aFailedStartIsToldInTheTerminal() {
        const auto user = desktop->newUser();
        QTemporaryDir tree;
        const QString script = scriptFor(*user, tree);
        QVERIFY(!script.isEmpty());
        QProcessEnvironment environment = user->environment();
        environment.remove(u"DISPLAY"_qs);
        QProcess run;
        run.setProcessEnvironment(environment);
        run.setProcessChannelMode(QProcess::MergedChannels);
        run.start(u"bash"_qs, {script});
        QVERIFY(run.waitForFinished(30000));
        const QString said = QString::fromUtf8(run.readAll());
        QCOMPARE(run.exitCode(), 1);
        QVERIFY2(said.contains(u"Vexaro did not start (exit status 1). What it wrote, from "_qs +
                               user->path(u"home/.local/state/vexaro/vexaro.log"_qs)),
                 qPrintable(said));
        QVERIFY2(said.contains(u"Vexaro needs an X display"_qs), qPrintable(said));
    }
};

QTEST_GUILESS_MAIN(TestStartScript)
#include "tst_start_script.moc"
