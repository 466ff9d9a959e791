#include "reporter/report_text.h"

#include "store/text_format.h"

#include <charconv>
#include <cstdio>

namespace vx::reporter {

namespace {

long long kilobytes(std::string_view text) {
    long long value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() ? value : 0;
}

bool blank(std::string_view text) {
    return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

} // namespace

std::string reporterName(const ConfigRec& contact) {
    std::string name = TrimBlanks(contact.EMailName);
    if (name.empty())
        name = TrimBlanks(contact.Name);
    return name.empty() ? std::string("Unknown") : name;
}

std::string totalMemoryText(std::string_view text) {
    const long long v = kilobytes(text);
    if (v / 1024 <= 0)
        return std::to_string(v) + " KB";
    return std::to_string((v + 1023) / 1024) + " MB";
}

std::string availableMemoryText(std::string_view text) {
    const long long v = kilobytes(text);
    if (v / 1024 <= 0)
        return std::to_string(v) + " KB";
    return std::to_string(v / 1024) + " MB";
}

std::string missingContact(const ConfigRec& contact) {
    std::string name, address;
    if (contact.WarnName && TrimBlanks(contact.EMailName).empty() && TrimBlanks(contact.Name).empty())
        name = "your name";
    if (contact.WarnEmailAddress) {
        if (contact.EMailAddress.empty())
            address = "your email address";
        else if (contact.EMailAddress.find('@') == std::string::npos ||
                 contact.EMailAddress.find('.') == std::string::npos)
            address = "a valid email address";
    }
    if (!name.empty() && !address.empty())
        return name + " or " + address;
    return name.empty() ? address : name;
}

std::string mailSubject(std::string_view applicationName, std::string_view message,
                        std::string_view address) {
    return std::string(applicationName) + " - " + std::string(message) + "  " + std::string(address);
}

std::vector<std::string> BuildReport(const ReportInputs& in) {
    std::vector<std::string> lines;
    char number[32];
    std::snprintf(number, sizeof number, "%.5d", in.reportNumber);
    lines.push_back("Report: #" + std::string(number) + " - " + in.info.reportDate);
    std::string reportedBy = "Reported by: " + reporterName(in.contact);
    if (!blank(in.contact.EMailAddress))
        reportedBy += "  " + in.contact.EMailAddress;
    lines.push_back(reportedBy);
    lines.push_back("Platform: " + in.info.osName + "  " + in.info.osVersion);
    lines.push_back("Memory: Total Physical: " + totalMemoryText(in.info.totalMemory) + "  " +
                    "Starting Available: " + availableMemoryText(in.info.memoryAtStart) + "  " +
                    "Ending Available: " + availableMemoryText(in.info.memoryAtEnd));
    lines.push_back("Program: " + in.applicationName + " v " + in.info.programVersion);
    lines.push_back("Error Type: " + in.info.errorType);
    lines.push_back("Message: " + in.info.errorMessage);
    lines.push_back("Address: " + in.info.errorAddress);
    if (!blank(in.extraLines))
        lines.push_back(in.extraLines);
    lines.push_back("Steps to Reproduce or What was Happening:");
    for (const std::string& step : in.steps)
        lines.push_back("  " + step);
    lines.emplace_back();
    lines.push_back("Call Stack:");
    for (const std::string& frame : in.info.stackLines)
        lines.push_back("  " + frame);
    lines.emplace_back();
    lines.push_back("    ---------------< " + in.productName + " v " + in.versionParts[0] + "." +
                    in.versionParts[1] + "." + in.versionParts[2] + "." + in.versionParts[3] +
                    " >---------------");
    return lines;
}

std::string reportText(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

} // namespace vx::reporter
