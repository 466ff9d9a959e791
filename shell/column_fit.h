#pragma once
// The widths of the macro list's columns. A column the user has not sized is as wide as its heading and
// the widest of its cells, fitted again whenever the list is refilled; the last column takes whatever
// room is left. A width the user drags, or one the settings hold from such a drag, is kept.

#include <QFont>
#include <QHash>
#include <QObject>
#include <QString>

#include <array>
#include <deque>

class QTreeView;

namespace vx {

class ColumnFit : public QObject {
    Q_OBJECT

public:
    static constexpr int kColumns = 3;
    using Widths = std::array<int, kColumns>;

    // Watches the view's header, which must outlive this object (make the view the parent).
    explicit ColumnFit(QTreeView& view);

    // Takes widths the settings hold: a column whose stored width is the record's default (`unsized`)
    // has never been sized and is fitted; any other gets its width less `less` pixels.
    void setStored(const Widths& stored, const Widths& unsized, int less);
    // Takes widths another view of the same rows had (the recycle bin): a column whose width it changed
    // is the user's from now on.
    void takeWidths(const Widths& widths);
    // Fits the columns the user has not sized to the rows the view lists now.
    void fit();
    // The widths to keep in the settings: the user's, and `unsized` for a column that is fitted.
    Widths toStore(const Widths& unsized) const;

    bool sizedByUser(int column) const { return m_user[static_cast<std::size_t>(column)]; }
    // The width in which the column's heading and every listed cell show whole.
    int contentWidth(int column) const;

private:
    void setWidth(int column, int width);

    // The widths of the texts measured so far in one font.
    struct Measured {
        QFont font;
        QHash<QString, int> widths;
        int width(const QString& text);
    };
    static constexpr qsizetype kMeasuredTexts = 4096;
    Measured& measuredIn(const QFont& font) const;
    mutable std::deque<Measured> m_measured; // a deque: a reference to one stays good while another is added

    QTreeView& m_view;
    std::array<bool, kColumns> m_user{};
    bool m_setting = false; // a width set here, not dragged by the user
};

} // namespace vx
