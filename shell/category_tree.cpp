#include "shell/category_tree.h"

#include "editor/category_nodes.h"
#include "platform/text_codec.h"
#include "shell/docked_views.h"
#include "shell/macro_list.h"
#include "shell/main_win.h"
#include "store/message_box.h"

#include <QContextMenuEvent>
#include <QDrag>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScopedValueRollback>
#include <QSplitter>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace vx {

namespace {

constexpr qsizetype kMaxCategoryName = 25;

// tvwCats: the drags and drops, the Delete key and the right button go to the pane's handlers.
class CategoryTreeView final : public QTreeWidget {
public:
    CategoryTreeView(CategoryTree& owner, QWidget* parent) : QTreeWidget(parent), m_owner(owner) {}

protected:
    QStringList mimeTypes() const override {
        return {QString::fromLatin1(kCategoryMimeType), QString::fromLatin1(kMacroRowsMimeType)};
    }

    void startDrag(Qt::DropActions) override {
        const std::int32_t id = categoryIdOf(currentItem());
        if (id < 1 || editTriggers() == NoEditTriggers) // only categories move, and not in the browse modes
            return;
        auto* data = new QMimeData;
        data->setData(QString::fromLatin1(kCategoryMimeType), QByteArray::number(id));
        auto* drag = new QDrag(this);
        drag->setMimeData(data);
        drag->setPixmap(currentItem()->icon(0).pixmap(16, 16));
        drag->exec(Qt::MoveAction);
    }

    void dragEnterEvent(QDragEnterEvent* event) override {
        if (event->mimeData()->hasFormat(QString::fromLatin1(kCategoryMimeType)) ||
            event->mimeData()->hasFormat(QString::fromLatin1(kMacroRowsMimeType)))
            event->acceptProposedAction();
        else
            event->ignore();
    }
    void dragMoveEvent(QDragMoveEvent* event) override {
        QTreeWidget::dragMoveEvent(event); // scrolls, opens folded nodes, shows where the drop goes
        if (m_owner.tvwCatsDragOver(*event->mimeData(), itemAt(event->position().toPoint())))
            event->acceptProposedAction();
        else
            event->ignore();
    }
    void dropEvent(QDropEvent* event) override {
        QTreeWidgetItem* target = itemAt(event->position().toPoint());
        if (!m_owner.tvwCatsDragOver(*event->mimeData(), target)) {
            event->ignore();
            return;
        }
        event->acceptProposedAction();
        setState(NoState);
        viewport()->update();
        // After the drag has finished: the drop rebuilds the tree the drag came from.
        const auto data = std::make_shared<QMimeData>();
        for (const QString& format : event->mimeData()->formats())
            data->setData(format, event->mimeData()->data(format));
        const std::int32_t targetId = categoryIdOf(target);
        QTimer::singleShot(0, this, [this, data, targetId] {
            if (QTreeWidgetItem* node = findCategoryNode(*this, targetId))
                m_owner.tvwCatsDragDrop(*data, node);
        });
    }

    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Delete && state() != EditingState) {
            m_owner.tbtnDelCatClick();
            return;
        }
        QTreeWidget::keyPressEvent(event);
    }
    void contextMenuEvent(QContextMenuEvent* event) override { m_owner.tvwCatsMouseDown(event->pos()); }

private:
    CategoryTree& m_owner;
};

// The end of a label edit goes to the pane once the editor has closed (a rename may rebuild the tree);
// the node's text changes only through the rename's rules.
class RenameDelegate final : public QStyledItemDelegate {
public:
    RenameDelegate(CategoryTree& owner, QObject* parent) : QStyledItemDelegate(parent), m_owner(owner) {}

    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override {
        const auto* line = qobject_cast<QLineEdit*>(editor);
        if (!line)
            return;
        const std::int32_t id = index.data(Qt::UserRole).toInt();
        const QString text = line->text();
        CategoryTree& owner = m_owner;
        QTimer::singleShot(0, &owner, [&owner, id, text] { owner.tvwCatsEdited(id, text); });
    }

private:
    CategoryTree& m_owner;
};

} // namespace

