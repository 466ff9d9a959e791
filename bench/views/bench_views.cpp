// Switching the main window's client area between the macro list and the recycle bin, and refilling the
// list of 500 macros, each with the paint it causes. Prints the median and the worst of repeated runs in
// milliseconds against one frame (16 ms). The main window runs on the simulated desktop, offscreen unless
// QT_QPA_PLATFORM says otherwise, on a file of 500 macros (50 of them in the recycle bin) in 10 categories.

#include "bench/offscreen.h"
#include "shell/docked_views.h"
#include "shell/main_win.h"
#include "store/macro_file.h"
#include "tests/support/fake_hook_library.h"
#include "tests/support/temp_registry.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTreeView>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>
#include <vector>

using namespace vx;

namespace {

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Runs the step, then lets the window lay out and paint what it changed; milliseconds.
double timed(const std::function<void()>& step) {
    QElapsedTimer t;
    t.start();
    step();
    QApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // a view switched away is freed
    return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

bool writeFile(const std::string& path) {
    std::mt19937 random(7);
    std::vector<MacroRecord> records(500);
    for (std::size_t i = 0; i < records.size(); ++i) {
        MacroRecord& r = records[i];
        r.Nickname = std::string_view("Macro " + std::to_string(random() % 300));
        r.WindowTitle = std::string_view("Window " + std::to_string(random() % 40));
        r.HotKey = static_cast<std::uint16_t>(i % 9 == 0 ? kTimedMacroCode : random() % 700);
        r.Scope = i % 3 == 0 ? ScopeGlobal : ScopeWindow;
        r.Enabled = 1;
        r.CategoryId = static_cast<std::uint32_t>(i % 11); // 0 to 10
        r.ListPosition = static_cast<std::uint32_t>(random() % 500);
        r.InRecycleBin = i % 10 == 5 ? 1 : 0;
        r.setText("Some text");
    }
    if (!WriteNewMacroFile(path, records))
        return false;
    auto share = std::make_unique<HookShare>();
    auto config = std::make_unique<ConfigRec>();
    MacroFile file(*share, *config);
    if (!file.LoadMacroIndex(path))
        return false;
    for (int c = 1; c <= 10; ++c) {
        CategoryRec category{};
        category.Name = std::string_view("Category " + std::to_string(c));
        category.ParentId = c > 5 ? c - 5 : -1;
        if (file.AddCategory(category) != c)
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    bench::useOffscreenPlatform();
    QApplication app(argc, argv);
    bench::printPlatformNote();
    test::TempRegistry registry;
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("bench.vxm")).toStdString();
    if (!writeFile(path)) {
        std::fprintf(stderr, "could not write the macro file\n");
        return 1;
    }
    auto config = std::make_unique<ConfigRec>();
    auto share = std::make_unique<HookShare>();
    config->CurrentFile = path;
    config->AskFileAssociation = false;
    config->ProgramHotKey = 0;
    config->SortMethod = 6; // by nickname: a sort on every refill
    test::FakeHooks hooks;
    TMainWin window(*config, *share, hooks, TMainWin::StartOptions{});
    if (!window.created())
        return 1;
    window.resize(900, 650);
    window.show();
    QApplication::processEvents();

    constexpr int kRuns = 100;
    std::vector<double> toBin, toExplorer, refill;
    for (int run = 0; run < kRuns; ++run) {
        toBin.push_back(timed([&] { window.views().btnRecycleBinClick(); }));
        toExplorer.push_back(timed([&] { window.views().btnExplorerClick(); }));
        refill.push_back(timed([&] { window.FillList(); }));
    }
    std::printf("main window, 500 macros (50 in the recycle bin), %d runs each (milliseconds)\n", kRuns);
    std::printf("%-34s %8s %8s\n", "step", "median", "worst");
    double slowest = 0;
    for (const auto& [name, times] :
         {std::pair{"explorer to recycle bin", &toBin}, std::pair{"recycle bin to explorer", &toExplorer},
          std::pair{"refill the list (by nickname)", &refill}}) {
        slowest = std::max(slowest, median(*times));
        std::printf("%-34s %8.3f %8.3f\n", name, median(*times),
                    *std::max_element(times->begin(), times->end()));
    }
    std::printf("slowest median %.3f ms (target: under one frame, 16 ms)\n", slowest);
    return 0;
}
