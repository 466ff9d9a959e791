#include "reporter/report_file.h"

#include "platform/text_lines.h"
#include "reporter/stored_text.h"

#include <fstream>
#include <sstream>

namespace vx::reporter {

namespace {
// A report is a few kilobytes; anything far larger is not one.
constexpr std::streamsize kMaxReportSize = 8 << 20;
} // namespace

std::optional<ReportInfo> LoadReportInfo(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string text(static_cast<std::size_t>(kMaxReportSize), '\0');
    in.read(text.data(), kMaxReportSize);
    if (in.bad())
        return std::nullopt;
    text.resize(static_cast<std::size_t>(in.gcount()));

    ReportInfo info;
    std::string* const fields[] = {&info.programPath,  &info.restartParameters,
                                   &info.reportDate,   &info.programVersion,
                                   &info.osVersion,    &info.osName,
                                   &info.totalMemory,  &info.memoryAtStart,
                                   &info.memoryAtEnd,  nullptr,
                                   &info.errorType,    &info.errorMessage,
                                   &info.errorAddress, nullptr};
    const std::vector<std::string_view> lines = platform::splitLines(text);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string line = asUtf8(lines[i]);
        if (i < std::size(fields)) {
            if (fields[i])
                *fields[i] = std::move(line);
        } else {
            info.stackLines.push_back(std::move(line));
        }
    }
    return info;
}

} // namespace vx::reporter
