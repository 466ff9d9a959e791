#include "scheduler/ui/schedule_dialog.h"

#include "ui_schedule_dialog.h"

#include <cmath>

namespace vx {

bool ScheduleDialogOpen = false;

namespace {

// The client height the dialog was laid out for.
constexpr double kDesignedClientHeight = 367.0;

} // namespace

TDoSchedule::TDoSchedule(MacroRecord& currentMacro, QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::TDoSchedule>()) {
    m_ui->setupUi(this);
    Scale = height() / kDesignedClientHeight;
    m_ui->frmeSched->setCurrentMacro(&currentMacro);
    // The buttons sit just below the frame and the dialog ends just below them, whatever the frame's
    // height for the chosen kind.
    const int gap = static_cast<int>(std::lround(3 * Scale));
    m_ui->dialogLayout->setSpacing(gap);
    const QMargins m = m_ui->dialogLayout->contentsMargins();
    m_ui->dialogLayout->setContentsMargins(m.left(), m.top(), m.right(), gap);
    m_ui->dialogLayout->setSizeConstraint(QLayout::SetFixedSize);
    connect(m_ui->btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_ui->btnHelp, &QPushButton::clicked, this, &TDoSchedule::btnHelpClick);
}

TDoSchedule::~TDoSchedule() {
    ScheduleDialogOpen = false;
}

TfrmeSchedule& TDoSchedule::frame() {
    return *m_ui->frmeSched;
}

void TDoSchedule::showEvent(QShowEvent* event) {
    ScheduleDialogOpen = true;
    m_ui->frmeSched->setScale(Scale);
    m_ui->frmeSched->LoadSchedule();
    QDialog::showEvent(event);
}

void TDoSchedule::done(int result) {
    if (result != QDialog::Rejected) {
        if (!m_ui->frmeSched->CheckSchedule())
            return; // stays open
        m_ui->frmeSched->SaveSchedule();
    }
    QDialog::done(result);
    ScheduleDialogOpen = false;
}

void TDoSchedule::btnHelpClick() {
    const std::string_view topic = m_ui->frmeSched->helpTopic();
    if (!topic.empty() && ShowHelpTopic)
        ShowHelpTopic(topic);
}

} // namespace vx
