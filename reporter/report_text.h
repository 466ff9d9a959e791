#pragma once
// The report that faultpost shows, mails, posts or saves: built line by line from the crash report
// file, the user's comments, the contact settings and faultpost's own version. Pure: the caller
// gathers the inputs.

#include "reporter/configs.h"
#include "reporter/report_file.h"

#include <string>
#include <string_view>
#include <vector>

namespace vx::reporter {

struct ReportInputs {
    int reportNumber = 0;
    ReportInfo info;
    std::string applicationName;
    // The extra arguments joined by CR LF; none when blank.
    std::string extraLines;
    // The lines of the user's comments.
    std::vector<std::string> steps;
    ConfigRec contact;
    // Faultpost's own product name and the four parts of its file version.
    std::string productName;
    std::string versionParts[4];
};

std::vector<std::string> BuildReport(const ReportInputs& in);

// "Reported by" name: EMail Name, else Name (trimmed each), else "Unknown".
std::string reporterName(const ConfigRec& contact);
// A kilobyte figure as the report prints it: below 1024 KB as KB, else MB, the total rounded up and
// the available figures down. Text that is not a number counts as 0.
std::string totalMemoryText(std::string_view kilobytes);
std::string availableMemoryText(std::string_view kilobytes);
// What the contact settings lack, as the question names it ("your name", "your email address",
// "a valid email address", joined by " or "); empty when nothing is missing or no warning is on.
std::string missingContact(const ConfigRec& contact);

// The subject of both mail methods: application name, " - ", message, two blanks, address.
std::string mailSubject(std::string_view applicationName, std::string_view message, std::string_view address);

// The report as one text, each line followed by CR LF.
std::string reportText(const std::vector<std::string>& lines);

} // namespace vx::reporter
