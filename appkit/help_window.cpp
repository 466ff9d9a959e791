#include "appkit/help_window.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>

namespace vx {

THelpWindow::THelpWindow(QWidget* parent) : QWidget(parent, Qt::Window), m_browser(new QTextBrowser(this)) {
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(QApplication::applicationName() + QStringLiteral(" Help"));
    m_browser->setObjectName(QStringLiteral("HelpBrowser"));
    m_browser->setOpenExternalLinks(true);
    auto* back = new QPushButton(QStringLiteral("&Back"), this);
    back->setObjectName(QStringLiteral("btnBack"));
    auto* forward = new QPushButton(QStringLiteral("&Forward"), this);
    forward->setObjectName(QStringLiteral("btnForward"));
    auto* contents = new QPushButton(QStringLiteral("&Contents"), this);
    contents->setObjectName(QStringLiteral("btnContents"));
    back->setEnabled(false);
    forward->setEnabled(false);
    connect(back, &QPushButton::clicked, m_browser, &QTextBrowser::backward);
    connect(forward, &QPushButton::clicked, m_browser, &QTextBrowser::forward);
    connect(m_browser, &QTextBrowser::backwardAvailable, back, &QPushButton::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, forward, &QPushButton::setEnabled);
    connect(contents, &QPushButton::clicked, this, [this] {
        const QUrl source = m_browser->source();
        if (source.isLocalFile())
            m_browser->setSource(source.resolved(QUrl(QString::fromStdString(helpContentsPage()))));
    });
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(back);
    buttons->addWidget(forward);
    buttons->addWidget(contents);
    buttons->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(m_browser, 1);
    resize(640, 520);
}

void THelpWindow::showPage(const QString& path) {
    const qsizetype hash = path.indexOf(u'#');
    QUrl page = QUrl::fromLocalFile(path.left(hash));
    if (hash >= 0)
        page.setFragment(path.mid(hash + 1));
    m_browser->setSource(page);
}

QString THelpWindow::currentPage() const {
    return m_browser->source().toLocalFile();
}

void QtHelpPresenter::showPage(const std::string& path) {
    if (!m_window)
        m_window = std::make_unique<THelpWindow>();
    // Help asked for from a modal window (a dialog's Help button) must be usable while that window is
    // open: as a dialog standing on it, it is neither blocked by it nor stacked under it.
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == m_window.get())
        modal = nullptr;
    QWindow* owner = modal ? modal->windowHandle() : nullptr;
    if (!m_shown || owner != m_owner || (owner != nullptr) != m_onModal) {
        // The window manager reads the stacking hints when a window is mapped: show it anew.
        const QRect place = m_window->geometry();
        const bool placed = m_window->isVisible();
        m_window->hide();
        m_window->setWindowFlags(owner ? Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                             Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint
                                       : Qt::Window);
        if (placed)
            m_window->setGeometry(place);
        m_window->winId();
        m_window->windowHandle()->setTransientParent(owner);
        m_owner = owner;
        m_onModal = owner != nullptr;
        m_shown = true;
    }
    m_window->showPage(QString::fromStdString(path));
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

} // namespace vx
