#include "editor/do_swap.h"

#include "editor/box_validators.h"
#include "editor/program_tag_writers.h"
#include "store/file_dialog.h"
#include "ui_do_swap.h"

namespace vx {

bool DoSwapOpen = false;

TDoSwap::TDoSwap(QWidget* parent)
    : CommandDialog(parent, &DoSwapOpen, "swap_file"), m_ui(std::make_unique<Ui::TDoSwap>()) {
    m_ui->setupUi(this);
    connectButtons();
    acceptCp1252Only(m_ui->edtFile);
    connect(m_ui->btnBrowse, &QPushButton::clicked, this, &TDoSwap::btnBrowseClick);
}

TDoSwap::~TDoSwap() = default;

void TDoSwap::btnBrowseClick() {
    browseInto(m_ui->edtFile, "Vexaro Macro Files", kMacroOrOlderFileFilter, "VX2");
}

TagResult TDoSwap::buildResult() {
    return writeSwap(boxText(m_ui->edtFile), currentProgramSearch().currentFolder);
}

QWidget* TDoSwap::fieldWidget(TagField) {
    return m_ui->edtFile;
}

} // namespace vx
