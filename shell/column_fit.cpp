#include "shell/column_fit.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QScopedValueRollback>
#include <QTreeView>

#include <algorithm>
#include <cmath>

namespace vx {

ColumnFit::ColumnFit(QTreeView& view) : QObject(&view), m_view(view) {
    // The last column stretches to the list's right edge, so only the others can be dragged.
    connect(m_view.header(), &QHeaderView::sectionResized, this, [this](int column, int, int) {
        if (!m_setting && column >= 0 && column < kColumns - 1)
            m_user[static_cast<std::size_t>(column)] = true;
    });
}

void ColumnFit::setWidth(int column, int width) {
    const QScopedValueRollback<bool> setting(m_setting, true);
    m_view.setColumnWidth(column, std::max(0, width));
}

void ColumnFit::setStored(const Widths& stored, const Widths& unsized, int less) {
    for (int column = 0; column < kColumns - 1; ++column) {
        const auto c = static_cast<std::size_t>(column);
        m_user[c] = stored[c] != unsized[c];
        if (m_user[c])
            setWidth(column, stored[c] - less);
    }
    fit();
}

void ColumnFit::takeWidths(const Widths& widths) {
    for (int column = 0; column < kColumns - 1; ++column) {
        const int width = widths[static_cast<std::size_t>(column)];
        if (width != m_view.columnWidth(column)) {
            setWidth(column, width);
            m_user[static_cast<std::size_t>(column)] = true;
        }
    }
}

ColumnFit::Measured& ColumnFit::measuredIn(const QFont& font) const {
    auto measured =
        std::find_if(m_measured.begin(), m_measured.end(), [&](const Measured& m) { return m.font == font; });
    if (measured == m_measured.end())
        measured = m_measured.insert(m_measured.end(), Measured{font, {}});
    return *measured;
}

int ColumnFit::Measured::width(const QString& text) {
    const auto known = widths.constFind(text);
    if (known != widths.cend())
        return *known;
    // In fractions of a pixel, as the style compares it with the room it has before it cuts the text.
    const int measured = static_cast<int>(std::ceil(QFontMetricsF(font).horizontalAdvance(text)));
    if (widths.size() >= kMeasuredTexts)
        widths.clear(); // texts of macros long renamed or gone
    widths.insert(text, measured);
    return measured;
}

int ColumnFit::contentWidth(int column) const {
    int widest = m_view.header()->sectionSizeHint(column);
    const QAbstractItemModel* model = m_view.model();
    if (!model || model->rowCount() == 0)
        return widest;
    // Each cell's text in the font the view draws it in: the view's, or the row's own.
    const QFont plain = m_view.font();
    Measured& plainTexts = measuredIn(plain);
    const auto textWidth = [&](const QModelIndex& index) {
        const QVariant own = index.data(Qt::FontRole);
        Measured& texts = own.isValid() ? measuredIn(own.value<QFont>().resolve(plain)) : plainTexts;
        return texts.width(index.data(Qt::DisplayRole).toString());
    };
    // The style's margins around a cell's text, taken from one cell: the others then cost a text
    // measure each rather than a whole size hint, and a text measured before (a refill mostly lists
    // the same macros) a look-up.
    const QModelIndex first = model->index(0, column);
    const int margins = m_view.sizeHintForIndex(first).width() - textWidth(first);
    for (int row = 0, rows = model->rowCount(); row < rows; ++row)
        widest = std::max(widest, textWidth(model->index(row, column)) + margins);
    return widest;
}

void ColumnFit::fit() {
    for (int column = 0; column < kColumns; ++column)
        if (!m_user[static_cast<std::size_t>(column)])
            setWidth(column, contentWidth(column));
}

ColumnFit::Widths ColumnFit::toStore(const Widths& unsized) const {
    Widths widths = unsized;
    for (int column = 0; column < kColumns; ++column)
        if (m_user[static_cast<std::size_t>(column)])
            widths[static_cast<std::size_t>(column)] = m_view.columnWidth(column);
    return widths;
}

} // namespace vx
