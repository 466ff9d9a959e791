#include "editor/mod_hot_keys.h"

#include "editor/box_validators.h"
#include "editor/command_dialogs.h"
#include "editor/do_spec_wind.h"
#include "editor/do_special.h"
#include "editor/editor_tables.h"
#include "editor/macro_text.h"
#include "editor/splitter_pane.h"
#include "platform/clock.h"
#include "platform/text_codec.h"
#include "scheduler/ui/schedule_dialog.h"
#include "store/help_topic.h"
#include "store/message_box.h"
#include "store/settings.h"
#include "store/text_format.h"

#include "ui_mod_hot_keys.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QShortcut>
#include <QToolBar>

#include <cstring>

namespace vx {

bool EditorOpen = false;

namespace {
// How long the note on characters left out stands before a change of the text counts as their mend.
constexpr std::chrono::seconds kLeftOutReadTime{3};
} // namespace

namespace {

constexpr int kMinKeyHeight = 30;
constexpr int kMinCommandsWidth = 36;
constexpr int kCommandRole = Qt::UserRole;

// The schedule block of a record: its kind, the values of the kind, the start and the window.
std::array<std::uint8_t, 58> scheduleBytes(const MacroRecord& r) {
    std::array<std::uint8_t, 58> bytes{};
    std::memcpy(bytes.data(), reinterpret_cast<const std::uint8_t*>(&r) + offsetof(MacroRecord, ScheduleKind),
                bytes.size());
    return bytes;
}
static_assert(offsetof(MacroRecord, ListPosition) - offsetof(MacroRecord, ScheduleKind) == 58);

const QString kHeadingStyle =
    QStringLiteral("QLabel { background: black; color: white; font-weight: bold; }");
const QString kFocusedHeadingStyle =
    QStringLiteral("QLabel { background: #5C9FE2; color: white; font-weight: bold; }");

} // namespace

TModHotKeys::TModHotKeys(EditorHost& host, Opening opening, QWidget* parent)
    : DockableView(parent), m_ui(std::make_unique<Ui::TModHotKeys>()), m_host(host) {
    m_ui->setupUi(this);
    m_existingMacro = opening.existingMacro;
    m_slot = opening.slot;
    m_globalTaken = opening.globalTaken;
    m_timed = opening.timed;
    m_ui->lblHotKey->setText(opening.hotKeyLabel);

    // No hot key plays while a macro is being edited.
    m_written = false;
    m_host.UnHookTheKeyboard();

    const ConfigRec& config = m_host.config();
    m_ui->splLeft->setStretchFactor(0, 0);
    m_ui->splLeft->setStretchFactor(1, 1);
    m_ui->splKeys->setStretchFactor(0, 1);
    m_ui->splKeys->setStretchFactor(1, 0);

    for (QLabel* heading : {m_ui->lblCommands, m_ui->lblKeystrokes}) {
        heading->setStyleSheet(kHeadingStyle);
        heading->installEventFilter(this);
    }
    m_ui->pnlSearch->installEventFilter(this);
    setSearchPanelFocus(false);
    for (QWidget* w :
         std::initializer_list<QWidget*>{m_ui->lbxScriptCat, m_ui->NewFormat, m_ui->edtSearch, m_ui->lvwKeys})
        w->installEventFilter(this);
    acceptCp1252Only(m_ui->NickName);

    buildToolBar();
    buildMenus();
    connectControls();
    installFocusKeys();
    m_commandsPane = new SplitterPane(*m_ui->splLeft, 0, config.CommandsWidth, commandsMinimumWidth());
    m_keysPane = new SplitterPane(*m_ui->splKeys, 1, config.KeyHeight, kMinKeyHeight);
}

int TModHotKeys::commandsMinimumWidth() const {
    // Every command's name whole beside the list's scroll bar, and the headings above the list.
    const QListWidget& list = *m_ui->lbxScriptCat;
    const QFontMetrics metrics(list.font());
    int widest = 0;
    for (const ListedCommand& command : sortedCommands())
        widest = std::max(widest, metrics.horizontalAdvance(fromCp1252(command.name)));
    const QStyle& style = *list.style();
    const int item = widest + 2 * (style.pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &list) + 1);
    const int listWidth =
        item + 2 * list.frameWidth() + style.pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &list);
    m_ui->pnlLeft->setMinimumWidth(0);
    return std::max({kMinCommandsWidth, listWidth, m_ui->pnlLeft->minimumSizeHint().width()});
}

