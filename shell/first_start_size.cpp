#include "shell/first_start_size.h"

#include "shell/macro_list.h"
#include "shell/tool_bar_fit.h"
#include "store/config_rec.h"

#include <QMainWindow>
#include <QSplitter>
#include <QStyle>
#include <QToolBar>
#include <QTreeView>

#include <algorithm>

namespace vx {

bool storedWindowSize(const ConfigRec& config) {
    const ConfigRec defaults;
    return config.WindowWidth != defaults.WindowWidth || config.WindowHeight != defaults.WindowHeight;
}

QSize firstStartSize(const QMainWindow& window, const ConfigRec& config) {
    const ConfigRec defaults;
    QSize size(defaults.WindowWidth, defaults.WindowHeight);
    if (auto* bar = window.findChild<QToolBar*>(QStringLiteral("tbrMain")))
        size.setWidth(std::max(size.width(), ToolBarFit::captionedWidth(*bar)));

    int body = 0;
    if (const auto* list = window.findChild<QTreeView*>(QStringLiteral("lvwHotKeys"))) {
        // A HotKey column the user never sized fits its names: room for the longest one.
        const int hotKeys = config.Col1Width == defaults.Col1Width ? hotKeyColumnWidth(list->fontMetrics())
                                                                   : config.Col1Width;
        const QStyle& style = *list->style();
        body += hotKeys + config.Col2Width + config.Col3Width + 2 * list->frameWidth() +
                style.pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list);
    }
    if (const auto* splitter = window.findChild<QSplitter*>(QStringLiteral("Splitter1"));
        splitter && config.ShowCategories)
        body += config.CategoriesWidth + splitter->handleWidth();
    if (const auto* actions = window.findChild<QWidget*>(QStringLiteral("sbarMain"));
        actions && config.ShowActions)
        body += actions->width();
    size.setWidth(std::max(size.width(), body));
    return size;
}

} // namespace vx
