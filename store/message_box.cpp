#include "store/message_box.h"

#include "platform/window_system.h"

#include <cstdio>

namespace vx {
namespace {

// Without a GUI there is nobody to ask: the box goes to standard error (its bytes as they are: the
// terminal reads UTF-8) and its default button answers.
class StderrPresenter final : public MessageBoxPresenter {
public:
    int show(WindowHandle, std::string_view text, std::string_view caption, std::uint32_t flags) override {
        std::fprintf(stderr, "[%.*s] %.*s\n", static_cast<int>(caption.size()), caption.data(),
                     static_cast<int>(text.size()), text.data());
        const std::uint32_t buttons = flags & mb::ButtonMask;
        const int defaultIndex = (flags & mb::DefButton3) ? 2 : (flags & mb::DefButton2) ? 1 : 0;
        static constexpr int kButtons[][3] = {{IDOK, IDOK, IDOK},           {IDOK, IDCANCEL, IDCANCEL},
                                              {IDABORT, IDRETRY, IDIGNORE}, {IDYES, IDNO, IDCANCEL},
                                              {IDYES, IDNO, IDNO},          {IDRETRY, IDCANCEL, IDCANCEL}};
        return buttons < 6 ? kButtons[buttons][defaultIndex] : IDOK;
    }
};

StderrPresenter gFallback;
MessageBoxPresenter* gPresenter = nullptr;

} // namespace

void installMessageBoxPresenter(MessageBoxPresenter* presenter) {
    gPresenter = presenter;
}

MessageBoxPresenter& messageBoxPresenter() {
    return gPresenter ? *gPresenter : gFallback;
}

UnattendedBoxes::UnattendedBoxes() : m_previous(gPresenter) {
    gPresenter = &gFallback;
}

UnattendedBoxes::~UnattendedBoxes() {
    gPresenter = m_previous;
}

int ShowMessageBox(WindowHandle owner, std::string_view text, std::string_view caption, std::uint32_t flags) {
    // In front of everything: its owner first, and the window that was in front afterwards.
    const WindowHandle previous = platform::windowSystem().foregroundWindow();
    if (owner)
        ForceForeground(owner);
    const int result = messageBoxPresenter().show(owner, text, caption, flags);
    if (previous)
        ForceForeground(previous);
    return result;
}

bool ForceForeground(WindowHandle window) {
    if (!window)
        return false;
    return platform::windowSystem().activate(window);
}

bool BringToFront(WindowHandle window) {
    if (!window)
        return false;
    auto& ws = platform::windowSystem();
    ws.setWindowPos(window, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    return ws.activate(window);
}

} // namespace vx
