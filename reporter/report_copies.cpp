#include "reporter/report_copies.h"

#include "platform/atomic_file.h"
#include "reporter/report_text.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

namespace vx::reporter {

std::string reportCopyPath(const std::string& folder, int n) {
    return folder + "ErrorRpt" + (n > 0 ? std::to_string(n) : std::string()) + ".txt";
}

CopyOutcome saveReportCopy(const std::string& folder, const std::vector<std::string>& lines,
                           const std::function<bool(const std::string&)>& eraseReadOnly) {
    const std::string oldest = reportCopyPath(folder, 9);
    struct stat st {};
    if (lstat(oldest.c_str(), &st) == 0) {
        // Read-only: the owner may not write it.
        if (S_ISREG(st.st_mode) && (st.st_mode & S_IWUSR) == 0) {
            if (!eraseReadOnly(oldest))
                return {CopyResult::Declined, {}};
            // Removing a name needs no write permission on the file: nothing is changed through a name
            // that may by now lead elsewhere.
        }
        unlink(oldest.c_str());
    }
    for (int n = 9; n >= 0; --n) {
        const std::string source = reportCopyPath(folder, n);
        if (access(source.c_str(), F_OK) == 0)
            std::rename(source.c_str(), reportCopyPath(folder, n + 1).c_str());
    }
    CopyOutcome outcome;
    if (platform::writeFileAtomically(reportCopyPath(folder, 0), reportText(lines), 0600, &outcome.error))
        outcome.result = CopyResult::Written;
    return outcome;
}

} // namespace vx::reporter
