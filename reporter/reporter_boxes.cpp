#include "reporter/reporter_boxes.h"

#include "platform/text_codec.h"
#include "store/message_box.h"

#include <QWidget>

namespace vx::reporter {

int showBox(QWidget* owner, std::string_view text, std::string_view caption, std::uint32_t flags) {
    auto cp1252 = [](std::string_view utf8) {
        return toCp1252(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
    };
    const WindowHandle handle = owner ? static_cast<WindowHandle>(owner->winId()) : 0;
    return ShowMessageBox(handle, cp1252(text), cp1252(caption), flags);
}

} // namespace vx::reporter
