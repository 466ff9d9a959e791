// The macro editor's tool bar, its File and Edit menus, and text import and export.

#include "editor/macro_print.h"
#include "editor/macro_text.h"
#include "editor/mod_hot_keys.h"
#include "editor/print_dialog.h"
#include "editor/print_to_file.h"
#include "platform/atomic_file.h"
#include "platform/sound.h"
#include "platform/text_codec.h"
#include "store/file_dialog.h"
#include "store/hot_keys.h"
#include "store/message_box.h"

#include "ui_mod_hot_keys.h"

#include <QFile>
#include <QMenu>
#include <QPrinter>
#include <QScopeGuard>
#include <QStyle>
#include <QToolBar>

namespace vx {

namespace {

constexpr qint64 kMaxImportBytes = 1024 * 1024;
constexpr const char* kTextFilter = "Text Files (*.txt)|*.txt|All Files (*.*)|*.*";

QAction* newAction(QWidget* to, const char* name, const QString& text, const QKeySequence& shortcut = {}) {
    auto* action = new QAction(text, to);
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcut(shortcut);
    to->addAction(action);
    return action;
}

QIcon themeIcon(const char* name, QStyle::StandardPixmap fallback, const QStyle* style) {
    return QIcon::fromTheme(QString::fromLatin1(name), style->standardIcon(fallback));
}

} // namespace

void TModHotKeys::buildToolBar() {
    // The main window borrows this bar while the editor is docked (the first tool bar among its children).
    m_toolBar = new QToolBar(this);
    m_toolBar->setObjectName(QStringLiteral("tbrEditor"));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_toolBar->setIconSize(QSize(16, 16));
    m_ui->formLayout->insertWidget(0, m_toolBar);
    const QStyle* s = style();

    auto* save = new QAction(themeIcon("document-save", QStyle::SP_DialogSaveButton, s),
                             QStringLiteral("&Save HotKey"), this);
    save->setObjectName(QStringLiteral("SaveHotKey"));
    save->setIconText(QStringLiteral("Save HotKey"));
    save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    connect(save, &QAction::triggered, this, [this] { SaveMacro(); });
    auto* print = new QAction(themeIcon("document-print", QStyle::SP_FileIcon, s),
                              QStringLiteral("&Print HotKey..."), this);
    print->setObjectName(QStringLiteral("PrintHotKey"));
    print->setIconText(QStringLiteral("Print HotKey"));
    connect(print, &QAction::triggered, this, [this] { PrintHotKey(); });
    m_saveAction = save;
    m_printAction = print;
    m_toolBar->addAction(save);
    m_toolBar->addAction(print);
    m_toolBar->addSeparator();

    struct Button {
        const char* name;
        const char* text;
        const char* icon;
        QStyle::StandardPixmap fallback;
        EditorHost::Switch to;
    };
    const Button buttons[] = {
        {"tbtnExplorer", "HotKey Explorer", "view-list-details", QStyle::SP_FileDialogDetailedView,
         EditorHost::Switch::Explorer},
        {"tbtnEditor", "HotKey Editor", "document-edit", QStyle::SP_FileDialogContentsView,
         EditorHost::Switch::Explorer},
        {"tbtnCapture", "Capture", "media-record", QStyle::SP_MediaPlay, EditorHost::Switch::Capture},
        {"tbtnRecycle", "HotKey Recycle Bin", "user-trash", QStyle::SP_TrashIcon,
         EditorHost::Switch::RecycleBin},
    };
    for (const Button& b : buttons) {
        auto* action = m_toolBar->addAction(themeIcon(b.icon, b.fallback, s), QString::fromLatin1(b.text));
        action->setObjectName(QString::fromLatin1(b.name));
        if (std::string_view(b.name) == "tbtnEditor") {
            action->setEnabled(false); // this is the editor
            continue;
        }
        const EditorHost::Switch to = b.to;
        connect(action, &QAction::triggered, this, [this, to] { m_host.switchLater(to); });
        if (to == EditorHost::Switch::Capture)
            m_captureAction = action;
        else if (to == EditorHost::Switch::RecycleBin)
            m_recycleAction = action;
    }
}

void TModHotKeys::buildMenus() {
    m_fileMenu = new QMenu(QStringLiteral("&File"), this);
    m_fileMenu->setObjectName(QStringLiteral("mnuEditorFile"));
    m_fileMenu->addAction(m_saveAction);
    m_fileMenu->addAction(m_printAction);
    m_fileMenu->addSeparator();
    connect(newAction(m_fileMenu, "mnuImport", QStringLiteral("&Import from Text File...")),
            &QAction::triggered, this, &TModHotKeys::importTextFile);
    connect(newAction(m_fileMenu, "mnuExport", QStringLiteral("&Export to Text File...")),
            &QAction::triggered, this, &TModHotKeys::exportTextFile);
    m_fileMenu->addSeparator();
    QAction* hide = newAction(m_fileMenu, "mnuHide", QStringLiteral("&Hide Vexaro"));
    connect(hide, &QAction::triggered, this, [this] {
        if (m_host.activationKeySet())
            m_host.hideMainWindow();
    });
    connect(m_fileMenu, &QMenu::aboutToShow, this,
            [this, hide] { hide->setEnabled(m_host.activationKeySet()); });
    connect(newAction(m_fileMenu, "mnuTerminate", QStringLiteral("&Terminate Vexaro")), &QAction::triggered,
            this, [this] { m_host.terminate(); });

    m_editMenu = new QMenu(QStringLiteral("&Edit"), this);
    m_editMenu->setObjectName(QStringLiteral("mnuEditorEdit"));
    MacroTextEdit* memo = m_ui->NewFormat;
    QLineEdit* nick = m_ui->NickName;
    connect(newAction(m_editMenu, "mnuUndo", QStringLiteral("&Undo"), QKeySequence(Qt::CTRL | Qt::Key_Z)),
            &QAction::triggered, this, [memo] {
                memo->undo();
                memo->setFocus();
            });
    m_editMenu->addSeparator();
    // Each entry acts on the text box or the nickname box, whichever has the focus.
    struct Entry {
        const char* name;
        const char* text;
        QKeySequence key;
        std::function<void()> onMemo, onNick;
    };
    const Entry entries[] = {
        {"mnuCut", "Cu&t", QKeySequence(Qt::CTRL | Qt::Key_X), [memo] { memo->cut(); },
         [nick] {
             nick->cut();
         }},
        {"mnuCopy", "&Copy", QKeySequence(Qt::CTRL | Qt::Key_C), [memo] { memo->copy(); },
         [nick] {
             nick->copy();
         }},
        {"mnuPaste", "&Paste", QKeySequence(Qt::CTRL | Qt::Key_V), [memo] { memo->paste(); },
         [nick] {
             nick->paste();
         }},
        {"mnuDelete", "&Delete", QKeySequence(), [memo] { memo->textCursor().removeSelectedText(); },
         [nick] {
             nick->del();
         }},
    };
    for (const Entry& e : entries) {
        connect(newAction(m_editMenu, e.name, QString::fromLatin1(e.text), e.key), &QAction::triggered, this,
                [this, memo, nick, onMemo = e.onMemo, onNick = e.onNick] {
                    QWidget* target = editTarget();
                    if (target == memo) {
                        onMemo();
                        memo->setFocus();
                    } else if (target == nick) {
                        onNick();
                    }
                });
    }
    m_editMenu->addSeparator();
    connect(newAction(m_editMenu, "mnuSelectAll", QStringLiteral("Select &All"),
                      QKeySequence(Qt::CTRL | Qt::Key_A)),
            &QAction::triggered, this, [memo] {
                memo->selectAll();
                memo->setFocus();
            });
    connect(m_editMenu, &QMenu::aboutToShow, this, &TModHotKeys::editMenuShow);
}

QList<QMenu*> TModHotKeys::menus() const {
    return {m_fileMenu, m_editMenu};
}

QWidget* TModHotKeys::editTarget() const {
    QWidget* focus = focusWidget();
    if (focus == m_ui->NewFormat || focus == m_ui->NickName)
        return focus;
    return nullptr;
}

void TModHotKeys::editMenuShow() {
    bool selection = false;
    if (editTarget() == m_ui->NewFormat)
        selection = m_ui->NewFormat->textCursor().hasSelection();
    else if (editTarget() == m_ui->NickName)
        selection = m_ui->NickName->hasSelectedText();
    for (const char* name : {"mnuCut", "mnuCopy", "mnuDelete"})
        m_editMenu->findChild<QAction*>(QString::fromLatin1(name))->setEnabled(selection);
    const QTextCursor cursor = m_ui->NewFormat->textCursor();
    const int textLength = m_ui->NewFormat->document()->characterCount() - 1;
    m_editMenu->findChild<QAction*>(QStringLiteral("mnuSelectAll"))
        ->setEnabled(cursor.selectionEnd() - cursor.selectionStart() < textLength);
}

// ---------------------------------------------------------------- printing

void TModHotKeys::PrintHotKey() {
    // Printing runs to its end inside this call; a second print can only come from a message handled
    // meanwhile (the print dialog pumps them).
    static bool printing = false;
    if (printing) {
        ShowMessageBox(m_host.mainWindow(),
                       "The printer is currently busy.  Please try printing again later.", "Print Status",
                       mb::Ok | mb::IconInformation);
        return;
    }
    printing = true;
    const auto done = qScopeGuard([] { printing = false; });
    QPrinter printer(QPrinter::HighResolution);
    if (!ShowPrintDialog(printer, m_host.ownerWidget()))
        return;
    const MacroRecord& record = m_host.currentMacro();
    MacroPrintout macro;
    macro.nickname = m_ui->NickName->text();
    if (m_timed) {
        macro.keyLabel = QStringLiteral("Schedule:");
        macro.keyValue = GetSched(record);
    } else {
        macro.keyLabel = QStringLiteral("HotKey:");
        macro.keyValue = fromCp1252(hotKeyName(record.HotKey));
    }
    macro.scope =
        m_ui->Global->isChecked() ? QStringLiteral("Global") : fromCp1252(record.WindowTitle.view());
    const QString text = m_ui->NewFormat->toPlainText();
    if (!text.isEmpty())
        macro.lines = text.split(u'\n');
    macro.font = m_host.config().PrintListFont;
    if (printThroughFile(printer, m_host.mainWindow(), [&] { return printMacro(printer, macro); }) ==
        PrintResult::NotPrinted)
        ShowMessageBox(m_host.mainWindow(), "The printer could not be started.", "Print Status",
                       mb::Ok | mb::IconError);
}

// ---------------------------------------------------------------- text files

std::optional<std::string> TModHotKeys::chooseTextFile(bool save) {
    FileDialogRequest request;
    request.kind = save ? FileDialogRequest::Kind::Save : FileDialogRequest::Kind::Open;
    request.title = save ? "Export Text File" : "Import Text File";
    request.filter = kTextFilter;
    request.defaultExtension = "txt";
    request.overwritePrompt = save;
    request.mustExist = !save;
    return ShowFileDialog(m_host.mainWindow(), request);
}

void TModHotKeys::textFileError(const std::string& name, std::string_view failed, const std::string& reason) {
    ShowMessageBox(m_host.mainWindow(),
                   "The file " + name + " could not be " + std::string(failed) + ":\r\n" + reason, "Error",
                   mb::Ok | mb::IconError);
}

void TModHotKeys::importTextFile() {
    const std::optional<std::string> name = chooseTextFile(false);
    if (!name)
        return;
    QFile file(QString::fromStdString(*name));
    if (!file.open(QIODevice::ReadOnly)) {
        textFileError(*name, "read", file.errorString().toStdString());
        return;
    }
    // A macro holds 5000 characters: a huge file is read only as far as its last line break within a
    // megabyte (always a character boundary), and the text box cuts the rest.
    QByteArray bytes = file.read(kMaxImportBytes);
    if (!file.atEnd() && bytes.lastIndexOf('\n') > 0)
        bytes.truncate(bytes.lastIndexOf('\n'));
    bool replaced = false;
    const std::string stored = storedTextOfFile(bytes, replaced);
    if (replaced)
        platform::sound().beep(); // characters a macro cannot hold came in as "?"
    m_ui->NewFormat->setPlainText(shownMacroText(stored));
}

void TModHotKeys::exportTextFile() {
    const std::optional<std::string> name = chooseTextFile(true);
    if (!name)
        return;
    // A text file of this desktop (UTF-8, LF line ends); the import reads it back as it was.
    const QByteArray bytes = textFileOfStored(storedMacroText(m_ui->NewFormat->toPlainText()));
    std::string error;
    if (!platform::writeUserFile(*name,
                                 std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
                                 platform::newFileMode(), &error))
        textFileError(*name, "written", error);
}

} // namespace vx