TModHotKeys::~TModHotKeys() = default;

void TModHotKeys::FormShow() {
    m_open.emplace(this, &EditorOpen);
    m_recycleAction->setEnabled(!m_host.browseMode() && m_host.canSwitch(EditorHost::Switch::RecycleBin));
    m_captureAction->setEnabled(m_host.canSwitch(EditorHost::Switch::Capture));
    fillLists();

    MacroRecord& record = m_host.currentMacro();
    if (m_existingMacro) {
        m_ui->NickName->setText(fromCp1252(record.Nickname.view()));
        m_ui->NewFormat->setPlainText(shownMacroText(record.text()));
        m_ui->UseClipboard->setChecked(record.ClipboardMode != 0);
        (record.Scope == ScopeGlobal ? m_ui->Global : m_ui->SpecificWindow)->setChecked(true);
    } else {
        m_ui->NickName->clear();
        m_ui->NewFormat->clear();
        m_ui->UseClipboard->setChecked(false);
        m_ui->Global->setChecked(true);
        record.WindowTitle = std::string_view();
        record.TopMostOnly = 0;
    }
    if (m_globalTaken) {
        m_ui->SpecificWindow->setChecked(true);
        m_ui->Global->setEnabled(false);
    }
    scopeClick();
    m_ui->NickName->setFocus();
    m_ui->SetSchedule->setEnabled(m_timed);
    if (m_timed)
        m_ui->lblHotKey->setText(QStringLiteral("Timed Macro"));
    SetModified(!m_existingMacro);
}

void TModHotKeys::fillLists() {
    m_ui->lvwKeys->clear();
    for (std::size_t i = 0; i < EditorKeys.size(); ++i) {
        auto* item = new QListWidgetItem(fromCp1252(EditorKeys[i].name), m_ui->lvwKeys);
        item->setData(kCommandRole, static_cast<int>(i + 1));
    }
    m_ui->MiscBox->clear();
    for (const EditorKey& key : EditorMiscKeys)
        m_ui->MiscBox->addItem(fromCp1252(key.name));
    m_ui->MiscBox->setCurrentIndex(-1);
    m_ui->MiscBox->setEditText(QStringLiteral("Misc Keys"));
    m_ui->lbxScriptCat->clear();
    for (const ListedCommand& command : sortedCommands()) {
        auto* item = new QListWidgetItem(fromCp1252(command.name), m_ui->lbxScriptCat);
        item->setData(kCommandRole, command.number);
    }
}

void TModHotKeys::hideLeftOut() {
    m_leftOutShown.stop();
    m_leftOut.clear();
    m_ui->lblLeftOut->hide();
}

