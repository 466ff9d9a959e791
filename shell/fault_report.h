#pragma once
// The crash report file, written where the program failed: from a fatal signal's handler as well as
// from an exception's handler, so everything here after `prepare` uses only async-signal-safe calls
// (open, write, read, close, no allocation, no locks). The lines that do not change during a run are
// made once at start; the stack is written as raw frames, each with its address, its module's path and
// the offset into that module, for the crash helper to turn into names and lines afterwards.
//
// The file, lines closed by CR LF:
//   1 program path   2 parameters, each followed by a blank   3 date and time   4 version line
//   5 system (uname)   6 system name (os-release)   7 total memory, KB   8 available at start, KB
//   9 available now, KB   10 empty   11 kind of fault   12 message   13 address, "0x" and as many hex
//   digits as a pointer has   14 empty   15... one line per stack frame
// A line break inside a parameter or the message becomes a blank, so every line stays at its place.

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vx::fault {

// The unchanging lines, made at start.
struct ReportHead {
    std::string programPath;
    std::vector<std::string> parameters;
    std::string versionLine;
    std::string systemLine;
    std::string systemName;
    std::string totalMemoryKb;
    std::string availableAtStartKb;
    // Seconds east of UTC at start, for the date line (the time zone cannot be read in a handler).
    long utcOffset = 0;
};

// One fault, as its road knows it.
struct FaultFacts {
    const char* kind = "";    // line 11
    const char* message = ""; // line 12
    std::uintptr_t address = 0;
    std::span<void* const> frames;
    std::time_t when = 0;
};

// A text of fixed capacity, built without allocating; what does not fit is cut.
class FixedText {
public:
    static constexpr std::size_t kCapacity = 4096;
    void append(std::string_view text);
    void appendChar(char c);
    // Line breaks as blanks.
    void appendOneLine(std::string_view text);
    void appendHex(std::uint64_t value, int minDigits);
    void appendDecimal(std::uint64_t value, int minDigits = 1);
    std::string_view view() const { return {m_text, m_length}; }
    const char* c_str() {
        m_text[m_length] = '\0';
        return m_text;
    }
    void clear() { m_length = 0; }

private:
    char m_text[kCapacity + 1];
    std::size_t m_length = 0;
};

// The head lines 1 and 2, and 4 to 8, as written (with their CR LF).
struct PreparedHead {
    std::string before; // lines 1 and 2
    std::string after;  // lines 4 to 8
    long utcOffset = 0;
};
PreparedHead prepareHead(const ReportHead& head);

// "YYYY-MM-DD hh:mm:ss" of a UTC time moved by the offset; pure arithmetic, safe in a handler.
void appendLocalTime(FixedText& out, std::time_t when, long utcOffset);

// Where an address lies: the module file and the address's offset from the module's lowest mapping.
struct FrameModule {
    bool found = false;
    char path[512] = {};
    std::uintptr_t offset = 0;
};
// Looks the addresses up in a /proc/<pid>/maps text, read through `readMaps` (which fills a buffer and
// returns the bytes read, 0 at the end). Safe in a handler: one pass, fixed buffers.
template <typename ReadFn>
void findModules(std::span<void* const> frames, std::span<FrameModule> out, ReadFn&& readMaps);
void findModulesOfThisProcess(std::span<void* const> frames, std::span<FrameModule> out);

// One stack line: "0x<address> <module path>+0x<offset>", or "0x<address> ?" outside any module.
void appendFrameLine(FixedText& out, const void* address, const FrameModule& module);

// Available memory now, in KB ("MemAvailable" of /proc/meminfo, else the kernel's free memory).
std::uint64_t availableMemoryKb();

// Opens the report file at the path for one crash, created with mode 0600 or emptied (a symbolic link in
// its place is not followed: it goes), and holds it with a lock of the open file, which the crash helper
// and faultpost inherit: while this report is handed off and shown, no other crash takes its name. -1
// when something else stands there (a pipe, a device, another name of some other file) or another
// crash holds it.
int claimReportFile(const char* path);
// The report file of one crash: the first of "<stem>.txt", "<stem> (2).txt" ... "<stem> (99).txt" that
// can be claimed, its name put into `path`. Crashes close together each keep a report of their own; a
// name is free again once the report window that showed it has closed. -1 when none could be claimed.
int claimReport(std::string_view stem, FixedText& path);
// Writes the whole report into a claimed file; false when a write failed (what was written stays).
bool writeReport(int fd, const PreparedHead& head, const FaultFacts& fault);
// Claims the file at the path, writes the report and lets it go. False when the file could not be
// claimed; a failed write leaves what was written.
bool writeReport(const char* path, const PreparedHead& head, const FaultFacts& fault);

// Parses one line of /proc/<pid>/maps: start, end, file offset and the path (empty for anonymous
// mappings). False for anything else.
struct MapsLine {
    std::uintptr_t start = 0, end = 0, fileOffset = 0;
    std::string_view path;
};
bool parseMapsLine(std::string_view line, MapsLine& out);

template <typename ReadFn>
void findModules(std::span<void* const> frames, std::span<FrameModule> out, ReadFn&& readMaps) {
    // Mappings are listed by address; a module's lowest mapping is the first line with its path. The
    // path of the module being read and its lowest address are kept while its lines go by.
    char buffer[4096];
    char line[1024];
    std::size_t lineLength = 0;
    char current[512] = {};
    std::size_t currentLength = 0;
    std::uintptr_t currentLow = 0;
    auto handleLine = [&](std::string_view text) {
        MapsLine m;
        if (!parseMapsLine(text, m) || m.path.empty() || m.path.front() != '/' ||
            m.path.size() >= sizeof current)
            return;
        if (std::string_view(current, currentLength) != m.path) {
            currentLength = m.path.copy(current, sizeof current - 1);
            current[currentLength] = '\0';
            currentLow = m.start;
        }
        for (std::size_t i = 0; i < frames.size() && i < out.size(); ++i) {
            const auto address = reinterpret_cast<std::uintptr_t>(frames[i]);
            if (!out[i].found && address >= m.start && address < m.end) {
                out[i].found = true;
                std::size_t n = m.path.copy(out[i].path, sizeof out[i].path - 1);
                out[i].path[n] = '\0';
                out[i].offset = address - currentLow;
            }
        }
    };
    for (;;) {
        const std::size_t n = readMaps(buffer, sizeof buffer);
        if (n == 0)
            break;
        for (std::size_t i = 0; i < n; ++i) {
            if (buffer[i] == '\n') {
                handleLine(std::string_view(line, lineLength));
                lineLength = 0;
            } else if (lineLength < sizeof line) {
                line[lineLength++] = buffer[i];
            }
        }
    }
    if (lineLength > 0)
        handleLine(std::string_view(line, lineLength));
}

} // namespace vx::fault
