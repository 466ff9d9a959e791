#include "editor/pause_macro.h"

#include "platform/text_codec.h"
#include "platform/window_system.h"
#include "store/text_format.h"
#include "ui_pause_macro.h"

#include <QShowEvent>

namespace vx {

TPauseMacro::TPauseMacro(HookShare& share, PausedMacro macro, QWidget* parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::TPauseMacro>()), m_share(share), m_macro(std::move(macro)) {
    m_ui->setupUi(this);
    setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
    connect(m_ui->ResumeButton, &QPushButton::clicked, this, &TPauseMacro::resume);
    connect(m_ui->AbortButton, &QPushButton::clicked, this, &QDialog::reject);
    // The hook posts the pressed hot key's code with WM_USER+1 to the secondary window.
    m_messages =
        platform::messageQueue().createMessageWindow([this](std::uint32_t message, WParam wParam, LParam) {
            if (message == WM_USER + 1 && static_cast<int>(wParam & 0x7FFF) == m_macro.resumeCode)
                resume();
        });
}

TPauseMacro::~TPauseMacro() = default;

void TPauseMacro::setMessage(const QString& message) {
    m_ui->MessageLabel->setText(message);
}

void TPauseMacro::resume() {
    Resumed = 1;
    accept();
}

// Without its focus flag the box comes up without taking the focus: a window manager that follows the
// toolkit's hints (a user time of 0, no input) leaves the window the macro types into active. Set
// before the native window is shown, when the opener has set the flag.
void TPauseMacro::setVisible(bool visible) {
    if (visible && !isVisible()) {
        setAttribute(Qt::WA_ShowWithoutActivating, !FocusSelf);
        setWindowFlag(Qt::WindowDoesNotAcceptFocus, !FocusSelf);
    }
    QDialog::setVisible(visible);
}

void TPauseMacro::showEvent(QShowEvent* event) {
    m_ui->MacroTitleLabel->setText(fromCp1252(m_macro.nickname));
    if (!m_macro.hotKeyName.empty())
        setWindowTitle(QStringLiteral("Pause (") + fromCp1252(m_macro.hotKeyName) + QStringLiteral(")"));
    const QString message = m_ui->MessageLabel->text();
    int height = 71;
    if (!message.isEmpty()) {
        const int labelHeight = (static_cast<int>(message.size()) / 30 + 1) * 19;
        m_ui->MessageLabel->setFixedHeight(labelHeight);
        m_ui->MessageLabel->setVisible(true);
        height += labelHeight;
    }
    setFixedSize(224, height);

    if (!m_tookSecWnd && m_messages) {
        SavedSecWndOn = m_share.SecWndOn;
        SavedSecWnd = m_share.SecWnd;
        m_share.SecWndOn = 1;
        m_share.SecWnd = m_messages->handle();
        m_tookSecWnd = true;
    }
    QDialog::showEvent(event);
    if (FocusSelf) {
        activateWindow();
        raise();
    } else {
        giveFocusBelow();
    }
}

// The box stays on top while the window below it keeps typing focus.
void TPauseMacro::giveFocusBelow() {
    auto& windows = platform::windowSystem();
    const auto own = static_cast<WindowHandle>(winId());
    for (const WindowHandle window : windows.topLevelWindows()) {
        if (window == own || !windows.isVisible(window) || windows.isMinimized(window))
            continue;
        if (TrimBlanks(windows.windowText(window, 501)).empty())
            continue;
        const Rect r = windows.windowRect(window);
        if (r.width() <= 0 || r.height() <= 0)
            continue;
        windows.activate(window);
        return;
    }
}

void TPauseMacro::done(int result) {
    if (m_tookSecWnd) {
        m_share.SecWndOn = SavedSecWndOn;
        m_share.SecWnd = SavedSecWnd;
        m_tookSecWnd = false;
    }
    QDialog::done(result);
}

} // namespace vx