void TModHotKeys::connectControls() {
    m_ui->NewFormat->sizeCheck = [this](qsizetype added) {
        return CheckSize(added);
    };
    connect(m_ui->NewFormat, &QPlainTextEdit::textChanged, this, [this] { SetModified(true); });
    // Said above the text box, where the user looks, without a box that would take the next keys.
    m_leftOutShown.setSingleShot(true);
    m_leftOutShown.setInterval(20000);
    connect(&m_leftOutShown, &QTimer::timeout, this, &TModHotKeys::hideLeftOut);
    connect(m_ui->NewFormat, &MacroTextEdit::charactersLeftOut, this, [this](const QList<char32_t>& leftOut) {
        for (const char32_t c : leftOut)
            if (!m_leftOut.contains(c))
                m_leftOut.append(c);
        m_lastLeftOut = platform::clock().monotonic();
        m_ui->lblLeftOut->setText(leftOutNotice(m_leftOut));
        m_ui->lblLeftOut->show();
        m_leftOutShown.start();
    });
    // Once the user has had time to read the note, the next change of the text is the mend (a word
    // typed in place of the character, say): the note goes. Changes that come with a character left
    // out, or soon after one (the rest of a word being typed), keep it.
    connect(m_ui->NewFormat, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_leftOut.isEmpty() && platform::clock().monotonic() - m_lastLeftOut >= kLeftOutReadTime)
            hideLeftOut();
    });
    connect(m_ui->NickName, &QLineEdit::textChanged, this, [this] {
        SetModified(true);
        m_host.DoCaption();
    });
    connect(m_ui->UseClipboard, &QAbstractButton::clicked, this, [this] { SetModified(true); });
    for (QAbstractButton* scope : std::initializer_list<QAbstractButton*>{m_ui->Global, m_ui->SpecificWindow})
        connect(scope, &QAbstractButton::clicked, this, [this] {
            scopeClick();
            SetModified(true);
        });
    connect(m_ui->ChooseWindow, &QAbstractButton::clicked, this, &TModHotKeys::ChooseWindowClick);
    connect(m_ui->SetSchedule, &QAbstractButton::clicked, this, &TModHotKeys::SetScheduleClick);
    connect(m_ui->lbxScriptCat, &QListWidget::itemDoubleClicked, this, [this] { lbxScriptCatRun(); });
    connect(m_ui->edtSearch, &QLineEdit::textChanged, this, &TModHotKeys::edtSearchChange);
    connect(m_ui->edtSearch, &QLineEdit::returnPressed, this, &TModHotKeys::lbxScriptCatRun);
    connect(m_ui->lvwKeys, &QListWidget::itemClicked, this, &TModHotKeys::lvwKeysInsert);
    connect(m_ui->Insert, &QAbstractButton::clicked, this, &TModHotKeys::InsertClick);
    connect(m_ui->Symbols, &QAbstractButton::clicked, this, &TModHotKeys::SymbolsClick);
    for (int n = 1; n <= 12; ++n) {
        auto* button = findChild<QAbstractButton*>(QStringLiteral("F%1").arg(n));
        connect(button, &QAbstractButton::clicked, this, [this, n] { FKeyClick(n); });
    }
}

