#pragma once
// The saved copies of the report beside the crash report file: ErrorRpt.txt the newest, then
// ErrorRpt1.txt to ErrorRpt9.txt the oldest; at most ten. A save moves every copy one number up (the
// oldest goes) and writes the report as ErrorRpt.txt.

#include <functional>
#include <string>
#include <vector>

namespace vx::reporter {

// folder + "ErrorRpt" + (n > 0 ? n : nothing) + ".txt".
std::string reportCopyPath(const std::string& folder, int n);

enum class CopyResult {
    Written,  // rotated and written
    Declined, // the oldest copy is read-only and the user kept it: nothing changed
    Failed,   // ErrorRpt.txt could not be written (error says why)
};
struct CopyOutcome {
    CopyResult result = CopyResult::Failed;
    std::string error;
};

// eraseReadOnly asks whether a read-only oldest copy may be erased (its path given). A rename or the
// deletion that fails is passed over.
CopyOutcome saveReportCopy(const std::string& folder, const std::vector<std::string>& lines,
                           const std::function<bool(const std::string&)>& eraseReadOnly);

} // namespace vx::reporter
