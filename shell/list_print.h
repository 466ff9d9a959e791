#pragma once
// Printing the main window's macro list: a table of hot key, nickname and window, one row per listed
// macro in the list's order, under the name of the macro file on the first page of each copy. The plan
// of the pages is pure; the painting only draws what it planned.

#include "store/config_rec.h"
#include "store/macro_record.h"

#include <QString>

#include <vector>

class QPrinter;

namespace vx {

struct ListPrintRow {
    QString hotKey, nickname, window;
};
// A row's texts: "Timed Macro" or the hot key's name; the nickname; "GLOBAL" for a global macro (as
// the shared block's scope says), else the window title followed at once by "(Top Most Only)" or
// "(If Active)".
ListPrintRow listPrintRow(const MacroRecord& record, std::uint16_t scope);

struct ListPlacedRow {
    int row = 0;
    int line = 0; // the line on its page: the row stands at top + line x line height
};
// The pages of one copy of `rowCount` rows: on the first page the rows start at line 2, below the
// header; a row that stands lower than `lowest` (top + line x lineHeight > lowest) is the last of its
// page, and the next starts a page at line 0. No page stays empty but the first of an empty list.
std::vector<std::vector<ListPlacedRow>> planListPages(int rowCount, int top, int lowest, int lineHeight);

struct ListPrintout {
    QString fileName; // the current macro file
    std::vector<ListPrintRow> rows;
    PrintFont font;
};

// Prints the list on a printer that the caller has set up (and begun nothing on): as many copies as
// the printer was asked for, each starting on a page of its own; the printer itself then makes one.
// False, with what went wrong in error, when the printer could not print.
bool printMacroList(QPrinter& printer, const ListPrintout& list, QString* error);

} // namespace vx
