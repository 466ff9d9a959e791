#pragma once
// The crash report file as faultpost reads it: lines 1 to 14 by place, every further line a stack
// line. A file that is missing or cannot be read is no report at all; a short one leaves the missing
// fields empty.

#include <optional>
#include <string>
#include <vector>

namespace vx::reporter {

struct ReportInfo {
    std::string programPath;       // 1: the program that failed, the restart's target
    std::string restartParameters; // 2
    std::string reportDate;        // 3
    std::string programVersion;    // 4
    std::string osVersion;         // 5
    std::string osName;            // 6
    std::string totalMemory;       // 7, KB
    std::string memoryAtStart;     // 8
    std::string memoryAtEnd;       // 9
    std::string errorType;         // 11
    std::string errorMessage;      // 12
    std::string errorAddress;      // 13
    std::vector<std::string> stackLines;
};

// Lines closed by CR LF or LF; UTF-8 (text that is not is read as Windows-1252).
std::optional<ReportInfo> LoadReportInfo(const std::string& path);

} // namespace vx::reporter
