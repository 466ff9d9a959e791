#pragma once
// The main window's commands on the macros of the current file. So far: opening the macro editor on the
// selected macro (Modify: the menu entry, the tool button, a double click or Enter in the list) or on a
// new macro that the hot-key picker has put into the current-macro buffer, and the command state that
// follows a save.

#include <QObject>

namespace vx {

class TMainWin;

class MacroOperations : public QObject {
    Q_OBJECT

public:
    explicit MacroOperations(TMainWin& main);

    // Opens the editor, docked in the main window: on the selected macro (read into the current-macro
    // buffer), or, with isNew, on the new macro the buffer holds. Nothing while an editor is open.
    void DoModify(bool isNew);
    // The tool button Modify.
    void EnterKeyButtonClick();
    // A double click or Enter in the macro list.
    void lvwHotKeysDblClick();
    // The command state of list row `row` (counted from 1; 0 or less does nothing): the recapture
    // entries are offered only for a macro with a hot key, outside the browse modes.
    void CheckTimeItem(int row);
    // The entries that need exactly one selected row follow the selection.
    void selectionChanged();

    bool recaptureAllowed() const { return m_recapture; }

private:
    TMainWin& m_main;
    bool m_recapture = false;
};

} // namespace vx
