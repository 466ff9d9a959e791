#include "shell/fatal_error.h"

#include "appkit/version_info.h"
#include "platform/launcher.h"
#include "shell/fault_report.h"
#include "shell/throw_trace.h"
#include "store/desktop_folders.h"
#include "store/write_probes.h"

#include <cxxabi.h>
#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <new>
#include <typeinfo>

extern char** environ;

namespace vx {
namespace {

constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};

// An object whose destructor never runs (its holder's is trivial, so no exit handler is registered for
// it): what a crash hand-off reads must outlive the exit handlers, since a program may fail while they
// run, or after them.
template <typename T>
class Immortal {
public:
    Immortal() { std::construct_at(reinterpret_cast<T*>(m_storage)); }
    T& operator*() { return *std::launder(reinterpret_cast<T*>(m_storage)); }
    T* operator->() { return &**this; }

private:
    alignas(T) std::byte m_storage[sizeof(T)];
};

// Everything the hand-off reads, made at start.
struct Prepared {
    bool ready = false;
    std::string reportPath;
    std::string reportStem; // the report's path without ".txt": a crash may take a numbered name
    fault::PreparedHead head;
    std::string helperPath;
    std::string reporterPath;
    std::string title{kApplicationTitle};
    std::string registryKey{kProductRegistryKey};
    int lockFd = -1;
};
Immortal<Prepared> gPreparedStorage;
Prepared& gPrepared = *gPreparedStorage;

// 0 while nothing failed; the thread id of the thread that is handing off.
std::atomic<long> gHandingOff{0};

// The report file this crash claimed: its name, and the descriptor that holds it, which the helper and
// faultpost inherit (-1: none could be claimed; faultpost is then named the first choice).
fault::FixedText gReportPath;
int gReportFd = -1;
// The report file's descriptor in the helper and faultpost (the end of the pipe they wait on is 3).
constexpr int kHeldReportFd = 4;

alignas(16) char gAltStack[64 * 1024];

std::string trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    return std::string(text.substr(first, text.find_last_not_of(" \t") - first + 1));
}

std::string systemLine() {
    struct utsname u {};
    if (uname(&u) != 0)
        return "Linux";
    return std::string(u.sysname) + " " + u.release + " " + u.version + " " + u.machine;
}

// PRETTY_NAME of os-release, else NAME and VERSION, else the kernel's name.
std::string systemName() {
    for (const char* path : {"/etc/os-release", "/usr/lib/os-release"}) {
        std::ifstream in(path);
        std::string line, name, version;
        while (std::getline(in, line)) {
            const auto eq = line.find('=');
            if (eq == std::string::npos)
                continue;
            std::string value = line.substr(eq + 1);
            if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
                value.back() == value.front())
                value = value.substr(1, value.size() - 2);
            const std::string key = line.substr(0, eq);
            if (key == "PRETTY_NAME" && !value.empty())
                return value;
            if (key == "NAME")
                name = value;
            else if (key == "VERSION")
                version = value;
        }
        if (!name.empty())
            return version.empty() ? name : name + " " + version;
    }
    return "Linux";
}

std::string versionLine() {
    const TVersionInfo version;
    if (version.dataSize() == 0)
        return {};
    return version.FlagsText.empty() ? version.FileVersion
                                     : version.FileVersion + " [" + version.FlagsText + "]";
}

std::string stateFolder() {
    const char* state = std::getenv("XDG_STATE_HOME");
    std::string base;
    if (state && *state == '/') {
        base = state;
    } else {
        const char* home = std::getenv("HOME");
        base = std::string(home && *home ? home : "/") + "/.local/state";
    }
    const std::string folder = base + "/vexaro/";
    std::error_code ec;
    std::filesystem::create_directories(base, ec);
    ::mkdir(folder.c_str(), 0700);
    return folder;
}

// --- the hand-off, async-signal-safe from here on -------------------------------------------------

long threadId() {
    return static_cast<long>(syscall(SYS_gettid));
}

// Claims this crash's report file and writes the report into it; false when it could not be written.
bool writeThisReport(const fault::FaultFacts& facts) {
    if (gReportFd < 0)
        gReportFd = fault::claimReport(gPrepared.reportStem, gReportPath);
    if (gReportFd < 0) {
        gReportPath.clear();
        gReportPath.append(gPrepared.reportPath);
        return false;
    }
    return fault::writeReport(gReportFd, gPrepared.head, facts);
}

