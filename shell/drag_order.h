#pragma once
// The drag-and-drop order of the macro list: while the list is sorted by it ("&Drag and Drop Order"),
// the user drags selected rows to another place in the list; the dropped rows go before the row they
// were dropped on, in their order, and every listed macro's position is renumbered 0 to n-1 in the new
// order, in the settings and in the macro file (one crash-safe change, under the main window's claim on
// the file).

#include <QObject>

#include <vector>

class QMimeData;
class QPoint;
class QTreeView;

namespace vx {

class TMainWin;

// The rows (counted from 0) in their new order after the selected rows are dropped at target row t
// (0 to rowCount): the unselected rows before t, the selected rows in their order, the other rows.
std::vector<int> droppedRowOrder(int rowCount, const std::vector<int>& selectedRows, int t);

class DragOrder : public QObject {
    Q_OBJECT

public:
    // Takes the drags and drops of the list's viewport.
    DragOrder(TMainWin& main, QTreeView& list);

    // Whether a drag carrying `data` may drop on the list: rows of the list itself, while the list is
    // sorted by the drag-and-drop order, outside the browse modes.
    bool lvwHotKeysDragOver(const QMimeData& data) const;
    // The drop at a point of the list's viewport.
    void lvwHotKeysDragDrop(const QPoint& pos);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TMainWin& m_main;
    QTreeView& m_list;
    QObject* m_viewport;
};

} // namespace vx
