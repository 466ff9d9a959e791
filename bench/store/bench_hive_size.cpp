// Times the start and the close of the program's settings over damaged hives of any size: each case
// runs in a process of its own that loads the settings (as at start) and saves them (as at the end),
// and prints the time, the peak memory of that process, what the user was told, and how the damaged
// file was kept. Cases: a 4 KB file of random bytes, a 16 MB line, a hive of valid lines extended to
// 2 GB with zeros (a sparse file: no disk space needed).
// Usage: bench_hive_size [folder]   (default: a temporary folder)

#include "platform/registry.h"
#include "store/message_box.h"
#include "store/settings.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

using namespace vx;

namespace {

void require(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "bench_hive_size: %s failed\n", what);
        std::exit(1);
    }
}

class CountedBoxes final : public MessageBoxPresenter {
public:
    int shown = 0;
    std::string first;
    int show(WindowHandle, std::string_view text, std::string_view, std::uint32_t) override {
        if (shown++ == 0)
            first = std::string(text);
        return IDOK;
    }
};

void writeAllOf(int fd, const std::string& bytes) {
    require(::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()), "writing");
}

const std::string kValidLines = "; Vexaro registry hive HKEY_CURRENT_USER\n"
                                "[Software\\Corvane\\Vexaro\\Misc]\n"
                                "integer\tSort Column\t3\n";

// Makes the hive of a case without holding it in memory.
void makeHive(const std::string& file, const std::string& kind) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    require(fd >= 0, "creating the hive");
    if (kind == "4 KB random") {
        std::mt19937 random(2026);
        std::string bytes(4096, '\0');
        for (char& c : bytes)
            c = static_cast<char>(random());
        writeAllOf(fd, bytes);
    } else if (kind == "16 MB line") {
        writeAllOf(fd, kValidLines + "string\tLong\t");
        const std::string chunk(1 << 20, 'x');
        for (int i = 0; i < 16; ++i)
            writeAllOf(fd, chunk);
        writeAllOf(fd, "\n");
    } else {
        writeAllOf(fd, kValidLines);
        require(::ftruncate(fd, off_t(2) << 30) == 0, "extending the hive");
    }
    ::close(fd);
}

// In a process of its own: settings loaded and saved; prints what it found.
[[noreturn]] void runCase(const std::string& folder) {
    // The user's own settings: the machine-wide ones say so, from a folder of their own.
    const std::string machine = folder + "/machine";
    require(::mkdir(machine.c_str(), 0700) == 0, "making the machine folder");
    const int fd = ::open((machine + "/local_machine.reg").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    require(fd >= 0, "writing the machine hive");
    writeAllOf(fd, "[Software\\Corvane\\Vexaro]\ninteger\tAll Users Same\t0\n");
    ::close(fd);
    setenv("VEXARO_USER_REGISTRY_DIR", folder.c_str(), 1);
    setenv("VEXARO_CLASSES_REGISTRY_DIR", folder.c_str(), 1);
    setenv("VEXARO_MACHINE_REGISTRY_DIR", machine.c_str(), 1);
    CountedBoxes boxes;
    installMessageBoxPresenter(&boxes);
    const auto start = std::chrono::steady_clock::now();
    ConfigRec config;
    LoadSettings(config, SettingsSources{folder + "/none", folder + "/none"});
    const auto loaded = std::chrono::steady_clock::now();
    config.ReverseSort = !config.ReverseSort; // a change, so the close writes the hive
    SaveSettings(config);
    const auto saved = std::chrono::steady_clock::now();
    const auto ms = [](auto d) {
        return std::chrono::duration<double, std::milli>(d).count();
    };
    std::string told = boxes.first.substr(0, boxes.first.find('\n'));
    std::printf("  start %8.1f ms   close %8.1f ms   messages %d: %s\n", ms(loaded - start),
                ms(saved - loaded), boxes.shown, told.c_str());
    std::fflush(stdout);
    std::_Exit(0);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir temp(argc > 1 ? QString::fromLocal8Bit(argv[1]) + QStringLiteral("/bench_hive_size-XXXXXX")
                                : QString());
    require(temp.isValid(), "creating the folder");
    int run = 0;
    for (const std::string kind : {"4 KB random", "16 MB line", "2 GB sparse"}) {
        const std::string folder = temp.filePath(QStringLiteral("case%1").arg(++run)).toStdString();
        require(::mkdir(folder.c_str(), 0700) == 0, "making the case folder");
        const std::string file = folder + "/current_user.reg";
        makeHive(file, kind);
        struct stat before {};
        require(::stat(file.c_str(), &before) == 0, "looking at the hive");
        std::printf("%s (%lld bytes):\n", kind.c_str(), static_cast<long long>(before.st_size));
        std::fflush(stdout);
        const pid_t child = ::fork();
        require(child >= 0, "starting a case");
        if (child == 0)
            runCase(folder);
        int status = 0;
        struct rusage usage {};
        require(::wait4(child, &status, 0, &usage) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0,
                "the case");
        struct stat bad {
        }, after{};
        const bool kept = ::stat((file + ".bad").c_str(), &bad) == 0;
        require(::stat(file.c_str(), &after) == 0, "looking at the new hive");
        std::printf("  peak memory %6.1f MB   new hive %lld bytes   damaged file kept: %s\n",
                    static_cast<double>(usage.ru_maxrss) / 1024.0, static_cast<long long>(after.st_size),
                    !kept                         ? "no"
                    : bad.st_ino == before.st_ino ? "renamed (same file, nothing copied)"
                                                  : "as a copy");
        ::unlink((file + ".bad").c_str());
    }
    return 0;
}
