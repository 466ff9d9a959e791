// The report window: its start, its lists and buttons, and its height.

#include "reporter/fatal_error_form.h"

#include "platform/launcher.h"
#include "platform/registry.h"
#include "platform/sound.h"
#include "reporter/endpoints.h"
#include "reporter/options_form.h"
#include "reporter/report_details.h"
#include "reporter/reporter_boxes.h"
#include "reporter/stored_text.h"
#include "store/desktop_folders.h"
#include "ui_fatal_error_form.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPixmap>
#include <QScreen>

#include <filesystem>
#include <limits>

namespace vx::reporter {

namespace {
// The window's designed height, with and without the band of the countdown.
constexpr int kFullHeight = 490;
constexpr int kShortHeight = 440;
} // namespace

std::string ownFolder() {
    return GetProgramDir();
}

int takeReportNumber(std::string_view keyPath) {
    int number = 0;
    const bool stored =
        platform::RegKey::updateTree(platform::RootKey::CurrentUser, keyPath, [&](platform::RegNode& key) {
            const platform::RegValue* counter = key.findValue("Report Number");
            number = counter && counter->type == platform::ValueType::Integer && counter->integer >= 1
                         ? counter->integer
                         : 1;
            const std::int32_t next = number == std::numeric_limits<std::int32_t>::max() ? 1 : number + 1;
            key.setValue(platform::RegValue{"Report Number", platform::ValueType::Integer, {}, next, {}});
        });
    return stored ? number : 0;
}

TfrmFatalError::TfrmFatalError(ReportArguments arguments, QWidget* parent)
    // The close button is the one the title bar shows: Qt asks for a title bar with no button at all by
    // leaving the decorations to the window manager, which then adds minimise and maximise.
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::WindowStaysOnTopHint),
      ui(std::make_unique<Ui::TfrmFatalError>()), m_arguments(std::move(arguments)) {
    ui->setupUi(this);
    setObjectName(u"TfrmFatalError"_qs);
    ui->lblPrivacyPolicy->setText(u"<a href=\"%1\" style=\"color: blue\">%2</a>"_qs.arg(
        QString::fromLatin1(kPrivacyPolicyPage), ui->lblPrivacyPolicy->text()));
    RestartTimer.setInterval(100);
    DelayTimer.setInterval(5000);
    DelayTimer.setSingleShot(true);
    connect(&RestartTimer, &QTimer::timeout, this, &TfrmFatalError::RestartTimerTimer);
    connect(&DelayTimer, &QTimer::timeout, this, &TfrmFatalError::DelayTimerTimer);
    connect(ui->btnReport, &QPushButton::clicked, this, &TfrmFatalError::btnReportClick);
    connect(ui->btnViewReport, &QPushButton::clicked, this, &TfrmFatalError::btnViewReportClick);
    connect(ui->btnRestart, &QPushButton::clicked, this, &TfrmFatalError::btnRestartClick);
    connect(ui->btnClose, &QPushButton::clicked, this, &TfrmFatalError::btnCloseClick);
    connect(ui->btnPreferences, &QPushButton::clicked, this, &TfrmFatalError::btnPreferencesClick);
    for (DropDownComboBox* box : {ui->cboxReportMethod, ui->cboxRestartMethod}) {
        connect(box, &QComboBox::activated, this, &TfrmFatalError::cboxReportMethodChange);
        connect(box, &DropDownComboBox::droppedDown, this, &TfrmFatalError::cboxReportMethodDropDown);
        connect(box, &DropDownComboBox::closedUp, this, &TfrmFatalError::cboxReportMethodCloseUp);
    }
    connect(ui->mmSteps, &QPlainTextEdit::textChanged, this, &TfrmFatalError::mmStepsChange);
    connect(ui->lblPrivacyPolicy, &QLabel::linkActivated, this, &TfrmFatalError::lblPrivacyPolicyClick);
    ui->mmSteps->installEventFilter(this);
    FormCreate();
}

TfrmFatalError::~TfrmFatalError() {
    setSaveDialogState(nullptr);
    // The lists close their drop-downs as they go, after this window's part is gone: no handler of
    // this window may run then.
    for (QObject* child : findChildren<QObject*>())
        child->disconnect(this);
    ui->mmSteps->removeEventFilter(this);
}

