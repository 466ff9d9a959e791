#pragma once
// Plays a drag the way Qt's own drag loop delivers it, for offscreen tests where Qt has none: the pointer
// goes from point to point; a widget it enters gets a drag-enter event and, when it accepts the drag,
// drag-move events; one it leaves gets a drag-leave event; at the last point the button goes up, and the
// widget gets the drop when it accepted the last move.

#include "sidebar/side_bar_drag.h"

#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QWidget>

#include <functional>
#include <vector>

namespace vx::test {

struct DragStep {
    QWidget* over = nullptr; // nullptr: outside every window of the program
    QPoint pos;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    std::function<void()> then = {}; // runs with the pointer there, inside the drag
};

class ScriptedDrag {
public:
    explicit ScriptedDrag(std::vector<DragStep> steps) : m_steps(std::move(steps)) {
        setSideBarDragRunner([this](QDrag& drag) { return play(drag); });
    }
    ~ScriptedDrag() { setSideBarDragRunner({}); }
    ScriptedDrag(const ScriptedDrag&) = delete;
    ScriptedDrag& operator=(const ScriptedDrag&) = delete;

    bool played() const { return m_played; }
    Qt::DropAction result() const { return m_result; }

private:
    Qt::DropAction play(QDrag& drag) {
        m_played = true;
        const Qt::DropActions actions = Qt::MoveAction | Qt::CopyAction;
        const QMimeData* data = drag.mimeData();
        QWidget* current = nullptr;
        bool entered = false;
        bool accepted = false;
        Qt::DropAction action = Qt::IgnoreAction;
        for (const DragStep& step : m_steps) {
            if (step.over != current) {
                if (current && entered) {
                    QDragLeaveEvent leave;
                    QApplication::sendEvent(current, &leave);
                }
                current = step.over;
                entered = accepted = false;
                if (current) {
                    QDragEnterEvent enter(step.pos, actions, data, Qt::LeftButton, step.modifiers);
                    QApplication::sendEvent(current, &enter);
                    entered = enter.isAccepted();
                }
            }
            if (current && entered) {
                QDragMoveEvent move(step.pos, actions, data, Qt::LeftButton, step.modifiers);
                QApplication::sendEvent(current, &move);
                accepted = move.isAccepted();
                action = move.dropAction();
            }
            if (step.then)
                step.then();
        }
        m_result = Qt::IgnoreAction;
        if (current && entered && accepted) {
            const DragStep& last = m_steps.back();
            QDropEvent drop(QPointF(last.pos), actions, data, Qt::NoButton, last.modifiers);
            drop.setDropAction(action);
            QApplication::sendEvent(current, &drop);
            if (drop.isAccepted())
                m_result = drop.dropAction();
        } else if (current && entered) {
            QDragLeaveEvent leave;
            QApplication::sendEvent(current, &leave);
        }
        return m_result;
    }

    std::vector<DragStep> m_steps;
    bool m_played = false;
    Qt::DropAction m_result = Qt::IgnoreAction;
};

} // namespace vx::test
