#include "reporter/report_file.h"

#include "reporter/stored_text.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>

namespace vx::reporter {

namespace {

ReportLoad refused(int error) {
    ReportLoad load;
    if (error == ENOENT || error == ENOTDIR) {
        load.state = ReportState::Missing;
    } else {
        load.state = ReportState::Unreadable;
        load.reason = std::strerror(error);
    }
    return load;
}

// What stands at the name when it is no regular file.
ReportLoad notAFile(mode_t mode) {
    ReportLoad load;
    if (S_ISDIR(mode)) {
        load.state = ReportState::Folder;
        return load;
    }
    load.state = ReportState::Special;
    load.reason = S_ISFIFO(mode) ? "a named pipe" : S_ISSOCK(mode) ? "a socket" : "a device";
    return load;
}

// The beginning of the file, at most one byte past the bound (so that a longer file shows); nullopt
// with errno set when it cannot be read.
std::optional<std::string> readBeginning(int fd) {
    std::string text(kMaxReportBytes + 1, '\0');
    std::size_t length = 0;
    while (length < text.size()) {
        const ssize_t n = ::read(fd, text.data() + length, text.size() - length);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            break;
        length += static_cast<std::size_t>(n);
    }
    text.resize(length);
    return text;
}

// The line within the bound, cut before a character rather than inside one.
std::string_view bounded(std::string_view line, bool& cut) {
    if (line.size() <= kMaxReportLineBytes)
        return line;
    cut = true;
    std::size_t end = kMaxReportLineBytes;
    while (end > 0 && (static_cast<unsigned char>(line[end]) & 0xC0) == 0x80)
        --end;
    return line.substr(0, end);
}

} // namespace

ReportLoad LoadReportInfo(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return refused(errno);
    if (!S_ISREG(st.st_mode))
        return notAFile(st.st_mode);
    // Without waiting: should a pipe take the file's place after the look, the open does not block.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return refused(errno);
    if (::fstat(fd, &st) != 0) {
        const int error = errno;
        ::close(fd);
        return refused(error);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return notAFile(st.st_mode);
    }
    std::optional<std::string> text = readBeginning(fd);
    const int error = errno;
    ::close(fd);
    if (!text)
        return refused(error);

    ReportLoad load;
    bool cut = text->size() > kMaxReportBytes;
    if (cut)
        text->resize(kMaxReportBytes);
    ReportInfo& info = load.info;
    std::string* const fields[] = {&info.programPath,  &info.restartParameters,
                                   &info.reportDate,   &info.programVersion,
                                   &info.osVersion,    &info.osName,
                                   &info.totalMemory,  &info.memoryAtStart,
                                   &info.memoryAtEnd,  nullptr,
                                   &info.errorType,    &info.errorMessage,
                                   &info.errorAddress, nullptr};
    const std::string_view all(*text);
    std::size_t at = 0;
    for (std::size_t index = 0; at < all.size(); ++index) {
        if (index >= std::size(fields) + kMaxStackLines) {
            cut = true;
            break;
        }
        const std::size_t end = std::min(all.find('\n', at), all.size());
        std::string_view line = all.substr(at, end - at);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        at = end + 1;
        line = bounded(line, cut);
        if (index < 2)
            *fields[index] = std::string(line); // the system's bytes, for the restart
        else if (index < std::size(fields)) {
            if (fields[index])
                *fields[index] = asUtf8(line);
        } else {
            info.stackLines.push_back(asUtf8(line));
        }
    }
    load.state = cut ? ReportState::Cut : ReportState::Read;
    return load;
}

std::vector<std::string> restartArguments(std::string_view parameters) {
    std::vector<std::string> arguments;
    if (parameters.empty())
        return arguments;
    if (parameters.ends_with(' '))
        parameters.remove_suffix(1);
    std::size_t at = 0;
    for (;;) {
        const std::size_t blank = parameters.find(' ', at);
        arguments.emplace_back(parameters.substr(at, blank - at));
        if (blank == std::string_view::npos)
            return arguments;
        at = blank + 1;
    }
}

std::string reportProblemText(const ReportLoad& load, std::string_view shownPath) {
    const std::string file = "Error: the file \"" + std::string(shownPath) + "\" ";
    switch (load.state) {
    case ReportState::Read:
        return {};
    case ReportState::Cut:
        return file + "is damaged: it is larger than a crash report can be. Only its beginning is shown.";
    case ReportState::Missing:
        return file + "does not exist.";
    case ReportState::Folder:
        return file + "is a folder, not a crash report.";
    case ReportState::Special:
        return file + "is " + load.reason + ", not a crash report.";
    case ReportState::Unreadable:
        return file + "cannot be read: " + load.reason + ".";
    }
    return {};
}

} // namespace vx::reporter
