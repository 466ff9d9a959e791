#include "shell/tool_bar_fit.h"

#include <QAction>
#include <QEvent>
#include <QScopedValueRollback>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <utility>
#include <vector>

namespace vx {

namespace {

// The buttons that show a caption beside their icon, left to right.
QList<QAction*> captionedButtons(const QToolBar& bar) {
    QList<QAction*> buttons;
    for (QAction* action : bar.actions())
        if (action->isVisible() && !action->text().isEmpty() &&
            qobject_cast<QToolButton*>(bar.widgetForAction(action)))
            buttons << action;
    return buttons;
}

void showAllCaptions(const QToolBar& bar) {
    for (QAction* action : bar.actions())
        action->setPriority(QAction::NormalPriority);
}

} // namespace

ToolBarFit::ToolBarFit(QToolBar& bar) : QObject(&bar), m_bar(bar) {
    bar.installEventFilter(this);
}

int ToolBarFit::captionedWidth(QToolBar& bar) {
    std::vector<QAction::Priority> before;
    const QList<QAction*> actions = bar.actions();
    for (QAction* action : actions)
        before.push_back(action->priority());
    showAllCaptions(bar);
    const int width = bar.sizeHint().width();
    for (qsizetype i = 0; i < actions.size(); ++i)
        actions[i]->setPriority(before[static_cast<std::size_t>(i)]);
    return width;
}

void ToolBarFit::fit() {
    m_pending = false;
    const QScopedValueRollback<bool> fitting(m_fitting, true);
    showAllCaptions(m_bar);
    // A low priority is what keeps a button's caption off a bar of text beside icons.
    for (QAction* action : captionedButtons(m_bar)) {
        if (m_bar.sizeHint().width() <= m_bar.width())
            break;
        action->setPriority(QAction::LowPriority);
    }
}

bool ToolBarFit::eventFilter(QObject* watched, QEvent* event) {
    if (watched != &m_bar || m_fitting)
        return false;
    switch (event->type()) {
    case QEvent::Resize:
        fit();
        break;
    case QEvent::ActionAdded:
    case QEvent::ActionRemoved:
    case QEvent::ActionChanged:
        // A button shown, hidden or renamed: once, after the change, with the bar's new hint.
        if (!std::exchange(m_pending, true))
            QTimer::singleShot(0, this, [this] {
                if (m_pending)
                    fit();
            });
        break;
    default:
        break;
    }
    return false;
}

} // namespace vx
