// Refilling the macro list of 500 macros: the row table alone and the whole refill of a shown list view,
// for each sort order. Prints the median and the worst of repeated runs in milliseconds.

#include "bench/offscreen.h"
#include "shell/macro_list.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTreeView>

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

using namespace vx;

namespace {

// Sorts its own copy and returns the element at size/2, which is the upper middle value for an
// even count. It needs at least one value; here each vector holds 200, so it returns the 101st
// smallest.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    bench::useOffscreenPlatform();
    QApplication app(argc, argv);
    bench::printPlatformNote();
    auto share = std::make_unique<HookShare>();
    auto config = std::make_unique<ConfigRec>();
    // A fixed seed gives the same 500 macros on every run, so figures from different runs can be
    // compared.
    std::mt19937 random(42);
    share->MacroCount = 500;
    // Slots in share run from 1 to 500, while the config arrays are indexed from 0, hence i = slot
    // - 1.
    for (int slot = 1; slot <= 500; ++slot) {
        const std::size_t i = static_cast<std::size_t>(slot - 1);
        config->Nickname[i] = "Macro " + std::to_string(random() % 200); // many ties
        config->ListPosition[i] = static_cast<std::int32_t>(random() % 300);
        // Every seventh slot gets hot key 10000 and the others a random value below 722; the scope
        // is 1 on every third slot and 2 elsewhere.
        share->HotKey[slot] = static_cast<std::uint16_t>(slot % 7 == 0 ? 10000 : random() % 722);
        share->Scope[slot] = static_cast<std::uint16_t>(slot % 3 == 0 ? 1 : 2);
        share->WinTitle[slot] = "Window " + std::to_string(random() % 50);
        share->Enabled[slot] = 1;
    }

    MacroListModel model(*share, *config);
    QTreeView view;
    view.setModel(&model);
    view.setUniformRowHeights(true);
    view.resize(700, 500);
    view.show();
    // Lets the first layout and paint happen before any timing, so run 0 does not carry them.
    QApplication::processEvents();

    constexpr int kRuns = 200;
    std::printf("refill of 500 macros, %d runs each (milliseconds)\n", kRuns);
    std::printf("%-6s %14s %14s %14s\n", "order", "rows median", "list median", "list worst");
    double worstOfAll = 0;
    for (int method = 1; method <= 8; ++method) {
        config->SortMethod = static_cast<std::uint16_t>(method);
        std::vector<double> rows, list;
        // One table is reused across all runs of a sort order.
        RowTable table{};
        for (int run = 0; run < kRuns; ++run) {
            QElapsedTimer t;
            t.start();
            FillRowTable(*share, *config, table);
            rows.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
            t.restart();
            model.FillList();
            QApplication::processEvents(); // the view lays out and paints what the reset asks for
            list.push_back(static_cast<double>(t.nsecsElapsed()) / 1e6);
        }
        const double worst = *std::max_element(list.begin(), list.end());
        // The final line takes the largest median rather than the largest worst case, so a single
        // slow outlier does not decide the comparison with the 10 ms target.
        worstOfAll = std::max(worstOfAll, median(list));
        std::printf("%-6d %14.3f %14.3f %14.3f\n", method, median(rows), median(list), worst);
    }
    std::printf("slowest median refill %.3f ms (target: under 10 ms)\n", worstOfAll);
    return 0;
}
