#include "editor/macro_pick_list.h"

#include "platform/text_codec.h"
#include "store/hot_keys.h"

#include <QPainter>

namespace vx {

namespace {

enum Role { HotKeyRole = Qt::UserRole + 1, NicknameRole, ScopeRole, TitleRole, ObjectRole };

constexpr int kRowHeight = 16;

} // namespace

QString cutToWidth(const QString& text, const QFontMetrics& metrics, int width) {
    QString cut = text;
    while (!cut.isEmpty() && metrics.horizontalAdvance(cut) >= width)
        cut.chop(1);
    return cut;
}

void MacroPickDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
    const bool selected = option.state & QStyle::State_Selected;
    const QPalette& palette = option.palette;
    painter->save();
    painter->fillRect(option.rect, selected ? palette.highlight() : palette.base());
    QFont font = option.font;
    font.setBold(false);
    font.setItalic(false);
    painter->setFont(font);
    painter->setPen(selected ? palette.highlightedText().color() : palette.text().color());
    const QRect r = option.rect;
    const int w = r.width() / 7;
    const auto code = static_cast<std::uint16_t>(index.data(HotKeyRole).toUInt());
    const QString hotKey = QString::fromLatin1(hotKeyName(code));
    const QString nickname = cutToWidth(index.data(NicknameRole).toString(), painter->fontMetrics(), 3 * w);
    const QString window =
        index.data(ScopeRole).toUInt() == 1 ? QStringLiteral("GLOBAL") : index.data(TitleRole).toString();
    auto draw = [&](int x, const QString& text) {
        painter->drawText(QRect(r.left() + x, r.top(), r.width() - x, r.height()),
                          Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    };
    draw(2, hotKey);
    draw(static_cast<int>(2.5 * w), nickname);
    draw(static_cast<int>(5.5 * w), window);
    painter->restore();
}

QSize MacroPickDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // Rows are 16 pixels high, or as high as a line of the font where that is more.
    const QSize size = QStyledItemDelegate::sizeHint(option, index);
    return {size.width(), std::max(kRowHeight, option.fontMetrics.height())};
}

void makePickList(QListWidget& list) {
    list.setItemDelegate(new MacroPickDelegate(&list));
    list.setSelectionMode(QAbstractItemView::MultiSelection);
    list.setUniformItemSizes(true);
}

void addPickRow(QListWidget& list, const PickedMacro& macro, int object) {
    auto* item = new QListWidgetItem(QStringLiteral(" "), &list);
    item->setData(HotKeyRole, macro.hotKey);
    item->setData(NicknameRole, fromCp1252(macro.nickname));
    item->setData(ScopeRole, macro.scope);
    item->setData(TitleRole, fromCp1252(macro.winTitle));
    item->setData(ObjectRole, object);
}

std::vector<int> pickedRows(const QListWidget& list) {
    std::vector<int> rows;
    for (int row = 0; row < list.count(); ++row)
        if (list.item(row)->isSelected())
            rows.push_back(row);
    return rows;
}

std::vector<int> pickedObjects(const QListWidget& list) {
    std::vector<int> objects;
    for (const int row : pickedRows(list))
        objects.push_back(list.item(row)->data(ObjectRole).toInt());
    return objects;
}

} // namespace vx
