#include "shell/list_output.h"

#include "editor/do_output.h"
#include "editor/font_dialog.h"
#include "editor/macro_print.h"
#include "editor/print_dialog.h"
#include "editor/print_to_file.h"
#include "editor/wait_cursor.h"
#include "platform/text_codec.h"
#include "shell/list_print.h"
#include "shell/main_win.h"
#include "store/message_box.h"
#include "store/settings.h"

#include <QFile>
#include <QMenu>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QRegularExpression>
#include <QStyle>
#include <QToolBar>

#include <utility>

namespace vx {

ListOutput::ListOutput(TMainWin& main) : QObject(&main), m_main(main) {}

ListOutput::~ListOutput() = default;

QPrinter& ListOutput::printer() {
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *m_printer;
}

void ListOutput::addCommands(QMenu* fileMenu, QAction* before, QToolBar* bar) {
    const auto add = [&](const char* name, const QString& caption, void (ListOutput::*handler)()) {
        auto* action = new QAction(caption, fileMenu);
        action->setObjectName(QString::fromLatin1(name));
        fileMenu->insertAction(before, action);
        connect(action, &QAction::triggered, this, handler);
    };
    add("MenuPrint", u"&Print..."_qs, &ListOutput::MenuPrintClick);
    add("PrinterSetup1", u"Pa&ge Setup..."_qs, &ListOutput::PrinterSetup1Click);
    add("MenuPrinterFont", u"Printer &Font..."_qs, &ListOutput::MenuPrinterFontClick);
    add("OutputHotKeyList1", u"O&utput HotKey List..."_qs, &ListOutput::OutputHotKeyList1Click);
    fileMenu->insertSeparator(before);

    // After the file buttons, before the first command.
    const QList<QAction*> buttons = bar->actions();
    const auto separator =
        std::find_if(buttons.begin(), buttons.end(), [](QAction* a) { return a->isSeparator(); });
    auto* print = new QAction(
        QIcon::fromTheme(u"document-print"_qs, bar->style()->standardIcon(QStyle::SP_FileDialogListView)),
        u"Print"_qs, bar);
    print->setObjectName(u"btnPrint"_qs);
    print->setToolTip(u"Print the HotKey List"_qs);
    connect(print, &QAction::triggered, this, &ListOutput::MenuPrintClick);
    bar->insertAction(separator == buttons.end() ? nullptr : *separator, print);
}

void ListOutput::MenuPrintClick() {
    if (m_printing || printer().printerState() == QPrinter::Active) {
        ShowMessageBox(m_main.mainWindow(), "Other print job currently in progress.", "Error", mb::Ok);
        return;
    }
    m_printing = true;
    const auto done = qScopeGuard([this] { m_printing = false; });
    if (!ShowPrintDialog(printer(), &m_main))
        return;

    WaitCursor busy;
    ListPrintout list;
    list.fileName = QFile::decodeName(QByteArray::fromStdString(m_main.config().CurrentFile));
    list.font = m_main.config().PrintListFont;
    for (int row = 0; row < m_main.rowCount(); ++row) {
        const int slot = m_main.slotOfRow(row);
        MacroRecord record{};
        if (!m_main.ReadMacro(slot, record))
            return; // the user has been told why; nothing is printed
        list.rows.push_back(listPrintRow(record, m_main.share().Scope[slot]));
    }
    QString error;
    if (printThroughFile(printer(), m_main.mainWindow(),
                         [&] { return printMacroList(printer(), list, &error); }) == PrintResult::NotPrinted)
        ShowMessageBox(m_main.mainWindow(),
                       "Vexaro is unable to print at this time.  The following error was reported:\r\n" +
                           error.toStdString() +
                           "\r\nPlease make sure that the printer is connected and ready to print.",
                       "Error", mb::Ok);
}

void ListOutput::PrinterSetup1Click() {
    QPageSetupDialog dialog(&printer(), &m_main);
    dialog.exec();
}

void ListOutput::MenuPrinterFontClick() {
    PrintFont& stored = m_main.config().PrintListFont;
    FontDialogRequest request;
    request.title = u"Printer Font"_qs;
    request.initial = printListFont(stored);
    if (!printListFontIsDefault(stored) && !printListFontInstalled(stored))
        request.note = u"The font \"%1\" is not installed: the list prints in \"%2\" until another "
                       u"font is chosen."_qs.arg(fromCp1252(stored.Name), request.initial.family());
    const std::optional<QFont> chosen = ShowFontDialog(request, &m_main);
    if (!chosen)
        return;
    // The family alone: Qt names a family that two foundries make "Z003 [urw]", which the stored
    // setting and other programs do not know.
    static const QRegularExpression foundry(QStringLiteral(" \\[[^\\]]*\\]$"));
    stored.Name = toCp1252(chosen->family().remove(foundry));
    if (chosen->pointSize() > 0)
        stored.Size = chosen->pointSize();
    stored.Bold = chosen->weight() >= QFont::Bold;
    stored.Italic = chosen->italic();
    // The list is a table of plain rows: lines through or under them would only hide the text.
    stored.Underline = false;
    stored.Strikeout = false;
    SaveSettings(m_main.config());
}

void ListOutput::OutputHotKeyList1Click() {
    if (m_main.rowCount() == 0) {
        ShowMessageBox(m_main.mainWindow(), "No hotkeys have been added yet.  Please add one first.", "Error",
                       mb::Ok);
        return;
    }
    std::vector<int> listed;
    for (int row = 0; row < m_main.rowCount(); ++row)
        listed.push_back(m_main.slotOfRow(row));
    {
        TDoOutput dialog(
            std::move(listed),
            [this](int slot, MacroRecord& record) { return m_main.ReadMacro(slot, record); }, &m_main);
        dialog.exec();
    }
    SaveSettings(m_main.config());
}

} // namespace vx
