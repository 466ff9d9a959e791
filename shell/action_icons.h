#pragma once
// The 32 x 32 pictures of the bar of actions, drawn here rather than taken from any picture set.

#include <QPixmap>

namespace vx {

// In the order of the main window's image list of the bar (ilsShortcuts).
enum class ActionIcon { Explorer, Editor, Capture, EmptyBin, Add, FullBin };

QPixmap actionIcon(ActionIcon which);

} // namespace vx
