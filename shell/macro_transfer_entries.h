#pragma once
// The File menu's entries that move macros between files: "E&xport HotKeys..." and "&Import HotKeys...".
// The import changes the current file, so it runs inside the network claim on it, and the window shows
// the file anew afterwards.

#include <QObject>

namespace vx {

class TMainWin;

class MacroTransferEntries : public QObject {
    Q_OBJECT

public:
    // Adds the entries to the window's File menu, above its entries that hide and end the program.
    explicit MacroTransferEntries(TMainWin& window);

    void MenuExportClick();
    void MenuImportClick();

private:
    TMainWin& m_main;
};

} // namespace vx
