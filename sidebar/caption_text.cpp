/*
 * Measures, wraps and cuts side-bar captions with Qt's text layout and font metrics. wrapCaption
 * turns the caption's line breaks into Unicode line separators, so that QTextLayout breaks there,
 * and lays out one line at a time at the given width. measureCaption uses that layout for large
 * icons and a single-line advance for small icons. cutCaption finds the longest fitting start of
 * the caption by binary search.
 */
#include "sidebar/caption_text.h"

#include <QFontMetrics>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace vx {

QString singleLineCaption(const QString& caption) {
    QString text = caption;
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

std::vector<CaptionLine> wrapCaption(const QFont& font, const QString& caption, int width) {
    QString text = caption;
    // CR LF is replaced first so that it becomes one separator, not two; any CR left over after
    // that is dropped.
    text.replace(QLatin1String("\r\n"), QString(QChar::LineSeparator));
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    text.remove(QLatin1Char('\r'));
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    std::vector<CaptionLine> lines;
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // At least one pixel, so a zero or negative width still lays the text out.
        line.setLineWidth(std::max(1, width));
        QString part = text.mid(line.textStart(), line.textLength());
        // The separator ending a line is kept out of the stored text. The width is the line's
        // natural width rounded up to whole pixels.
        part.remove(QChar::LineSeparator);
        lines.push_back({part, static_cast<int>(std::ceil(line.naturalTextWidth()))});
    }
    layout.endLayout();
    return lines;
}

QSize measureCaption(const QFont& font, const QString& caption, int width, TSideGroupIconType type) {
    // An empty caption takes the full width and no height.
    if (caption.isEmpty())
        return {width, 0};
    const QFontMetrics metrics(font);
    if (type == sgSmallIcon)
        return {metrics.horizontalAdvance(singleLineCaption(caption)), metrics.height()};
    const std::vector<CaptionLine> lines = wrapCaption(font, caption, width);
    int widest = 0;
    for (const CaptionLine& line : lines)
        widest = std::max(widest, line.width);
    // The width is capped at the given width, with a negative width read as 0. The height is the
    // number of lines times the font height: 3 lines at 15 pixels give 45.
    return {std::min(widest, std::max(width, 0)), static_cast<int>(lines.size()) * metrics.height()};
}

QString cutCaption(const QString& caption, int width, const QFontMetrics& metrics) {
    if (metrics.horizontalAdvance(caption) <= width)
        return caption;
    // The longest start of the caption that fits.
    qsizetype low = 0;
    qsizetype high = caption.size();
    while (low < high) {
        // Rounding mid up makes low = mid always progress. The start of length low always fits,
        // and anything longer than high never does. For "abcd" where two characters fit: mid 2
        // fits, giving low 2; mid 3 does not, giving high 2; the result is "ab".
        const qsizetype mid = (low + high + 1) / 2;
        if (metrics.horizontalAdvance(caption.left(mid)) <= width)
            low = mid;
        else
            high = mid - 1;
    }
    return caption.left(low);
}

} // namespace vx
