#include "editor/options_form.h"

#include "editor/command_dialog.h"
#include "platform/registry.h"
#include "platform/sound.h"
#include "store/file_dialog.h"
#include "store/guide.h"
#include "store/help_topic.h"
#include "store/message_box.h"
#include "store/settings.h"
#include "store/startup_entry.h"
#include "store/write_probes.h"
#include "ui_options_form.h"

#include <QApplication>
#include <QFile>

#include <limits>

namespace vx {

namespace {

constexpr const char* kPageTopics[] = {"activation", "appearance", "dialogs", "miscellaneous",
                                       "network",    "scheduler",  "startup"};

QString numberText(std::int64_t value) {
    return QString::number(value);
}

// A path of the settings as the file system spells it, and back.
QString pathText(const std::string& path) {
    return QFile::decodeName(QByteArray::fromStdString(path));
}
std::string pathOf(const QString& text) {
    return QFile::encodeName(text).toStdString();
}

} // namespace

std::uint32_t leadingNumber(std::string_view text, std::uint32_t maximum) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    std::uint64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + static_cast<std::uint64_t>(text[i] - '0');
        if (value >= maximum)
            return maximum; // more digits can only make it larger
    }
    return static_cast<std::uint32_t>(value);
}

TfrmOptions::TfrmOptions(ConfigRec& config, std::function<void()> applied, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmProgramOptions>()), m_config(config),
      m_applied(std::move(applied)) {
    ui->setupUi(this);
    setFixedSize(size());
    // A field that cannot be changed shows it by its ground.
    for (QLineEdit* field : {ui->edtTextDelay, ui->edtSyncMin, ui->edtWAVFile, ui->edtCheckTime}) {
        QPalette palette = field->palette();
        palette.setColor(QPalette::Disabled, QPalette::Base,
                         palette.color(QPalette::Active, QPalette::Button));
        field->setPalette(palette);
    }
    connect(ui->lbxOptions, &QListWidget::currentRowChanged, this, &TfrmOptions::lbxOptionsClick);
    connect(ui->btnOK, &QPushButton::clicked, this, &TfrmOptions::btnOKClick);
    connect(ui->btnApply, &QPushButton::clicked, this, &TfrmOptions::btnApplyClick);
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->btnDefs, &QPushButton::clicked, this, &TfrmOptions::btnDefsClick);
    connect(ui->btnHelp, &QPushButton::clicked, this, &TfrmOptions::btnHelpClick);
    connect(ui->cmbxBreak, &QComboBox::activated, this, &TfrmOptions::cmbxBreakChange);
    connect(ui->cmbxPause, &QComboBox::activated, this, &TfrmOptions::cmbxBreakChange);
    connect(ui->cbxSysTray, &QCheckBox::toggled, this, &TfrmOptions::cbxSysTrayClick);
    connect(ui->rbtnNone, &QRadioButton::toggled, this, &TfrmOptions::rbtnNoneClick);
    connect(ui->rbtnWaveFile, &QRadioButton::toggled, this, &TfrmOptions::rbtnNoneClick);
    connect(ui->cbxFileLock, &QCheckBox::toggled, this, &TfrmOptions::cbxFileLockClick);
    connect(ui->cbxAutoUpdate, &QCheckBox::toggled, this, &TfrmOptions::cbxFileLockClick);
    connect(ui->cbxTextDelay, &QCheckBox::toggled, this, &TfrmOptions::cbxTextDelayClick);
    connect(ui->btnBrowse, &QPushButton::clicked, this, &TfrmOptions::btnBrowseClick);
    connect(ui->btnTest, &QPushButton::clicked, this, &TfrmOptions::btnTestClick);
    for (QRadioButton* key : ui->grpProgHotKey->findChildren<QRadioButton*>())
        connect(key, &QRadioButton::toggled, this, &TfrmOptions::startupBoxesRule);
    connect(ui->cbxQStart, &QCheckBox::toggled, this, &TfrmOptions::startupBoxesRule);
    connect(ui->cbxShowEditor, &QCheckBox::toggled, this, &TfrmOptions::startupBoxesRule);
    FormCreate();
}

TfrmOptions::~TfrmOptions() {
    // Its widgets go after this window's part: none of their signals may reach it then.
    for (QObject* child : findChildren<QObject*>())
        child->disconnect(this);
}

