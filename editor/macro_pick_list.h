#pragma once
// The list of macros of the export and import dialogs: one row per macro with its hot key, nickname and
// window (or "GLOBAL") in three columns of a seventh, a half and a fifth of the width; a click selects
// or deselects a row, and several may be selected.

#include <QListWidget>
#include <QStyledItemDelegate>

#include <cstdint>
#include <string>
#include <vector>

namespace vx {

struct PickedMacro {
    std::uint16_t hotKey = 0; // 10000: a timed macro
    std::string nickname;     // Windows-1252
    std::uint16_t scope = 0;  // 1: global
    std::string winTitle;     // Windows-1252
};

// Paints the rows of a pick list.
class MacroPickDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// Makes a list widget a pick list: the delegate, the row height, selection by clicks.
void makePickList(QListWidget& list);
// Adds a row for a macro; `object` is what the row stands for (a slot, a record number).
void addPickRow(QListWidget& list, const PickedMacro& macro, int object);
// The objects of the selected rows, in list order.
std::vector<int> pickedObjects(const QListWidget& list);
// The rows selected, in list order.
std::vector<int> pickedRows(const QListWidget& list);

// A text cut from its end until it is narrower than the width (nothing when nothing is).
QString cutToWidth(const QString& text, const QFontMetrics& metrics, int width);

} // namespace vx
