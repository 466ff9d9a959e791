#include "shell/macro_transfer_entries.h"

#include "editor/macro_export.h"
#include "editor/macro_import.h"
#include "shell/about_entries.h"
#include "shell/main_win.h"

#include <QMenu>

namespace vx {

MacroTransferEntries::MacroTransferEntries(TMainWin& window) : QObject(&window), m_main(window) {
    QMenu* file = windowMenu(window, u"MenuFile"_qs, u"&File"_qs);
    QAction* before = window.findChild<QAction*>(u"MenuHide"_qs);
    auto* importEntry = new QAction(u"&Import HotKeys..."_qs, file);
    importEntry->setObjectName(u"MenuImport"_qs);
    auto* exportEntry = new QAction(u"E&xport HotKeys..."_qs, file);
    exportEntry->setObjectName(u"MenuExport"_qs);
    file->insertAction(before, importEntry);
    file->insertAction(before, exportEntry);
    if (before)
        file->insertSeparator(before);
    connect(importEntry, &QAction::triggered, this, &MacroTransferEntries::MenuImportClick);
    connect(exportEntry, &QAction::triggered, this, &MacroTransferEntries::MenuExportClick);
    // Nothing may change in a browse mode, which the command line sets after the window was made.
    connect(file, &QMenu::aboutToShow, this, [this, importEntry, exportEntry] {
        importEntry->setEnabled(!m_main.browseMode());
        exportEntry->setEnabled(!m_main.browseMode());
    });
}

void MacroTransferEntries::MenuExportClick() {
    if (m_main.browseMode())
        return;
    TMyExport dialog(m_main.share(), m_main.config(), m_main.macroFile(), &m_main);
    dialog.exec();
}

void MacroTransferEntries::MenuImportClick() {
    if (m_main.browseMode() || m_main.FileInUse())
        return;
    int imported = 0;
    {
        TMyImport dialog(m_main.share(), m_main.config(), m_main.macroFile(), &m_main);
        dialog.exec();
        imported = dialog.imported();
    }
    if (imported > 0)
        m_main.showMacroFile(); // the new hot keys taken, the list and the schedule rebuilt
    // The others reload only when something was added.
    m_main.ReleaseSyncFile(imported > 0 ? 1 : 0);
}

} // namespace vx