void TfrmOptions::FormCreate() {
    loadControls();
    ui->lbxOptions->setCurrentRow(0);
    showPage(Activation);
    // Settings shared by all users need the right to change the machine's settings.
    ui->cbxAllUsersSame->setEnabled(CanWriteRegKey(kSettingsKey, platform::RootKey::LocalMachine));
}

void TfrmOptions::loadControls() {
    const ConfigRec& c = m_config;
    ui->cbxSysTray->setChecked(c.UseTray);
    ui->cbxCloseHide->setChecked(c.UseClose);
    setProgramHotKey(c.ProgramHotKey);
    ui->cbxShowCats->setChecked(c.ShowCategories);
    ui->cbxShowActions->setChecked(c.ShowActions);
    ui->cbxDate->setChecked(c.ShowDate);
    ui->cbxAskAssoc->setChecked(c.AskFileAssociation);
    ui->cbxWarnNick->setChecked(c.AskMacroNickname);
    ui->cbxAllUsersSame->setChecked(c.AllUsersSame);
    ui->cmbxBreak->setCurrentIndex(c.AbortKey >= 0 && c.AbortKey < 4 ? c.AbortKey : 0);
    ui->cmbxPause->setCurrentIndex(c.PauseKey >= 0 && c.PauseKey < 4 ? c.PauseKey : 1);
    ui->cbxTextDelay->setChecked(c.UseTextDelay);
    ui->edtTextDelay->setText(numberText(c.TextDelay));
    ui->cbxHighSpeed->setChecked(c.HighSpeedTimer);
    ui->cbxFileLock->setChecked(c.NetworkMode);
    ui->cbxAutoUpdate->setChecked(c.AutoSync);
    ui->edtSyncMin->setText(numberText(c.SyncMinutes));
    (c.UseWaveFile ? ui->rbtnWaveFile : ui->rbtnNone)->setChecked(true);
    ui->edtWAVFile->setText(pathText(c.WaveFile));
    ui->cbxWait->setChecked(c.WaveFileWait);
    ui->edtCheckTime->setText(numberText(c.TimerSeconds));
    ui->cbxScreenSaver->setChecked(c.DisableScreenSaver);
    ui->cbxRunStart->setChecked(StartupEntryExists());
    ui->cbxQStart->setChecked(LoadShowGuide(kGuideProduct));
    // As the menus' guide entries: no guide, nothing to show at start.
    ui->cbxQStart->setVisible(guideInstalled());
    ui->cbxShowEditor->setChecked(c.ShowEditor);
    cbxSysTrayClick();
    rbtnNoneClick();
    cbxFileLockClick();
    cbxTextDelayClick();
    clearDisabledStartupBox();
}

void TfrmOptions::showPage(int page) {
    QWidget* const panels[] = {ui->pnlAct, ui->pnlAppear,   ui->pnlDialogs, ui->pnlMisc,
                               ui->pnlNet, ui->pnlSchedule, ui->pnlStartup};
    for (int i = 0; i < 7; ++i)
        panels[i]->setVisible(i == page);
    if (page >= 0 && page < 7) {
        m_page = page;
        ui->lblHeader->setText(ui->lbxOptions->item(page)->text());
    }
}

void TfrmOptions::lbxOptionsClick() {
    showPage(ui->lbxOptions->currentRow());
}

// ---------------------------------------------------------------- the rules between the controls

int TfrmOptions::programHotKey() const {
    const QRadioButton* const keys[] = {ui->rbtnKeyNone,       ui->rbtnKeyCtrlUp,  ui->rbtnKeyCtrlPgUp,
                                        ui->rbtnKeyCtrlPgDn,   ui->rbtnKeyAltLeft, ui->rbtnKeyAltRight,
                                        ui->rbtnKeyCtrlRMouse, ui->rbtnTrayOnly};
    for (int i = 0; i < 8; ++i)
        if (keys[i]->isChecked())
            return i;
    return 1;
}

void TfrmOptions::setProgramHotKey(int value) {
    QRadioButton* const keys[] = {ui->rbtnKeyNone,       ui->rbtnKeyCtrlUp,  ui->rbtnKeyCtrlPgUp,
                                  ui->rbtnKeyCtrlPgDn,   ui->rbtnKeyAltLeft, ui->rbtnKeyAltRight,
                                  ui->rbtnKeyCtrlRMouse, ui->rbtnTrayOnly};
    if (value == 7)
        ui->cbxSysTray->setChecked(true);
    keys[value == 0 || (value >= 2 && value <= 7) ? value : 1]->setChecked(true);
}

