// Starting programs and opening documents without a shell: a program is started with posix_spawn in a
// session of its own, its parameters split by shell-word rules into separate arguments, so no word of
// a macro's text is ever interpreted; a document or an address goes to xdg-open as one argument.

// Qt first: Xlib's macros (Bool, Status) break Qt headers included after it.
#include <QFile>
#include <QString>

#include "platform/launcher.h"
#include "platform/shell_words.h"
#include "platform/text_codec.h"

#include <fcntl.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace vx::platform {
namespace {

constexpr const char* kDefaultPath = "/usr/local/bin:/usr/bin:/bin";
constexpr const char* kOpener = "xdg-open";

// Macro text is Windows-1252; file names and arguments go to the system in its own encoding.
std::string toLocal(std::string_view text) {
    return localFileName(text);
}

bool isExecutableFile(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

std::string absolute(const std::string& path) {
    if (path.starts_with('/'))
        return path;
    char cwd[PATH_MAX];
    return getcwd(cwd, sizeof cwd) ? std::string(cwd) + '/' + path : path;
}

// The program a name stands for: a path (anything with a slash) as it is, a plain name looked for on
// PATH. Empty entries of PATH (the current folder) are skipped: a macro's program name must not start
// whatever happens to lie in the current folder.
std::optional<std::string> findProgram(const std::string& name) {
    if (name.find('/') != std::string::npos)
        return isExecutableFile(name) ? std::optional(absolute(name)) : std::nullopt;
    const char* env = std::getenv("PATH");
    const std::string_view path = env ? env : kDefaultPath;
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find(':', start), path.size());
        if (end > start) {
            std::string candidate(path.substr(start, end - start));
            candidate += '/';
            candidate += name;
            if (isExecutableFile(candidate))
                return candidate;
        }
        start = end + 1;
    }
    return std::nullopt;
}

// An address with a scheme ("http:", "mailto:", "file:"): letters, digits, "+", "-" and "." after a
// letter, then a colon. One letter before the colon is a Windows drive ("c:"), not a scheme.
bool isAddress(std::string_view text) {
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos || colon < 2 || !std::isalpha(static_cast<unsigned char>(text[0])))
        return false;
    for (const char c : text.substr(1, colon - 1))
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.')
            return false;
    return true;
}

// "~" and "~/..." name the user's home folder, as a shell would read them (nothing else of a shell's
// syntax is read).
std::string expandHome(std::string name) {
    if (name != "~" && !name.starts_with("~/"))
        return name;
    const char* home = std::getenv("HOME");
    std::string folder = home && *home ? home : std::string();
    if (folder.empty())
        if (const passwd* user = getpwuid(geteuid()))
            folder = user->pw_dir ? user->pw_dir : "";
    return folder.empty() ? name : folder + name.substr(1);
}

// RAII for the two posix_spawn records.
struct SpawnSetup {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    SpawnSetup() {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
    }
    ~SpawnSetup() {
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;
};

// Starts the program detached: a session of its own, default signal handling, no descriptor of ours
// but standard output and error, standard input from /dev/null. A thread of ours waits for its end so
// no zombie stays, and tells `ended` its exit status (128 + the signal that ended it). False when it
// could not be started (glibc's posix_spawn reports a failed exec).
bool spawnDetached(const std::string& program, const std::vector<std::string>& arguments,
                   const std::string& workDir, std::function<void(int status)> ended = {}) {
    SpawnSetup setup;
    posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&setup.actions, STDERR_FILENO + 1);
    if (!workDir.empty())
        posix_spawn_file_actions_addchdir_np(&setup.actions, workDir.c_str());
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&setup.attributes, &none);
    posix_spawnattr_setsigdefault(&setup.attributes, &all);
    posix_spawnattr_setflags(&setup.attributes,
                             POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), &setup.actions, &setup.attributes, argv.data(), environ) != 0)
        return false;
    std::thread([pid, ended = std::move(ended)] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        if (ended)
            ended(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
    }).detach();
    return true;
}

class PosixLauncher final : public Launcher {
public:
    bool openWatched(std::string_view target, std::function<void(int status)> ended) override {
        const std::string name = expandHome(toLocal(target));
        struct stat info {};
        const bool exists = !name.empty() && stat(name.c_str(), &info) == 0;
        if (!exists && !isAddress(name))
            return false;
        const auto opener = findProgram(kOpener);
        return opener &&
               spawnDetached(*opener, {kOpener, exists ? absolute(name) : name}, {}, std::move(ended));
    }

    bool shellOpen(std::string_view target, std::string_view parameters, std::string_view workDir) override {
        const std::string name = expandHome(toLocal(target));
        if (name.empty())
            return false;
        const std::string dir = toLocal(workDir);
        if (const auto program = findProgram(name)) {
            auto words = splitShellWords(toLocal(parameters));
            if (!words)
                return false; // an unclosed quote: better nothing than a guess at the arguments
            std::vector<std::string> arguments{name};
            arguments.insert(arguments.end(), words->begin(), words->end());
            return spawnDetached(*program, arguments, dir);
        }
        // A document named relative to our folder stays the same document in the opener's folder.
        struct stat info {};
        const bool exists = stat(name.c_str(), &info) == 0;
        if (!exists && !isAddress(name))
            return false; // neither a program, a file nor an address: nothing to open
        const auto opener = findProgram(kOpener);
        return opener && spawnDetached(*opener, {kOpener, exists ? absolute(name) : name}, dir);
    }

    bool startProgram(std::string_view program, std::span<const std::string> arguments,
                      std::string_view workDir) override {
        const std::string path(program);
        if (!path.starts_with('/') || !isExecutableFile(path))
            return false;
        std::vector<std::string> argv{path};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        return spawnDetached(path, argv, std::string(workDir));
    }
};

} // namespace

Launcher& launcher() {
    static PosixLauncher instance;
    return instance;
}

} // namespace vx::platform
