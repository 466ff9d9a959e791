#pragma once
// The picker of the category that the selected macros move to: the macro file's category tree, in which
// any node but the root "All Categories" can be chosen.

#include "appkit/open_windows.h"
#include "store/macro_record.h"

#include <QDialog>

#include <cstdint>
#include <memory>
#include <vector>

namespace Ui {
class TfrmMoveToCat;
}

namespace vx {

class TfrmMoveToCat : public QDialog {
    Q_OBJECT

public:
    TfrmMoveToCat(const std::vector<CategoryRec>& categories, QWidget* owner = nullptr);
    ~TfrmMoveToCat() override;

    // The id of the chosen node, read after OK (0 for "*Unassigned*").
    std::int32_t ChosenCategory = 0;

private:
    void tvwCategoriesChange();
    void btnOKClick();

    std::unique_ptr<Ui::TfrmMoveToCat> m_ui;
    OpenWindowFlag m_open{this};
};

} // namespace vx
