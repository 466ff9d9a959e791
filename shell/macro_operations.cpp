#include "shell/macro_operations.h"

#include "editor/add_hot_key.h"
#include "editor/capture_keys.h"
#include "editor/copy_or_move.h"
#include "editor/mod_hot_keys.h"
#include "editor/quick_info.h"
#include "platform/text_codec.h"
#include "shell/docked_views.h"
#include "shell/main_win.h"
#include "store/hot_keys.h"
#include "store/message_box.h"

#include <QAction>
#include <QMenu>
#include <QStyle>
#include <QToolBar>
#include <QTreeView>

namespace vx {

namespace {
constexpr qsizetype kMaxKeyLabel = 34;
constexpr std::size_t kNicknameLength = 50;
constexpr const char* kNoMacros = "No hotkeys have been added yet.  Please add one first.";
constexpr const char* kNoSelection = "No hotkey selected.  Please select one.";
constexpr const char* kMaximum = "Maximum number of hotkeys has been reached.  Add not allowed.";
} // namespace

std::string copyNickname(std::string_view nickname) {
    std::string name = "Copy of " + std::string(nickname);
    name.resize(std::min(name.size(), kNicknameLength));
    return name;
}

QString copyMoveCaption(std::uint16_t code, bool move) {
    if (code == kTimedMacroCode)
        return move ? QStringLiteral("Move Timed Macro To") : QStringLiteral("Copy Timed Macro to");
    const QString verb = move ? QStringLiteral("Move ") : QStringLiteral("Copy ");
    return (verb + fromCp1252(hotKeyName(code))).left(31) + QStringLiteral(" To");
}

int rowAfterDelete(int lastDeletedRow, int rowCount) {
    if (rowCount <= 0)
        return -1;
    return std::min(lastDeletedRow + 1, rowCount - 1);
}

std::string recaptureRefusal(int selectedRows, bool enabled, bool timed) {
    if (selectedRows == 0)
        return "You must first select a hotkey to capture.";
    if (!enabled)
        return "You cannot capture a disabled hotkey.";
    if (selectedRows > 1)
        return "You can only capture one hotkey at a time.";
    if (timed)
        return "You cannot recapture a non-hotkey macro.";
    return {};
}

MacroOperations::MacroOperations(TMainWin& main) : QObject(&main), m_main(main) {}

void MacroOperations::addCommands(QToolBar* bar, QMenu* hotKeyMenu) {
    struct Command {
        const char* name;
        const char* text;
        QStyle::StandardPixmap icon;
        const char* theme;
        std::function<void()> run;
    };
    const auto button = [&](const Command& c, QAction* before) {
        auto* action =
            new QAction(QIcon::fromTheme(QString::fromLatin1(c.theme), m_main.style()->standardIcon(c.icon)),
                        QString::fromLatin1(c.text), bar);
        action->setObjectName(QString::fromLatin1(c.name));
        bar->insertAction(before, action);
        connect(action, &QAction::triggered, this, c.run);
    };
    QAction* modify = m_main.findChild<QAction*>(QStringLiteral("tbtnModify"));
    button({"AddHotKey", "Add HotKey", QStyle::SP_FileDialogNewFolder, "list-add",
            [this] {
                DoAdd(true, true);
            }},
           modify);
    for (const Command& c :
         {Command{"ClearHotKey", "Delete", QStyle::SP_TrashIcon, "edit-delete",
                  [this] {
                      DoClear(false);
                  }},
          Command{"CopyHotKey", "Copy", QStyle::SP_FileLinkIcon, "edit-copy",
                  [this] {
                      DoCopy();
                  }},
          Command{"MoveHotKey", "Move", QStyle::SP_ArrowForward, "go-next",
                  [this] {
                      DoMove();
                  }},
          Command{"tbtnRecapture", "Recapture", QStyle::SP_MediaPlay, "media-record",
                  [this] {
                      CaptureKeyButtonClick();
                  }},
          Command{"ButtonActivate", "Disable", QStyle::SP_DialogNoButton, "dialog-cancel", [this] {
                      DoActivate();
                  }}})
        button(c, nullptr);

    struct Entry {
        const char* name;
        const char* text;
        std::function<void()> run;
    };
    QAction* modifyEntry = m_main.findChild<QAction*>(QStringLiteral("MenuEnterKey"));
    const auto entry = [&](const Entry& e, QAction* before) {
        auto* action = new QAction(QString::fromLatin1(e.text), hotKeyMenu);
        action->setObjectName(QString::fromLatin1(e.name));
        hotKeyMenu->insertAction(before, action);
        connect(action, &QAction::triggered, this, e.run);
    };
    entry({"MenuAddHotKey", "&Add HotKey...",
           [this] {
               DoAdd(true, true);
           }},
          modifyEntry);
    for (const Entry& e : {Entry{"MenuClearHot", "&Delete HotKey",
                                 [this] {
                                     DoClear(false);
                                 }},
                           Entry{"MenuCopyHot", "&Copy HotKey...",
                                 [this] {
                                     DoCopy();
                                 }},
                           Entry{"MenuMoveHot", "M&ove HotKey...",
                                 [this] {
                                     DoMove();
                                 }},
                           Entry{"MenuCaptureKey", "&Recapture HotKey...",
                                 [this] {
                                     DoCapture();
                                 }},
                           Entry{"MenuActivate", "Disable &HotKey",
                                 [this] {
                                     DoActivate();
                                 }},
                           Entry{"MenuQuickOver", "&Quick Info...", [this] {
                                     const std::vector<int> rows = m_main.selectedRows();
                                     if (toExplorer() && !rows.empty())
                                         DoInfo(rows.front());
                                 }}})
        entry(e, nullptr);
    showActivateCaption(true);
}

bool MacroOperations::toExplorer() {
    if (!m_main.views().current())
        return true;
    m_main.views().btnExplorerClick(); // the editor asks about unsaved changes first
    return !m_main.views().current();
}

bool MacroOperations::rowsToWorkOn() {
    if (m_main.rowCount() == 0) {
        ShowMessageBox(m_main.mainWindow(), kNoMacros, "Error", mb::Ok);
        return false;
    }
    if (m_main.selectedRows().empty()) {
        ShowMessageBox(m_main.mainWindow(), kNoSelection, "Error", mb::Ok);
        return false;
    }
    return true;
}

void MacroOperations::DoAdd(bool allowEnter, bool allowCapture) {
    HookShare& share = m_main.share();
    if (m_main.browseMode()) {
        ShowMessageBox(m_main.mainWindow(), "You cannot create a new macro in Browse Mode.", "Information",
                       mb::Ok | mb::IconInformation);
        return;
    }
    if (share.MacroCount >= kSlotCount) {
        ShowMessageBox(m_main.mainWindow(), kMaximum, "Error", mb::Ok);
        return;
    }
    if (!toExplorer() || m_main.FileInUse())
        return;
    // A new macro starts from nothing: no category, place or flag of the macro edited last.
    MacroRecord& record = m_main.currentMacro();
    record = MacroRecord{};
    TAddNewHotKey picker(share, m_main.config(), record, *this, &m_main);
    picker.NewSlot = static_cast<std::uint32_t>(share.MacroCount + 1);
    picker.AllowEnter = allowEnter;
    picker.AllowCapture = allowCapture;
    picker.exec();
    if (picker.Accepted)
        DoModify(true);
    else if (!picker.CaptureChosen)
        m_main.ReleaseSyncFile(0);
    // A started capture gives the claim back when it ends, a cancelled one did already.
}

void MacroOperations::DoModify(bool isNew) {
    if (EditorOpen)
        return;
    HookShare& share = m_main.share();
    MacroRecord& record = m_main.currentMacro();
    int slot = -1;
    if (!isNew) {
        if (!rowsToWorkOn() || m_main.FileInUse())
            return;
        slot = m_main.slotOfRow(m_main.selectedRows().front());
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
    auto* editor = new TModHotKeys(m_main, opening, m_main.views().clientArea());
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
    if (!m_main.selectedRows().empty()) {
        DoModify(false);
        return;
    }
    if (ShowMessageBox(
            m_main.mainWindow(),
            "You currently do not have any hotkeys selected.\r\nWould you like to create a new hotkey?",
            "Create New HotKey", mb::YesNo | mb::IconQuestion) == IDYES)
        DoAdd(true, false);
}

void MacroOperations::DoClear(bool permanent) {
    if (m_main.browseMode() || !toExplorer())
        return;
    const std::vector<int> rows = m_main.selectedRows();
    if (rows.empty()) {
        ShowMessageBox(m_main.mainWindow(), kNoSelection, "Error", mb::Ok);
        return;
    }
    if (m_main.FileInUse())
        return;
    const bool one = rows.size() == 1;
    const char* question =
        permanent ? (one ? "Are you sure you want to permanently delete the selected item?"
                         : "Are you sure you want to permanently delete the selected items?")
                  : (one ? "Are you sure you want to move the selected item to the Recycle Bin?"
                         : "Are you sure you want to move the selected items to the Recycle Bin?");
    if (ShowMessageBox(m_main.mainWindow(), question, "Confirm Delete", mb::YesNo) != IDYES) {
        m_main.ReleaseSyncFile(0);
        return;
    }
    HookShare& share = m_main.share();
    MacroFile& file = m_main.macroFile();
    int lastRow = -1;
    bool timedDeleted = false, deleted = false;
    for (const int row : rows) {
        const int slot = m_main.slotOfRow(row);
        // A failed delete has told the user; the macros before it are deleted, the rest stay.
        if (!file.DeleteMacro(slot, permanent))
            break;
        lastRow = row;
        timedDeleted |= share.HotKey[slot] == kTimedMacroCode;
        deleted = true;
    }
    if (!deleted) {
        m_main.ReleaseSyncFile(0);
        return;
    }
    if (permanent)
        file.PurgeMacroFile();
    m_main.openCurrentFile(m_main.config().CurrentFile, true, false);
    m_main.FillList();
    SetHotKeys(share);
    if (timedDeleted)
        m_main.CheckAndSetTime();
    if (m_main.rowCount() == 0) {
        SetButtons(false);
        m_main.ReleaseSyncFile(1);
        return;
    }
    const int next = rowAfterDelete(lastRow, m_main.rowCount());
    m_main.selectRow(next);
    CheckTimeItem(next + 1);
    m_main.ReleaseSyncFile(1);
}

void MacroOperations::DoCopy() {
    if (!toExplorer())
        return;
    HookShare& share = m_main.share();
    if (m_main.rowCount() == 0 || share.MacroCount >= kSlotCount || m_main.selectedRows().empty()) {
        const char* text = m_main.rowCount() == 0           ? kNoMacros
                           : share.MacroCount >= kSlotCount ? kMaximum
                                                            : "You do not have a hotkey selected.";
        ShowMessageBox(m_main.mainWindow(), text, "Error", mb::Ok | mb::IconError);
        return;
    }
    if (m_main.FileInUse())
        return;
    MacroRecord& record = m_main.currentMacro();
    if (!m_main.ReadMacro(m_main.slotOfRow(m_main.selectedRows().front()), record)) {
        m_main.ReleaseSyncFile(0);
        return;
    }
    TCopyOrMove picker(share, m_main.config(), record, *this, &m_main);
    picker.setWindowTitle(copyMoveCaption(record.HotKey, false));
    picker.MoveMode = false;
    picker.exec();
    if (!picker.Accepted) {
        m_main.ReleaseSyncFile(0);
        return;
    }
    record.Nickname = copyNickname(record.Nickname.view());
    if (!m_main.WriteMacro(-1, record)) { // the store put the raised count back
        m_main.ReleaseSyncFile(0);
        return;
    }
    m_main.FillList();
    selectSlot(share.MacroCount);
    SetButtons(true);
    if (record.HotKey == kTimedMacroCode)
        m_main.CheckAndSetTime();
    SetHotKeys(share);
    m_main.ReleaseSyncFile(1);
}

void MacroOperations::DoMove() {
    if (!toExplorer() || !rowsToWorkOn() || m_main.FileInUse())
        return;
    HookShare& share = m_main.share();
    MacroRecord& record = m_main.currentMacro();
    const int slot = m_main.slotOfRow(m_main.selectedRows().front());
    if (!m_main.ReadMacro(slot, record)) {
        m_main.ReleaseSyncFile(0);
        return;
    }
    const bool wasTimed = record.HotKey == kTimedMacroCode;
    TCopyOrMove picker(share, m_main.config(), record, *this, &m_main);
    picker.setWindowTitle(copyMoveCaption(record.HotKey, true));
    picker.MoveMode = true;
    picker.exec();
    if (!picker.Accepted || !m_main.WriteMacro(slot, record)) {
        m_main.ReleaseSyncFile(0);
        return;
    }
    m_main.FillList();
    selectSlot(slot);
    if (wasTimed || record.HotKey == kTimedMacroCode)
        m_main.CheckAndSetTime();
    SetHotKeys(share);
    m_main.ReleaseSyncFile(1);
}

void MacroOperations::CaptureKeyButtonClick() {
    if (const DockableView* view = m_main.views().current()) {
        ShowMessageBox(m_main.mainWindow(),
                       view->captionKind() == DockedView::RecycleBin
                           ? "Capture functions are not available in the Recycle Bin."
                           : "Capture functions are not available in the hotkey editor.",
                       "Error", mb::Ok | mb::IconError);
        return;
    }
    const std::vector<int> rows = m_main.selectedRows();
    if (m_recapture && rows.size() == 1) {
        DoCapture();
        return;
    }
    const HookShare& share = m_main.share();
    const int slot = rows.empty() ? 0 : m_main.slotOfRow(rows.front());
    const std::string reason =
        recaptureRefusal(static_cast<int>(rows.size()), slot > 0 && share.Enabled[slot] != 0,
                         slot > 0 && share.HotKey[slot] == kTimedMacroCode);
    if (!reason.empty())
        ShowMessageBox(m_main.mainWindow(), reason, "Vexaro", mb::Ok | mb::IconError);
}

void MacroOperations::DoCapture() {
    if (!toExplorer() || !rowsToWorkOn())
        return;
    const int slot = m_main.slotOfRow(m_main.selectedRows().front());
    HookShare& share = m_main.share();
    // A timed macro has no hot key that could end the capture.
    if (share.HotKey[slot] == kTimedMacroCode) {
        ShowMessageBox(m_main.mainWindow(), "You cannot recapture a non-hotkey macro.", "Vexaro",
                       mb::Ok | mb::IconError);
        return;
    }
    if (m_main.FileInUse())
        return;
    MacroRecord& record = m_main.currentMacro();
    if (!m_main.ReadMacro(slot, record)) {
        m_main.ReleaseSyncFile(0);
        return;
    }
    bool started = false;
    {
        TCaptureKeys capture(share, m_main.config(), record, *this, &m_main);
        capture.setWindowTitle(QStringLiteral("Recapture HotKey"));
        capture.setHotKeyLabel(fromCp1252(hotKeyName(record.HotKey)));
        capture.CaptureSlot = static_cast<std::uint32_t>(slot);
        capture.ExistingMacro = true;
        capture.exec();
        started = capture.Started;
    }
    // Without a capture the dialog gave the claim back and nothing is written; with one, the new
    // nickname is stored now and the keys when the capture ends.
    if (!started)
        return;
    m_main.WriteMacro(slot, record);
    m_main.FillList();
    selectSlot(slot);
}

void MacroOperations::DoActivate() {
    if (!toExplorer() || !rowsToWorkOn() || m_main.FileInUse())
        return;
    HookShare& share = m_main.share();
    bool changed = false;
    for (const int row : m_main.selectedRows()) {
        const int slot = m_main.slotOfRow(row);
        const bool enable = share.Enabled[slot] == 0;
        if (!m_main.macroFile().SetMacroActive(slot, enable))
            break; // the user was told; the others stay as they are
        changed = true;
        showActivateCaption(enable);
        if (share.HotKey[slot] == kTimedMacroCode)
            m_main.CheckAndSetTime();
    }
    SetHotKeys(share);
    if (auto* list = m_main.findChild<QTreeView*>(QStringLiteral("lvwHotKeys")))
        list->viewport()->update();
    m_main.ReleaseSyncFile(changed ? 1 : 0);
}

void MacroOperations::DoInfo(int row) {
    const int slot = m_main.slotOfRow(row);
    if (slot < 1)
        return;
    MacroRecord& record = m_main.currentMacro();
    if (!m_main.ReadMacro(slot, record))
        return;
    TfrmQInfo info(record, &m_main);
    info.exec();
}

void MacroOperations::lvwHotKeysKeyDown(int key, Qt::KeyboardModifiers modifiers) {
    if (key == Qt::Key_Delete && !m_main.browseMode())
        DoClear(modifiers.testFlag(Qt::ShiftModifier));
}

void MacroOperations::lvwHotKeysMouseDown(const QPoint& pos) {
    auto* list = m_main.findChild<QTreeView*>(QStringLiteral("lvwHotKeys"));
    if (!list)
        return;
    if (m_main.selectedRows().size() != 1) {
        ShowMessageBox(m_main.mainWindow(), "Quick Info may only be viewed for one hotkey at a time.",
                       "Vexaro", mb::Ok | mb::IconInformation);
        return;
    }
    const QModelIndex under = list->indexAt(pos);
    if (under.isValid())
        DoInfo(under.row());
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

void MacroOperations::SetButtons(bool macrosExist) {
    static constexpr const char* kToolButtons[] = {"ClearHotKey",    "CopyHotKey",    "MoveHotKey",
                                                   "ButtonActivate", "tbtnRecapture", "LaunchProgram"};
    const bool browse = m_main.browseMode();
    const bool browseAll = m_main.browseAllMode();
    // Nothing can be added in a browse mode, macros or not.
    enable("AddHotKey", !browse);
    enable("MenuAddHotKey", !browse);
    if (!macrosExist) {
        for (const char* name : kToolButtons)
            enable(name, false);
        for (const char* name : {"MenuEnterKey", "MenuCaptureKey", "MenuClearHot", "MenuCopyHot",
                                 "MenuMoveHot", "MenuActivate", "MenuQuickOver", "mnuHKMoveCat"})
            enable(name, false);
        m_single = m_recapture = false;
        return;
    }
    const std::size_t selected = m_main.selectedRows().size();
    if (browse) {
        for (const char* name : kToolButtons)
            enable(name, false);
        for (const char* name : {"MenuEnterKey", "MenuCaptureKey", "MenuClearHot", "MenuCopyHot",
                                 "MenuMoveHot", "MenuActivate", "MenuImport", "MenuExport", "mnuOptsPrefs",
                                 "mnuHKMoveCat", "mnuCatNew", "mnuCatRename", "mnuCatDelete"})
            enable(name, false);
    } else {
        for (const char* name : {"ClearHotKey", "ButtonActivate", "LaunchProgram", "MenuEnterKey",
                                 "MenuCaptureKey", "MenuClearHot", "MenuCopyHot", "MenuMoveHot",
                                 "MenuActivate", "mnuCatNew", "mnuCatRename", "mnuCatDelete"})
            enable(name, true);
        const bool one = selected == 1;
        for (const char* name : {"CopyHotKey", "MoveHotKey", "tbtnRecapture"})
            enable(name, one);
        m_single = m_recapture = one;
        enable("mnuHKMoveCat", selected >= 1);
    }
    enable("MenuQuickOver", !browseAll);
}

void MacroOperations::selectionChanged() {
    const std::vector<int> rows = m_main.selectedRows();
    const std::size_t k = rows.size();
    const bool browse = m_main.browseMode();
    if (k > 0 && !browse) {
        for (const char* name : {"ClearHotKey", "ButtonActivate", "MenuClearHot", "MenuActivate"})
            enable(name, true);
        for (const char* name : {"CopyHotKey", "MoveHotKey", "tbtnRecapture", "MenuCopyHot", "MenuMoveHot",
                                 "MenuQuickOver", "MenuEnterKey"})
            enable(name, k == 1);
        // Filing works on every selected macro, as the button state after a refill has it.
        enable("mnuHKMoveCat", true);
        m_single = k == 1;
    } else {
        for (const char* name :
             {"ClearHotKey", "ButtonActivate", "MenuClearHot", "MenuActivate", "CopyHotKey", "MoveHotKey",
              "tbtnRecapture", "MenuCopyHot", "MenuMoveHot", "MenuQuickOver", "mnuHKMoveCat", "MenuEnterKey"})
            enable(name, false);
        m_single = false;
    }
    if (k == 1) {
        const int slot = m_main.slotOfRow(rows.front());
        showActivateCaption(slot > 0 && m_main.share().Enabled[slot] != 0);
        CheckTimeItem(rows.front() + 1);
    } else {
        m_recapture = false;
    }
}

void MacroOperations::enable(const char* name, bool on) {
    if (auto* action = m_main.findChild<QAction*>(QString::fromLatin1(name)))
        action->setEnabled(on);
}

void MacroOperations::showActivateCaption(bool enabled) {
    if (auto* menu = m_main.findChild<QAction*>(QStringLiteral("MenuActivate")))
        menu->setText(enabled ? QStringLiteral("Disable &HotKey") : QStringLiteral("Enable &HotKey"));
    if (auto* button = m_main.findChild<QAction*>(QStringLiteral("ButtonActivate"))) {
        button->setToolTip(enabled ? QStringLiteral("Disable HotKey") : QStringLiteral("Enable HotKey"));
        button->setText(enabled ? QStringLiteral("Disable") : QStringLiteral("Enable"));
    }
}

void MacroOperations::selectSlot(int slot) {
    const int row = m_main.rowOfSlot(slot);
    if (row < 0)
        return; // not listed (another category is shown)
    m_main.selectRow(row);
    CheckTimeItem(row + 1);
}

void MacroOperations::beginCapture(bool toNew) {
    // The new macro's record goes with the capture: the current-macro buffer may serve the editor or the
    // quick information before the capture ends.
    if (toNew)
        m_main.player().CaptureMacro = m_main.currentMacro();
    m_main.player().beginCapture(toNew);
}

void MacroOperations::getOutOfTheWay() {
    if (m_main.activationKeySet())
        m_main.hideMainWindow();
    else
        m_main.showMinimized();
}

void MacroOperations::ReleaseSyncFile(std::uint32_t count) {
    m_main.ReleaseSyncFile(count);
}

void MacroOperations::FillList() {
    m_main.FillList();
}

HotKeySet MacroOperations::refusedHotKeys() const {
    return m_main.refusedHotKeys();
}

} // namespace vx
