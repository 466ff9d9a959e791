#pragma once
// The size of the main window at a first start, before the user has chosen one: wide enough for its
// whole tool bar and for the category pane, the macro list's columns and the bar of actions side by
// side, and never smaller than the record's default size. The caller keeps it inside the screen.

#include <QSize>

class QMainWindow;

namespace vx {

struct ConfigRec;

// Whether the settings hold a window size the user has had: the record's default is the size of a
// window nobody has placed yet.
bool storedWindowSize(const ConfigRec& config);

// The client size that shows the main window's tool bar and columns whole, from its widgets (found by
// name) and the widths the settings give the panes and columns.
QSize firstStartSize(const QMainWindow& window, const ConfigRec& config);

} // namespace vx
