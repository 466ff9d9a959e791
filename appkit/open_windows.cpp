#include "appkit/open_windows.h"

#include <QDialog>

#include <algorithm>
#include <vector>

namespace vx {
namespace {

std::vector<OpenWindowFlag*>& openFlags() {
    static std::vector<OpenWindowFlag*> flags;
    return flags;
}

} // namespace

OpenWindowFlag::OpenWindowFlag(QWidget* window, bool* flag) : m_window(window), m_flag(flag) {
    if (m_flag)
        *m_flag = true;
    openFlags().push_back(this);
}

OpenWindowFlag::~OpenWindowFlag() {
    if (m_flag)
        *m_flag = false;
    auto& flags = openFlags();
    flags.erase(std::remove(flags.begin(), flags.end(), this), flags.end());
}

bool anySecondaryWindowOpen() {
    return !openFlags().empty();
}

void closeSecondaryWindows() {
    // Closing a window may end a modal loop that frees other windows: take the windows first.
    std::vector<QPointer<QWidget>> windows;
    for (auto it = openFlags().rbegin(); it != openFlags().rend(); ++it)
        windows.emplace_back((*it)->window());
    for (const QPointer<QWidget>& window : windows) {
        if (!window)
            continue;
        if (auto* dialog = qobject_cast<QDialog*>(window.data()))
            dialog->reject();
        else
            window->close();
    }
}

} // namespace vx