CategoryTree::CategoryTree(TMainWin& main, QWidget* parent) : QObject(&main), m_main(main) {
    m_pane = new QWidget(parent);
    m_pane->setObjectName(QStringLiteral("pnlCats"));
    // The pane never gets narrower than this, however far the splitter is dragged.
    m_pane->setMinimumWidth(36);
    m_pane->installEventFilter(this);
    auto* layout = new QVBoxLayout(m_pane);
    layout->setContentsMargins(0, 0, 0, 0);
    m_tree = new CategoryTreeView(*this, m_pane);
    m_tree->setObjectName(QStringLiteral("tvwCats"));
    m_tree->setHeaderHidden(true);
    m_tree->setColumnCount(1);
    m_tree->setSortingEnabled(true);
    m_tree->sortByColumn(0, Qt::AscendingOrder);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tree->setItemDelegate(new RenameDelegate(*this, m_tree));
    m_tree->setDragDropMode(QAbstractItemView::DragDrop);
    m_tree->setDragDropOverwriteMode(true); // a drop goes onto a node, never between two
    m_tree->setDropIndicatorShown(true);
    m_tree->setAutoExpandDelay(700);
    layout->addWidget(m_tree);
    connect(m_tree, &QTreeWidget::currentItemChanged, this, [this] {
        if (!m_filling)
            tvwCatsChange();
    });
    m_popup = new QMenu(m_tree);
    m_popup->setObjectName(QStringLiteral("pmnuCats"));
}

QAction* CategoryTree::action(const char* name) const {
    return m_main.findChild<QAction*>(QString::fromLatin1(name));
}

void CategoryTree::addCommands(QToolBar* bar, QMenuBar* menuBar, QAction* before, QMenu* hotKeyMenu) {
    const auto make = [this](QObject* parent, const char* name, const QString& text,
                             void (CategoryTree::*run)()) {
        auto* a = new QAction(text, parent);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, run);
        return a;
    };
    const QStyle& style = *m_main.style();
    bar->addSeparator();
    QAction* newButton =
        make(bar, "tbtnNewCat", QStringLiteral("New Category"), &CategoryTree::tbtnNewCatClick);
    newButton->setIcon(
        QIcon::fromTheme(QStringLiteral("folder-new"), style.standardIcon(QStyle::SP_FileDialogNewFolder)));
    bar->addAction(newButton);
    QAction* deleteButton =
        make(bar, "tbtnDelCat", QStringLiteral("Delete Category"), &CategoryTree::tbtnDelCatClick);
    deleteButton->setIcon(
        QIcon::fromTheme(QStringLiteral("edit-delete"), style.standardIcon(QStyle::SP_DialogDiscardButton)));
    bar->addAction(deleteButton);

    auto* menu = new QMenu(QStringLiteral("&Category"), menuBar);
    menu->setObjectName(QStringLiteral("mnuCat"));
    menuBar->insertMenu(before, menu);
    menu->addAction(make(menu, "mnuCatNew", QStringLiteral("&New Category"), &CategoryTree::tbtnNewCatClick));
    menu->addAction(
        make(menu, "mnuCatRename", QStringLiteral("&Rename Category"), &CategoryTree::pmnuRenameClick));
    menu->addAction(
        make(menu, "mnuCatDelete", QStringLiteral("&Delete Category"), &CategoryTree::tbtnDelCatClick));

    m_popup->addAction(
        make(m_popup, "pmnuNewCat", QStringLiteral("&New Category"), &CategoryTree::tbtnNewCatClick));
    m_popup->addAction(
        make(m_popup, "pmnuRename", QStringLiteral("&Rename"), &CategoryTree::pmnuRenameClick));
    m_popup->addAction(
        make(m_popup, "pmnuDelete", QStringLiteral("&Delete Category"), &CategoryTree::tbtnDelCatClick));

    QAction* move = make(hotKeyMenu, "mnuHKMoveCat", QStringLiteral("Mo&ve to Category..."),
                         &CategoryTree::mnuHKMoveCatClick);
    move->setVisible(bool(m_chooser)); // the main window gives the picker
    hotKeyMenu->addAction(move);
    updateCommands();
}

