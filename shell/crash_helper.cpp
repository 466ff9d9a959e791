// The crash helper: started with execve by a program that failed, in a process of its own.
//   vexaro-crash-helper <wait fd> <report file> <fault time> <first frame is the fault 0|1>
//                       <faultpost> <faultpost's arguments...>
// It waits until the failed program has ended (the pipe on <wait fd> closes), puts the keyboard right
// (keys let up, lent keycodes given back), gives the report's raw stack frames their names and source
// lines and its date line the form of the user's locale, and then becomes faultpost with the arguments
// given.

#include "platform/atomic_file.h"
#include "platform/keyboard_repair.h"
#include "platform/text_lines.h"
#include "shell/stack_symbolizer.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <clocale>
#include <ctime>
#include <fstream>
#include <sstream>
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

// Rewrites the report: the date line in the locale's form, every raw frame with its name.
void completeReport(const std::string& path, std::time_t when, bool firstFrameIsFault) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return;
    std::stringstream contents;
    contents << in.rdbuf();
    const std::string text = contents.str();
    const std::vector<std::string_view> lines = vx::platform::splitLines(text);
    if (lines.size() < 14)
        return;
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
    vx::platform::writeFileAtomically(path, out, 0600);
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
    // Keys the program held down and keycodes it lent stay so on the X server after it: the user needs
    // the keyboard as it was while the report is on screen. A program that has not ended yet types no
    // more; once it has ended, whoever holds the journal is a new start, which repaired it when it took
    // it and types on it now: its journal is left alone.
    vx::platform::repairKeyboard(!ended);
    completeReport(argv[2], static_cast<std::time_t>(when), std::string_view(argv[4]) == "1");
    execv(argv[5], argv + 5);
    return 127;
}
