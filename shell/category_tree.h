#pragma once
// The category pane of the main window: the tree of the current file's categories (tvwCats), whose
// selection filters the macro list, with creating, renaming and deleting categories, moving a category
// under another by dragging it, and filing macros under a category by dragging list rows onto it or
// through "Move to Category...". Every change goes through the main window's claim on the file
// (FileInUse / ReleaseSyncFile) and the macro file's crash-safe writes; the browse modes change nothing.

#include "store/macro_record.h"

#include <QObject>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class QAction;
class QMenu;
class QMenuBar;
class QMimeData;
class QPoint;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace vx {

class TMainWin;

// The drag of a category node carries its id under this type; rows dragged from the macro list carry
// kMacroRowsMimeType (shell/macro_list.h).
inline constexpr char kCategoryMimeType[] = "application/x-vexaro-category";

class CategoryTree : public QObject {
    Q_OBJECT

public:
    // Creates the pane (pnlCats holding tvwCats) as a child of `parent`.
    CategoryTree(TMainWin& main, QWidget* parent);

    QWidget* pane() const { return m_pane; }
    QTreeWidget* tree() const { return m_tree; }
    // The tool buttons New and Delete Category on the bar, the Category menu on the menu bar (before
    // `before`) and "Move to Category..." in the HotKey menu.
    void addCommands(QToolBar* bar, QMenuBar* menuBar, QAction* before, QMenu* hotKeyMenu);

    // Rebuilds the tree from the file's table (repaired first) and selects the node of "Last Category",
    // or the root with "Last Category" -1 when that category is gone; the list follows.
    void FillCategoryTree();

    // The selection changed: "Last Category" and the list follow it.
    void tvwCatsChange();
    // A new category under the selected one, named by the user in place.
    void tbtnNewCatClick();
    // The end of a label edit of node `id` with the text typed.
    void tvwCatsEdited(std::int32_t id, const QString& text);
    void pmnuRenameClick();
    // Deletes the selected category and those beneath it, after the user agreed; their macros become
    // unassigned.
    void tbtnDelCatClick();
    // Right button at a point of the tree's viewport: the node there is selected and the menu pops up.
    void tvwCatsMouseDown(const QPoint& pos);

    // Whether a drag carrying `data` may drop onto `target`.
    bool tvwCatsDragOver(const QMimeData& data, const QTreeWidgetItem* target) const;
    // Drops it there: a category moves under the target, macro rows are filed under it.
    void tvwCatsDragDrop(const QMimeData& data, const QTreeWidgetItem* target);

    // "Move to Category...": the selected rows' macros under the category the user picks.
    void mnuHKMoveCatClick();
    // The picker that command opens: the id picked, nothing when cancelled. Until one is set, the
    // command is not offered.
    using CategoryChooser = std::function<std::optional<std::int32_t>(QWidget* owner)>;
    void setCategoryChooser(CategoryChooser chooser);
    // Files the macros of the rows (counted from 0) under a category; the list follows.
    void moveRowsToCategory(const std::vector<int>& rows, std::int32_t id);

    // Enables the commands for the selected node and the browse modes.
    void updateCommands();
    // The pane's width and whether the pane and its commands show, from the settings.
    void applySettings();
    // Only whether they show: the pane keeps the width the user gave it.
    void showAsSettingsSay();
    // The pane's width into the settings.
    void saveSettings();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::int32_t selectedId() const;
    void selectNode(QTreeWidgetItem* node);
    bool readOnly() const;
    QAction* action(const char* name) const;
    // A pane the user has never sized widens to its names the first time they show.
    void fitToNames();

    TMainWin& m_main;
    QWidget* m_pane = nullptr;
    QTreeWidget* m_tree = nullptr;
    QMenu* m_popup = nullptr;
    CategoryChooser m_chooser;
    bool m_filling = false;
    int m_shownWidth = 0;
    bool m_fitted = false; // the pane was made as wide as the names at the first start
};

} // namespace vx
