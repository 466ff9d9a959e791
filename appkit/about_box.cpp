#include "appkit/about_box.h"

#include "appkit/web_addresses.h"
#include "platform/launcher.h"
#include "store/desktop_folders.h"
#include "store/guide.h"
#include "store/message_box.h"
#include "ui_about_box.h"

#include <QFileInfo>
#include <QFontMetrics>
#include <QPixmap>

#include <algorithm>
#include <cmath>

namespace vx {

bool AboutBoxOpen = false;

QString trademarkSign(const QString& productName) {
    if (productName.contains(u"Zentrik"_qs))
        return QString(QChar(0xAE));
    if (productName.contains(u"Lumora"_qs) || productName.contains(u"Pavlet"_qs))
        return {};
    return u"TM"_qs;
}

TfrmAboutBox::TfrmAboutBox(QWidget* parent) : TfrmAboutBox(TVersionInfo(), parent) {}

TfrmAboutBox::TfrmAboutBox(const TVersionInfo& version, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmAboutBox>()), m_version(version) {
    ui->setupUi(this);
    ui->CompanyLogo->setPixmap(QPixmap(u":/icons/corvane_logo.png"_qs));
    ui->lblWebSiteKRV->setText(u"<a href=\"%1\">%1</a>"_qs.arg(QString::fromLatin1(kMakerWebSite)));
    ui->lblProductWebSite->setText(u"<a href=\"%1\">%1</a>"_qs.arg(QString::fromLatin1(kProductWebSite)));
    connect(ui->btnOK, &QPushButton::clicked, this, &TfrmAboutBox::btnOKClick);
    connect(this, &QDialog::finished, this, [this] { m_open.reset(); });
    connect(ui->lblWebSiteKRV, &QLabel::linkActivated, this, &TfrmAboutBox::lblWebSiteKRVClick);
    connect(ui->lblProductWebSite, &QLabel::linkActivated, this, &TfrmAboutBox::lblProductWebSiteClick);
}

TfrmAboutBox::~TfrmAboutBox() {
    // Its widgets go after this window's part: none of their signals may reach it then.
    for (QObject* child : findChildren<QObject*>())
        child->disconnect(this);
}

void TfrmAboutBox::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void TfrmAboutBox::FormShow() {
    m_open = std::make_unique<OpenWindowFlag>(this, &AboutBoxOpen);

    // A logo of the user's own beside the program replaces the company's.
    const QString customLogo = QString::fromStdString(GetProgramDir()) + u"custLogo.jpg"_qs;
    if (QFileInfo::exists(customLogo)) {
        const QPixmap logo(customLogo);
        if (!logo.isNull())
            ui->CompanyLogo->setPixmap(logo);
    }

    const QString product = QString::fromStdString(m_version.ProductName);
    setWindowTitle(u"About "_qs + product);
    ui->lblProductName->setText(product);
    ui->lblProductName2->setText(product);
    ui->lblProductComments->setText(QString::fromStdString(m_version.Comments));
    ui->lblTradeMark->setText(trademarkSign(product));
    QPixmap icon;
    if (!m_version.Icon.empty() &&
        icon.loadFromData(m_version.Icon.data(), static_cast<uint>(m_version.Icon.size())))
        ui->ProductIcon->setPixmap(icon);
    fitProductName();

    // One version, in the numbers the file version has: a release letter ("3.0f"), or the four numbers
    // ("3.0.6.0") beside the three, read as different versions. A build other than 0 is said in words.
    const std::string release = m_version.Major + "." + m_version.Minor + "." + m_version.Release;
    ui->lblVersion->setText(u"Version "_qs +
                            (m_version.Major.empty() ? QString() : QString::fromStdString(release)));
    ui->lblTitleVersion->clear();
    ui->lblBuildNum->clear();
    const bool build = !m_version.Build.empty() && m_version.Build != "0";
    ui->lblBldNum->setText(build ? u"build "_qs + QString::fromStdString(m_version.Build) : QString());
    ui->lblCopyright->setText(QString::fromStdString(m_version.LegalCopyright));
    ui->lblModuleAttributes->setText(m_version.FlagsText.empty()
                                         ? QString()
                                         : u"["_qs + QString::fromStdString(m_version.FlagsText) + u"]"_qs);
    BringToFront(static_cast<WindowHandle>(winId()));
}

void TfrmAboutBox::fitProductName() {
    QLabel* name = ui->lblProductName;
    QFont font = name->font();
    for (int size = 35; size >= 13; --size) {
        font.setPointSize(size);
        if (QFontMetrics(font).horizontalAdvance(name->text()) < name->width())
            break;
    }
    name->setFont(font);
    name->resize(name->width(), QFontMetrics(font).height());
    const double top = (ui->Panel2->height() - ui->lblTitleVersion->height() - 40) / 2.0;
    name->move(name->x(), static_cast<int>(std::lround(top)));
    // The sign stands at the name's top right, where its end is.
    const int end = name->x() + std::min(QFontMetrics(font).horizontalAdvance(name->text()), name->width());
    ui->lblTradeMark->move(std::min(end + 2, ui->Panel2->width() - ui->lblTradeMark->width()), name->y());
}

void TfrmAboutBox::btnOKClick() {
    accept();
}

void TfrmAboutBox::lblWebSiteKRVClick() {
    platform::launcher().shellOpen(kMakerWebSite + GetLinkIdSuffix(), {}, {});
}

void TfrmAboutBox::lblProductWebSiteClick() {
    platform::launcher().shellOpen(kProductWebSite + GetLinkIdSuffix(), {}, {});
}

} // namespace vx
