#include "shell/fault_report.h"

#include "platform/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysinfo.h>
#include <unistd.h>

#include <cerrno>

namespace vx::fault {
namespace {

using platform::writeAll;

constexpr std::string_view kLineEnd = "\r\n";
constexpr int kPointerDigits = 2 * sizeof(void*);

std::string oneLine(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c == '\r' || c == '\n')
            c = ' ';
    return out;
}

// A hexadecimal number of /proc/<pid>/maps, up to the character that ends it.
bool parseHex(std::string_view& text, std::uintptr_t& value) {
    value = 0;
    std::size_t i = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else
            break;
        value = value * 16 + static_cast<std::uintptr_t>(digit);
    }
    text.remove_prefix(i);
    return i > 0;
}

void skipField(std::string_view& text) {
    while (!text.empty() && text.front() != ' ')
        text.remove_prefix(1);
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
}

} // namespace

void FixedText::append(std::string_view text) {
    const std::size_t room = kCapacity - m_length;
    const std::size_t n = text.size() < room ? text.size() : room;
    for (std::size_t i = 0; i < n; ++i)
        m_text[m_length + i] = text[i];
    m_length += n;
}

void FixedText::appendChar(char c) {
    if (m_length < kCapacity)
        m_text[m_length++] = c;
}

void FixedText::appendOneLine(std::string_view text) {
    for (const char c : text)
        appendChar(c == '\r' || c == '\n' ? ' ' : c);
}

void FixedText::appendHex(std::uint64_t value, int minDigits) {
    char digits[16];
    int n = 0;
    do {
        digits[n++] = "0123456789ABCDEF"[value & 15];
        value >>= 4;
    } while (value != 0 && n < 16);
    for (int i = n; i < minDigits; ++i)
        appendChar('0');
    while (n > 0)
        appendChar(digits[--n]);
}

void FixedText::appendDecimal(std::uint64_t value, int minDigits) {
    char digits[20];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0 && n < 20);
    for (int i = n; i < minDigits; ++i)
        appendChar('0');
    while (n > 0)
        appendChar(digits[--n]);
}

PreparedHead prepareHead(const ReportHead& head) {
    PreparedHead out;
    out.before = oneLine(head.programPath);
    out.before += kLineEnd;
    for (const std::string& parameter : head.parameters) {
        out.before += oneLine(parameter);
        out.before += ' ';
    }
    out.before += kLineEnd;
    for (const std::string* line : {&head.versionLine, &head.systemLine, &head.systemName,
                                    &head.totalMemoryKb, &head.availableAtStartKb}) {
        out.after += oneLine(*line);
        out.after += kLineEnd;
    }
    out.utcOffset = head.utcOffset;
    return out;
}

void appendLocalTime(FixedText& out, std::time_t when, long utcOffset) {
    // Days to civil date (Howard Hinnant's algorithm), valid for the whole range of time_t in use.
    const long long seconds = static_cast<long long>(when) + utcOffset;
    long long days = seconds / 86400;
    long long rest = seconds % 86400;
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    days += 719468;
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const long long doe = days - era * 146097;
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    const long long day = doy - (153 * mp + 2) / 5 + 1;
    const long long month = mp < 10 ? mp + 3 : mp - 9;
    const long long year = yoe + era * 400 + (month <= 2 ? 1 : 0);
    out.appendDecimal(static_cast<std::uint64_t>(year > 0 ? year : 0), 4);
    out.appendChar('-');
    out.appendDecimal(static_cast<std::uint64_t>(month), 2);
    out.appendChar('-');
    out.appendDecimal(static_cast<std::uint64_t>(day), 2);
    out.appendChar(' ');
    out.appendDecimal(static_cast<std::uint64_t>(rest / 3600), 2);
    out.appendChar(':');
    out.appendDecimal(static_cast<std::uint64_t>(rest / 60 % 60), 2);
    out.appendChar(':');
    out.appendDecimal(static_cast<std::uint64_t>(rest % 60), 2);
}

bool parseMapsLine(std::string_view line, MapsLine& out) {
    // "start-end perms offset dev inode   path"
    std::string_view text = line;
    if (!parseHex(text, out.start) || text.empty() || text.front() != '-')
        return false;
    text.remove_prefix(1);
    if (!parseHex(text, out.end) || text.empty() || text.front() != ' ')
        return false;
    text.remove_prefix(1);
    skipField(text); // permissions
    if (!parseHex(text, out.fileOffset))
        return false;
    skipField(text);
    skipField(text); // device
    skipField(text); // inode
    out.path = text;
    return out.start < out.end;
}

void findModulesOfThisProcess(std::span<void* const> frames, std::span<FrameModule> out) {
    const int fd = ::open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    findModules(frames, out, [fd](char* buffer, std::size_t size) -> std::size_t {
        for (;;) {
            const ssize_t n = ::read(fd, buffer, size);
            if (n < 0 && errno == EINTR)
                continue;
            return n > 0 ? static_cast<std::size_t>(n) : 0;
        }
    });
    ::close(fd);
}

