#include "shell/list_print.h"

#include "editor/macro_print.h"
#include "platform/text_codec.h"
#include "store/hot_keys.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>

#include <algorithm>
#include <cmath>

namespace vx {

ListPrintRow listPrintRow(const MacroRecord& record, std::uint16_t scope) {
    ListPrintRow row;
    row.hotKey = record.HotKey == kTimedMacroCode ? QStringLiteral("Timed Macro")
                                                  : fromCp1252(hotKeyName(record.HotKey));
    row.nickname = fromCp1252(record.Nickname);
    if (scope == ScopeGlobal)
        row.window = QStringLiteral("GLOBAL");
    else
        row.window = fromCp1252(record.WindowTitle) +
                     (record.TopMostOnly ? QStringLiteral("(Top Most Only)") : QStringLiteral("(If Active)"));
    return row;
}

std::vector<std::vector<ListPlacedRow>> planListPages(int rowCount, int top, int lowest, int lineHeight) {
    std::vector<std::vector<ListPlacedRow>> pages(1);
    int line = 2;
    for (int row = 0; row < rowCount; ++row) {
        if (line == 0)
            pages.emplace_back();
        pages.back().push_back({row, line});
        const bool belowLowest = top + line * lineHeight > lowest;
        line = belowLowest ? 0 : line + 1;
    }
    return pages;
}

namespace {

int scaled(int value) {
    return static_cast<int>(std::lround(value * 1.1));
}

void drawTop(QPainter& painter, int x, int y, const QString& text) {
    painter.drawText(x, y + painter.fontMetrics().ascent(), text);
}

} // namespace

bool printMacroList(QPrinter& printer, const ListPrintout& list, QString* error) {
    // The copies are made here, each with its header on a new page; the printer must not repeat them.
    const int copies = printer.copyCount();
    if (copies < 1)
        return true;
    printer.setCopyCount(1);
    printer.setDocName(QStringLiteral("Vexaro"));
    QPainter painter;
    if (!painter.begin(&printer)) {
        if (error)
            *error = QStringLiteral("The print job could not be started.");
        return false;
    }
    painter.setFont(printListFont(list.font));
    painter.setPen(printListColor(list.font));
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    const int left = page.width() / 17;
    const int top = page.height() / 22;
    const int lowest = page.height() - 2 * top;

    const QFontMetrics metrics = painter.fontMetrics();
    int lineHeight = 0, hotKeyWidth = 0, nicknameWidth = 0;
    for (const ListPrintRow& row : list.rows) {
        lineHeight = std::max(lineHeight, metrics.height());
        hotKeyWidth = std::max(hotKeyWidth, metrics.horizontalAdvance(row.hotKey));
        nicknameWidth = std::max(nicknameWidth, metrics.horizontalAdvance(row.nickname));
    }
    lineHeight = scaled(lineHeight);
    hotKeyWidth = scaled(hotKeyWidth);
    nicknameWidth = scaled(nicknameWidth);

    const auto pages = planListPages(static_cast<int>(list.rows.size()), top, lowest, lineHeight);
    for (int copy = 0; copy < copies; ++copy) {
        if (copy > 0)
            printer.newPage();
        drawTop(painter, left, top, QStringLiteral("Macro File: ") + list.fileName);
        for (std::size_t p = 0; p < pages.size(); ++p) {
            if (p > 0)
                printer.newPage();
            for (const ListPlacedRow& placed : pages[p]) {
                const ListPrintRow& row = list.rows[static_cast<std::size_t>(placed.row)];
                const int y = top + placed.line * lineHeight;
                drawTop(painter, left, y, row.hotKey);
                drawTop(painter, left + hotKeyWidth, y, row.nickname);
                drawTop(painter, left + hotKeyWidth + nicknameWidth, y, row.window);
            }
        }
    }
    if (!painter.end() || printer.printerState() == QPrinter::Error) {
        if (error)
            *error = QStringLiteral("The printer reported an error while printing.");
        return false;
    }
    return true;
}

} // namespace vx
