// Times the macro file's main operations on a full file: creating 500 macros one append at a time,
// loading the index, rewriting one record and purging. Prints the median of repeated runs.
// Usage: bench_store [folder]   (default: a temporary folder; pass one on the disk you care about)

#include "bench/store/median_time.h"
#include "store/macro_file.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace vx;
namespace fs = std::filesystem;

namespace {

// Builds a distinct record for number i: the hot key cycles through 722 values and the text is
// 1000 + i % 4000 copies of one letter, so i = 1 gives 1001 'b's and i = 26 gives 1026 'a's.
MacroRecord sampleMacro(int i) {
    MacroRecord r{};
    r.Nickname = "Macro number " + std::to_string(i);
    r.WindowTitle = "Untitled - Notepad";
    r.HotKey = static_cast<std::uint16_t>(i % 722);
    r.Scope = ScopeGlobal;
    r.Enabled = 1;
    r.setText(std::string(1000 + i % 4000, static_cast<char>('a' + i % 26)));
    r.ListPosition = static_cast<std::uint32_t>(i);
    return r;
}

// Runs `prepare` (untimed) then `work` (timed) `runs` times; the median in milliseconds.
void require(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "bench_store: %s failed\n", what);
        std::exit(1);
    }
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir temp(argc > 1 ? QString::fromLocal8Bit(argv[1]) + QStringLiteral("/bench_store-XXXXXX")
                                : QString());
    require(temp.isValid(), "creating the folder");
    const std::string path = temp.filePath(QStringLiteral("bench.vxm")).toStdString();
    const std::string full = temp.filePath(QStringLiteral("full.vxm")).toStdString();
    auto share = std::make_unique<HookShare>();
    auto config = std::make_unique<ConfigRec>();
    // The file works with these two objects; the benchmark itself raises share->MacroCount before
    // each append.
    MacroFile file(*share, *config);

    // Each of the 3 runs first creates an empty file and loads its index untimed, so every timed
    // run appends the same kMaxMacros records from scratch.
    const double create = medianMs(
        3, [&](int) { require(file.CreateMacroFile(path) && file.LoadMacroIndex(path), "creating"); },
        [&](int) {
            for (int i = 1; i <= kMaxMacros; ++i) {
                // The shared count is raised before WriteMacro is called with slot -1, once per
                // record.
                share->MacroCount = share->MacroCount + 1;
                require(file.WriteMacro(-1, sampleMacro(i)), "appending");
            }
        });
    // The full file is kept aside so that every purge run can start from the same contents.
    fs::copy_file(path, full, fs::copy_options::overwrite_existing);
    const auto size = fs::file_size(path);

    const double load =
        medianMs(21, {}, [&](int) { require(file.LoadMacroIndex(path), "loading the index"); });
    const double write =
        medianMs(21, {}, [&](int) { require(file.WriteMacro(250, sampleMacro(9999)), "writing a record"); });
    const double purge = medianMs(
        11,
        [&](int) {
            // Restores the full file and reloads its index, then deletes slots 10, 60, ..., 460
            // for good, which is the 10 deletions the printed label counts.
            fs::copy_file(full, path, fs::copy_options::overwrite_existing);
            require(file.LoadMacroIndex(path), "reloading");
            for (int slot = 10; slot <= kMaxMacros; slot += 50)
                require(file.DeleteMacro(slot, true), "deleting for good");
        },
        [&](int) { require(file.PurgeMacroFile(), "purging"); });

    std::printf("macro file of %d macros, %.2f MB, in %s\n", kMaxMacros, static_cast<double>(size) / 1e6,
                temp.path().toLocal8Bit().constData());
    // The per-append figure divides the median total by kMaxMacros, so 250 ms over 500 appends
    // prints 0.50 ms.
    std::printf("create 500 macros (500 appends): %9.2f ms  (%.2f ms per append)\n", create,
                create / kMaxMacros);
    std::printf("load the index:                  %9.2f ms\n", load);
    std::printf("write one record:                %9.2f ms\n", write);
    std::printf("purge (10 deleted for good):     %9.2f ms\n", purge);
    return 0;
}
