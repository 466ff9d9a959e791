#pragma once
// Printing one macro: a header block (name, hot key or schedule, scope) at the top of every page, the
// text's lines as they stand (no wrapping) in the print-list font, and the page number at the foot of
// each page. The plan of the pages is pure; the painting only draws what it planned.

#include "store/config_rec.h"

#include <QColor>
#include <QFont>
#include <QString>
#include <QStringList>

#include <vector>

class QPrinter;

namespace vx {

struct PrintGeometry {
    int pageHeight = 0;
    int top = 0;          // the top and bottom margin
    int lineHeight = 0;   // a line of the text, in the print-list font
    int headerHeight = 0; // from the top margin to the first line of text
};

struct PlannedLine {
    int line = 0; // index into the text's lines
    int y = 0;    // top of the line
};

struct PlannedPage {
    std::vector<PlannedLine> lines;
    int pageNumberY = 0; // top of the page number
};

// The pages of a text of `lineCount` lines: a page ends when the next line would reach the bottom
// margin, and the page of the last line ends there. No lines, no pages.
std::vector<PlannedPage> planMacroPages(int lineCount, const PrintGeometry& geometry);

struct MacroPrintout {
    QString nickname;
    QString keyLabel; // "HotKey:" or "Schedule:"
    QString keyValue;
    QString scope; // "Global" or the window title
    QStringList lines;
    PrintFont font;
};

// The family the print-list font prints in: the stored one when the desktop has it, else the desktop's
// default sans-serif family.
QString printListFamily(const PrintFont& font);
bool printListFontInstalled(const PrintFont& font);
// Whether the stored family names the default sans-serif font, the desktop's here: none, or the default
// that settings made on the platform the program was first written for carry ("MS Sans Serif").
bool printListFontIsDefault(const PrintFont& font);
// The stored font as it prints: its family as printListFamily says, its size and style as stored.
QFont printListFont(const PrintFont& font);
// The print-list font's colour, stored as 0x00BBGGRR.
QColor printListColor(const PrintFont& font);

// Prints the macro on a printer that the caller has set up (and begun nothing on). Copies the printer
// cannot make itself are printed one after the other. False when the printer could not be started.
bool printMacro(QPrinter& printer, const MacroPrintout& macro);

} // namespace vx
