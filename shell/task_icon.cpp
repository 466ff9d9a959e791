#include "shell/task_icon.h"

#include <QCursor>

namespace vx {

TTaskIcon::TTaskIcon(QObject* parent) : QObject(parent), m_area(makeTrayArea()) {
    m_area->onMessage = [this](WParam id, LParam message) {
        WMUser(id, message);
    };
}

TTaskIcon::~TTaskIcon() {
    if (m_active)
        m_area->remove();
}

void TTaskIcon::setActive(bool active) {
    if (active)
        m_active ? m_area->modify(m_id, m_icon, m_toolTip) : m_area->add(m_id, m_icon, m_toolTip);
    else if (m_active)
        m_area->remove();
    m_active = active;
}

void TTaskIcon::setIcon(const QIcon& icon) {
    m_icon = icon;
    modify();
}

void TTaskIcon::setToolTip(const QString& text) {
    const QString cut = text.left(kMaxToolTip);
    if (cut == m_toolTip)
        return;
    m_toolTip = cut;
    modify();
}

void TTaskIcon::setTaskIconID(int id) {
    if (id == m_id)
        return;
    m_id = id;
    modify();
}

void TTaskIcon::modify() {
    if (m_active)
        m_area->modify(m_id, m_icon, m_toolTip);
}

void TTaskIcon::WMUser(WParam id, LParam mouseMessage) {
    if (id != static_cast<WParam>(m_id))
        return;
    switch (mouseMessage) {
    case kTrayLeftUp:
        if (OnClick)
            OnClick();
        break;
    case kTrayLeftDouble:
        if (OnDblClick)
            OnDblClick();
        break;
    case kTrayRightUp:
        if (OnRightClick)
            OnRightClick(Qt::RightButton, Qt::NoModifier, QCursor::pos());
        break;
    default:
        break;
    }
}

} // namespace vx
