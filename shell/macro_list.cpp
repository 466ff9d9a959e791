#include "shell/macro_list.h"

#include "platform/text_codec.h"
#include "store/hot_keys.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QBrush>
#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QMimeData>
#include <QStyle>
#include <QToolTip>

#include <string>
#include <vector>

namespace vx {

namespace {

// The list's own quicksort: equal keys end where this procedure leaves them, which users have seen for
// years, so a stable sort would reorder their lists.
template <typename Key>
void quickSort(RowTable& rows, std::vector<Key>& keys, int lo, int hi, bool descending) {
    const auto before = [descending](const Key& a, const Key& b) {
        return descending ? b < a : a < b;
    };
    int i = lo, j = hi;
    const Key pivot = keys[static_cast<std::size_t>((lo + hi) / 2)];
    do {
        while (before(keys[static_cast<std::size_t>(i)], pivot))
            ++i;
        while (before(pivot, keys[static_cast<std::size_t>(j)]))
            --j;
        if (i <= j) {
            std::swap(rows[static_cast<std::size_t>(i)], rows[static_cast<std::size_t>(j)]);
            std::swap(keys[static_cast<std::size_t>(i)], keys[static_cast<std::size_t>(j)]);
            ++i;
            --j;
        }
    } while (i <= j);
    if (lo < j)
        quickSort(rows, keys, lo, j, descending);
    if (i < hi)
        quickSort(rows, keys, i, hi, descending);
}

std::string textKey(const HookShare& share, const ConfigRec& config, int method, int slot) {
    switch (method) {
    case 2:
    case 3:
        if (share.HotKey[slot] == kTimedMacroCode)
            return method == 2 ? "AAAA" : "ZZZZ";
        return std::string(hotKeyName(share.HotKey[slot]));
    case 4:
    case 5:
        if (share.Scope[slot] == ScopeGlobal)
            return method == 4 ? "AAAA" : "ZZZZ";
        return upperCp1252(share.WinTitle[slot].view());
    case 6:
        return upperCp1252(
            std::string_view(config.Nickname[static_cast<std::size_t>(slot - 1)]).substr(0, 50));
    default:
        return upperCp1252(share.WinTitle[slot].view());
    }
}

} // namespace

FillResult FillRowTable(const HookShare& share, const ConfigRec& config, RowTable& rows) {
    FillResult result;
    const int limit = share.slotLimit();
    for (int slot = 1; slot <= limit; ++slot) {
        if (share.InRecycleBin[slot])
            result.recycleBinNotEmpty = true;
        if (config.LastCategory != -1 && share.Category[slot] != config.LastCategory)
            continue;
        if (share.InRecycleBin[slot] || share.DeletedForGood[slot])
            continue;
        rows[static_cast<std::size_t>(++result.rows)] = slot;
    }
    const int method = (config.SortMethod >= 1 && config.SortMethod <= 8) ? config.SortMethod : 1;
    const int n = result.rows;
    if (n < 2 || method == 1)
        return result;
    const bool descending = config.ReverseSort && (method == 6 || method == 7);
    if (method == 8) {
        std::vector<std::int32_t> keys(static_cast<std::size_t>(n) + 1);
        for (int r = 1; r <= n; ++r)
            keys[static_cast<std::size_t>(r)] =
                config.ListPosition[static_cast<std::size_t>(rows[static_cast<std::size_t>(r)] - 1)];
        quickSort(rows, keys, 1, n, false);
    } else {
        std::vector<std::string> keys(static_cast<std::size_t>(n) + 1);
        for (int r = 1; r <= n; ++r)
            keys[static_cast<std::size_t>(r)] =
                textKey(share, config, method, rows[static_cast<std::size_t>(r)]);
        quickSort(rows, keys, 1, n, descending);
    }
    return result;
}

QString macroCountText(int rows) {
    return rows == 1 ? QStringLiteral("1 Macro") : QString::number(rows) + QStringLiteral(" Macros");
}

int hotKeyColumnWidth(const QFontMetrics& metrics) {
    int widest = metrics.horizontalAdvance(fromCp1252(hotKeyName(kTimedMacroCode)));
    for (const std::string_view name : HotKeyNames)
        widest = std::max(widest, metrics.horizontalAdvance(fromCp1252(name)));
    // The cell's margins on both sides, as the view's style draws them.
    const int margin = QApplication::style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1;
    return widest + 2 * margin + 8;
}

MacroListModel::MacroListModel(const HookShare& share, const ConfigRec& config, QObject* parent)
    : QAbstractTableModel(parent), m_share(share), m_config(config) {}

FillResult MacroListModel::FillList() {
    beginResetModel();
    const FillResult result = FillRowTable(m_share, m_config, m_rows);
    m_count = result.rows;
    endResetModel();
    return result;
}

int MacroListModel::slotOfRow(int row) const {
    return (row >= 0 && row < m_count && row <= 720) ? m_rows[static_cast<std::size_t>(row + 1)] : 0;
}

int MacroListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_count;
}
int MacroListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 3;
}

