#include "editor/do_active.h"

#include "editor/box_validators.h"
#include "ui_do_active.h"

namespace vx {

bool DoActiveOpen = false;

TDoActive::TDoActive(QWidget* parent)
    : CommandDialog(parent, &DoActiveOpen, "activate_launch_program"), Search(currentProgramSearch()),
      m_ui(std::make_unique<Ui::TDoActive>()) {
    m_ui->setupUi(this);
    connectButtons();
    for (QLineEdit* box : {m_ui->edtTitle, m_ui->edtProgram, m_ui->edtParameters, m_ui->edtFolder})
        acceptCp1252Only(box);
    acceptDigitsOnly(m_ui->edtDelay);
    for (QRadioButton* option : {m_ui->rbtnActivateOnly, m_ui->rbtnLaunchOnly, m_ui->rbtnActivateOrLaunch,
                                 m_ui->rbtnLaunchAndActivate})
        connect(option, &QRadioButton::toggled, this, &TDoActive::ChoiceClick);
    connect(m_ui->btnBrowse, &QPushButton::clicked, this, &TDoActive::btnBrowseClick);
    ChoiceClick();
    m_ui->edtTitle->setFocus();
}

TDoActive::~TDoActive() = default;

ActivateChoice TDoActive::choice() const {
    if (m_ui->rbtnActivateOnly->isChecked())
        return ActivateChoice::ActivateOnly;
    if (m_ui->rbtnLaunchOnly->isChecked())
        return ActivateChoice::LaunchOnly;
    if (m_ui->rbtnLaunchAndActivate->isChecked())
        return ActivateChoice::LaunchAndActivate;
    return ActivateChoice::ActivateOrLaunch;
}

void TDoActive::ChoiceClick() {
    const ActivateChoice c = choice();
    m_ui->edtTitle->setEnabled(c != ActivateChoice::LaunchOnly);
    const bool launches = c != ActivateChoice::ActivateOnly;
    for (QWidget* w : std::initializer_list<QWidget*>{m_ui->edtProgram, m_ui->edtParameters, m_ui->edtFolder,
                                                      m_ui->edtDelay, m_ui->btnBrowse})
        w->setEnabled(launches);
}

void TDoActive::btnBrowseClick() {
    browseInto(m_ui->edtProgram, {},
               "Executable (*.exe, *.com, *.bat, *.lnk, *.pif)|*.exe;*.com;*.bat;*.lnk;*.pif|Help Files "
               "(*.hlp)|*.hlp|All Files (*.*)|*.*",
               "EXE");
}

TagResult TDoActive::buildResult() {
    ActivateValues values;
    values.choice = choice();
    values.title = boxText(m_ui->edtTitle);
    values.program = boxText(m_ui->edtProgram);
    values.parameters = boxText(m_ui->edtParameters);
    values.folder = boxText(m_ui->edtFolder);
    values.delay = boxText(m_ui->edtDelay);
    return writeActivate(values, Search);
}

QWidget* TDoActive::fieldWidget(TagField field) {
    switch (field) {
    case TagField::Title:
        return m_ui->edtTitle;
    case TagField::Program:
        return m_ui->edtProgram;
    case TagField::Parameters:
        return m_ui->edtParameters;
    case TagField::Folder:
        return m_ui->edtFolder;
    case TagField::Delay:
        return m_ui->edtDelay;
    default:
        return nullptr;
    }
}

} // namespace vx
