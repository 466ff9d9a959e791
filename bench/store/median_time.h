#pragma once
// The median time of repeated runs of a piece of work, each run after an untimed preparation; both are
// told the run's number.

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

inline double medianMs(int runs, const std::function<void(int)>& prepare,
                       const std::function<void(int)>& work) {
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        if (prepare)
            prepare(run);
        const auto start = std::chrono::steady_clock::now();
        work(run);
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}