void TfrmFatalError::FormCreate() {
    m_applicationName = m_arguments.applicationName;
    m_registryKey = m_arguments.registryKey;
    m_reportFile = m_arguments.reportFile;
    const std::filesystem::path folder = std::filesystem::path(m_reportFile).parent_path();
    m_reportFolder = folder.empty() ? ownFolder() : folder.string() + "/";
    m_extraLines.clear();
    for (std::size_t i = 0; i < m_arguments.extra.size(); ++i)
        m_extraLines += (i > 0 ? "\r\n" : "") + m_arguments.extra[i];
    LoadReportInfo();
    setSaveDialogState(&m_saveDialog);
    LoadConfig();
    NextReportNumber();
    for (QWidget* widget : findChildren<QWidget*>())
        widget->setToolTipDuration(7500);
    const ConfigRec& config = Config();
    if (config.FirstWaitDelay > 0)
        m_firstWaitDelay = config.FirstWaitDelay;
    if (config.WaitDelay > 0)
        m_waitDelay = config.WaitDelay;
    if (config.RestartDelay > 0)
        m_restartDelay = config.RestartDelay;
    if (config.CloseDelay > 0)
        m_closeDelay = config.CloseDelay;
    m_reportLines.clear();
    m_mailAgent = kReporterProductName;
    m_heightRatio = height() / double(kFullHeight);
    if (m_heightRatio == 0)
        m_heightRatio = 1.0;
    m_countdownAllowed = true;
    m_automaticSend = m_restarted = m_closing = m_soundPlayed = m_lastSendSucceeded = false;
}

void TfrmFatalError::LoadReportInfo() {
    // A report that cannot be read at all is handled as a missing one; the message names why.
    ReportLoad load = vx::reporter::LoadReportInfo(m_reportFile);
    m_reportExists = load.usable();
    m_reportProblem = reportProblemText(load, asUtf8(m_reportFile));
    m_info = std::move(load.info);
    m_programPath = m_info.programPath;
    m_restartParameters = m_info.restartParameters;
}

void TfrmFatalError::NextReportNumber() {
    m_reportNumber = takeReportNumber(m_registryKey);
}

void TfrmFatalError::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (m_changingFlags)
        return;
    if (!m_shown) {
        m_shown = true;
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
    }
    FormShow();
}

void TfrmFatalError::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

void TfrmFatalError::FormShow() {
    const QString name = QString::fromStdString(m_applicationName);
    setWindowTitle(u"Fatal Error: "_qs + name);
    ui->lblHeader->setText(name + u" has encountered an error and will be closed."_qs);
    const TVersionInfo failed(m_programPath);
    QPixmap icon;
    if (!failed.Icon.empty() &&
        icon.loadFromData(failed.Icon.data(), static_cast<uint>(failed.Icon.size()))) {
        ui->imgIcon->setPixmap(icon);
        setWindowIcon(QIcon(icon));
    }
    if (!m_soundPlayed) {
        platform::sound().beep();
        m_soundPlayed = true;
    }
    ui->btnReport->setEnabled(m_reportExists);
    ui->btnViewReport->setEnabled(m_reportExists);
    // What is wrong with the report is said over the window, once it is on screen: a box owned by a
    // window not yet shown comes without it, after waiting in vain for that window to take the keys.
    if (!m_reportProblem.empty())
        QTimer::singleShot(0, this, &TfrmFatalError::ShowReportProblem);
    ApplyConfig();
    ResetRestartIndicator(true);
    EnableDisable();
    WarnSMTPSettings();
    ui->mmSteps->setFocus();
}

void TfrmFatalError::ShowReportProblem() {
    EnableDisableRestart(false);
    showBox(this, m_reportProblem, "Error", mb::Ok | mb::IconError);
    EnableDisableRestart(true);
}

void TfrmFatalError::FormActivate() {
    const int margin = 24 * (logicalDpiX() / 96);
    for (QLabel* label : {ui->lblPleaseReport, ui->lblLost})
        label->resize(width() - margin, label->height());
}

int TfrmFatalError::reportMethod() const {
    return ui->cboxReportMethod->currentIndex();
}

int TfrmFatalError::restartMethod() const {
    return ui->cboxRestartMethod->currentIndex();
}

void TfrmFatalError::selectIndex(QComboBox* box, int index) {
    box->setCurrentIndex(index >= 0 && index < box->count() ? index : -1);
}

