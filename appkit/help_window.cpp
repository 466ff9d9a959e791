#include "appkit/help_window.h"

#include "platform/window_system.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>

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
    // Closed from the keyboard as a dialog is.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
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

QPoint besideOwner(const QRect& owner, const QSize& window, const QRect& screen) {
    const int rightRoom = screen.right() - owner.right();
    const int leftRoom = owner.left() - screen.left();
    int x = 0;
    if (window.width() <= rightRoom)
        x = owner.right() + 1;
    else if (window.width() <= leftRoom)
        x = owner.left() - window.width();
    else
        x = rightRoom >= leftRoom ? screen.right() + 1 - window.width() : screen.left();
    const int y = std::max(screen.top(), std::min(owner.top(), screen.bottom() + 1 - window.height()));
    return {std::max(x, screen.left()), y};
}

QtHelpPresenter::~QtHelpPresenter() {
    QObject::disconnect(m_ownerHides);
    QObject::disconnect(m_ownerGoes);
}

void QtHelpPresenter::standOn(QWindow* owner) {
    QObject::disconnect(m_ownerHides);
    QObject::disconnect(m_ownerGoes);
    m_owner = owner;
    m_ownersOwner = owner ? owner->transientParent() : nullptr;
    if (!owner)
        return;
    m_ownerHides = QObject::connect(owner, &QWindow::visibleChanged, m_window.get(), [this](bool visible) {
        if (!visible)
            ownerGone();
    });
    m_ownerGoes = QObject::connect(owner, &QObject::destroyed, m_window.get(), [this] { ownerGone(); });
}

void QtHelpPresenter::ownerGone() {
    QWindow* next = m_ownersOwner;
    while (next && !next->isVisible())
        next = next->transientParent();
    standOn(next);
    if (!m_window || !m_window->isVisible())
        return;
    m_window->windowHandle()->setTransientParent(next);
    platform::windowSystem().setOwner(static_cast<WindowHandle>(m_window->winId()),
                                      next ? static_cast<WindowHandle>(next->winId()) : 0);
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
        if (modal) {
            // Beside the dialog, whose fields the page explains; its frame is taken as the owner's.
            const QRect ownerFrame = modal->frameGeometry();
            const QSize frame = m_window->size() + ownerFrame.size() - modal->size();
            const QScreen* screen = modal->screen();
            m_window->move(besideOwner(ownerFrame, frame, screen ? screen->availableGeometry() : ownerFrame));
        }
        m_window->winId();
        m_window->windowHandle()->setTransientParent(owner);
        standOn(owner);
        m_onModal = owner != nullptr;
        m_shown = true;
    }
    m_window->showPage(QString::fromStdString(path));
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
}

} // namespace vx
