#include "shell/macro_operations.h"

#include "editor/mod_hot_keys.h"
#include "platform/text_codec.h"
#include "shell/docked_views.h"
#include "shell/main_win.h"
#include "store/hot_keys.h"
#include "store/message_box.h"

#include <QAction>
#include <QMenu>

namespace vx {

namespace {
constexpr qsizetype kMaxKeyLabel = 34;
}

MacroOperations::MacroOperations(TMainWin& main) : QObject(&main), m_main(main) {}

void MacroOperations::DoModify(bool isNew) {
    if (EditorOpen)
        return;
    HookShare& share = m_main.share();
    MacroRecord& record = m_main.currentMacro();
    int slot = -1;
    if (!isNew) {
        if (m_main.rowCount() == 0) {
            ShowMessageBox(m_main.mainWindow(), "No hotkeys have been added yet.  Please add one first.",
                           "Error", mb::Ok);
            return;
        }
        const std::vector<int> rows = m_main.selectedRows();
        if (rows.empty()) {
            ShowMessageBox(m_main.mainWindow(), "No hotkey selected.  Please select one.", "Error", mb::Ok);
            return;
        }
        if (m_main.FileInUse())
            return;
        slot = m_main.slotOfRow(rows.front());
        if (!m_main.ReadMacro(slot, record)) {
            m_main.ReleaseSyncFile(0);
            return;
        }
    }

    TModHotKeys::Opening opening;
    opening.existingMacro = !isNew;
    opening.slot = slot;
    opening.timed = record.HotKey == kTimedMacroCode;
    if (!opening.timed) {
        opening.hotKeyLabel = (u"HotKey: "_qs + fromCp1252(hotKeyName(record.HotKey))).left(kMaxKeyLabel);
        // Only one global macro may answer a hot key: with another one there, this one is specific.
        for (int other = 1; other <= share.slotLimit(); ++other)
            if (other != slot && share.HotKey[other] == record.HotKey && share.Scope[other] == ScopeGlobal &&
                !share.InRecycleBin[other] && !share.DeletedForGood[other])
                opening.globalTaken = true;
    }
    auto* editor = new TModHotKeys(m_main, opening);
    m_main.views().dock(editor);
    if (QMenu* sort = m_main.findChild<QMenu*>(QStringLiteral("MenuSort")))
        sort->menuAction()->setVisible(false);
    editor->FormShow();
    m_main.DoCaption();
}

void MacroOperations::EnterKeyButtonClick() {
    if (m_main.browseMode()) {
        ShowMessageBox(m_main.mainWindow(), "You cannot edit a macro in Browse Mode.", "Information",
                       mb::Ok | mb::IconInformation);
        return;
    }
    if (DockableView* view = m_main.views().current();
        view && view->captionKind() == DockedView::RecycleBin) {
        ShowMessageBox(m_main.mainWindow(), "Editor functions are not available in the Recycle Bin.", "Error",
                       mb::Ok | mb::IconInformation);
        return;
    }
    const std::size_t selected = m_main.selectedRows().size();
    if (selected == 1)
        DoModify(false);
    else if (selected > 1)
        ShowMessageBox(m_main.mainWindow(), "You can only modify one hotkey at a time.", "Vexaro",
                       mb::Ok | mb::IconError);
    else
        lvwHotKeysDblClick();
}

void MacroOperations::lvwHotKeysDblClick() {
    if (m_main.browseMode())
        return;
    // With no row selected this offers to add a macro, which comes with the hot-key picker.
    if (!m_main.selectedRows().empty())
        DoModify(false);
}

void MacroOperations::CheckTimeItem(int row) {
    if (row <= 0 || row > m_main.rowCount())
        return;
    const int slot = m_main.slotOfRow(row - 1);
    const bool timed = m_main.share().HotKey[slot] == kTimedMacroCode;
    const bool allowed = !timed && !m_main.browseMode();
    m_recapture = allowed && m_main.selectedRows().size() == 1;
    for (const char* name : {"LaunchProgram", "MenuCaptureKey", "tbtnRecapture"})
        if (auto* action = m_main.findChild<QAction*>(QString::fromLatin1(name)))
            action->setEnabled(allowed);
}

void MacroOperations::selectionChanged() {
    const bool one = m_main.selectedRows().size() == 1 && !m_main.browseMode();
    if (auto* modify = m_main.findChild<QAction*>(QStringLiteral("MenuEnterKey")))
        modify->setEnabled(one);
}

} // namespace vx
