#pragma once
// How a received text differs from the text that was typed: characters lost, wrong (typed as another
// character) and out of order (present but in another place), from a shortest edit script.

#include <QString>

namespace vx::bench {

struct TextErrors {
    long lost = 0;        // typed, never arrived
    long wrong = 0;       // arrived as another character
    long reordered = 0;   // arrived, but in another place
    long extra = 0;       // arrived, never typed
    bool tooMany = false; // the texts differ too much to count exactly; the figures are lower bounds
    long total() const { return lost + wrong + reordered + extra; }
};

TextErrors compareTexts(const QString& expected, const QString& received);

} // namespace vx::bench
