#include "reporter/info_window.h"

#include "appkit/about_box.h"
#include "platform/launcher.h"
#include "reporter/configs.h"
#include "reporter/endpoints.h"
#include "reporter/method_names.h"
#include "reporter/options_form.h"
#include "reporter/reporter_boxes.h"
#include "store/help_topic.h"
#include "ui_info_window.h"

#include <QTimer>

namespace vx::reporter {

namespace {
// The designed height of the window's client area with the caller's links.
constexpr int kClientHeight = 285;
} // namespace

std::string webPage(std::string_view address, std::string_view page) {
    std::string out(address);
    while (!out.empty() && (out.back() == '/' || out.back() == '\\'))
        out.pop_back();
    return out + "/" + std::string(page);
}

TMainWin::TMainWin(const std::vector<std::string>& arguments, QWidget* parent)
    : QMainWindow(parent), ui(std::make_unique<Ui::TMainWin>()) {
    ui->setupUi(this);
    setObjectName(u"TMainWin"_qs);
    TGradientLabel* header = ui->lblHeader;
    header->setCaption(u"Faultpost"_qs);
    QFont bold = header->font();
    bold.setBold(true);
    bold.setPointSize(bold.pointSize() + 2);
    header->setFont(bold);
    header->setFontColor(Qt::white);
    header->setBevelOuter(TPanelBevel::bvNone);
    header->Gradient().setStartColor(Qt::black);
    header->Gradient().setEndColor(colorFromValue(15714208));
    header->Gradient().setColorSteps(64);
    header->Gradient().setDithered(false);
    header->Loaded();
    ui->mmInfo->setPlainText(
        u"Faultpost is called automatically when one of our programs detects an error. It allows "
        "you to send us a report about the error. These reports help us identify and correct problems in "
        "the program you are using.\n\n"
        "Information sent as part of a crash report is only used to fix the problem. The information will be "
        "kept confidential and will not be disclosed to anyone else."_qs);
    auto link = [](const QString& text) {
        return u"<a href=\"#\" style=\"color: blue\">%1</a>"_qs.arg(text);
    };
    ui->lblPrivacyPolicy->setText(link(u"View Privacy Policy"_qs));
    ui->lblReportABug->setText(link(u"Report a Bug"_qs));
    ui->lblRequestAFeature->setText(link(u"Request a Feature"_qs));
    connect(ui->btnOK, &QPushButton::clicked, this, &TMainWin::btnOKClick);
    connect(ui->mnuTerminate, &QAction::triggered, this, &TMainWin::btnOKClick);
    connect(ui->btnPreferences, &QPushButton::clicked, this, &TMainWin::btnPreferencesClick);
    connect(ui->mnuPreferences, &QAction::triggered, this, &TMainWin::btnPreferencesClick);
    connect(ui->mnuAbout, &QAction::triggered, this, &TMainWin::mnuAboutClick);
    connect(ui->mnuFaultpostHelp, &QAction::triggered, this, &TMainWin::mnuFaultpostHelpClick);
    connect(ui->lblPrivacyPolicy, &QLabel::linkActivated, this, &TMainWin::lblPrivacyPolicyClick);
    connect(ui->lblReportABug, &QLabel::linkActivated, this, &TMainWin::lblReportABugClick);
    connect(ui->lblRequestAFeature, &QLabel::linkActivated, this, &TMainWin::lblRequestAFeatureClick);
    FormCreate(arguments);
}

TMainWin::~TMainWin() {
    // Its widgets go after this window's part: none of their signals may reach it then.
    for (QObject* child : findChildren<QObject*>())
        child->disconnect(this);
}

void TMainWin::FormCreate(const std::vector<std::string>& arguments) {
    m_callerName = arguments.size() > 0 ? arguments[0] : std::string();
    m_webAddress = arguments.size() > 1 ? arguments[1] : std::string();
    // Qt scales the window for the screen itself: the designed heights hold.
    m_heightRatio = 1.0;
}

void TMainWin::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    FormShow();
}

void TMainWin::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

void TMainWin::FormShow() {
    LoadConfig();
    EnableDisable();
}

void TMainWin::EnableDisable() {
    const bool links = !m_webAddress.empty();
    ui->pnlReportBug->setVisible(links);
    // Without the caller's links the band they stand in goes.
    const int band = links ? 0 : ui->pnlReportBug->height();
    const int clientHeight = static_cast<int>(m_heightRatio * (kClientHeight - band));
    for (QPushButton* button : {ui->btnPreferences, ui->btnOK})
        button->move(button->x(), clientHeight - 37);
    ui->centralWidget->setFixedHeight(clientHeight);
    setFixedSize(width(), clientHeight + menuBar()->sizeHint().height());
}

void TMainWin::FormActivate() {
    if (m_activatedOnce)
        return;
    m_activatedOnce = true;
    // After the activation has finished: the question is a window of its own.
    QTimer::singleShot(0, this, [this] {
        if (ConfigurationNeededMsg())
            btnPreferencesClick();
    });
}

bool TMainWin::ConfigurationNeeded() const {
    const ConfigRec& c = Config();
    return (c.ReportMethod == 1 && (c.EMailAddress.empty() || c.EMailName.empty() || c.SMTPServer.empty())) ||
           (c.Name.empty() && c.EMailName.empty());
}

bool TMainWin::ConfigurationNeededMsg() {
    if (!ConfigurationNeeded())
        return false;
    const std::string text = "You have not entered your contact and email settings in the preferences.\r\n"
                             "If a serious error occurs, you will need to enter this information before\r\n"
                             "an error report can be sent. To be ready if an error occurs, we recommend\r\n"
                             "that you configure the preferences now.\r\n\r\n"
                             "Do you want to configure the preferences now?";
    return showBox(this, text, std::string(kReporterProductName) + " Warning: Configuration Needed",
                   mb::YesNo | mb::IconWarning) != IDNO;
}

void TMainWin::btnOKClick() {
    close();
}

void TMainWin::btnPreferencesClick() {
    TfrmOptions options(this);
    options.exec();
}

void TMainWin::mnuAboutClick() {
    TfrmAboutBox box(this);
    box.exec();
}

void TMainWin::mnuFaultpostHelpClick() {
    ShowHelpTopic("faultpost_About_Faultpost.htm");
}

void TMainWin::lblPrivacyPolicyClick() {
    platform::launcher().shellOpen(kPrivacyPolicyPage, {}, {});
}

void TMainWin::lblReportABugClick() {
    platform::launcher().shellOpen(webPage(m_webAddress, "bugreport.htm"), {}, {});
}

void TMainWin::lblRequestAFeatureClick() {
    platform::launcher().shellOpen(webPage(m_webAddress, "requestfeature.htm"), {}, {});
}

} // namespace vx::reporter
