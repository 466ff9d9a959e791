#include "bench/typing/text_compare.h"

#include <algorithm>
#include <map>
#include <vector>

namespace vx::bench {
namespace {

struct Edit {
    bool insert = false; // else a deletion
    char32_t ch = 0;
    int hunk = 0; // edits not separated by a common character share a hunk
};

constexpr int kMaxEdits = 3000; // the saved frontiers take about 4 * kMaxEdits^2 * 2 bytes

// Myers' O((N+M)D) shortest edit script; false when it needs more than kMaxEdits edits.
bool editScript(const std::u32string& a, const std::u32string& b, std::vector<Edit>& edits) {
    const int n = static_cast<int>(a.size()), m = static_cast<int>(b.size());
    const int max = std::min(n + m, kMaxEdits);
    const int offset = max + 1;
    std::vector<int> v(static_cast<std::size_t>(2 * max + 3), 0);
    std::vector<std::vector<int>> trace;
    int found = -1;
    for (int d = 0; d <= max && found < 0; ++d) {
        trace.push_back(v);
        for (int k = -d; k <= d; k += 2) {
            int x = (k == -d || (k != d && v[k - 1 + offset] < v[k + 1 + offset])) ? v[k + 1 + offset]
                                                                                   : v[k - 1 + offset] + 1;
            int y = x - k;
            while (x < n && y < m && a[static_cast<std::size_t>(x)] == b[static_cast<std::size_t>(y)]) {
                ++x;
                ++y;
            }
            v[k + offset] = x;
            if (x >= n && y >= m) {
                found = d;
                break;
            }
        }
    }
    if (found < 0)
        return false;
    // Walk back through the saved frontiers.
    std::vector<Edit> reversed;
    int x = n, y = m, hunk = 0;
    for (int d = found; d > 0; --d) {
        const std::vector<int>& prev = trace[static_cast<std::size_t>(d)];
        const int k = x - y;
        const bool down = k == -d || (k != d && prev[k - 1 + offset] < prev[k + 1 + offset]);
        const int prevK = down ? k + 1 : k - 1;
        const int prevX = prev[prevK + offset];
        const int prevY = prevX - prevK;
        const int startX = down ? prevX : prevX + 1;
        if (x > startX)
            ++hunk; // a common run separates this edit from the one after it
        x = startX;
        y = x - k;
        if (down)
            reversed.push_back({true, b[static_cast<std::size_t>(y - 1)], hunk});
        else
            reversed.push_back({false, a[static_cast<std::size_t>(x - 1)], hunk});
        x = prevX;
        y = prevY;
    }
    edits.assign(reversed.rbegin(), reversed.rend());
    return true;
}

} // namespace

TextErrors compareTexts(const QString& expected, const QString& received) {
    TextErrors errors;
    if (expected == received)
        return errors;
    const std::u32string a = expected.toStdU32String(), b = received.toStdU32String();
    std::vector<Edit> edits;
    if (!editScript(a, b, edits)) {
        errors.tooMany = true;
        errors.lost = std::max<long>(0, static_cast<long>(a.size()) - static_cast<long>(b.size()));
        errors.extra = std::max<long>(0, static_cast<long>(b.size()) - static_cast<long>(a.size()));
        return errors;
    }
    // A character deleted in one place and inserted in another arrived out of order.
    std::map<char32_t, long> deleted, inserted;
    for (const Edit& e : edits)
        ++(e.insert ? inserted : deleted)[e.ch];
    std::map<char32_t, long> moved;
    for (const auto& [ch, count] : deleted)
        if (const auto it = inserted.find(ch); it != inserted.end())
            moved[ch] = std::min(count, it->second);
    for (const auto& [ch, count] : moved)
        errors.reordered += count;
    // What is left: within one hunk a deletion facing an insertion is a wrong character.
    std::map<int, std::pair<long, long>> hunks; // deletions, insertions
    std::map<char32_t, long> movedLeftDel = moved, movedLeftIns = moved;
    for (const Edit& e : edits) {
        auto& left = e.insert ? movedLeftIns : movedLeftDel;
        if (auto it = left.find(e.ch); it != left.end() && it->second > 0) {
            --it->second;
            continue;
        }
        auto& h = hunks[e.hunk];
        ++(e.insert ? h.second : h.first);
    }
    for (const auto& [hunk, counts] : hunks) {
        const long paired = std::min(counts.first, counts.second);
        errors.wrong += paired;
        errors.lost += counts.first - paired;
        errors.extra += counts.second - paired;
    }
    return errors;
}

} // namespace vx::bench
