#pragma once
// The notices of a start (boxes with OK alone) held back until the program is ready: nothing in them is
// to be answered, and while one waited on screen no hot key would play and no quit signal could end the
// program. A question comes at once: its answer decides how the start goes on.

#include "store/message_box.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vx {

// A message box held back while the program comes up.
struct Notice {
    std::string text, caption;
    std::uint32_t flags = 0;
};

// Holds the notices shown while it lives, in their order; the presenter before it comes back after.
class HeldNotices final : public MessageBoxPresenter {
public:
    HeldNotices();
    ~HeldNotices() override;
    HeldNotices(const HeldNotices&) = delete;
    HeldNotices& operator=(const HeldNotices&) = delete;

    int show(WindowHandle owner, std::string_view text, std::string_view caption,
             std::uint32_t flags) override;
    // The notices held so far, which this object then no longer holds.
    std::vector<Notice> take();

private:
    MessageBoxPresenter* m_previous;
    std::vector<Notice> m_held;
};

} // namespace vx