void TModHotKeys::installFocusKeys() {
    // Alt+Left, Alt+Down and Alt+Right move the focus between the three working areas while the
    // program is active; they belong to the editor and go with it.
    const std::array<std::pair<Qt::Key, QWidget*>, 3> keys = {{{Qt::Key_Left, m_ui->lbxScriptCat},
                                                               {Qt::Key_Down, m_ui->edtSearch},
                                                               {Qt::Key_Right, m_ui->NewFormat}}};
    for (const auto& [key, target] : keys) {
        auto* shortcut = new QShortcut(QKeySequence(Qt::ALT | key), this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        QWidget* focus = target;
        connect(shortcut, &QShortcut::activated, this, [focus] { focus->setFocus(Qt::ShortcutFocusReason); });
    }
}

// ---------------------------------------------------------------- insertion

bool TModHotKeys::CheckSize(qsizetype added) {
    if (m_ui->NewFormat->storedLength() + added <= kMacroTextLimit)
        return true;
    ShowMessageBox(m_host.mainWindow(), "Text exceeds maximum length.  Text not added.", "Error", mb::Ok);
    return false;
}

void TModHotKeys::SetIt(const QString& text) {
    m_ui->NewFormat->insertChecked(text);
    m_ui->NewFormat->setFocus();
}

// Every insertion path checks the size first, so nothing is ever cut from what the user inserts.
void TModHotKeys::runCommand(int number) {
    const CommandDialogContext context{m_host.config(), m_host.share()};
    const std::string result = runCommandDialog(number, m_host.ownerWidget(), context);
    if (result.empty())
        return;
    const QString text = shownMacroText(result);
    if (CheckSize(storedLength(text)))
        SetIt(text);
}

void TModHotKeys::lbxScriptCatRun() {
    if (QListWidgetItem* item = m_ui->lbxScriptCat->currentItem())
        runCommand(item->data(kCommandRole).toInt());
}

void TModHotKeys::edtSearchChange(const QString& text) {
    static const std::array<ListedCommand, 18> listed = sortedCommands();
    if (const std::optional<int> row = searchCommand(listed, toCp1252(text)))
        m_ui->lbxScriptCat->setCurrentRow(*row);
}

void TModHotKeys::lvwKeysInsert(QListWidgetItem* item) {
    if (!item)
        return;
    const int number = item->data(kCommandRole).toInt();
    const QString text = shownMacroText(EditorKeys.at(static_cast<std::size_t>(number - 1)).text);
    if (CheckSize(storedLength(text)))
        SetIt(text);
}

void TModHotKeys::InsertClick() {
    const std::optional<std::string_view> key = miscKeyText(toCp1252(m_ui->MiscBox->currentText()));
    if (!key)
        return;
    const QString text = shownMacroText(*key);
    if (CheckSize(storedLength(text)))
        SetIt(text);
}

void TModHotKeys::FKeyClick(int number) {
    const QString text = QStringLiteral("<F%1>").arg(number);
    if (CheckSize(text.size()))
        SetIt(text);
}

void TModHotKeys::SymbolsClick() {
    const std::string symbol = runSymbolDialog(m_host.ownerWidget());
    if (symbol.empty())
        return;
    const QString text = shownMacroText(symbol);
    if (CheckSize(storedLength(text)))
        SetIt(text);
}

// ---------------------------------------------------------------- macro settings

void TModHotKeys::SetModified(bool flag) {
    if (flag == m_modified)
        return;
    m_modified = flag;
    m_host.setStatusPanel(flag ? QStringLiteral("Modified") : QString());
}

QString TModHotKeys::captionNickname() const {
    return m_ui->NickName->text();
}

void TModHotKeys::scopeClick() {
    m_ui->ChooseWindow->setEnabled(m_ui->SpecificWindow->isChecked());
}

void TModHotKeys::ChooseWindowClick() {
    MacroRecord& record = m_host.currentMacro();
    const SpecificWindow current{record.WindowTitle.str(), record.TopMostOnly != 0,
                                 record.FrontWindowOnly != 0};
    const std::optional<SpecificWindow> chosen = chooseSpecificWindow(m_host.ownerWidget(), current);
    if (!chosen)
        return;
    record.WindowTitle = std::string_view(chosen->title); // cut to its 30 characters
    record.TopMostOnly = chosen->topMostOnly ? 1 : 0;
    record.FrontWindowOnly = chosen->pauseOnFocusChange ? 1 : 0;
    SetModified(true);
}

void TModHotKeys::SetScheduleClick() {
    // The whole block is compared: a change of the kind alone, or of the window alone, is a change too.
    MacroRecord& record = m_host.currentMacro();
    const auto before = scheduleBytes(record);
    TDoSchedule dialog(record, m_host.ownerWidget());
    dialog.ShowHelpTopic = [](std::string_view topic) {
        vx::ShowHelpTopic(topic);
    };
    dialog.exec();
    if (scheduleBytes(record) != before)
        SetModified(true);
}

// ---------------------------------------------------------------- save and close

bool TModHotKeys::SaveMacro() {
    const QString shown = m_ui->NewFormat->toPlainText();
    MacroRecord& record = m_host.currentMacro();
    if (m_ui->SpecificWindow->isChecked() && TrimBlanks(record.WindowTitle.view()).empty()) {
        ShowMessageBox(m_host.mainWindow(),
                       "This macro is set to Window Specific and no window has been selected.Please correct.",
                       "Vexaro", mb::Ok | mb::IconError);
        return false;
    }
    const SavedMacroText text = macroTextForSave(shown);
    m_saved = true;
    HookShare& share = m_host.share();
    if (!m_existingMacro) {
        share.MacroCount = share.MacroCount + 1;
        record.Enabled = 1;
    }
    record.Nickname = std::string_view(toCp1252(m_ui->NickName->text()));
    record.ClipboardMode = m_ui->UseClipboard->isChecked() ? 1 : 0;
    record.Scope = m_ui->Global->isChecked() ? ScopeGlobal : ScopeWindow;
    if (text.truncated) {
        const std::string limit = FormatThousands(static_cast<double>(kMacroTextLimit), 0, 0);
        ShowMessageBox(m_host.mainWindow(),
                       "The size of the macro exceeds the " + limit +
                           " character limit.  The macro will be truncated to " + limit + " characters.",
                       "Error", mb::Ok);
    }
    record.setText(text.stored);
    if (!m_existingMacro) {
        if (!m_host.WriteMacro(-1, record))
            return false; // the store put MacroCount back
        m_existingMacro = true;
        m_slot = share.MacroCount;
    } else if (!m_host.WriteMacro(m_slot, record)) {
        return false;
    }
    m_written = true;
    m_host.FillList();
    m_host.CheckTimeItem(m_host.rowOfSlot(m_slot) + 1);
    if (record.HotKey == kTimedMacroCode)
        m_host.CheckAndSetTime();
    SetModified(false);
    return true;
}

void TModHotKeys::macroFileReplaced() {
    // The slot the macro was read from holds another file's macro now: what the editor shows is kept,
    // and saving it adds it to that file as a new macro rather than writing over one of its own.
    if (!m_existingMacro)
        return;
    m_existingMacro = false;
    m_slot = -1;
    SetModified(true);
}

bool TModHotKeys::CloseQuery() {
    if (!m_modified)
        return true;
    switch (ShowMessageBox(m_host.mainWindow(), "Do you want to save the changes?", "Save Changes",
                           mb::YesNoCancel | mb::IconQuestion)) {
    case IDYES:
        return SaveMacro();
    case IDNO:
        SetModified(false);
        return true;
    default:
        return false;
    }
}

void TModHotKeys::FormClose() {
    if (m_closed)
        return;
    m_closed = true;
    // The flag first: the hook installs only while no editor is open.
    m_open.reset();
    m_host.HookTheKeyboard();
    ConfigRec& config = m_host.config();
    config.CommandsWidth = m_commandsPane->sizeToStore(config.CommandsWidth);
    config.KeyHeight = m_keysPane->sizeToStore(config.KeyHeight);
    SaveEditorSettings(config);
    m_host.ReleaseSyncFile(m_written ? 1 : 0);
}

void TModHotKeys::closeEvent(QCloseEvent* event) {
    // Closed from outside (the reload closes every open window): the main window takes the editor away,
    // asking first.
    event->ignore();
    if (!m_closed)
        m_host.closeEditor();
}

// ---------------------------------------------------------------- focus

bool TModHotKeys::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (watched == m_ui->lblCommands)
            m_ui->lbxScriptCat->setFocus(Qt::MouseFocusReason);
        else if (watched == m_ui->lblKeystrokes)
            m_ui->NewFormat->setFocus(Qt::MouseFocusReason);
        else if (watched == m_ui->pnlSearch)
            m_ui->edtSearch->setFocus(Qt::MouseFocusReason);
        break;
    case QEvent::FocusIn:
    case QEvent::FocusOut: {
        const bool in = event->type() == QEvent::FocusIn;
        if (watched == m_ui->lbxScriptCat)
            setHeadingFocus(m_ui->lblCommands, in);
        else if (watched == m_ui->NewFormat)
            setHeadingFocus(m_ui->lblKeystrokes, in);
        else if (watched == m_ui->edtSearch)
            setSearchPanelFocus(in);
        break;
    }
    case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (watched == m_ui->lbxScriptCat && enter) {
            lbxScriptCatRun();
            return true;
        }
        if (watched == m_ui->lvwKeys && enter) {
            lvwKeysInsert(m_ui->lvwKeys->currentItem());
            return true;
        }
        if (watched == m_ui->edtSearch && key->modifiers() == Qt::NoModifier) {
            QListWidget* list = m_ui->lbxScriptCat;
            if (key->key() == Qt::Key_Up && list->currentRow() > 0) {
                list->setCurrentRow(list->currentRow() - 1);
                return true;
            }
            if (key->key() == Qt::Key_Down && list->currentRow() < list->count() - 1) {
                list->setCurrentRow(list->currentRow() + 1);
                return true;
            }
        }
        break;
    }
    default:
        break;
    }
    return DockableView::eventFilter(watched, event);
}

void TModHotKeys::setHeadingFocus(QWidget* heading, bool focused) {
    heading->setStyleSheet(focused ? kFocusedHeadingStyle : kHeadingStyle);
}

void TModHotKeys::setSearchPanelFocus(bool focused) {
    QPalette palette = m_ui->pnlSearch->palette();
    palette.setColor(QPalette::Window,
                     focused ? QColor(0xC0, 0xC0, 0xC0) : this->palette().color(QPalette::Button));
    m_ui->pnlSearch->setPalette(palette);
}

} // namespace vx
