// The crash helper: started with execve by a program that failed, in a process of its own.
//   vexaro-crash-helper <wait fd> <report file> <fault time> <first frame is the fault 0|1>
//                       <faultpost> <faultpost's arguments...>
// It waits until the failed program has ended (the pipe on <wait fd> closes), puts the keyboard right
// (keys let up, lent keycodes given back), gives the report's raw stack frames their names and source
// lines and its date line the form of the user's locale, and then becomes faultpost with the arguments
// given. The hand-off gives it the report file on descriptor 4, held so that no other crash takes the
// report's name; the report is completed through it, in place, and faultpost inherits it.

#include "platform/atomic_file.h"
#include "platform/keyboard_repair.h"
#include "platform/text_lines.h"
#include "platform/x11/connection_loss.h"
#include "shell/stack_symbolizer.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <clocale>
#include <ctime>
#include <string>
#include <vector>

namespace {

// Waits until every writer of the pipe has gone, or at most the time given; true when they have.
bool waitForEnd(int fd, int timeoutMs) {
    char buffer[64];
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        const int ready = poll(&p, 1, timeoutMs);
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return false;
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n == 0)
            return true;
        if (n < 0 && errno != EINTR && errno != EAGAIN)
            return false;
    }
}

std::string localDateTime(std::time_t when) {
    struct tm local {};
    char text[128];
    if (!localtime_r(&when, &local) || std::strftime(text, sizeof text, "%x %X", &local) == 0)
        return {};
    return text;
}

// The report as the hand-off left it on descriptor 4, when that is the file the name leads to; else the
// file opened by its name (a helper started without one).
int openReport(const char* path) {
    constexpr int kHeldReportFd = 4;
    struct stat held {
    }, named{};
    if (fstat(kHeldReportFd, &held) == 0 && S_ISREG(held.st_mode) && lstat(path, &named) == 0 &&
        held.st_dev == named.st_dev && held.st_ino == named.st_ino)
        return dup(kHeldReportFd);
    return open(path, O_RDWR | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY);
}

std::string readAll(int fd) {
    std::string text;
    char buffer[16384];
    if (lseek(fd, 0, SEEK_SET) != 0)
        return text;
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return text;
        text.append(buffer, static_cast<std::size_t>(n));
    }
}

// Rewrites the report: the date line in the locale's form, every raw frame with its name. In place: a
// new file renamed over it would not carry the hold on the report's name.
void completeReport(const char* path, std::time_t when, bool firstFrameIsFault) {
    const int fd = openReport(path);
    if (fd < 0)
        return;
    struct stat st {};
    const std::string text = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? readAll(fd) : std::string();
    const std::vector<std::string_view> lines = vx::platform::splitLines(text);
    if (lines.size() >= 14) {
        vx::StackSymbolizer symbolizer;
        std::string out;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            std::string line(lines[i]);
            if (i == 2 && when > 0) {
                const std::string date = localDateTime(when);
                if (!date.empty())
                    line = date;
            } else if (i >= 14) {
                line = symbolizer.symbolize(line, !(firstFrameIsFault && i == 14));
            }
            out += line;
            out += "\r\n";
        }
        if (lseek(fd, 0, SEEK_SET) == 0 && vx::platform::writeAll(fd, out) &&
            ftruncate(fd, static_cast<off_t>(out.size())) == 0)
            fsync(fd);
    }
    close(fd);
}

// What follows the keyboard's repair: the report completed, then faultpost.
struct HandOn {
    const char* report;
    std::time_t when;
    bool firstFrameIsFault;
    char** reporter; // faultpost and its arguments
};

[[noreturn]] void handOn(const HandOn& on) {
    completeReport(on.report, on.when, on.firstFrameIsFault);
    execv(on.reporter[0], on.reporter);
    _exit(127);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 6)
        return 2;
    // Faultpost outlives whatever session the failed program had.
    setsid();
    std::setlocale(LC_ALL, "");
    int waitFd = -1;
    std::from_chars(argv[1], argv[1] + std::char_traits<char>::length(argv[1]), waitFd);
    long long when = 0;
    std::from_chars(argv[3], argv[3] + std::char_traits<char>::length(argv[3]), when);
    bool ended = false;
    if (waitFd >= 0) {
        ended = waitForEnd(waitFd, 10000);
        close(waitFd);
    }
    HandOn on{argv[2], static_cast<std::time_t>(when), std::string_view(argv[4]) == "1", argv + 5};
    // The X server may go away in the midst of the repair (a logout): the hand-off then goes on from
    // Xlib's handler of the broken connection rather than back into Xlib, which would take the repair's
    // further requests into a buffer it no longer sends and, once that is full, write through a null
    // pointer. The journal stays for the next start that reaches a server.
    vx::platform::x11::ConnectionLoss& loss = *vexaroConnectionLoss();
    loss.setEnd([](void* context) { handOn(*static_cast<const HandOn*>(context)); }, &on);
    // Keys the program held down and keycodes it lent stay so on the X server after it: the user needs
    // the keyboard as it was while the report is on screen. A program that has not ended yet types no
    // more; once it has ended, whoever holds the journal is a new start, which repaired it when it took
    // it and types on it now: its journal is left alone.
    vx::platform::repairKeyboard(!ended);
    loss.setEnd(nullptr, nullptr);
    handOn(on);
}
