#include "shell/dialog_focus.h"

#include "platform/window_system.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <utility>

namespace vx {

namespace {

bool takesFocus(const QWidget* window) {
    return !window->testAttribute(Qt::WA_ShowWithoutActivating) &&
           !window->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus);
}

WindowHandle handleOf(QWidget* window) {
    return static_cast<WindowHandle>(window->winId());
}

// A usable window to give the keys to.
bool onScreen(const QWidget* window) {
    return window && window->isVisible() && !window->isMinimized();
}

// The program's window that stands in front of the other program's window, if one does, leaving out the
// window that closes.
QWidget* oursInFrontOf(WindowHandle other, const QWidget* closing) {
    for (const WindowHandle w : platform::windowSystem().topLevelWindows()) { // topmost first
        if (w == other)
            return nullptr;
        QWidget* ours = QWidget::find(static_cast<WId>(w));
        if (ours && ours != closing && ours->isWindow() && onScreen(ours) && takesFocus(ours))
            return ours;
    }
    return nullptr;
}

} // namespace

bool isDialogWindow(const QWidget* widget) {
    if (!widget || !widget->isWindow())
        return false;
    const Qt::WindowType type = widget->windowType();
    return type == Qt::Dialog || type == Qt::Sheet ||
           (type == Qt::Window && qobject_cast<const QDialog*>(widget));
}

DialogFocus::DialogFocus(QWidget& main, std::function<WindowHandle()> playbackTarget)
    : QObject(&main), m_main(main), m_playbackTarget(std::move(playbackTarget)) {
    m_giveBack.setSingleShot(true);
    m_giveBack.setInterval(0);
    connect(&m_giveBack, &QTimer::timeout, this, &DialogFocus::giveBack);
    qApp->installEventFilter(this);
}

DialogFocus::~DialogFocus() {
    qApp->removeEventFilter(this);
}

bool DialogFocus::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if ((type != QEvent::Show && type != QEvent::Hide) || event->spontaneous() || !watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    // Dialogs, and the program's other windows that come and go beside the main window and take the keys
    // (the help window), not those the window manager does not frame (the notification-area icon).
    const Qt::WindowFlags flags = widget->windowFlags();
    const bool framed =
        !(flags & (Qt::FramelessWindowHint | Qt::BypassWindowManagerHint | Qt::X11BypassWindowManagerHint));
    const bool secondWindow = widget->windowType() == Qt::Window && framed && takesFocus(widget);
    if (widget == &m_main || !widget->isWindow() || !(isDialogWindow(widget) || secondWindow))
        return false;
    if (type == QEvent::Show)
        shown(widget);
    else
        hidden(widget);
    return false;
}

QWidget* DialogFocus::ownerOf(QWidget* dialog) const {
    const auto usable = [dialog](QWidget* w) {
        return w != dialog && onScreen(w);
    };
    if (QWidget* parent = dialog->parentWidget(); parent && usable(parent->window()))
        return parent->window();
    // A box that names no owner (the message boxes and file dialogs) belongs to the window it came from.
    for (QWidget* w : {QApplication::activeModalWidget(), QApplication::activeWindow()})
        if (usable(w))
            return w;
    return nullptr;
}

void DialogFocus::shown(QWidget* dialog) {
    const bool isDialog = isDialogWindow(dialog);
    if (isDialog)
        ++m_shownCount;
    ReturnTo to;
    if (const WindowHandle target = m_playbackTarget ? m_playbackTarget() : 0) {
        to.other = target; // the macro goes on typing there
    } else if (QWidget* owner = ownerOf(dialog)) {
        // Then, should that window have gone when this one closes, the window that one came from, and so on.
        for (QWidget* from = owner; from && to.windows.size() < m_open.size() + 1;) {
            to.windows.emplace_back(from);
            const auto it = m_open.find(from);
            from = it != m_open.end() && !it->second.windows.empty() ? it->second.windows.front().data()
                                                                     : nullptr;
        }
    } else if (QApplication::activeWindow() == nullptr) {
        // Shown while the user works in another program (a timed macro's message): back to that program.
        const WindowHandle front = platform::windowSystem().foregroundWindow();
        if (!QWidget::find(static_cast<WId>(front))) {
            to.other = front;
            to.oursInFront = true;
        }
    }
    if (!m_open.contains(dialog))
        connect(dialog, &QObject::destroyed, this, [this, dialog] {
            m_open.erase(dialog);
            m_closing.erase(dialog);
        });
    m_open[dialog] = to;
    // Told before the window leaves the screen (the native window's visibility changes first).
    dialog->winId();
    if (QWindow* native = dialog->windowHandle()) {
        disconnect(m_closing[dialog]);
        m_closing[dialog] = connect(
            native, &QWindow::visibleChanged, this,
            [this, dialog](bool visible) {
                if (!visible)
                    closing(dialog);
            },
            Qt::DirectConnection);
    }

    // A window that names its owner is kept above it and is given the focus by window managers that
    // refuse it to a new window when the user's last input went elsewhere.
    if (isDialog && !dialog->parentWidget() && !to.windows.empty()) {
        dialog->winId();
        if (QWindow* native = dialog->windowHandle(); native && !native->transientParent())
            native->setTransientParent(to.windows.front()->windowHandle());
    }
    if (takesFocus(dialog))
        platform::windowSystem().activateWhenManaged(handleOf(dialog));
}

