#pragma once
// What every fuzz target needs: a failed check that libFuzzer reports as a crash, and message boxes
// that are answered at once (and counted) instead of shown.

#include "store/message_box.h"

#include <cstdlib>

namespace vx::fuzz {

inline void require(bool condition) {
    if (!condition)
        std::abort();
}

class SilentBoxes final : public MessageBoxPresenter {
public:
    int shown = 0;
    int show(WindowHandle, std::string_view, std::string_view, std::uint32_t) override {
        ++shown;
        return IDOK;
    }
};

// Installs one presenter for the whole run and hands it out.
inline SilentBoxes& silentBoxes() {
    static SilentBoxes boxes;
    installMessageBoxPresenter(&boxes);
    return boxes;
}

} // namespace vx::fuzz
