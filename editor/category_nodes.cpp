#include "editor/category_nodes.h"

#include "platform/text_codec.h"
#include "store/macro_file.h"

#include <QIcon>
#include <QStyle>
#include <QTreeWidget>

#include <map>

namespace vx {

namespace {

std::string sortKey(const QTreeWidgetItem& item) {
    return upperCp1252(toCp1252(item.text(0)));
}

} // namespace

CategoryNode::CategoryNode(std::int32_t id, const QString& text) : QTreeWidgetItem(QStringList{text}) {
    setData(0, Qt::UserRole, id);
}

std::int32_t CategoryNode::id() const {
    return data(0, Qt::UserRole).toInt();
}

bool CategoryNode::operator<(const QTreeWidgetItem& other) const {
    static const std::string unassigned = "*UNASSIGNED*";
    const std::string a = sortKey(*this), b = sortKey(other);
    if ((a == unassigned) != (b == unassigned))
        return b == unassigned;
    return a < b; // std::string compares its bytes as unsigned
}

QIcon categoryFolderIcon(const QStyle& style) {
    QIcon icon;
    const QIcon closed =
        QIcon::fromTheme(QStringLiteral("folder"), style.standardIcon(QStyle::SP_DirClosedIcon));
    const QIcon open =
        QIcon::fromTheme(QStringLiteral("folder-open"), style.standardIcon(QStyle::SP_DirOpenIcon));
    icon.addPixmap(closed.pixmap(16, 16), QIcon::Normal);
    icon.addPixmap(open.pixmap(16, 16), QIcon::Selected);
    return icon;
}

std::int32_t categoryIdOf(const QTreeWidgetItem* item) {
    return item ? item->data(0, Qt::UserRole).toInt() : -2;
}

bool isAncestorOrSelf(const QTreeWidgetItem* ancestor, const QTreeWidgetItem* item) {
    for (; item; item = item->parent())
        if (item == ancestor)
            return true;
    return false;
}

QTreeWidgetItem* FillCategoryTree(QTreeWidget& tree, const std::vector<CategoryRec>& categories,
                                  const QIcon& icon) {
    const bool sorting = tree.isSortingEnabled();
    tree.setSortingEnabled(false); // sorted once, at the end
    tree.clear();
    auto* root = new CategoryNode(kAllCategories, QStringLiteral("All Categories"));
    root->setIcon(0, icon);
    tree.addTopLevelItem(root);
    auto* unassigned = new CategoryNode(kUnassigned, QStringLiteral("*Unassigned*"));
    unassigned->setIcon(0, icon);
    root->addChild(unassigned);
    std::map<std::int32_t, QTreeWidgetItem*> nodes{{kAllCategories, root}};
    for (const int index : categoryPlacementOrder(categories)) {
        const CategoryRec& category = categories[static_cast<std::size_t>(index)];
        const auto parent = nodes.find(category.ParentId);
        if (parent == nodes.end())
            continue;
        auto* node = new CategoryNode(category.Id, fromCp1252(category.Name.view()));
        node->setIcon(0, icon);
        parent->second->addChild(node);
        nodes[category.Id] = node;
    }
    tree.setSortingEnabled(sorting);
    if (sorting)
        tree.sortItems(0, Qt::AscendingOrder);
    return root;
}

QTreeWidgetItem* findCategoryNode(QTreeWidget& tree, std::int32_t id) {
    for (QTreeWidgetItemIterator it(&tree); *it; ++it)
        if (categoryIdOf(*it) == id)
            return *it;
    return nullptr;
}

} // namespace vx
