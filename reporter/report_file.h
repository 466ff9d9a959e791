#pragma once
// The crash report file as faultpost reads it: lines 1 to 14 by place, every further line a stack
// line. A short file leaves the missing fields empty. Only a regular file is read, and only as much as
// a report can hold: whatever else stands at the name, or a file past those bounds, is named as such.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vx::reporter {

struct ReportInfo {
    // Lines 1 and 2 as the bytes the system gave the failed program: they start it again.
    std::string programPath;       // 1: the program that failed, the restart's target
    std::string restartParameters; // 2: its arguments, each followed by a blank
    // The others as UTF-8 text (bytes that are not UTF-8 read as Windows-1252).
    std::string reportDate;     // 3
    std::string programVersion; // 4
    std::string osVersion;      // 5
    std::string osName;         // 6
    std::string totalMemory;    // 7, KB
    std::string memoryAtStart;  // 8
    std::string memoryAtEnd;    // 9
    std::string errorType;      // 11
    std::string errorMessage;   // 12
    std::string errorAddress;   // 13
    std::vector<std::string> stackLines;
};

// The most of a report that is read and shown. The hand-off writes a few kilobytes (a head, at most 64
// stack lines of at most 4 KB each); a file far past that is damaged, and all of it would cost the
// window seconds and gigabytes.
inline constexpr std::size_t kMaxReportBytes = 1 << 20;
inline constexpr std::size_t kMaxStackLines = 1000;
inline constexpr std::size_t kMaxReportLineBytes = 4096;

enum class ReportState {
    Read,       // read whole
    Cut,        // read as far as the bounds go: the rest is left out
    Missing,    // nothing by that name (or a folder on its way is missing)
    Folder,     // a folder stands at the name
    Special,    // a named pipe, a device or a socket stands at the name
    Unreadable, // the system refuses to open or read it
};

struct ReportLoad {
    ReportState state = ReportState::Missing;
    ReportInfo info; // what was read (Read and Cut)
    // Special: what stands at the name ("a named pipe", "a device", "a socket"); Unreadable: the
    // system's reason.
    std::string reason;
    bool usable() const { return state == ReportState::Read || state == ReportState::Cut; }
};

// Lines closed by CR LF or LF. Never waits on what stands at the name: a pipe or a device is not
// opened.
ReportLoad LoadReportInfo(const std::string& path);

// Report line 2 as the program's arguments: the parameters each followed by one blank, so every blank
// ends one (a parameter that held blanks comes back in pieces, which the program joins again).
std::vector<std::string> restartArguments(std::string_view parameters);

// The message about a report that could not be read whole, naming the file as `shownPath`; empty for
// one read whole.
std::string reportProblemText(const ReportLoad& load, std::string_view shownPath);

} // namespace vx::reporter