// Starts the helper (or, when it cannot be started, faultpost itself) in a child that waits for this
// process to end. The child gets the read end of a pipe whose write end this process holds until it
// ends, and the report file's held descriptor.
void handOff(std::time_t when, bool firstFrameIsFaultingInstruction, const char* title,
             const char* const* extraArguments) {
    static char timeText[24];
    fault::FixedText number;
    number.appendDecimal(static_cast<std::uint64_t>(when > 0 ? when : 0));
    const std::string_view digits = number.view();
    std::size_t n = digits.copy(timeText, sizeof timeText - 1);
    timeText[n] = '\0';

    int pipeFds[2] = {-1, -1};
    if (pipe2(pipeFds, O_CLOEXEC) != 0)
        pipeFds[0] = pipeFds[1] = -1;

    const char* reportPath = gReportPath.c_str();
    const char* helperArgs[32] = {gPrepared.helperPath.c_str(),
                                  "3",
                                  reportPath,
                                  timeText,
                                  firstFrameIsFaultingInstruction ? "1" : "0",
                                  gPrepared.reporterPath.c_str(),
                                  title,
                                  gPrepared.registryKey.c_str(),
                                  reportPath};
    const char* reporterArgs[32] = {gPrepared.reporterPath.c_str(), title, gPrepared.registryKey.c_str(),
                                    reportPath};
    for (int i = 0; i < 20 && extraArguments && extraArguments[i]; ++i) {
        helperArgs[9 + i] = extraArguments[i];
        reporterArgs[4 + i] = extraArguments[i];
    }

    // The lock goes before the child exists: a copy of its descriptor in the child would hold it.
    if (gPrepared.lockFd >= 0) {
        ::close(gPrepared.lockFd);
        gPrepared.lockFd = -1;
    }
    const pid_t child = _Fork();
    if (child == 0) {
        // The report's descriptor out of the way of the two places first.
        int report = gReportFd;
        if (report >= 0 && report <= kHeldReportFd)
            report = fcntl(report, F_DUPFD_CLOEXEC, kHeldReportFd + 1);
        if (pipeFds[0] >= 0) {
            if (pipeFds[0] == 3)
                fcntl(3, F_SETFD, 0);
            else
                dup2(pipeFds[0], 3);
        }
        if (report >= 0)
            dup2(report, kHeldReportFd);
        else
            ::close(kHeldReportFd);
        close_range(kHeldReportFd + 1, ~0u, 0);
        execve(helperArgs[0], const_cast<char* const*>(helperArgs), environ);
        execve(reporterArgs[0], const_cast<char* const*>(reporterArgs), environ);
        _exit(127);
    }
    if (pipeFds[0] >= 0)
        ::close(pipeFds[0]);
}

void restoreDefault(int signal) {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
}

std::uintptr_t faultingInstruction(void* context) {
    const auto* uc = static_cast<const ucontext_t*>(context);
    if (!uc)
        return 0;
#if defined(__x86_64__)
    return static_cast<std::uintptr_t>(uc->uc_mcontext.gregs[REG_RIP]);
#elif defined(__i386__)
    return static_cast<std::uintptr_t>(uc->uc_mcontext.gregs[REG_EIP]);
#elif defined(__aarch64__)
    return static_cast<std::uintptr_t>(uc->uc_mcontext.pc);
#else
    return 0;
#endif
}

const char* signalName(int signal) {
    switch (signal) {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGBUS:
        return "SIGBUS";
    case SIGFPE:
        return "SIGFPE";
    case SIGILL:
        return "SIGILL";
    case SIGABRT:
        return "SIGABRT";
    case SIGTRAP:
        return "SIGTRAP";
    case SIGSYS:
        return "SIGSYS";
    default:
        return "signal";
    }
}

