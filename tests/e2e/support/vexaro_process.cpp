#include "tests/e2e/support/vexaro_process.h"

#include "tests/e2e/support/x_session.h"

#include "platform/registry.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <semaphore.h>
#include <sys/mman.h>
#include <unistd.h>

namespace vx::test {

VexaroUser::VexaroUser(const QString& folder) : m_folder(folder) {
    const QString runtime = path(QStringLiteral("runtime"));
    for (const char* sub : {"home/.config", "home/.local/share", "xdg/autostart", "registry/user",
                            "registry/machine", "registry/classes", "runtime"})
        QDir().mkpath(path(QString::fromLatin1(sub)));
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    m_environment = QProcessEnvironment::systemEnvironment();
    m_environment.insert(QStringLiteral("HOME"), home());
    m_environment.insert(QStringLiteral("XDG_CONFIG_HOME"), path(QStringLiteral("home/.config")));
    m_environment.insert(QStringLiteral("XDG_DATA_HOME"), path(QStringLiteral("home/.local/share")));
    // The machine's configuration folders too: an autostart entry for every user must not reach the
    // real machine's.
    m_environment.insert(QStringLiteral("XDG_CONFIG_DIRS"), path(QStringLiteral("xdg")));
    m_environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    m_environment.insert(QStringLiteral("VEXARO_USER_REGISTRY_DIR"), path(QStringLiteral("registry/user")));
    m_environment.insert(QStringLiteral("VEXARO_MACHINE_REGISTRY_DIR"),
                         path(QStringLiteral("registry/machine")));
    m_environment.insert(QStringLiteral("VEXARO_CLASSES_REGISTRY_DIR"),
                         path(QStringLiteral("registry/classes")));
    m_environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    m_environment.insert(QStringLiteral("QT_QPA_PLATFORMTHEME"), QString());
    m_environment.remove(QStringLiteral("VEXARO_INPUTTAP"));
    m_environment.insert(QStringLiteral("LC_ALL"),
                         QStringLiteral("C.UTF-8"));         // English names, whatever the machine's
    m_environment.remove(QStringLiteral("SESSION_MANAGER")); // no session manager of the real desktop
    // Under AddressSanitizer the program reports leaks when it ends; libdbus (which Qt loads) keeps a
    // buffer to the end by design, which is not the program's to free.
    const QString suppressions = path(QStringLiteral("lsan.supp"));
    QFile file(suppressions);
    if (file.open(QIODevice::WriteOnly))
        file.write("leak:libdbus-1.so\n");
    const QString lsan = m_environment.value(QStringLiteral("LSAN_OPTIONS"));
    m_environment.insert(QStringLiteral("LSAN_OPTIONS"),
                         (lsan.isEmpty() ? QString() : lsan + QLatin1Char(':')) +
                             QStringLiteral("print_suppressions=0:suppressions=") + suppressions);
    setSetting("Dialogs", "Ask File Association", 0);
    // Nor is it to say that the desktop has no notification area (the tests' desktops mostly have none).
    setSetting("Dialogs", "No Tray Told", 1);
}

bool VexaroUser::setSetting(const char* subkey, const char* name, int value) const {
    const char* vars[] = {"VEXARO_USER_REGISTRY_DIR", "VEXARO_MACHINE_REGISTRY_DIR"};
    const QString folders[] = {path(QStringLiteral("registry/user")),
                               path(QStringLiteral("registry/machine"))};
    const platform::RootKey roots[] = {platform::RootKey::CurrentUser, platform::RootKey::LocalMachine};
    bool stored = true;
    for (int i = 0; i < 2; ++i) {
        const QByteArray saved = qgetenv(vars[i]);
        const bool had = qEnvironmentVariableIsSet(vars[i]);
        qputenv(vars[i], folders[i].toLocal8Bit());
        auto key = platform::RegKey::open(roots[i], std::string("Software\\Corvane\\Vexaro\\") + subkey,
                                          platform::RegKey::Access::Create);
        if (key) {
            key->writeInteger(name, value);
            stored = key->flush() && stored;
        } else {
            stored = false;
        }
        if (had)
            qputenv(vars[i], saved);
        else
            qunsetenv(vars[i]);
    }
    return stored;
}

bool VexaroUser::storesInteger(const QByteArray& name, qint64 value) const {
    QDirIterator it(path(QStringLiteral("registry")), {QStringLiteral("*.reg")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile hive(it.next());
        if (hive.open(QIODevice::ReadOnly) &&
            hive.readAll().contains("integer\t" + name + '\t' + QByteArray::number(value) + '\n'))
            return true;
    }
    return false;
}

QString VexaroUser::home() const {
    return path(QStringLiteral("home"));
}

QString VexaroUser::defaultMacroFile() const {
    return path(QStringLiteral("home/.local/share/vexaro/key.vxm"));
}

void VexaroUser::prependPath(const QString& folder) {
    m_environment.insert(QStringLiteral("PATH"),
                         folder + QLatin1Char(':') + m_environment.value(QStringLiteral("PATH")));
}

VexaroProcess::VexaroProcess(const VexaroUser& user, const QStringList& arguments, const QString& program,
                             const std::function<void()>& inChild) {
    static int serial = 0;
    m_process = std::make_unique<QProcess>();
    m_process->setProcessEnvironment(user.environment());
    m_process->setWorkingDirectory(user.home());
    // A file keeps what it wrote without an event loop to read a pipe.
    m_process->setStandardOutputFile(user.path(QStringLiteral("vexaro-%1.log").arg(++serial)));
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    m_outputPath = user.path(QStringLiteral("vexaro-%1.log").arg(serial));
    if (inChild)
        m_process->setChildProcessModifier(inChild);
    m_previous = platform::SharedMemory::open(kHookShareName, kHookShareSize);
    m_process->start(program.isEmpty() ? QStringLiteral(VX_VEXARO) : program, arguments);
    if (m_process->waitForStarted(10000))
        m_pid = m_process->processId();
}

VexaroProcess::~VexaroProcess() {
    if (running())
        killHard();
}

bool VexaroProcess::running() const {
    // Without an event loop the end of the child is only seen when asked for.
    m_process->waitForFinished(0);
    return m_process->state() != QProcess::NotRunning;
}

bool VexaroProcess::waitUntilReady(int timeoutMs) {
    bool ended = false;
    const bool done = waitFor(
        [&] {
            if (!running())
                return ended = true;
            // A killed program's block names its windows, which the X server may still have for a
            // moment after the process has gone: the program is not up before it has replaced it.
            if (m_previous && m_previous.isCurrent())
                return false;
            // A block left by a program that was killed stays until the new program replaces it.
            if (!m_block || !m_block.isCurrent())
                m_block = platform::SharedMemory::open(kHookShareName, kHookShareSize);
            if (!m_block)
                return false;
            const WindowHandle window = share().MainWnd;
            if (window == 0 || share().KeyboardHook == 0 || !m_probe.exists(window))
                return false;
            // The window may be one of a killed program whose id came round again: only a block that is
            // still current once the window exists is the new program's.
            return m_block.isCurrent();
        },
        timeoutMs, 10);
    return done && !ended;
}

std::optional<ClientWindow> VexaroProcess::mainWindow() const {
    for (ClientWindow& w : m_probe.clientWindows())
        if (w.pid == m_pid && !w.dialog)
            return std::move(w);
    return std::nullopt;
}

std::optional<ClientWindow> VexaroProcess::activeMainWindow(int timeoutMs) const {
    std::optional<ClientWindow> main;
    QElapsedTimer held;
    const bool active = waitFor(
        [&] {
            main = mainWindow();
            if (!main || !m_probe.holdsKeyboard(main->id)) {
                held.invalidate();
                return false;
            }
            // The window manager may give a new window the keys itself a moment before the program's own
            // request for them arrives: a test that turned to another window in between would lose them
            // to that request. Once the window has kept them a while, they stay.
            if (!held.isValid())
                held.start();
            return held.elapsed() >= 200;
        },
        timeoutMs, 10);
    return active ? main : std::nullopt;
}

bool VexaroProcess::waitForExit(int timeoutMs) {
    return m_process->waitForFinished(timeoutMs) || m_process->state() == QProcess::NotRunning;
}

int VexaroProcess::exitCode() const {
    if (running() || m_process->exitStatus() != QProcess::NormalExit)
        return -1;
    return m_process->exitCode();
}

bool VexaroProcess::crashed() const {
    return !running() && m_process->exitStatus() == QProcess::CrashExit;
}

int VexaroProcess::endingSignal() const {
    // QProcess gives the signal as the code of a process a signal ended.
    return crashed() ? m_process->exitCode() : 0;
}

void VexaroProcess::killHard() {
    m_process->kill();
    m_process->waitForFinished(10000);
}

QString VexaroProcess::output() const {
    QFile file(m_outputPath);
    return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
}

bool installSideBySide(const QString& folder, const QStringList& files) {
    QDir().mkpath(folder);
    for (const QString& source : files) {
        const QString target = folder + QLatin1Char('/') + QFileInfo(source).fileName();
        // Programs with their debug information are large: a link costs nothing.
        if (::link(source.toLocal8Bit().constData(), target.toLocal8Bit().constData()) != 0 &&
            !QFile::copy(source, target))
            return false;
    }
    return true;
}

void removeLeftSessionObjects() {
    shm_unlink(platform::sessionObjectName(kHookShareName).c_str());
    sem_unlink(platform::sessionObjectName(kHookMutexName).c_str());
}

} // namespace vx::test
