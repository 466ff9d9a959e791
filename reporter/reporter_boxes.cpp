#include "reporter/reporter_boxes.h"

#include "store/message_box.h"

#include <QWidget>

namespace vx::reporter {

int showBox(QWidget* owner, std::string_view text, std::string_view caption, std::uint32_t flags) {
    const WindowHandle handle = owner ? static_cast<WindowHandle>(owner->winId()) : 0;
    return ShowMessageBox(handle, text, caption, flags);
}

} // namespace vx::reporter
