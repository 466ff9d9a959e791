#include "editor/do_key_up_down.h"

#include "ui_do_key_up_down.h"

namespace vx {

bool DoKeyUpDownOpen = false;

TDoKeyUpDown::TDoKeyUpDown(QWidget* parent)
    : CommandDialog(parent, &DoKeyUpDownOpen, "keys_up_or_down"), m_ui(std::make_unique<Ui::TDoKeyUpDown>()) {
    m_ui->setupUi(this);
    connectButtons();
}

TDoKeyUpDown::~TDoKeyUpDown() = default;

void TDoKeyUpDown::showEvent(QShowEvent* event) {
    CommandDialog::showEvent(event);
    if (FocusFirst)
        m_ui->rbtnCtrlDown->setFocus(Qt::OtherFocusReason);
}

TagResult TDoKeyUpDown::buildResult() {
    const QRadioButton* options[] = {m_ui->rbtnCtrlDown, m_ui->rbtnCtrlUp,    m_ui->rbtnAltDown,
                                     m_ui->rbtnAltUp,    m_ui->rbtnShiftDown, m_ui->rbtnShiftUp,
                                     m_ui->rbtnWinDown,  m_ui->rbtnWinUp};
    for (std::size_t i = 0; i < std::size(options); ++i)
        if (options[i]->isChecked())
            return TagResult::accept(std::string(KeyUpDownTags[i]));
    return {}; // nothing chosen: OK closes with an empty result
}

} // namespace vx