void describeSignal(fault::FixedText& out, int signal, const siginfo_t* info) {
    switch (signal) {
    case SIGSEGV:
        out.append("Segmentation fault: invalid memory reference");
        break;
    case SIGBUS:
        out.append("Bus error: invalid memory access");
        break;
    case SIGFPE:
        out.append(info && info->si_code == FPE_INTDIV ? "Arithmetic exception: integer divide by zero"
                                                       : "Arithmetic exception");
        break;
    case SIGILL:
        out.append("Illegal instruction");
        break;
    case SIGABRT:
        out.append("Aborted");
        break;
    case SIGTRAP:
        out.append("Trace or breakpoint trap");
        break;
    case SIGSYS:
        out.append("Bad system call");
        break;
    default:
        out.append("Fatal signal");
        break;
    }
    if (!info)
        return;
    if (info->si_code <= 0) {
        if (info->si_pid == getpid())
            return; // raised by the program itself (abort)
        // Sent by another process rather than raised by an instruction.
        out.append(" (sent by process ");
        out.appendDecimal(static_cast<std::uint64_t>(info->si_pid > 0 ? info->si_pid : 0));
        out.append(")");
    } else if (signal == SIGSEGV || signal == SIGBUS) {
        out.append(" at address 0x");
        out.appendHex(reinterpret_cast<std::uintptr_t>(info->si_addr), 2 * sizeof(void*));
        if (signal == SIGSEGV)
            out.append(info->si_code == SEGV_ACCERR ? " (invalid permissions)" : " (address not mapped)");
    }
}

void onFatalSignal(int signal, siginfo_t* info, void* context) {
    const int savedErrno = errno;
    long expected = 0;
    const long me = threadId();
    if (!gHandingOff.compare_exchange_strong(expected, me)) {
        if (expected == me) {
            // A fault inside the hand-off itself: end by this signal at once.
            restoreDefault(signal);
            raise(signal);
            return;
        }
        // Another thread is reporting; it ends the process.
        for (;;)
            pause();
    }
    if (gPrepared.ready) {
        static void* frames[64];
        int count = backtrace(frames, 64);
        // Drop the handler's own frames: the stack starts at the faulting instruction when it is found.
        const std::uintptr_t pc = faultingInstruction(context);
        int first = 0;
        for (int i = 0; i < count; ++i)
            if (reinterpret_cast<std::uintptr_t>(frames[i]) == pc) {
                first = i;
                break;
            }
        static fault::FixedText message;
        message.clear();
        describeSignal(message, signal, info);
        fault::FaultFacts facts;
        facts.kind = signalName(signal);
        facts.message = message.c_str();
        facts.address = pc;
        facts.frames = std::span<void* const>(frames + first, static_cast<std::size_t>(count - first));
        facts.when = time(nullptr);
        writeThisReport(facts);
        handOff(facts.when, first > 0, gPrepared.title.c_str(), nullptr);
    }
    // Die truthfully, by this signal: pending until the handler returns, then the default action.
    restoreDefault(signal);
    raise(signal);
    errno = savedErrno;
}

// --- roads from exceptions -------------------------------------------------------------------------

std::string demangle(const char* name) {
    int status = 0;
    char* plain = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    std::string out = status == 0 && plain ? plain : name;
    std::free(plain);
    return out;
}

// Writes the report of an exception (or of a terminate without one); true when the file was written.
bool writeExceptionReport(std::exception_ptr error, std::span<void* const> stack) {
    const ExceptionFacts facts = error ? describeException(error)
                                       : ExceptionFacts{"std::terminate", "terminate called without an "
                                                                          "active exception"};
    fault::FaultFacts fault;
    fault.kind = facts.kind.c_str();
    fault.message = facts.message.c_str();
    fault.address = stack.empty() ? 0 : reinterpret_cast<std::uintptr_t>(stack.front());
    fault.frames = stack;
    fault.when = time(nullptr);
    return writeThisReport(fault);
}

std::vector<std::string> words(std::string_view text) {
    std::vector<std::string> out;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t start = text.find_first_not_of(' ', at);
        if (start == std::string_view::npos)
            break;
        const std::size_t end = std::min(text.find(' ', start), text.size());
        out.emplace_back(text.substr(start, end - start));
        at = end;
    }
    return out;
}

[[noreturn]] void onTerminate() {
    long expected = 0;
    if (gPrepared.ready && gHandingOff.compare_exchange_strong(expected, threadId())) {
        std::exception_ptr error = std::current_exception();
        static void* frames[64];
        std::span<void* const> stack = error ? lastThrowStack() : std::span<void* const>();
        if (stack.empty()) {
            const int count = backtrace(frames, 64);
            stack = std::span<void* const>(frames, static_cast<std::size_t>(count));
        }
        writeExceptionReport(error, stack);
        handOff(time(nullptr), false, gPrepared.title.c_str(), nullptr);
    }
    restoreDefault(SIGABRT);
    std::abort();
}

} // namespace

