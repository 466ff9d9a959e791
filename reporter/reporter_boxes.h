#pragma once
// Faultpost's message boxes: its texts are UTF-8 (paths, names in any script), shown as they are.

#include "platform/win_types.h"

#include <string_view>

class QWidget;

namespace vx::reporter {

int showBox(QWidget* owner, std::string_view text, std::string_view caption, std::uint32_t flags);

} // namespace vx::reporter