void TfrmOptions::cbxSysTrayClick() {
    const bool tray = ui->cbxSysTray->isChecked();
    if (!tray && ui->rbtnTrayOnly->isChecked())
        ui->rbtnKeyCtrlUp->setChecked(true);
    ui->rbtnTrayOnly->setEnabled(tray);
}

void TfrmOptions::rbtnNoneClick() {
    const bool wave = ui->rbtnWaveFile->isChecked();
    for (QWidget* control :
         std::initializer_list<QWidget*>{ui->edtWAVFile, ui->cbxWait, ui->btnBrowse, ui->btnTest})
        control->setEnabled(wave);
}

void TfrmOptions::cbxFileLockClick() {
    const bool locking = ui->cbxFileLock->isChecked();
    ui->cbxAutoUpdate->setEnabled(locking);
    ui->edtSyncMin->setEnabled(locking && ui->cbxAutoUpdate->isChecked());
}

void TfrmOptions::cbxTextDelayClick() {
    ui->edtTextDelay->setEnabled(ui->cbxTextDelay->isChecked());
}

void TfrmOptions::startupBoxesRule() {
    // Without an activation key the window shows at start, and the guide and the editor both can. With
    // one, only one of them shows: the editor, as the main window decides when both are asked for.
    if (ui->rbtnKeyNone->isChecked()) {
        ui->cbxQStart->setEnabled(true);
        ui->cbxShowEditor->setEnabled(true);
        return;
    }
    ui->cbxShowEditor->setEnabled(true);
    ui->cbxQStart->setEnabled(!ui->cbxShowEditor->isChecked());
}

void TfrmOptions::clearDisabledStartupBox() {
    startupBoxesRule();
    for (QCheckBox* box : {ui->cbxQStart, ui->cbxShowEditor})
        if (!box->isEnabled())
            box->setChecked(false);
    startupBoxesRule();
}

bool TfrmOptions::keysDiffer() const {
    return ui->cmbxBreak->currentIndex() != ui->cmbxPause->currentIndex();
}

void TfrmOptions::cmbxBreakChange() {
    if (!keysDiffer())
        ShowMessageBox(static_cast<WindowHandle>(winId()), "The Abort Key and Pause Key cannot be the same",
                       "Error", mb::Ok | mb::IconError);
}

// ---------------------------------------------------------------- the buttons

bool TfrmOptions::btnApplyClick() {
    if (!keysDiffer()) {
        ShowMessageBox(static_cast<WindowHandle>(winId()),
                       "The Abort Key and Pause Key cannot be the same\r\nPlease correct.", "Error",
                       mb::Ok | mb::IconError);
        return false;
    }
    ConfigRec& c = m_config;
    c.UseTray = ui->cbxSysTray->isChecked();
    c.UseClose = ui->cbxCloseHide->isChecked();
    c.ProgramHotKey = static_cast<std::uint16_t>(programHotKey());
    c.ShowCategories = ui->cbxShowCats->isChecked();
    c.ShowActions = ui->cbxShowActions->isChecked();
    c.ShowDate = ui->cbxDate->isChecked();
    c.AskFileAssociation = ui->cbxAskAssoc->isChecked();
    c.AskMacroNickname = ui->cbxWarnNick->isChecked();
    c.AllUsersSame = ui->cbxAllUsersSame->isChecked();
    c.AbortKey = ui->cmbxBreak->currentIndex();
    c.PauseKey = ui->cmbxPause->currentIndex();
    c.UseTextDelay = ui->cbxTextDelay->isChecked();
    c.TextDelay = static_cast<std::int32_t>(
        leadingNumber(ui->edtTextDelay->text().toStdString(), std::numeric_limits<std::int32_t>::max()));
    c.HighSpeedTimer = ui->cbxHighSpeed->isChecked();
    c.NetworkMode = ui->cbxFileLock->isChecked();
    c.AutoSync = ui->cbxAutoUpdate->isChecked();
    c.SyncMinutes = static_cast<std::uint16_t>(leadingNumber(ui->edtSyncMin->text().toStdString(), 0xFFFF));
    c.UseWaveFile = ui->rbtnWaveFile->isChecked();
    c.WaveFile = pathOf(ui->edtWAVFile->text());
    c.WaveFileWait = ui->cbxWait->isChecked();
    c.TimerSeconds =
        static_cast<std::uint16_t>(leadingNumber(ui->edtCheckTime->text().toStdString(), 0xFFFF));
    c.DisableScreenSaver = ui->cbxScreenSaver->isChecked();
    // What the next start would make of the values, so the program runs with it from now on.
    if (c.TimerSeconds == 0 || c.TimerSeconds > 60)
        c.TimerSeconds = 10;
    if (c.ProgramHotKey > 7)
        c.ProgramHotKey = 0;
    // The fields show what was stored.
    ui->edtTextDelay->setText(numberText(c.TextDelay));
    ui->edtSyncMin->setText(numberText(c.SyncMinutes));
    ui->edtCheckTime->setText(numberText(c.TimerSeconds));

    clearDisabledStartupBox();
    SaveShowGuide(kGuideProduct, ui->cbxQStart->isChecked());
    c.ShowEditor = ui->cbxShowEditor->isChecked();
    SetStartupEntry(ui->cbxRunStart->isChecked(), c.AllUsersSame);
    ui->cbxRunStart->setChecked(StartupEntryExists());
    SaveSettings(c);
    if (m_applied)
        m_applied();
    return true;
}