void appendFrameLine(FixedText& out, const void* address, const FrameModule& module) {
    out.append("0x");
    out.appendHex(reinterpret_cast<std::uintptr_t>(address), kPointerDigits);
    out.appendChar(' ');
    if (!module.found) {
        out.appendChar('?');
        return;
    }
    out.append(module.path);
    out.append("+0x");
    out.appendHex(module.offset, 1);
}

std::uint64_t availableMemoryKb() {
    const int fd = ::open("/proc/meminfo", O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        char buffer[4096];
        std::size_t length = 0;
        for (;;) {
            const ssize_t n = ::read(fd, buffer + length, sizeof buffer - 1 - length);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            length += static_cast<std::size_t>(n);
        }
        ::close(fd);
        const std::string_view text(buffer, length);
        constexpr std::string_view kKey = "MemAvailable:";
        const std::size_t at = text.find(kKey);
        if (at != std::string_view::npos) {
            std::uint64_t value = 0;
            bool digits = false;
            for (std::size_t i = at + kKey.size(); i < text.size() && text[i] != '\n'; ++i) {
                if (text[i] >= '0' && text[i] <= '9') {
                    value = value * 10 + static_cast<std::uint64_t>(text[i] - '0');
                    digits = true;
                }
            }
            if (digits)
                return value;
        }
    }
    struct sysinfo info {};
    if (sysinfo(&info) != 0)
        return 0;
    return static_cast<std::uint64_t>(info.freeram) * info.mem_unit / 1024;
}

int claimReportFile(const char* path) {
    // The report's folder may be one others write (the program's folder): nothing in the report's place
    // is followed or waited on, and only a file of its own is emptied, once it is held.
    constexpr int kFlags = O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY;
    int fd = ::open(path, kFlags, 0600);
    if (fd < 0 && errno == ELOOP) {
        // A symbolic link in the report's place is not followed: it goes, and the report takes its place.
        ::unlink(path);
        fd = ::open(path, kFlags | O_EXCL, 0600);
    }
    if (fd < 0)
        return -1;
    struct stat st {};
    // A lock of the open file (not of the process): it passes to the children that inherit the
    // descriptor and lasts until the last of them has closed it.
    struct flock hold {};
    hold.l_type = F_WRLCK;
    hold.l_whence = SEEK_SET;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1 ||
        ::fcntl(fd, F_OFD_SETLK, &hold) != 0 || ::ftruncate(fd, 0) != 0) {
        ::close(fd); // a pipe, a device, another name of some other file, or another crash's report
        return -1;
    }
    ::fchmod(fd, 0600);
    return fd;
}

int claimReport(std::string_view stem, FixedText& path) {
    for (int n = 1; n <= 99; ++n) {
        path.clear();
        path.append(stem);
        if (n > 1) {
            path.append(" (");
            path.appendDecimal(static_cast<std::uint64_t>(n));
            path.appendChar(')');
        }
        path.append(".txt");
        const int fd = claimReportFile(path.c_str());
        if (fd >= 0)
            return fd;
    }
    return -1;
}

bool writeReport(int fd, const PreparedHead& head, const FaultFacts& fault) {
    static FixedText text; // static: a handler's stack may be small
    text.clear();
    bool ok = writeAll(fd, head.before);
    appendLocalTime(text, fault.when, head.utcOffset);
    text.append(kLineEnd);
    ok = ok && writeAll(fd, text.view()) && writeAll(fd, head.after);
    text.clear();
    text.appendDecimal(availableMemoryKb());
    text.append(kLineEnd);
    text.append(kLineEnd); // line 10
    text.appendOneLine(fault.kind);
    text.append(kLineEnd);
    text.appendOneLine(fault.message);
    text.append(kLineEnd);
    text.append("0x");
    text.appendHex(fault.address, kPointerDigits);
    text.append(kLineEnd);
    text.append(kLineEnd); // line 14
    ok = ok && writeAll(fd, text.view());

    static FrameModule modules[64];
    const std::span<void* const> frames =
        fault.frames.first(fault.frames.size() < 64 ? fault.frames.size() : 64);
    for (FrameModule& m : modules)
        m = FrameModule{};
    findModulesOfThisProcess(frames, modules);
    for (std::size_t i = 0; i < frames.size() && ok; ++i) {
        text.clear();
        appendFrameLine(text, frames[i], modules[i]);
        text.append(kLineEnd);
        ok = writeAll(fd, text.view());
    }
    return ok;
}

bool writeReport(const char* path, const PreparedHead& head, const FaultFacts& fault) {
    const int fd = claimReportFile(path);
    if (fd < 0)
        return false;
    writeReport(fd, head, fault);
    ::close(fd);
    return true;
}

} // namespace vx::fault