ExceptionFacts describeException(std::exception_ptr error) {
    ExceptionFacts facts;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        facts.kind = demangle(typeid(e).name());
        facts.message = e.what();
    } catch (...) {
        const std::type_info* type = abi::__cxa_current_exception_type();
        facts.kind = type ? demangle(type->name()) : "unknown exception";
    }
    return facts;
}

std::string chooseReportFolder(const std::string& programDir, const std::string& documentsDir) {
    auto withSlash = [](std::string folder) {
        if (folder.empty() || folder.back() != '/')
            folder += '/';
        return folder;
    };
    if (!programDir.empty() && CanWriteDir(programDir))
        return withSlash(programDir);
    if (!documentsDir.empty() && CanWriteDir(documentsDir))
        return withSlash(documentsDir);
    return stateFolder();
}

void InitFatalError(const FatalErrorSetup& setup) {
    if (gPrepared.ready)
        return;
    const std::filesystem::path program = ownProgramPath();
    const std::string folder =
        setup.reportFolder.empty()
            ? chooseReportFolder(GetProgramDir(), GetMyDocumentsDir(false))
            : (setup.reportFolder.back() == '/' ? setup.reportFolder : setup.reportFolder + '/');
    gPrepared.reportStem = folder + "Error - " + program.filename().string();
    gPrepared.reportPath = gPrepared.reportStem + ".txt";

    fault::ReportHead head;
    head.programPath = program.string();
    head.parameters = setup.parameters;
    head.versionLine = versionLine();
    head.systemLine = systemLine();
    head.systemName = systemName();
    struct sysinfo info {};
    if (sysinfo(&info) == 0)
        head.totalMemoryKb = std::to_string(static_cast<std::uint64_t>(info.totalram) * info.mem_unit / 1024);
    head.availableAtStartKb = std::to_string(fault::availableMemoryKb());
    const std::time_t now = time(nullptr);
    struct tm local {};
    if (localtime_r(&now, &local))
        head.utcOffset = local.tm_gmtoff;
    gPrepared.head = fault::prepareHead(head);

    gPrepared.helperPath =
        setup.helperPath.empty() ? GetProgramDir() + "vexaro-crash-helper" : setup.helperPath;
    gPrepared.reporterPath = GetReporterPath();

    // The unwinder loads its library on first use: not in a handler.
    void* probe[4];
    backtrace(probe, 4);

    stack_t stack{};
    stack.ss_sp = gAltStack;
    stack.ss_size = sizeof gAltStack;
    sigaltstack(&stack, nullptr);
    struct sigaction action {};
    action.sa_sigaction = onFatalSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (const int signal : kFatalSignals)
        sigaction(signal, &action, nullptr);
    std::set_terminate(onTerminate);
    gPrepared.ready = true;
}

void SetFatalErrorInstanceLock(int fd) {
    gPrepared.lockFd = fd;
}

const std::string& ErrorReportPath() {
    return gPrepared.reportPath;
}

bool WriteErrorReport(std::exception_ptr error) {
    return writeExceptionReport(error, lastThrowStack());
}

void ReportFatalError(std::exception_ptr error, std::string_view callerTitle,
                      std::string_view extraArguments) {
    long expected = 0;
    if (gPrepared.ready && gHandingOff.compare_exchange_strong(expected, threadId())) {
        WriteErrorReport(error);
        static Immortal<std::string> title;
        *title = callerTitle;
        static Immortal<std::vector<std::string>> extra;
        *extra = trimmed(extraArguments).empty() ? std::vector<std::string>() : words(extraArguments);
        static Immortal<std::vector<const char*>> extraPointers;
        extraPointers->clear();
        for (const std::string& word : *extra)
            extraPointers->push_back(word.c_str());
        extraPointers->push_back(nullptr);
        handOff(time(nullptr), false, title->c_str(), extraPointers->data());
    }
    _exit(kFatalExitStatus);
}

std::string GetReporterPath() {
    if (const char* path = std::getenv("VEXARO_FAULTPOST"); path && *path)
        return path;
    const std::string common = GetCommonFilesDir() + "Corvane/faultpost";
    if (access(common.c_str(), X_OK) == 0)
        return common;
    return GetProgramDir() + "faultpost";
}

void RunBugReporter(std::string_view productName, std::string_view webAddress) {
    // faultpost's path is the system's bytes, in whatever script the program was installed under.
    const std::string arguments[] = {std::string(productName), std::string(webAddress)};
    platform::launcher().startProgram(GetReporterPath(), arguments, {});
}

} // namespace vx
