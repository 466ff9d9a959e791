#pragma once
// The Wait command's dialog: wait for a window to come or lose the focus, for the typed keys to be
// read, for a time, for a web page, or for a key, with an optional longest wait.

#include "editor/command_dialog.h"
#include "editor/date_wait_tag_writers.h"

#include <memory>

namespace Ui {
class TfrmWait;
}

namespace vx {

extern bool FrmWaitOpen;

class TfrmWait : public CommandDialog {
    Q_OBJECT

public:
    explicit TfrmWait(QWidget* parent = nullptr);
    ~TfrmWait() override;

protected:
    TagResult buildResult() override;
    QWidget* fieldWidget(TagField field) override;

private:
    WaitChoice choice() const;
    void ChoiceClick();
    void MaximumClick();

    std::unique_ptr<Ui::TfrmWait> m_ui;
};

} // namespace vx
