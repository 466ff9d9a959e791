#pragma once
// The main window's output of its macro list: printing it (the tool button and the File menu's
// "Print..."), the printer set-up and font, and the listing to a text file ("Output HotKey List...").

#include <QObject>

#include <memory>

class QAction;
class QMenu;
class QPrinter;
class QToolBar;

namespace vx {

class TMainWin;

class ListOutput : public QObject {
    Q_OBJECT

public:
    explicit ListOutput(TMainWin& main);
    ~ListOutput() override;

    // Adds the entries to the File menu before `before` and the Print button to the tool bar.
    void addCommands(QMenu* fileMenu, QAction* before, QToolBar* bar);

    // Prints the rows of the list, in the list's order, after the print dialog.
    void MenuPrintClick();
    void PrinterSetup1Click();
    // The font dialog on the print-list font; the choice, without underline and strike-out, is stored.
    void MenuPrinterFontClick();
    // The listing dialog for the rows of the list.
    void OutputHotKeyList1Click();

    // The printer of the set-up and the prints, kept while the program runs.
    QPrinter& printer();

private:
    TMainWin& m_main;
    std::unique_ptr<QPrinter> m_printer;
    bool m_printing = false;
};

} // namespace vx
