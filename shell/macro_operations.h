#pragma once
// The main window's commands on the macros of the current file: add (the hot-key picker, then the
// editor or a capture), modify (the editor docked in the main window), delete to the Recycle Bin or for
// good, copy and move to another key, recapture the text of a macro from the keyboard, enable and
// disable, the quick information of a row, and the state of the tool buttons and menu entries that
// offer them. Every change runs between TMainWin::FileInUse and TMainWin::ReleaseSyncFile.

#include "editor/picker_host.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <string>
#include <string_view>

class QMenu;
class QPoint;
class QToolBar;

namespace vx {

class TMainWin;

// "Copy of " and the nickname, cut to 50 characters.
std::string copyNickname(std::string_view nickname);
// The caption of the copy or move dialog for a macro's hot key (10000: a timed macro).
QString copyMoveCaption(std::uint16_t code, bool move);
// The row selected after a delete: the one after the last deleted row's index, or the last row when
// there are fewer; -1 for an empty list.
int rowAfterDelete(int lastDeletedRow, int rowCount);
// Why a recapture cannot start, the first reason that holds; empty when none does.
std::string recaptureRefusal(int selectedRows, bool enabled, bool timed);

class MacroOperations : public QObject, public PickerHost {
    Q_OBJECT

public:
    explicit MacroOperations(TMainWin& main);

    // Adds the tool buttons and the HotKey menu entries of the commands to the main window's bar and
    // menu.
    void addCommands(QToolBar* bar, QMenu* hotKeyMenu);

    // A new macro: the hot-key picker, then the editor (allowEnter: "Enter Keystrokes" and "Timed
    // Macro" offered) or a capture (allowCapture).
    void DoAdd(bool allowEnter, bool allowCapture);
    // Opens the editor, docked in the main window: on the selected macro (read into the current-macro
    // buffer), or, with isNew, on the new macro the buffer holds. Nothing while an editor is open.
    void DoModify(bool isNew);
    // The tool button Modify.
    void EnterKeyButtonClick();
    // A double click or Enter in the macro list: the selected macro in the editor, or with no row
    // selected the offer to add one.
    void lvwHotKeysDblClick();
    // The selected macros to the Recycle Bin, or (permanent) deleted for good.
    void DoClear(bool permanent);
    void DoCopy();
    void DoMove();
    // The tool button Recapture, with its refusals.
    void CaptureKeyButtonClick();
    // Records the text of the selected macro anew from the keyboard.
    void DoCapture();
    // Enables the selected macros that are disabled and disables the others.
    void DoActivate();
    // The quick information of a list row (counted from 0).
    void DoInfo(int row);
    // The Delete key (with Shift: for good) in the list.
    void lvwHotKeysKeyDown(int key, Qt::KeyboardModifiers modifiers);
    // A right click at a point of the list's viewport.
    void lvwHotKeysMouseDown(const QPoint& pos);

    // The command state of list row `row` (counted from 1; 0 or less does nothing): the recapture
    // entries are offered only for a macro with a hot key, outside the browse modes.
    void CheckTimeItem(int row);
    // The entries that need a macro: enabled when macros exist (outside the browse modes).
    void SetButtons(bool macrosExist);
    // The entries that follow the selection.
    void selectionChanged();

    bool recaptureAllowed() const { return m_recapture; }
    bool singleSelection() const { return m_single; }

    // PickerHost
    void beginCapture(bool toNew) override;
    void getOutOfTheWay() override;
    void ReleaseSyncFile(std::uint32_t count) override;
    void FillList() override;
    HotKeySet refusedHotKeys() const override;

private:
    // The commands work on the macro list: a docked view (the editor, with its consent) gives way to it
    // first. False when it stays.
    bool toExplorer();
    // The two refusals that guard modify, capture and enable/disable; false when one was shown.
    bool rowsToWorkOn();
    void enable(const char* name, bool on);
    void showActivateCaption(bool enabled);
    void selectSlot(int slot);

    TMainWin& m_main;
    bool m_recapture = false;
    bool m_single = false;
};

} // namespace vx
