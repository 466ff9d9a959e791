#include "editor/copy_or_move.h"

#include "editor/hot_key_choice.h"
#include "scheduler/ui/schedule_frame.h"
#include "store/help_topic.h"
#include "store/message_box.h"
#include "ui_copy_or_move.h"

namespace vx {

bool CopyMoveDialogOpen = false;

namespace {
constexpr int kDesignHeight = 361;
constexpr int kTextTop = 1;
} // namespace

TCopyOrMove::TCopyOrMove(HookShare& share, ConfigRec& config, MacroRecord& current, PickerHost& host,
                         QWidget* parent)
    : HotKeyPicker(share, config, current, host, parent), m_ui(std::make_unique<Ui::TCopyOrMove>()) {
    m_ui->setupUi(this);
    bindControls({m_ui->KeyList, m_ui->HotKeyEntry, m_ui->TimedMacro, m_ui->pnlHotKey, m_ui->frmeSched},
                 kDesignHeight, kTextTop);
    connect(m_ui->TimedMacro, &QCheckBox::toggled, this, &TCopyOrMove::TimedMacroClick);
    connect(m_ui->OkButton, &QPushButton::clicked, this, &TCopyOrMove::OkButtonClick);
    connect(m_ui->CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_ui->btnHelp, &QPushButton::clicked, this,
            [this] { ShowHelpTopic(MoveMode ? "move_hotkey" : "copy_hotkey"); });
}

TCopyOrMove::~TCopyOrMove() = default;

void TCopyOrMove::showEvent(QShowEvent* event) {
    ListFill();
    m_ui->HotKeyEntry->setFocus();
    GlobalKeyUsed = globalKeysUsed(m_share, false);
    m_ui->frmeSched->LoadSchedule();
    m_ui->TimedMacro->setChecked(m_current.HotKey == kTimedMacroCode);
    QDialog::showEvent(event);
}

void TCopyOrMove::TimedMacroClick() {
    const bool timed = m_ui->TimedMacro->isChecked();
    if (timed) {
        m_ui->HotKeyEntry->clear();
        m_ui->KeyList->clearSelection();
    }
    showPanels(timed);
    fitToPanel(timed ? static_cast<QWidget*>(m_ui->frmeSched) : m_ui->pnlHotKey);
}

void TCopyOrMove::OkButtonClick() {
    if (m_ui->TimedMacro->isChecked()) {
        m_ui->frmeSched->SaveSchedule();
        m_current.HotKey = kTimedMacroCode;
    } else {
        const int code = selectedCode();
        if (code < 0) {
            ShowMessageBox(0, "No hotkey selected.  Please select one.", "Error", mb::Ok);
            return;
        }
        if (!confirmReserved(code, "\n\r"))
            return;
        if (globalConflict(m_current.Scope, GlobalKeyUsed[static_cast<std::size_t>(code)])) {
            ShowMessageBox(0, globalConflictText(MoveMode), "Error", mb::Ok);
            m_ui->HotKeyEntry->setFocus(); // ready for another key
            return;
        }
        m_current.HotKey = static_cast<std::uint16_t>(code);
    }
    if (!MoveMode)
        m_share.MacroCount = m_share.MacroCount + 1;
    Accepted = true;
    accept();
}

} // namespace vx