void TfrmFatalError::ApplyConfig() {
    LoadReportMethods();
    selectIndex(ui->cboxReportMethod, Config().ReportMethod);
    LoadRestartMethods();
    selectIndex(ui->cboxRestartMethod, Config().RestartMethod);
}

void TfrmFatalError::LoadReportMethods() {
    const int selected = reportMethod();
    ui->cboxReportMethod->clear();
    for (const char* name : kReportMethodNames)
        ui->cboxReportMethod->addItem(QString::fromLatin1(name));
    selectIndex(ui->cboxReportMethod, selected);
}

void TfrmFatalError::LoadRestartMethods() {
    const int selected = restartMethod();
    ui->cboxRestartMethod->clear();
    const int count = reportMethod() == 1 ? 4 : 3;
    for (int i = 0; i < count; ++i)
        ui->cboxRestartMethod->addItem(QString::fromLatin1(kRestartMethodNames[i]));
    selectIndex(ui->cboxRestartMethod, selected);
}

bool TfrmFatalError::DspRestartIndicator() const {
    return (restartMethod() == 2 || restartMethod() == 3) && SMTPSettingsValid();
}

void TfrmFatalError::EnableDisable() {
    // The band with the progress bar and the countdown is shown only while a countdown may run.
    const int clientHeight =
        static_cast<int>(m_heightRatio * (DspRestartIndicator() ? kFullHeight : kShortHeight));
    setFixedSize(width(), clientHeight);
    const int buttonsTop = clientHeight - 38;
    for (QPushButton* button :
         {ui->btnPreferences, ui->btnViewReport, ui->btnRestart, ui->btnReport, ui->btnClose})
        button->move(button->x(), buttonsTop);
    const int restart = restartMethod();
    ui->btnRestart->setVisible(restart == 0 || restart == 2);
    ui->btnRestart->setText(restart == 2 ? u"Res&tart Now"_qs : u"Res&tart"_qs);
    if (reportMethod() == 3)
        ui->btnReport->setText(u"&Save"_qs);
    else if (restart == 3)
        ui->btnReport->setText(u"&Report Now"_qs);
    else
        ui->btnReport->setText(u"&Report"_qs);
}

void TfrmFatalError::btnReportClick() {
    EnableDisableRestart(false);
    SendReport();
}

void TfrmFatalError::btnViewReportClick() {
    EnableDisableRestart(false);
    SaveReportCopy();
    BuildReport();
    {
        TfrmReportDetails details(this);
        details.setLines(m_reportLines);
        details.exec();
    }
    EnableDisableRestart(true);
}

void TfrmFatalError::btnRestartClick() {
    RestartProgram();
}

void TfrmFatalError::btnCloseClick() {
    RestartTimer.stop();
    DelayTimer.stop();
    done(QDialog::Accepted); // the program ends with its report window
}

void TfrmFatalError::btnPreferencesClick() {
    EnableDisableRestart(false);
    {
        TfrmOptions options(this);
        options.exec();
    }
    ApplyConfig();
    EnableDisableRestart(true);
}

void TfrmFatalError::cboxReportMethodChange() {
    ResetRestartIndicator(false);
    LoadRestartMethods();
    EnableDisable();
}

void TfrmFatalError::cboxReportMethodDropDown() {
    EnableDisableRestart(false);
}

void TfrmFatalError::cboxReportMethodCloseUp() {
    EnableDisableRestart(true);
}

void TfrmFatalError::mmStepsKeyPress(int key) {
    ResetRestartIndicator(false);
    if (key == Qt::Key_Escape)
        btnCloseClick();
}

void TfrmFatalError::mmStepsChange() {
    m_copyCurrent = false;
}

void TfrmFatalError::lblPrivacyPolicyClick() {
    platform::launcher().shellOpen(kPrivacyPolicyPage, {}, {});
}

bool TfrmFatalError::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ui->mmSteps && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        mmStepsKeyPress(key);
        if (key == Qt::Key_Escape)
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmFatalError::reject() {
    btnCloseClick();
}

void TfrmFatalError::setStayOnTop(bool on) {
    if (((windowFlags() & Qt::WindowStaysOnTopHint) != 0) == on)
        return;
    // Changing the flag hides the window; showing it again is not a new start of the window.
    const bool visible = isVisible();
    m_changingFlags = true;
    setWindowFlag(Qt::WindowStaysOnTopHint, on);
    if (visible)
        show();
    m_changingFlags = false;
}

} // namespace vx::reporter
