// Times the registry store with a key of many values: saving 50,000 values in one key (one flush) and
// loading them from a file the process has not read before (open the key, read every value). Prints
// the median of repeated runs.
// Usage: bench_registry [values] [folder]   (defaults: 50000, a temporary folder)

#include "bench/store/median_time.h"
#include "platform/registry.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using namespace vx::platform;
namespace fs = std::filesystem;

namespace {

void require(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "bench_registry: %s failed\n", what);
        std::exit(1);
    }
}

std::string valueName(int i) {
    return "Value " + std::to_string(i);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 50000;
    QTemporaryDir temp(argc > 2 ? QString::fromLocal8Bit(argv[2]) + QStringLiteral("/bench_registry-XXXXXX")
                                : QString());
    require(temp.isValid(), "creating the folder");
    const std::string key = "Software\\Corvane\\Bench";
    constexpr int kRuns = 5;
    // Each run has a folder of its own, so every load reads a file this process has not parsed yet.
    const auto useFolder = [&](int run) {
        const std::string folder = temp.filePath(QStringLiteral("run%1").arg(run)).toStdString();
        setenv("VEXARO_USER_REGISTRY_DIR", folder.c_str(), 1);
    };

    const double save = medianMs(kRuns, useFolder, [&](int) {
        std::optional<RegKey> k = RegKey::open(RootKey::CurrentUser, key, RegKey::Access::CreateOnFlush);
        require(k.has_value(), "opening the key");
        for (int i = 0; i < count; ++i)
            k->writeInteger(valueName(i), i);
        require(k->flush(), "saving");
    });
    const auto size = fs::file_size(hiveFile(RootKey::CurrentUser));

    // The files of the save runs, copied where nothing has read them.
    const double load = medianMs(
        kRuns,
        [&](int run) {
            const fs::path from = temp.filePath(QStringLiteral("run%1").arg(run)).toStdString();
            const fs::path to = temp.filePath(QStringLiteral("load%1").arg(run)).toStdString();
            fs::create_directories(to);
            fs::copy_file(from / "current_user.reg", to / "current_user.reg");
            setenv("VEXARO_USER_REGISTRY_DIR", to.c_str(), 1);
        },
        [&](int) {
            std::optional<RegKey> k = RegKey::open(RootKey::CurrentUser, key, RegKey::Access::Read);
            require(k.has_value(), "loading the key");
            long long sum = 0;
            for (int i = 0; i < count; ++i)
                sum += k->readInteger(valueName(i), 0);
            require(sum == static_cast<long long>(count) * (count - 1) / 2, "reading every value");
        });

    std::printf("registry key of %d values, hive file %.2f MB, in %s\n", count,
                static_cast<double>(size) / 1e6, temp.path().toLocal8Bit().constData());
    std::printf("save every value (one flush):      %9.2f ms\n", save);
    std::printf("load the key and read every value: %9.2f ms\n", load);
    return 0;
}
