#pragma once
// Vexaro started as a user starts it, for end-to-end tests and benchmarks: a user with a home, settings,
// runtime and registry folders of his own under a temporary folder, and the program run in that
// environment on the test's X display, watched through the shared block it publishes.

#include "platform/shared_memory.h"
#include "platform/win_types.h"
#include "store/hook_share.h"
#include "tests/e2e/support/x_probe.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace vx::test {

// The folders of one user below `folder` (created here) and the environment his programs get: HOME,
// XDG_CONFIG_HOME, XDG_DATA_HOME, XDG_RUNTIME_DIR and the three registry folders point into it, the
// locale is C.UTF-8 and the X display is the test's. The program is not to ask for the file association at
// start (a test that wants the question sets "Ask File Association" again), nor to tell that the desktop
// has no notification area ("No Tray Told"). Vexaro is one per user and
// display: its shared block is the display's, so a test runs one user's vexaro at a time (a second start is
// the same user's).
class VexaroUser {
public:
    explicit VexaroUser(const QString& folder);

    QString folder() const { return m_folder; }
    QString home() const;
    // A path below the user's folder.
    QString path(const QString& name) const { return m_folder + QLatin1Char('/') + name; }
    // The macro file a first start makes current.
    QString defaultMacroFile() const;

    QProcessEnvironment environment() const { return m_environment; }
    void setVariable(const QString& name, const QString& value) { m_environment.insert(name, value); }
    // Stores an integer setting under "Software\Corvane\Vexaro\<subkey>" for the user and for the
    // machine, whichever the program reads; false when it could not be stored.
    bool setSetting(const char* subkey, const char* name, int value) const;
    // Whether some hive of the user stores the integer setting with that value (as the program saved it).
    bool storesInteger(const QByteArray& name, qint64 value) const;
    // Puts a folder first on PATH, so a program of the test's own is found before the system's.
    void prependPath(const QString& folder);

private:
    QString m_folder;
    QProcessEnvironment m_environment;
};

class VexaroProcess {
public:
    // Starts the program (vexaro of this build unless another is named) as the user, with arguments;
    // `inChild`, when given, runs in the child before the program replaces it (to hand it a descriptor).
    VexaroProcess(const VexaroUser& user, const QStringList& arguments, const QString& program = {},
                  const std::function<void()>& inChild = {});
    // Ends the program if it still runs.
    ~VexaroProcess();
    VexaroProcess(const VexaroProcess&) = delete;
    VexaroProcess& operator=(const VexaroProcess&) = delete;

    qint64 pid() const { return m_pid; }
    bool running() const;

    // Waits until the program is up: the shared block it made is current, its message window exists and
    // its keyboard hook is installed. False when it ended or the time ran out.
    bool waitUntilReady(int timeoutMs = 20000);
    // The shared block as the running program publishes it (after waitUntilReady).
    HookShare& share() const { return *m_block.as<HookShare>(); }
    WindowHandle mainWnd() const { return share().MainWnd; }
    // The main window of the program when it is on screen.
    std::optional<ClientWindow> mainWindow() const;
    // Waits until the main window is on screen, active and holding the keyboard focus; nullopt when the
    // time ran out first.
    std::optional<ClientWindow> activeMainWindow(int timeoutMs = 10000) const;

    // Waits for the program to end by itself; true when it did.
    bool waitForExit(int timeoutMs);
    // The exit code once it ended normally; -1 while it runs or when a signal ended it.
    int exitCode() const;
    // True when a signal ended it (a crash, or killHard).
    bool crashed() const;
    // The signal that ended it; 0 while it runs or when it ended by itself.
    int endingSignal() const;
    // Ends it at once, as a crash or `kill -9` does, and waits for its end.
    void killHard();
    // Everything it wrote to standard output and error so far.
    QString output() const;

private:
    std::unique_ptr<QProcess> m_process;
    qint64 m_pid = 0;
    platform::SharedMemory m_block;
    platform::SharedMemory m_previous; // the block before the start, when there was one
    XProbe m_probe;
    QString m_outputPath;
};

// Puts the files into the folder (made when missing) side by side, as an installation has them: hard
// links where the file system allows, else copies. False when one could not be put there.
bool installSideBySide(const QString& folder, const QStringList& files);

// Removes the shared block and the mutex a program killed on this display left behind, so the test's
// display leaves nothing in the system's shared memory. Only when no vexaro runs on the display.
void removeLeftSessionObjects();

} // namespace vx::test
