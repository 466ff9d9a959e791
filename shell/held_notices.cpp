#include "shell/held_notices.h"

#include <utility>

namespace vx {

HeldNotices::HeldNotices() : m_previous(&messageBoxPresenter()) {
    installMessageBoxPresenter(this);
}

HeldNotices::~HeldNotices() {
    installMessageBoxPresenter(m_previous);
}

int HeldNotices::show(WindowHandle owner, std::string_view text, std::string_view caption,
                      std::uint32_t flags) {
    if ((flags & mb::ButtonMask) != mb::Ok)
        return m_previous->show(owner, text, caption, flags);
    m_held.push_back({std::string(text), std::string(caption), flags});
    return IDOK;
}

std::vector<Notice> HeldNotices::take() {
    return std::exchange(m_held, {});
}

} // namespace vx
