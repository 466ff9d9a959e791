#include "editor/do_remark.h"

#include "editor/box_validators.h"
#include "ui_do_remark.h"

namespace vx {

bool DoRemarkOpen = false;

TDoRemark::TDoRemark(QWidget* parent)
    : CommandDialog(parent, &DoRemarkOpen, "remarks"), m_ui(std::make_unique<Ui::TDoRemark>()) {
    m_ui->setupUi(this);
    connectButtons();
    acceptCp1252Only(m_ui->edtComment);
}

TDoRemark::~TDoRemark() = default;

TagResult TDoRemark::buildResult() {
    return writeRemark(boxText(m_ui->edtComment));
}

QWidget* TDoRemark::fieldWidget(TagField) {
    return m_ui->edtComment;
}

} // namespace vx