void CategoryTree::applySettings() {
    const ConfigRec& config = m_main.config();
    if (auto* splitter = qobject_cast<QSplitter*>(m_pane->parentWidget())) {
        const int total = std::max(splitter->width(), config.CategoriesWidth + 100);
        splitter->setSizes(
            {std::max(config.CategoriesWidth, m_pane->minimumWidth()), total - config.CategoriesWidth});
    }
    showAsSettingsSay();
}

void CategoryTree::showAsSettingsSay() {
    const bool show = m_main.config().ShowCategories;
    // The pane hides with the explorer's splitter while a view is docked; the menu hides with the view.
    m_pane->setVisible(show);
    for (const char* name : {"tbtnNewCat", "tbtnDelCat"})
        if (QAction* a = action(name))
            a->setVisible(show);
    if (auto* menu = m_main.findChild<QMenu*>(QStringLiteral("mnuCat")))
        menu->menuAction()->setVisible(show && !m_main.views().current());
}

void CategoryTree::saveSettings() {
    if (m_shownWidth > 0)
        m_main.config().CategoriesWidth = m_shownWidth;
}

bool CategoryTree::eventFilter(QObject* watched, QEvent* event) {
    // The width the user gave the pane; a hidden pane keeps what it had.
    if (watched == m_pane && event->type() == QEvent::Resize && m_pane->isVisible())
        m_shownWidth = m_pane->width();
    return QObject::eventFilter(watched, event);
}

bool CategoryTree::readOnly() const {
    return m_main.browseMode();
}

std::int32_t CategoryTree::selectedId() const {
    return categoryIdOf(m_tree->currentItem());
}

void CategoryTree::updateCommands() {
    const bool category = selectedId() > 0 && !readOnly();
    for (const char* name : {"tbtnDelCat", "mnuCatDelete", "mnuCatRename"})
        if (QAction* a = action(name))
            a->setEnabled(category);
    for (const char* name : {"tbtnNewCat", "mnuCatNew", "pmnuNewCat"})
        if (QAction* a = action(name))
            a->setEnabled(!readOnly());
    m_tree->setEditTriggers(readOnly()
                                ? QAbstractItemView::NoEditTriggers
                                : QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed);
}

void CategoryTree::FillCategoryTree() {
    MacroFile& file = m_main.macroFile();
    file.RepairCategories();
    {
        const QScopedValueRollback<bool> filling(m_filling, true);
        QTreeWidgetItem* root =
            vx::FillCategoryTree(*m_tree, file.categories(), categoryFolderIcon(*m_main.style()));
        for (QTreeWidgetItemIterator it(m_tree); *it; ++it)
            if (categoryIdOf(*it) > 0)
                (*it)->setFlags((*it)->flags() | Qt::ItemIsEditable | Qt::ItemIsDragEnabled);
        m_tree->expandAll();
        QTreeWidgetItem* last = findCategoryNode(*m_tree, m_main.config().LastCategory);
        if (!last) {
            m_main.config().LastCategory = kAllCategories;
            last = root;
        }
        m_tree->setCurrentItem(last);
    }
    fitToNames();
    tvwCatsChange();
}

void CategoryTree::fitToNames() {
    // Once, while the user has never sized the pane: as wide as the names it shows first.
    auto* splitter = qobject_cast<QSplitter*>(m_pane->parentWidget());
    if (m_fitted || !splitter || m_main.config().CategoriesWidth != ConfigRec{}.CategoriesWidth)
        return;
    const QList<int> sizes = splitter->sizes();
    const QAbstractItemView& view = *m_tree; // where the hint is public
    const int names = view.sizeHintForColumn(0) + 2 * m_tree->frameWidth();
    const int total = sizes.value(0) + sizes.value(1);
    if (sizes.size() != 2 || !splitter->isVisible() || names <= sizes[0] || total <= names)
        return;
    m_fitted = true;
    splitter->setSizes({names, total - names});
}