QWidget* DialogFocus::returnWindow(const ReturnTo& to, const QWidget* closing) const {
    // A dialog that is still open over the others (the one this box was shown from, or the next one)
    // takes the keys first.
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal != closing && modal->isVisible() && takesFocus(modal))
        return modal;
    for (const QPointer<QWidget>& from : to.windows)
        if (from != closing && onScreen(from))
            return from;
    return to.other && to.oursInFront ? oursInFrontOf(to.other, closing) : nullptr;
}

void DialogFocus::closing(QWidget* dialog) {
    // Openbox hands the keys of a window that goes to the window it focused before in its own order,
    // leaving out windows kept off the task bar (the main window while the tray brings it): another
    // program's window has them until our request for them is carried out, and under load keys typed
    // meanwhile land there. Passed on before the window goes, they never fall to the desktop.
    const auto it = m_open.find(dialog);
    if (it == m_open.end() || QGuiApplication::focusWindow() != dialog->windowHandle())
        return;
    QWidget* window = returnWindow(it->second, dialog);
    m_passedTo =
        window && platform::windowSystem().passFocus(handleOf(dialog), handleOf(window)) ? window : nullptr;
}

void DialogFocus::hidden(QWidget* dialog) {
    const auto it = m_open.find(dialog);
    if (it == m_open.end())
        return;
    // A box shown while the user works elsewhere (a pause box that leaves the focus to the macro's
    // window) gives none back. Qt takes the active window away as it hides the dialog, and its focus
    // window may be a popup of the dialog (a file name's completions): the application's state tells.
    const bool hadFocus =
        dialog->isActiveWindow() || QGuiApplication::focusWindow() == dialog->windowHandle() ||
        QGuiApplication::applicationState() == Qt::ApplicationActive ||
        (m_pending && !m_pending->windows.empty() && m_pending->windows.front() == dialog) ||
        m_givenTo == dialog;
    if (!hadFocus)
        return;
    // Once the code that closed the dialog has gone on: it may open the next one, or show what the
    // dialog chose (the editor after the hot-key picker).
    m_pending = it->second;
    m_pendingFrom = dialog;
    m_giveBack.start();
}

void DialogFocus::giveBack() {
    if (!m_pending)
        return;
    const ReturnTo to = *std::exchange(m_pending, std::nullopt);
    // Shown again at once (the help window made anew for another owner): it keeps the keys.
    if (onScreen(std::exchange(m_pendingFrom, nullptr)))
        return;
    auto& windows = platform::windowSystem();
    QWidget* window = returnWindow(to, nullptr);
    // Passed on as the window closed: asked for again now, late, the keys would be taken back from a
    // window the user may have turned to meanwhile.
    if (window && window == std::exchange(m_passedTo, nullptr)) {
        m_givenTo = window;
        return;
    }
    if (window) {
        // Qt's own request, and the window manager's as a user's pager asks it: openbox may refuse the
        // first while another program's window has the focus.
        window->activateWindow();
        m_givenTo = window;
        // Asked even when the window manager already marks the window active: the focus may still be on
        // a window of its own (openbox, handing on the focus of the closed dialog), and keys typed then
        // would be lost. A window that has the keys is left as it is.
        windows.activate(handleOf(window));
    } else if (to.other && windows.isWindow(to.other) && windows.foregroundWindow() != to.other) {
        windows.activate(to.other);
    }
}

} // namespace vx
