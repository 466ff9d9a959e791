#include "editor/macro_print.h"

#include "platform/text_codec.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>

#include <algorithm>

namespace vx {

std::vector<PlannedPage> planMacroPages(int lineCount, const PrintGeometry& g) {
    std::vector<PlannedPage> pages;
    const int bottom = g.pageHeight - g.top - g.lineHeight;
    int y = g.top;
    for (int line = 0; line < lineCount; ++line) {
        if (y == g.top) {
            pages.emplace_back();
            y += g.headerHeight;
        }
        pages.back().lines.push_back({line, y});
        y = line + 1 == lineCount ? bottom : y + g.lineHeight;
        if (y >= bottom) {
            pages.back().pageNumberY = y;
            y = g.top;
        }
    }
    return pages;
}

bool printListFontInstalled(const PrintFont& font) {
    const QString family = fromCp1252(font.Name);
    return !family.trimmed().isEmpty() && QFontDatabase::hasFamily(family);
}

bool printListFontIsDefault(const PrintFont& font) {
    const QString family = fromCp1252(font.Name).trimmed();
    return family.isEmpty() || family == QStringLiteral("MS Sans Serif");
}

QString printListFamily(const PrintFont& font) {
    if (printListFontInstalled(font))
        return fromCp1252(font.Name);
    // A family unknown to fontconfig would be matched to whatever font it likes best, not always one
    // that looks like the sans-serif font the desktop uses for its text.
    QFont sans(QStringLiteral("sans-serif"));
    sans.setStyleHint(QFont::SansSerif);
    return QFontInfo(sans).family();
}

QFont printListFont(const PrintFont& font) {
    QFont f(printListFamily(font));
    f.setPointSize(font.Size > 0 ? font.Size : 10);
    f.setBold(font.Bold);
    f.setItalic(font.Italic);
    f.setUnderline(font.Underline);
    f.setStrikeOut(font.Strikeout);
    return f;
}

QColor printListColor(const PrintFont& font) {
    const auto v = static_cast<std::uint32_t>(font.Color);
    return QColor(static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF),
                  static_cast<int>((v >> 16) & 0xFF));
}

namespace {

void drawTop(QPainter& painter, const QFont& font, int x, int y, const QString& text) {
    painter.setFont(font);
    painter.drawText(x, y + QFontMetrics(font, painter.device()).ascent(), text);
}

} // namespace

bool printMacro(QPrinter& printer, const MacroPrintout& macro) {
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    const int x = page.width() / 17;
    const int top = page.height() / 22;
    QFont label(QStringLiteral("Tahoma"), 8);
    label.setBold(true);
    const QFont value(QStringLiteral("Times New Roman"), 10);
    const QFont number(QStringLiteral("Tahoma"), 8);
    const QFont text = printListFont(macro.font);
    const QColor textColor = printListColor(macro.font);

    // Lines are measured in the font they are printed in, so none overlaps the next.
    const int lineHeight = QFontMetrics(text, &printer).height();
    const int headerRow = std::max(
        {lineHeight, QFontMetrics(label, &printer).height(), QFontMetrics(value, &printer).height()});
    const PrintGeometry geometry{page.height(), top, lineHeight, 4 * headerRow};
    const std::vector<PlannedPage> pages = planMacroPages(static_cast<int>(macro.lines.size()), geometry);

    const int copies = printer.supportsMultipleCopies() ? 1 : std::max(1, printer.copyCount());
    const QString headers[3][2] = {{QStringLiteral("Macro Name:"), macro.nickname},
                                   {macro.keyLabel, macro.keyValue},
                                   {QStringLiteral("Scope:"), macro.scope}};
    bool first = true;
    for (int copy = 0; copy < copies; ++copy) {
        for (std::size_t p = 0; p < pages.size(); ++p) {
            if (!first)
                printer.newPage();
            first = false;
            painter.setPen(Qt::black);
            for (int row = 0; row < 3; ++row) {
                const int y = top + row * headerRow;
                drawTop(painter, label, x, y, headers[row][0]);
                const int valueX =
                    x + QFontMetrics(label, &printer).horizontalAdvance(headers[row][0] + u' ');
                drawTop(painter, value, valueX, y, headers[row][1]);
            }
            painter.setPen(textColor);
            for (const PlannedLine& line : pages[p].lines)
                drawTop(painter, text, x, line.y, macro.lines.at(line.line));
            painter.setPen(Qt::black);
            const QString pageNumber = QString::number(p + 1);
            const int width = QFontMetrics(number, &printer).horizontalAdvance(pageNumber);
            drawTop(painter, number, (page.width() - width) / 2, pages[p].pageNumberY, pageNumber);
        }
    }
    return painter.end();
}

} // namespace vx