QVariant MacroListModel::data(const QModelIndex& index, int role) const {
    const int slot = slotOfRow(index.row());
    if (slot < 1 || slot > kSlotCount)
        return {};
    const bool enabled = m_share.Enabled[slot] != 0;
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case 0:
            return fromCp1252(hotKeyName(m_share.HotKey[slot]));
        case 1:
            return fromCp1252(m_config.Nickname[static_cast<std::size_t>(slot - 1)]);
        default:
            return m_share.Scope[slot] == ScopeGlobal ? QStringLiteral("GLOBAL")
                                                      : fromCp1252(m_share.WinTitle[slot].view());
        }
        break;
    case Qt::FontRole: {
        if (enabled)
            return {};
        QFont italic;
        italic.setItalic(true);
        return italic;
    }
    case Qt::ForegroundRole:
        return enabled ? QVariant() : QVariant(QBrush(QColor(128, 128, 128)));
    case Qt::ToolTipRole:
        if (m_share.HotKey[slot] == kTimedMacroCode && m_describe)
            return m_describe(slot);
        return {};
    default:
        return {};
    }
}

QVariant MacroListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const char* const kTitles[] = {"HotKey", "Name", "Window"};
    return section >= 0 && section < 3 ? QString::fromLatin1(kTitles[section]) : QVariant();
}

Qt::ItemFlags MacroListModel::flags(const QModelIndex& index) const {
    // Rows can be selected and dragged, never edited in place.
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled
                           : Qt::NoItemFlags;
}

QString MacroListDelegate::toolTipFor(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QStyleOptionViewItem item(option);
    initStyleOption(&item, index);
    const QStyle* style = item.widget ? item.widget->style() : QApplication::style();
    const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &item, item.widget);
    // The style keeps a margin inside the text rectangle on both sides.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, item.widget) + 1;
    QStringList lines;
    // In fractions of a pixel, as the style measures the text it cuts short: a text 0.4 pixels too wide
    // for its cell already shows with "...".
    if (QFontMetricsF(item.font).horizontalAdvance(item.text) > textRect.width() - 2 * margin)
        lines << item.text;
    const QString schedule = index.data(Qt::ToolTipRole).toString();
    if (!schedule.isEmpty())
        lines << schedule;
    return lines.join(QLatin1Char('\n'));
}

bool MacroListDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                  const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (event->type() != QEvent::ToolTip || !index.isValid())
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const QString tip = toolTipFor(option, index);
    if (tip.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(event->globalPos(), tip, view, option.rect);
    return true;
}

QStringList MacroListModel::mimeTypes() const {
    return {QString::fromLatin1(kMacroRowsMimeType)};
}

QMimeData* MacroListModel::mimeData(const QModelIndexList& indexes) const {
    QByteArray rowSlots;
    for (const QModelIndex& index : indexes)
        if (index.column() == 0)
            rowSlots += QByteArray::number(slotOfRow(index.row())) + ' ';
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(kMacroRowsMimeType), rowSlots.trimmed());
    return data;
}

} // namespace vx
