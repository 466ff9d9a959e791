#include "shell/drag_order.h"

#include "shell/macro_list.h"
#include "shell/main_win.h"

#include <QDropEvent>
#include <QItemSelectionModel>
#include <QMimeData>
#include <QTimer>
#include <QTreeView>

namespace vx {

namespace {
constexpr int kDragOrderSort = 8;
}

std::vector<int> droppedRowOrder(int rowCount, const std::vector<int>& selectedRows, int t) {
    std::vector<bool> selected(static_cast<std::size_t>(std::max(rowCount, 0)), false);
    for (const int row : selectedRows)
        if (row >= 0 && row < rowCount)
            selected[static_cast<std::size_t>(row)] = true;
    std::vector<int> order;
    order.reserve(selected.size());
    for (int row = 0; row < rowCount && row < t; ++row)
        if (!selected[static_cast<std::size_t>(row)])
            order.push_back(row);
    for (int row = 0; row < rowCount; ++row)
        if (selected[static_cast<std::size_t>(row)])
            order.push_back(row);
    for (int row = std::max(t, 0); row < rowCount; ++row)
        if (!selected[static_cast<std::size_t>(row)])
            order.push_back(row);
    return order;
}

DragOrder::DragOrder(TMainWin& main, QTreeView& list)
    : QObject(&main), m_main(main), m_list(list), m_viewport(list.viewport()) {
    m_list.setDragDropMode(QAbstractItemView::DragDrop);
    m_viewport->installEventFilter(this);
}

bool DragOrder::lvwHotKeysDragOver(const QMimeData& data) const {
    return data.hasFormat(QString::fromLatin1(kMacroRowsMimeType)) &&
           m_main.config().SortMethod == kDragOrderSort && !m_main.browseMode();
}

bool DragOrder::eventFilter(QObject* watched, QEvent* event) {
    // Compared with the viewport kept: the list may be half destroyed when its viewport's last events come.
    if (watched != m_viewport)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (lvwHotKeysDragOver(*drag->mimeData()))
            drag->acceptProposedAction();
        else
            drag->ignore();
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        if (!lvwHotKeysDragOver(*drop->mimeData())) {
            drop->ignore();
            return true;
        }
        drop->acceptProposedAction();
        // Once the drag that started in this list has ended: the drop refills the list.
        const QPoint pos = drop->position().toPoint();
        QTimer::singleShot(0, this, [this, pos] { lvwHotKeysDragDrop(pos); });
        return true;
    }
    default:
        return QObject::eventFilter(watched, event);
    }
}

void DragOrder::lvwHotKeysDragDrop(const QPoint& pos) {
    const int rows = m_main.rowCount();
    const std::vector<int> selected = m_main.selectedRows();
    if (rows == 0 || selected.empty() || m_main.browseMode())
        return;
    int t = rows;
    if (const QModelIndex under = m_list.indexAt(pos); under.isValid())
        t = under.row();
    else if (pos.y() < m_list.visualRect(m_list.model()->index(0, 0)).top())
        t = 0;

    std::vector<int> slotsDropped;
    for (const int row : selected)
        slotsDropped.push_back(m_main.slotOfRow(row));
    const std::vector<int> order = droppedRowOrder(rows, selected, t);
    std::vector<MacroFile::DragPosition> positions;
    bool changed = false;
    for (std::size_t r = 0; r < order.size(); ++r) {
        const int slot = m_main.slotOfRow(order[r]);
        positions.push_back({slot, static_cast<std::uint32_t>(r)});
        changed |=
            m_main.config().ListPosition[static_cast<std::size_t>(slot - 1)] != static_cast<std::int32_t>(r);
    }
    if (!changed || m_main.FileInUse())
        return;
    const bool written = m_main.macroFile().setMacroDragOrders(positions);
    m_main.ReleaseSyncFile(written ? 1 : 0);
    m_main.FillList();
    if (!written)
        return;
    // The dropped rows stay selected at their new places.
    QItemSelection selection;
    for (const int slot : slotsDropped)
        if (const int row = m_main.rowOfSlot(slot); row >= 0)
            selection.select(m_list.model()->index(row, 0),
                             m_list.model()->index(row, m_list.model()->columnCount() - 1));
    m_list.selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

} // namespace vx
