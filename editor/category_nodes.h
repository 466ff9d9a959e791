#pragma once
// The category tree of a macro file as tree-widget nodes, shared by the main window's category pane and
// the category picker: the root "All Categories" (id -1) holding "*Unassigned*" (id 0) and the file's
// categories under their parents (ids 1 to 255), sorted among siblings by upper-cased text with
// "*Unassigned*" last.

#include "store/macro_record.h"

#include <QTreeWidgetItem>

#include <cstdint>
#include <vector>

class QIcon;
class QStyle;
class QTreeWidget;

namespace vx {

inline constexpr std::int32_t kAllCategories = -1;
inline constexpr std::int32_t kUnassigned = 0;

class CategoryNode : public QTreeWidgetItem {
public:
    CategoryNode(std::int32_t id, const QString& text);
    std::int32_t id() const;
    // Sibling order: texts upper-cased (Windows-1252) and compared byte by byte, a node reading
    // "*UNASSIGNED*" after every other.
    bool operator<(const QTreeWidgetItem& other) const override;
};

// The id a node carries; -2 for no node.
std::int32_t categoryIdOf(const QTreeWidgetItem* item);
// True when `ancestor` is `item` or lies above it.
bool isAncestorOrSelf(const QTreeWidgetItem* ancestor, const QTreeWidgetItem* item);

// Clears the tree and fills it from the table; every node shows `icon` (which may hold a picture for
// the selected state). A category whose parent never appears (a cycle the table still holds) is left
// out rather than looped over. The tree sorts by the rule above. Returns the root.
QTreeWidgetItem* FillCategoryTree(QTreeWidget& tree, const std::vector<CategoryRec>& categories,
                                  const QIcon& icon);
// A node's picture: a closed folder, open while the node is selected.
QIcon categoryFolderIcon(const QStyle& style);
// The node of an id, or nullptr.
QTreeWidgetItem* findCategoryNode(QTreeWidget& tree, std::int32_t id);

} // namespace vx
