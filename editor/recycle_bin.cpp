#include "editor/recycle_bin.h"

#include "editor/recycle_host.h"
#include "platform/registry.h"
#include "platform/sound.h"
#include "platform/text_codec.h"
#include "store/hot_keys.h"
#include "store/macro_file.h"
#include "store/message_box.h"
#include "store/text_format.h"
#include "ui_recycle_bin.h"

#include <QAction>
#include <QHeaderView>
#include <QMenu>
#include <QStyle>
#include <QTableWidget>
#include <QToolBar>

#include <algorithm>

namespace vx {

namespace {

QString countText(int count) {
    return count == 1 ? QStringLiteral("1 Macro") : QString::number(count) + QStringLiteral(" Macros");
}

QIcon themeIcon(const char* name, QStyle::StandardPixmap fallback, const QStyle* style) {
    return QIcon::fromTheme(QString::fromLatin1(name), style->standardIcon(fallback));
}

bool listed(const HookShare& share, int slot) {
    return !share.InRecycleBin[slot] && !share.DeletedForGood[slot];
}

} // namespace

std::string recycleBinSoundFile() {
    const auto key = platform::RegKey::open(platform::RootKey::CurrentUser,
                                            "AppEvents\\Schemes\\Apps\\Explorer\\Navigating\\.current",
                                            platform::RegKey::Access::Read);
    return key ? key->readString("", "") : std::string();
}

TfrmRecycle::TfrmRecycle(RecycleHost& host, QWidget* parent)
    : DockableView(parent), m_ui(std::make_unique<Ui::TfrmRecycle>()), m_host(host) {
    m_ui->setupUi(this);
    QPalette white = m_ui->pnlActions->palette();
    white.setColor(QPalette::Window, Qt::white);
    m_ui->pnlActions->setPalette(white);
    QFont heading = m_ui->lblActions->font();
    heading.setBold(true);
    m_ui->lblActions->setFont(heading);
    QTableWidget* list = m_ui->lvwHotKeys;
    list->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    list->verticalHeader()->setDefaultSectionSize(list->fontMetrics().height() + 4);
    // The last column fills what the others leave, here as in the macro list.
    const std::array<int, 3> widths = m_host.listColumnWidths();
    for (int column = 0; column < 2; ++column)
        list->setColumnWidth(column, widths[static_cast<std::size_t>(column)]);
    buildToolBar();
    buildMenu();
    connect(m_ui->Label2, &QLabel::linkActivated, this, [this] { Restore(); });
    connect(m_ui->Label3, &QLabel::linkActivated, this, [this] { Delete(); });
    connect(m_ui->Label1, &QLabel::linkActivated, this, [this] { Empty(); });
    connect(list, &QTableWidget::itemSelectionChanged, this, &TfrmRecycle::selectionChanged);
    m_soundFile = recycleBinSoundFile();
    selectionChanged();
}

TfrmRecycle::~TfrmRecycle() = default;

void TfrmRecycle::buildToolBar() {
    // The main window borrows this bar while the view is docked (the first tool bar among its children).
    m_toolBar = new QToolBar(this);
    m_toolBar->setObjectName(QStringLiteral("tbrRecycle"));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_toolBar->setIconSize(QSize(16, 16));
    m_ui->formLayout->insertWidget(0, m_toolBar);
    const QStyle* s = style();
    QAction* explorer =
        m_toolBar->addAction(themeIcon("view-list-details", QStyle::SP_FileDialogDetailedView, s),
                             QStringLiteral("HotKey Explorer"));
    explorer->setObjectName(QStringLiteral("tbtnExplorer"));
    connect(explorer, &QAction::triggered, this, [this] { m_host.explorerLater(); });
    // The other views are reached from the explorer.
    struct Button {
        const char* name;
        const char* text;
        const char* icon;
        QStyle::StandardPixmap fallback;
    };
    for (const Button& b :
         {Button{"tbtnEditor", "HotKey Editor", "document-edit", QStyle::SP_FileDialogContentsView},
          Button{"tbtnCapture", "Capture", "media-record", QStyle::SP_MediaPlay},
          Button{"tbtnRecycle", "HotKey Recycle Bin", "user-trash", QStyle::SP_TrashIcon}}) {
        QAction* action = m_toolBar->addAction(themeIcon(b.icon, b.fallback, s), QString::fromLatin1(b.text));
        action->setObjectName(QString::fromLatin1(b.name));
        action->setEnabled(false);
    }
}

void TfrmRecycle::buildMenu() {
    m_fileMenu = new QMenu(QStringLiteral("&File"), this);
    m_fileMenu->setObjectName(QStringLiteral("mnuMain"));
    const auto entry = [this](const char* name, const char* text, void (TfrmRecycle::*run)()) {
        QAction* action = m_fileMenu->addAction(QString::fromLatin1(text));
        action->setObjectName(QString::fromLatin1(name));
        connect(action, &QAction::triggered, this, run);
        return action;
    };
    entry("mnuRestore", "&Restore Macro(s)", &TfrmRecycle::Restore);
    entry("mnuDelete", "&Delete Macro(s)", &TfrmRecycle::Delete);
    entry("mnuEmpty", "&Empty Recycle Bin", &TfrmRecycle::Empty);
    m_fileMenu->addSeparator();
    QAction* hide = m_fileMenu->addAction(QStringLiteral("&Hide Vexaro"));
    hide->setObjectName(QStringLiteral("mnuHide"));
    connect(hide, &QAction::triggered, this, [this] {
        if (m_host.activationKeySet())
            m_host.hideMainWindow();
    });
    connect(m_fileMenu, &QMenu::aboutToShow, this,
            [this, hide] { hide->setEnabled(m_host.activationKeySet()); });
    QAction* terminate = m_fileMenu->addAction(QStringLiteral("&Terminate Vexaro"));
    terminate->setObjectName(QStringLiteral("mnuTerminate"));
    connect(terminate, &QAction::triggered, this, [this] { m_host.terminate(); });
}

QList<QMenu*> TfrmRecycle::menus() const {
    return {m_fileMenu};
}

void TfrmRecycle::showEvent(QShowEvent* event) {
    DockableView::showEvent(event);
    Fill();
}

void TfrmRecycle::Fill() {
    const HookShare& share = m_host.share();
    const ConfigRec& config = m_host.config();
    QTableWidget* list = m_ui->lvwHotKeys;
    list->setUpdatesEnabled(false);
    list->clearContents();
    list->setRowCount(0);
    int count = 0;
    for (int slot = 1; slot <= share.slotLimit(); ++slot) {
        if (share.InRecycleBin[slot] != 1 || share.DeletedForGood[slot] != 0)
            continue;
        list->insertRow(count);
        auto* key = new QTableWidgetItem(fromCp1252(hotKeyName(share.HotKey[slot])));
        key->setData(Qt::UserRole, slot);
        list->setItem(count, 0, key);
        list->setItem(count, 1,
                      new QTableWidgetItem(fromCp1252(config.Nickname[static_cast<std::size_t>(slot - 1)])));
        list->setItem(count, 2,
                      new QTableWidgetItem(share.Scope[slot] == ScopeGlobal
                                               ? QStringLiteral("GLOBAL")
                                               : fromCp1252(share.WinTitle[slot].view())));
        ++count;
    }
    list->setUpdatesEnabled(true);
    m_host.showMacroCountText(countText(count));
    m_host.showRecycleBinFull(count != 0);
    selectionChanged();
}

void TfrmRecycle::selectionChanged() {
    const bool any = !m_ui->lvwHotKeys->selectionModel()->selectedRows().isEmpty();
    // A label's link keeps its colour when the label is disabled: a disabled one shows plain text.
    for (auto [label, text] :
         {std::pair{m_ui->Label2, "Restore Macro(s)"}, std::pair{m_ui->Label3, "Delete Macro(s)"}}) {
        label->setEnabled(any);
        label->setText(any ? QStringLiteral("<a href=\"go\">%1</a>").arg(QString::fromLatin1(text))
                           : QString::fromLatin1(text));
    }
}

std::vector<int> TfrmRecycle::selectedSlots() const {
    std::vector<int> rows;
    for (const QModelIndex& index : m_ui->lvwHotKeys->selectionModel()->selectedRows())
        rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    std::vector<int> result;
    for (const int row : rows)
        result.push_back(m_ui->lvwHotKeys->item(row, 0)->data(Qt::UserRole).toInt());
    return result;
}

std::vector<int> TfrmRecycle::allSlots() const {
    std::vector<int> result;
    for (int row = 0; row < m_ui->lvwHotKeys->rowCount(); ++row)
        result.push_back(m_ui->lvwHotKeys->item(row, 0)->data(Qt::UserRole).toInt());
    return result;
}

void TfrmRecycle::playSound() const {
    if (!m_soundFile.empty())
        platform::sound().playWave(m_soundFile, true);
}

void TfrmRecycle::Restore() {
    const std::vector<int> selected = selectedSlots();
    if (selected.empty() || m_host.FileInUse())
        return;
    const HookShare& share = m_host.share();
    const ConfigRec& config = m_host.config();
    // As the boxes below name it.
    const auto nickname = [&](int slot) {
        return utf8FromCp1252(config.Nickname[static_cast<std::size_t>(slot - 1)]);
    };
    std::vector<int> restored, windowSpecific;
    for (const int slot : selected) {
        const std::uint16_t key = share.HotKey[slot];
        if (share.Scope[slot] == ScopeGlobal && key != kTimedMacroCode) {
            // Another global macro with this key, listed or restored just before: one of them would
            // never play.
            int holder = 0;
            for (int other = 1; other <= share.slotLimit() && !holder; ++other)
                if (other != slot && share.HotKey[other] == key && share.Scope[other] == ScopeGlobal &&
                    (listed(share, other) ||
                     (std::find(restored.begin(), restored.end(), other) != restored.end() &&
                      std::find(windowSpecific.begin(), windowSpecific.end(), other) ==
                          windowSpecific.end())))
                    holder = other;
            if (holder) {
                MacroRecord record;
                const std::string what = "The hotkey, " + std::string(hotKeyName(key)) + ", of the macro \"" +
                                         nickname(slot) + "\" is now used by the global macro \"" +
                                         nickname(holder) + "\".";
                if (!m_host.macroFile().ReadMacro(slot, record))
                    continue;
                if (TrimBlanks(record.WindowTitle.view()).empty()) {
                    ShowMessageBox(m_host.mainWindow(), what + "\r\nThe macro cannot be restored.", "Vexaro",
                                   mb::Ok | mb::IconError);
                    continue;
                }
                if (ShowMessageBox(m_host.mainWindow(),
                                   what + "\r\n\r\nWould you like to restore it for the window \"" +
                                       utf8FromCp1252(record.WindowTitle.view()) + "\" only?",
                                   "Vexaro", mb::YesNo | mb::IconQuestion) != IDYES)
                    continue;
                windowSpecific.push_back(slot);
            }
        }
        restored.push_back(slot);
    }
    if (restored.empty()) {
        m_host.ReleaseSyncFile(0);
        return;
    }
    playSound();
    const bool written = m_host.macroFile().restoreMacros(restored, windowSpecific);
    m_host.ReleaseSyncFile(written ? 1 : 0);
    if (written)
        refreshAfterChange();
}

void TfrmRecycle::Delete() {
    const std::vector<int> selected = selectedSlots();
    if (!selected.empty())
        deleteForGood(selected);
}

void TfrmRecycle::Empty() {
    deleteForGood(allSlots());
}

void TfrmRecycle::deleteForGood(const std::vector<int>& slotList) {
    if (m_host.FileInUse())
        return;
    playSound();
    MacroFile& file = m_host.macroFile();
    // All marked in one change, then one purge drops them.
    const bool marked = !slotList.empty() && file.deleteMacros(slotList, true);
    const bool purged = (marked || slotList.empty()) && file.PurgeMacroFile();
    m_host.ReleaseSyncFile(marked || purged ? 1 : 0);
    refreshAfterChange();
}

void TfrmRecycle::refreshAfterChange() {
    m_host.reopenCurrentFile();
    SetHotKeys(m_host.share());
    m_host.CheckAndSetTime();
    Fill();
    m_host.FillList();
}

void TfrmRecycle::FormClose() {
    if (std::exchange(m_closed, true))
        return;
    QTableWidget* list = m_ui->lvwHotKeys;
    std::array<int, 3> widths = m_host.listColumnWidths();
    widths[0] = list->columnWidth(0);
    widths[1] = list->columnWidth(1);
    m_host.setListColumnWidths(widths);
}

} // namespace vx
