#pragma once
// The main window's list of macros: a row table of slot numbers, refilled from the shared block's
// macro index in one of eight sort orders, and a model that reads every cell from the shared block and
// the settings when the view asks for it, holding no copy of the data.

#include "store/config_rec.h"
#include "store/hook_share.h"
#include "store/macro_record.h"

#include <QAbstractTableModel>
#include <QStyledItemDelegate>

#include <array>
#include <cstdint>
#include <functional>

namespace vx {

// The type a drag of list rows carries (the rows themselves are the list's selection).
inline constexpr char kMacroRowsMimeType[] = "application/x-vexaro-macro-rows";

// Entries 1..721 hold the slot of list row r at index r + 1; entry 0 is unused.
using RowTable = std::array<std::int32_t, 722>;

struct FillResult {
    int rows = 0;
    bool recycleBinNotEmpty = false;
};

// Rebuilds the row table: the slots of the shown category that are in neither deletion state, sorted as
// the settings say. Ties end in the order the sort leaves them, as the list always showed them.
FillResult FillRowTable(const HookShare& share, const ConfigRec& config, RowTable& rows);

// The status-bar text for a number of listed macros.
QString macroCountText(int rows);

// A width of the HotKey column in which every hot-key name (and "Timed Macro") fits whole.
int hotKeyColumnWidth(const QFontMetrics& metrics);

class MacroListModel : public QAbstractTableModel {
    Q_OBJECT

public:
    MacroListModel(const HookShare& share, const ConfigRec& config, QObject* parent = nullptr);

    // The description of a timed macro's schedule, by slot; the tool tip of its row.
    void setScheduleDescriber(std::function<QString(int slot)> describe) { m_describe = std::move(describe); }

    // Refills the row table and tells the view.
    FillResult FillList();
    int slotOfRow(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Rows are dragged onto a category or to another place in the list; the model itself never
    // removes a row, so a view's clean-up after a move changes nothing.
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDragActions() const override { return Qt::MoveAction; }

private:
    const HookShare& m_share;
    const ConfigRec& m_config;
    RowTable m_rows{};
    int m_count = 0;
    std::function<QString(int)> m_describe;
};

// Draws the list's cells as usual and gives each one its tool tip: the whole text of a cell too narrow
// for it, and a timed macro's schedule.
class MacroListDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The tool tip of a cell drawn with the option; empty when it has none.
    QString toolTipFor(const QStyleOptionViewItem& option, const QModelIndex& index) const;
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
};

} // namespace vx
