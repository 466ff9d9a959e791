#include "editor/do_sound.h"

#include "editor/box_validators.h"
#include "editor/program_tag_writers.h"
#include "platform/sound.h"
#include "store/text_format.h"
#include "ui_do_sound.h"

namespace vx {

bool DoSoundOpen = false;

TDoSound::TDoSound(QWidget* parent)
    : CommandDialog(parent, &DoSoundOpen, "sound"), m_ui(std::make_unique<Ui::TDoSound>()) {
    m_ui->setupUi(this);
    connectButtons();
    acceptCp1252Only(m_ui->edtFile);
    connect(m_ui->rbtnBeep, &QRadioButton::toggled, this, &TDoSound::ChoiceClick);
    connect(m_ui->rbtnWave, &QRadioButton::toggled, this, &TDoSound::ChoiceClick);
    connect(m_ui->btnBrowse, &QPushButton::clicked, this, &TDoSound::btnBrowseClick);
    connect(m_ui->btnTest, &QPushButton::clicked, this, &TDoSound::btnTestClick);
    ChoiceClick();
}

TDoSound::~TDoSound() = default;

void TDoSound::ChoiceClick() {
    const bool wave = m_ui->rbtnWave->isChecked();
    for (QWidget* w :
         std::initializer_list<QWidget*>{m_ui->edtFile, m_ui->btnBrowse, m_ui->cbxWait, m_ui->btnTest})
        w->setEnabled(wave);
}

void TDoSound::btnBrowseClick() {
    if (browseInto(m_ui->edtFile, "Select Sound File", "Sound Files (*.wav)|*.wav|All Files (*.*)|*.*",
                   "WAV"))
        m_ui->rbtnWave->setChecked(true);
}

void TDoSound::btnTestClick() {
    const std::string file = TrimBlanks(boxText(m_ui->edtFile));
    const std::string folder = currentProgramSearch().currentFolder;
    if (!isExistingFile(file, folder)) {
        showError(MissingWaveText, m_ui->edtFile);
        return;
    }
    platform::sound().playWave(absoluteName(file, folder), false);
}

TagResult TDoSound::buildResult() {
    return writeSound(m_ui->rbtnWave->isChecked() ? SoundChoice::Wave : SoundChoice::Beep,
                      boxText(m_ui->edtFile), m_ui->cbxWait->isChecked(),
                      currentProgramSearch().currentFolder);
}

QWidget* TDoSound::fieldWidget(TagField) {
    return m_ui->edtFile;
}

} // namespace vx