void CategoryTree::tvwCatsChange() {
    if (m_tree->currentItem())
        m_main.config().LastCategory = selectedId();
    m_main.FillList();
    updateCommands();
}

void CategoryTree::selectNode(QTreeWidgetItem* node) {
    m_tree->scrollToItem(node);
    m_tree->setCurrentItem(node); // the change refills the list
}

void CategoryTree::tbtnNewCatClick() {
    if (readOnly())
        return;
    MacroFile& file = m_main.macroFile();
    if (file.categories().size() >= static_cast<std::size_t>(kMaxCategories))
        return;
    QTreeWidgetItem* parent = m_tree->currentItem();
    if (!parent || categoryIdOf(parent) == kUnassigned)
        parent = m_tree->topLevelItem(0);
    if (!parent)
        return;
    if (m_main.FileInUse())
        return;
    CategoryRec category{};
    category.Name = std::string_view("New Category");
    category.ParentId = categoryIdOf(parent);
    const int id = file.AddCategory(category);
    m_main.ReleaseSyncFile(id > 0 ? 1 : 0);
    if (id <= 0)
        return;
    auto* node = new CategoryNode(id, QStringLiteral("New Category"));
    node->setIcon(0, parent->icon(0));
    node->setFlags(node->flags() | Qt::ItemIsEditable | Qt::ItemIsDragEnabled);
    parent->addChild(node);
    parent->setExpanded(true);
    selectNode(node);
    m_tree->editItem(node, 0);
}

void CategoryTree::pmnuRenameClick() {
    QTreeWidgetItem* node = m_tree->currentItem();
    if (node && categoryIdOf(node) > 0 && !readOnly())
        m_tree->editItem(node, 0);
}

void CategoryTree::tvwCatsEdited(std::int32_t id, const QString& typed) {
    QTreeWidgetItem* node = findCategoryNode(*m_tree, id);
    if (!node || id < 1 || readOnly())
        return;
    MacroFile& file = m_main.macroFile();
    const WindowHandle owner = m_main.mainWindow();
    if (file.FindCategory(id) < 0) {
        ShowMessageBox(owner, "This message should not be seen.", "Vexaro Error", mb::Ok | mb::IconError);
        return;
    }
    QString name = typed;
    // A blank name would leave a node nobody can read or click: the edit is taken back.
    if (name.trimmed().isEmpty() || name == node->text(0))
        return;
    if (name.size() > kMaxCategoryName) {
        const QString cut = name.left(kMaxCategoryName);
        ShowMessageBox(owner,
                       "The category, \"" + name.toStdString() + "\", has more than " +
                           std::to_string(kMaxCategoryName) + " characters.\r\nIt will be truncated to \"" +
                           cut.toStdString() + "\".",
                       "Category Too Long", mb::Ok | mb::IconInformation);
        name = cut;
    }
    if (QTreeWidgetItem* parent = node->parent()) {
        for (int i = 0; i < parent->childCount(); ++i) {
            const QTreeWidgetItem* sibling = parent->child(i);
            if (sibling != node && sibling->text(0) == name) {
                ShowMessageBox(owner, "You already have a node with that name.", "Rename Error",
                               mb::Ok | mb::IconError);
                return;
            }
        }
    }
    if (m_main.FileInUse())
        return;
    const bool renamed = file.renameCategory(id, toCp1252(name));
    m_main.ReleaseSyncFile(renamed ? 1 : 0);
    if (!renamed)
        return;
    node->setText(0, name);
    m_tree->sortItems(0, Qt::AscendingOrder);
    m_main.config().LastCategory = id;
    if (m_tree->currentItem() == node)
        tvwCatsChange();
    else
        selectNode(node);
}

