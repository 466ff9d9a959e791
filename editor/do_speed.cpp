#include "editor/do_speed.h"

#include "editor/box_validators.h"
#include "ui_do_speed.h"

namespace vx {

bool DoSpeedOpen = false;

TDoSpeed::TDoSpeed(QWidget* parent)
    : CommandDialog(parent, &DoSpeedOpen, "speed"), m_ui(std::make_unique<Ui::TDoSpeed>()) {
    m_ui->setupUi(this);
    connectButtons();
    acceptDigitsOnly(m_ui->edtSpeed);
}

TDoSpeed::~TDoSpeed() = default;

TagResult TDoSpeed::buildResult() {
    return writeSpeed(boxText(m_ui->edtSpeed));
}

QWidget* TDoSpeed::fieldWidget(TagField) {
    return m_ui->edtSpeed;
}

} // namespace vx
