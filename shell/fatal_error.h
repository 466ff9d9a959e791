#pragma once
// The crash hand-off. When the program fails (a C++ exception that reaches the event loop, a call of
// std::terminate, or a fatal signal: SEGV, BUS, FPE, ILL, ABRT, TRAP, SYS), it writes the crash report
// file (fault_report.h), releases its single-instance lock so a new start is not refused, starts the
// crash helper and ends: by the signal, or with status 70. The helper, a clean process started with
// execve, waits for the program's end, puts the keyboard right, gives the stack frames their names and
// lines, and starts faultpost
// with three arguments: the caller's title, the registry key of its report counter and the report file.
//
// Everything the hand-off needs is prepared by InitFatalError at start, so the signal handler (on an
// alternate stack) only writes and starts a process.
//
// Each crash keeps a report of its own: it claims "Error - <program>.txt", or the first of
// "Error - <program> (2).txt", ... that no other crash holds, and holds it (a lock of the open file,
// inherited by the helper and faultpost on descriptor 4) until its report window closes.

#include <exception>
#include <string>
#include <string_view>
#include <vector>

namespace vx {

inline constexpr std::string_view kProductRegistryKey = "Software\\Corvane\\Vexaro";
inline constexpr std::string_view kApplicationTitle = "Vexaro";
// The exit status of a program ended by an exception.
inline constexpr int kFatalExitStatus = 70;

struct FatalErrorSetup {
    std::vector<std::string> parameters; // the program's arguments, without its own path
    // For tests: the report folder (else chosen as below) and the crash helper (else beside the program).
    std::string reportFolder;
    std::string helperPath;
};

// Unit start, once per process: the report's place and unchanging lines, the reporter and helper paths,
// the signal handlers and the terminate handler. Later calls do nothing.
void InitFatalError(const FatalErrorSetup& setup);
// The descriptor of the single-instance lock, closed by the hand-off (-1: none).
void SetFatalErrorInstanceLock(int fd);

// The report folder: the program's folder when it can be written, else the user's documents folder,
// else the user's state folder ($XDG_STATE_HOME/vexaro/, created private); always ending with "/".
std::string chooseReportFolder(const std::string& programDir, const std::string& documentsDir);
// "Error - " + the program's file name + ".txt" in the report folder chosen at start: the report's
// first choice of name.
const std::string& ErrorReportPath();

// Writes the report of an exception (kind, message and the stack where it was thrown).
bool WriteErrorReport(std::exception_ptr error);
// Writes the report, starts the helper (and through it faultpost with the caller's title, the product's
// registry key and the report; extra arguments, split into words, follow when not blank) and ends the
// program with kFatalExitStatus.
[[noreturn]] void ReportFatalError(std::exception_ptr error, std::string_view callerTitle,
                                   std::string_view extraArguments);

// Where faultpost is: $VEXARO_FAULTPOST, else "Corvane/faultpost" in the common files folder when it
// is there, else "faultpost" beside the program.
std::string GetReporterPath();
// Starts faultpost with two arguments (its information window) and returns at once.
void RunBugReporter(std::string_view productName, std::string_view webAddress);

// The kind and message of an exception: the type's name and what() (empty for other types).
struct ExceptionFacts {
    std::string kind, message;
};
ExceptionFacts describeException(std::exception_ptr error);

} // namespace vx