void CategoryTree::tbtnDelCatClick() {
    QTreeWidgetItem* node = m_tree->currentItem();
    if (!node || categoryIdOf(node) < 1 || readOnly())
        return;
    if (ShowMessageBox(
            m_main.mainWindow(),
            "Are you sure you want to delete this category and the categories beneath it?\r\nNote: "
            "Your hotkeys will NOT be deleted.",
            "Confirm Delete", mb::YesNo | mb::IconQuestion) != IDYES)
        return;
    // The node and everything beneath it, children before their parents.
    std::vector<std::int32_t> ids;
    const std::function<void(QTreeWidgetItem*)> collect = [&](QTreeWidgetItem* item) {
        for (int i = 0; i < item->childCount(); ++i)
            collect(item->child(i));
        ids.push_back(categoryIdOf(item));
    };
    collect(node);
    if (m_main.FileInUse())
        return;
    const bool deleted = m_main.macroFile().deleteCategories(ids);
    m_main.ReleaseSyncFile(deleted ? 1 : 0);
    FillCategoryTree();
}

void CategoryTree::tvwCatsMouseDown(const QPoint& pos) {
    if (QTreeWidgetItem* node = m_tree->itemAt(pos); node && node != m_tree->currentItem())
        selectNode(node);
    const bool category = selectedId() > 0 && !readOnly();
    action("pmnuRename")->setEnabled(category);
    action("pmnuDelete")->setEnabled(category);
    action("pmnuNewCat")->setEnabled(!readOnly());
    m_popup->popup(m_tree->viewport()->mapToGlobal(pos));
}

bool CategoryTree::tvwCatsDragOver(const QMimeData& data, const QTreeWidgetItem* target) const {
    if (!target || readOnly())
        return false;
    const std::int32_t targetId = categoryIdOf(target);
    if (data.hasFormat(QString::fromLatin1(kMacroRowsMimeType)))
        return targetId != kAllCategories;
    if (!data.hasFormat(QString::fromLatin1(kCategoryMimeType)))
        return false;
    bool ok = false;
    const std::int32_t dragged = data.data(QString::fromLatin1(kCategoryMimeType)).toInt(&ok);
    if (!ok || dragged < 1 || targetId == kUnassigned || targetId == dragged)
        return false;
    QTreeWidgetItem* draggedNode = findCategoryNode(*m_tree, dragged);
    return draggedNode && !isAncestorOrSelf(draggedNode, target);
}

void CategoryTree::tvwCatsDragDrop(const QMimeData& data, const QTreeWidgetItem* target) {
    if (!tvwCatsDragOver(data, target))
        return;
    const std::int32_t targetId = categoryIdOf(target);
    if (data.hasFormat(QString::fromLatin1(kMacroRowsMimeType))) {
        moveRowsToCategory(m_main.selectedRows(), targetId);
        return;
    }
    const std::int32_t dragged = data.data(QString::fromLatin1(kCategoryMimeType)).toInt();
    CategoryRec category{};
    if (m_main.macroFile().FindCategory(dragged, &category) < 0 || category.ParentId == targetId)
        return; // already there
    if (m_main.FileInUse())
        return;
    const bool moved = m_main.macroFile().SetCategoryParent(dragged, targetId);
    m_main.ReleaseSyncFile(moved ? 1 : 0);
    FillCategoryTree();
}

void CategoryTree::setCategoryChooser(CategoryChooser chooser) {
    m_chooser = std::move(chooser);
    if (QAction* move = action("mnuHKMoveCat"))
        move->setVisible(bool(m_chooser));
}

void CategoryTree::mnuHKMoveCatClick() {
    const std::vector<int> rows = m_main.selectedRows();
    if (rows.empty() || readOnly() || !m_chooser)
        return;
    if (const std::optional<std::int32_t> id = m_chooser(&m_main))
        moveRowsToCategory(rows, *id);
}

void CategoryTree::moveRowsToCategory(const std::vector<int>& rows, std::int32_t id) {
    if (readOnly() || id < kUnassigned)
        return;
    std::vector<int> rowSlots;
    for (const int row : rows)
        if (const int slot = m_main.slotOfRow(row); slot >= 1 && m_main.share().Category[slot] != id)
            rowSlots.push_back(slot);
    if (rowSlots.empty())
        return;
    if (m_main.FileInUse())
        return;
    const bool moved = m_main.macroFile().setMacroCategories(rowSlots, id);
    m_main.ReleaseSyncFile(moved ? 1 : 0);
    m_main.FillList();
}

} // namespace vx
