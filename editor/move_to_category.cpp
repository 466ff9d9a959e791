#include "editor/move_to_category.h"

#include "editor/category_nodes.h"
#include "ui_move_to_category.h"

#include <QPushButton>

namespace vx {

TfrmMoveToCat::TfrmMoveToCat(const std::vector<CategoryRec>& categories, QWidget* owner)
    : QDialog(owner), m_ui(std::make_unique<Ui::TfrmMoveToCat>()) {
    m_ui->setupUi(this);
    QTreeWidget& tree = *m_ui->tvwCategories;
    tree.setSortingEnabled(true);
    tree.sortByColumn(0, Qt::AscendingOrder);
    FillCategoryTree(tree, categories, categoryFolderIcon(*style()));
    tree.expandAll();
    connect(&tree, &QTreeWidget::currentItemChanged, this, &TfrmMoveToCat::tvwCategoriesChange);
    connect(&tree, &QTreeWidget::itemDoubleClicked, this, [this] {
        if (m_ui->btnOK->isEnabled())
            btnOKClick();
    });
    connect(m_ui->btnOK, &QPushButton::clicked, this, &TfrmMoveToCat::btnOKClick);
    connect(m_ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    tvwCategoriesChange();
}

TfrmMoveToCat::~TfrmMoveToCat() = default;

// The root stands for every category and cannot be chosen.
void TfrmMoveToCat::tvwCategoriesChange() {
    const QTreeWidgetItem* node = m_ui->tvwCategories->currentItem();
    m_ui->btnOK->setEnabled(node && categoryIdOf(node) != kAllCategories);
}

void TfrmMoveToCat::btnOKClick() {
    ChosenCategory = categoryIdOf(m_ui->tvwCategories->currentItem());
    accept();
}

} // namespace vx
