// Laying out and painting a side bar of 10 groups of 50 items, in each paint style: the layout alone and a
// whole paint (layout included) into an image of the bar's size, for each group opened in turn. Prints
// medians and the worst run in milliseconds; a frame at 60 Hz has 16 ms.

#include "bench/offscreen.h"
#include "bench/sidebar/demo_bar.h"
#include "sidebar/side_bar_painter.h"
#include "sidebar/side_bar_view_info.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace vx;

namespace {

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double ms(const QElapsedTimer& t) {
    return static_cast<double>(t.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    bench::useOffscreenPlatform();
    QApplication app(argc, argv);
    bench::printPlatformNote();
    TImageList large(32, 32);
    TImageList small(16, 16);
    demo::drawIcons(large);
    demo::drawIcons(small);

    constexpr int kGroups = 10;
    constexpr int kItems = 50;
    constexpr int kRuns = 50; // per group, so 500 per style
    std::printf("side bar of %d groups x %d items, 150 x 700 pixels, %d runs per style (milliseconds)\n",
                kGroups, kItems, kRuns * kGroups);
    std::printf("%-9s %14s %14s %14s\n", "style", "layout median", "paint median", "paint worst");
    double slowest = 0;
    for (TsbPaintStyle style : {sbpsStandard, sbpsFlat, sbpsXP, sbpsW2K}) {
        TSideBar bar;
        bar.SetPaintStyle(style);
        bar.SetLargeImages(&large);
        bar.SetSmallImages(&small);
        bar.resize(150, 700);
        demo::fillMany(bar, kGroups, kItems);
        bar.Loaded();
        QImage image(bar.size(), QImage::Format_RGB32);
        std::vector<double> layout, paint;
        for (int run = 0; run < kRuns; ++run) {
            for (int g = 0; g < kGroups; ++g) {
                bar.SetActiveGroupIndex(g);
                bar.clearPreviousGroup();
                QElapsedTimer t;
                t.start();
                bar.Painter().ViewInfo().Calculate();
                layout.push_back(ms(t));
                bar.Painter().ViewInfo().Invalidate();
                t.restart();
                QPainter painter(&image);
                bar.Painter().paintContent(painter, QRegion(bar.rect()));
                painter.end();
                paint.push_back(ms(t));
            }
        }
        const double paintMedian = median(paint);
        slowest = std::max(slowest, paintMedian);
        const char* names[] = {"standard", "flat", "xp", "w2k"};
        std::printf("%-9s %14.3f %14.3f %14.3f\n", names[style], median(layout), paintMedian,
                    *std::max_element(paint.begin(), paint.end()));
    }
    std::printf("slowest median layout and paint %.3f ms (a frame: 16 ms)\n", slowest);
    return 0;
}
