#pragma once
// The load-text command's dialog: a text file played as macro text.

#include "editor/command_dialog.h"

#include <memory>

namespace Ui {
class TDoTextInsert;
}

namespace vx {

extern bool DoTextInsertOpen;

class TDoTextInsert : public CommandDialog {
    Q_OBJECT

public:
    explicit TDoTextInsert(QWidget* parent = nullptr);
    ~TDoTextInsert() override;

protected:
    TagResult buildResult() override;
    QWidget* fieldWidget(TagField field) override;
    bool confirm(const TagResult& result) override;

private:
    void btnBrowseClick();

    std::unique_ptr<Ui::TDoTextInsert> m_ui;
};

} // namespace vx
