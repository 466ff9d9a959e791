#pragma once
// The macro editor. It edits the main window's current macro and writes it back into the macro file,
// docked in the main window in place of the macro list: the text box with its 5000-character rules,
// the command list (each command inserts the tag its dialog writes), the key list, Misc Keys, symbols and
// F-key buttons, the nickname, scope, clipboard and schedule of the macro, its own tool bar and its File
// and Edit menus, printing, and text import and export. While it is open the keyboard hook is removed, so
// no hot key plays during editing.

#include "appkit/open_windows.h"
#include "editor/dockable_view.h"
#include "editor/editor_host.h"

#include <QPointer>
#include <QTimer>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

class QAction;
class QFileDevice;
class QMenu;
class QToolBar;
class QListWidgetItem;

namespace Ui {
class TModHotKeys;
}

namespace vx {

class SplitterPane;

// Set while the editor is open: the main window opens no second one.
extern bool EditorOpen;

class TModHotKeys : public DockableView {
    Q_OBJECT

public:
    // What the opener tells the editor.
    struct Opening {
        bool existingMacro = false; // false: a new macro, not in the file yet
        int slot = -1;              // the record's slot (1-based); -1 for a new macro
        bool globalTaken = false;   // another global macro has this hot key: this one must be specific
        bool timed = false;         // hot-key code 10000
        QString hotKeyLabel;        // "HotKey: " and the key's name
    };

    // Creating the editor removes the keyboard hook.
    TModHotKeys(EditorHost& host, Opening opening, QWidget* parent = nullptr);
    ~TModHotKeys() override;

    // Fills the editor from the current macro; called by the opener once the editor is docked.
    void FormShow();

    // True when `added` more characters fit in the text; else tells the user and returns false.
    bool CheckSize(qsizetype added);
    // Replaces the text box's selection by the text, puts the caret behind it and focuses the box.
    void SetIt(const QString& text);
    // Validates and stores the macro; true when it was stored.
    bool SaveMacro();
    void SetModified(bool flag);
    bool modified() const { return m_modified; }
    bool existingMacro() const { return m_existingMacro; }
    int slot() const { return m_slot; }

    // Runs command `number` of the command list (its dialog) and inserts what it returns.
    void runCommand(int number);
    void PrintHotKey();
    void importTextFile();
    void exportTextFile();

    // DockableView
    bool CloseQuery() override;
    void FormClose() override;
    QList<QMenu*> menus() const override;
    DockedView captionKind() const override { return DockedView::Editor; }
    QString captionNickname() const override;
    void macroFileReplaced() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildToolBar();
    void buildMenus();
    void fillLists();
    void connectControls();
    void installFocusKeys();
    // The command list's narrowest width: its names and headings whole.
    int commandsMinimumWidth() const;
    void setHeadingFocus(QWidget* heading, bool focused);
    void setSearchPanelFocus(bool focused);

    void lbxScriptCatRun();
    void edtSearchChange(const QString& text);
    void lvwKeysInsert(QListWidgetItem* item);
    void InsertClick();
    void FKeyClick(int number);
    void SymbolsClick();
    void scopeClick();
    void ChooseWindowClick();
    void SetScheduleClick();
    std::optional<std::string> chooseTextFile(bool save);
    void textFileError(const std::string& name, std::string_view failed, const std::string& reason);
    void editMenuShow();
    // The box the Edit menu acts on: the text box when it has the focus, else the nickname box when it
    // has; nullptr otherwise.
    QWidget* editTarget() const;

    std::unique_ptr<Ui::TModHotKeys> m_ui;
    EditorHost& m_host;
    QToolBar* m_toolBar = nullptr; // lent to the main window while docked: keep its actions at hand
    QAction* m_saveAction = nullptr;
    QAction* m_printAction = nullptr;
    QAction* m_captureAction = nullptr;
    QAction* m_recycleAction = nullptr;
    QMenu* m_fileMenu = nullptr;
    QMenu* m_editMenu = nullptr;
    SplitterPane* m_commandsPane = nullptr;
    SplitterPane* m_keysPane = nullptr;
    std::optional<OpenWindowFlag> m_open;
    // The note on characters left out of the text: the characters it names (every one since it came up),
    // when the last came, and how long it stays at most.
    QList<char32_t> m_leftOut;
    std::chrono::nanoseconds m_lastLeftOut{};
    QTimer m_leftOutShown;
    void hideLeftOut();

    bool m_written = false;
    bool m_modified = false;
    bool m_existingMacro = false;
    bool m_saved = false;
    bool m_globalTaken = false;
    bool m_timed = false;
    int m_slot = -1;
    bool m_closed = false;
};

} // namespace vx