void TfrmOptions::btnOKClick() {
    if (btnApplyClick())
        accept();
}

void TfrmOptions::btnDefsClick() {
    if (ShowMessageBox(static_cast<WindowHandle>(winId()),
                       "This will reset the defaults for this page only.\r\nDo you want to continue?",
                       "Confirm", mb::YesNo | mb::IconWarning) != IDYES)
        return;
    setDefaults(m_page);
}

void TfrmOptions::setDefaults(int page) {
    switch (page) {
    case Activation:
        ui->cbxSysTray->setChecked(false);
        ui->cbxCloseHide->setChecked(false);
        ui->rbtnKeyCtrlUp->setChecked(true);
        break;
    case Appearance:
        for (QCheckBox* box : {ui->cbxShowCats, ui->cbxShowActions, ui->cbxDate})
            box->setChecked(true);
        break;
    case Dialogs:
        ui->cbxAskAssoc->setChecked(true);
        ui->cbxWarnNick->setChecked(true);
        break;
    case Miscellaneous:
        ui->cbxAllUsersSame->setChecked(true);
        ui->cbxTextDelay->setChecked(true);
        ui->edtTextDelay->setText(u"0"_qs);
        ui->cbxHighSpeed->setChecked(true);
        ui->cmbxBreak->setCurrentIndex(0);
        ui->cmbxPause->setCurrentIndex(1);
        break;
    case Network:
        ui->cbxFileLock->setChecked(false);
        ui->cbxAutoUpdate->setChecked(true);
        ui->edtSyncMin->setText(u"10"_qs);
        break;
    case Scheduler:
        ui->rbtnNone->setChecked(true);
        ui->edtWAVFile->clear();
        ui->cbxWait->setChecked(true);
        ui->edtCheckTime->setText(u"10"_qs);
        ui->cbxScreenSaver->setChecked(true);
        break;
    case Startup:
        ui->cbxRunStart->setChecked(true);
        ui->cbxShowEditor->setChecked(true);
        ui->cbxQStart->setChecked(true);
        startupBoxesRule();
        break;
    default:
        break;
    }
}

void TfrmOptions::btnHelpClick() {
    if (m_page >= 0 && m_page < 7)
        ShowHelpTopic(kPageTopics[m_page]);
}

void TfrmOptions::btnBrowseClick() {
    FileDialogRequest request;
    request.kind = FileDialogRequest::Kind::Open;
    request.title = "Select Sound File";
    request.filter = "Sound Files (*.wav)|*.wav|All Files (*.*)|*.*";
    if (const auto chosen = ShowFileDialog(static_cast<WindowHandle>(winId()), request))
        ui->edtWAVFile->setText(pathText(*chosen));
}

void TfrmOptions::btnTestClick() {
    const QString file = ui->edtWAVFile->text().trimmed();
    if (file.isEmpty())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    platform::sound().playWave(pathOf(file), true);
    QApplication::restoreOverrideCursor();
}

} // namespace vx
