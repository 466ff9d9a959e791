#pragma once
// Captions of side-bar items as they are measured and drawn: large-icon captions wrap at word
// boundaries into the width of the items area, and a word wider than that is broken where it no longer
// fits, as a multi-line edit control shows it; small-icon captions stay on one line.

#include "sidebar/side_bar_types.h"

#include <QFont>
#include <QFontMetrics>
#include <QSize>
#include <QString>

#include <vector>

namespace vx {

struct CaptionLine {
    QString text;
    int width = 0;
};

std::vector<CaptionLine> wrapCaption(const QFont& font, const QString& caption, int width);
// The size the caption takes, as the layout expects it (see CaptionMeasure).
QSize measureCaption(const QFont& font, const QString& caption, int width, TSideGroupIconType type);
// A header's caption cut from its end, a character at a time, until it fits width; no ellipsis is added.
QString cutCaption(const QString& caption, int width, const QFontMetrics& metrics);
// A caption on one line: line breaks read as blanks.
QString singleLineCaption(const QString& caption);

} // namespace vx
