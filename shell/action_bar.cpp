/*
 * Builds the side bar of actions with its own 32-pixel image list and one group of five items
 * whose Tags sbarMainItemClick dispatches. addCommands adds tool-bar and View-menu actions that
 * reach the same capture and recycle-bin code. applySettings shows or hides the bar and enables
 * those actions by browse mode. The recycle-bin item's picture switches between the empty and the
 * full bin.
 */
#include "shell/action_bar.h"

#include "shell/action_icons.h"
#include "shell/docked_views.h"
#include "shell/macro_operations.h"
#include "shell/main_win.h"
#include "sidebar/side_bar.h"
#include "store/message_box.h"

#include <QAction>
#include <QMenu>
#include <QStyle>
#include <QToolBar>

namespace vx {

namespace {

constexpr int kBarWidth = 92;
// The indices of m_images in the order the icons are added below, so the two lists have to stay in
// step.
enum Image { ExplorerImage, EditorImage, CaptureImage, EmptyBinImage, AddImage, FullBinImage };

} // namespace

ActionBar::ActionBar(TMainWin& main, QWidget* parent) : QObject(&main), m_main(main) {
    m_images = new TImageList(32, 32, this);
    m_images->setObjectName(QStringLiteral("ilsShortcuts"));
    for (const ActionIcon icon : {ActionIcon::Explorer, ActionIcon::Editor, ActionIcon::Capture,
                                  ActionIcon::EmptyBin, ActionIcon::Add, ActionIcon::FullBin})
        m_images->Add(actionIcon(icon));

    m_bar = new TSideBar(parent);
    m_bar->setObjectName(QStringLiteral("sbarMain"));
    m_bar->setFixedWidth(kBarWidth);
    m_bar->SetPaintStyle(sbpsXP);
    m_bar->SetColor(clBtnFace);
    m_bar->SetItemFontColor(clBtnText);
    m_bar->SetLargeImages(m_images);
    m_bar->SetSpaceHeight(7);
    m_bar->SetScrollDelay(300);
    // The only group; showRecycleBinFull and recycleBinShownFull reach it as group 0.
    TSideGroup* actions = m_bar->Groups().Add();
    actions->SetCaption(QStringLiteral("Actions"));
    actions->SetIconType(sgLargeIcon);
    struct Entry {
        const char* caption;
        int tag;
        int image;
    };
    // The Tags are what sbarMainItemClick switches on, and the list order sets the positions,
    // putting the recycle bin at item 4.
    for (const Entry& e :
         {Entry{"HotKey Explorer", 1, ExplorerImage}, Entry{"Add HotKey", 2, AddImage},
          Entry{"HotKey Editor", 3, EditorImage}, Entry{"Capture Keystrokes", 4, CaptureImage},
          Entry{"HotKey Recycle Bin", 5, EmptyBinImage}}) {
        TSideBarItem* item = actions->Items().Add();
        item->SetCaption(QString::fromLatin1(e.caption));
        item->SetTag(e.tag);
        item->SetLargeImage(e.image);
        item->SetSmallImage(-1);
    }
    m_bar->Loaded();
    connect(m_bar, &TSideBar::OnItemClick, this, &ActionBar::sbarMainItemClick);
}

void ActionBar::addCommands(QToolBar* toolBar, QMenu* viewMenu) {
    const QStyle& style = *m_main.style();
    toolBar->addSeparator();
    QAction* capture = toolBar->addAction(
        QIcon::fromTheme(QStringLiteral("media-record"), style.standardIcon(QStyle::SP_MediaPlay)),
        QStringLiteral("Capture"));
    capture->setObjectName(QStringLiteral("tbtnCapture"));
    connect(capture, &QAction::triggered, this, &ActionBar::btnCaptureClick);
    // The editor's own Capture button takes the same road, once the editor has closed.
    m_main.views().btnCaptureClick = [this] {
        btnCaptureClick();
    };
    QAction* recycle = toolBar->addAction(
        QIcon::fromTheme(QStringLiteral("user-trash"), style.standardIcon(QStyle::SP_TrashIcon)),
        QStringLiteral("HotKey Recycle Bin"));
    recycle->setObjectName(QStringLiteral("tbtnRecycle"));
    connect(recycle, &QAction::triggered, this, [this] { m_main.views().btnRecycleBinClick(); });
    QAction* viewRecycle = viewMenu->addAction(QStringLiteral("HotKey &Recycle Bin"));
    viewRecycle->setObjectName(QStringLiteral("mnuViewRecycle"));
    connect(viewRecycle, &QAction::triggered, this, [this] { m_main.views().btnRecycleBinClick(); });
}

void ActionBar::showAsSettingsSay() {
    m_bar->setVisible(m_main.config().ShowActions);
}

void ActionBar::applySettings() {
    showAsSettingsSay();
    const bool browse = m_main.browseMode();
    // The actions are found by the object names given in addCommands; a name with no action is
    // skipped.
    for (const char* name : {"tbtnRecycle", "mnuViewRecycle", "tbtnCapture"})
        if (auto* action = m_main.findChild<QAction*>(QString::fromLatin1(name)))
            action->setEnabled(!browse);
}

void ActionBar::sbarMainItemClick(TSideBarItem* item) {
    // A null item counts as Tag 0 and does nothing.
    switch (item ? item->Tag() : 0) {
    case 1:
        m_main.views().btnExplorerClick();
        break;
    case 2:
        btnAddHotKeyClick();
        break;
    case 3:
        m_main.operations().EnterKeyButtonClick();
        break;
    case 4:
        btnCaptureClick();
        break;
    case 5:
        m_main.views().btnRecycleBinClick();
        break;
    default:
        break;
    }
}

bool ActionBar::recycleBinDocked() const {
    // With no docked view, the bin is not docked and the add and capture commands go ahead.
    const DockableView* view = m_main.views().current();
    return view && view->captionKind() == DockedView::RecycleBin;
}

void ActionBar::btnAddHotKeyClick() {
    if (recycleBinDocked()) {
        ShowMessageBox(m_main.mainWindow(),
                       "New hotkey creation functions are not available in the Recycle Bin.", "Vexaro",
                       mb::Ok | mb::IconInformation);
        return;
    }
    // With the editor docked, the add closes it first (with its consent) and starts only once it is gone.
    m_main.operations().DoAdd(true, true);
}

void ActionBar::btnCaptureClick() {
    if (recycleBinDocked()) {
        ShowMessageBox(m_main.mainWindow(), "Capture functions are not available in the Recycle Bin.",
                       "Vexaro", mb::Ok | mb::IconInformation);
        return;
    }
    // The same call as Add HotKey, with false instead of true as the first argument.
    m_main.operations().DoAdd(false, true);
}

void ActionBar::showRecycleBinFull(bool full) {
    // Both lookups are checked for null before the picture is changed.
    if (TSideGroup* group = m_bar->Groups()[0])
        if (TSideBarItem* item = group->Items()[4])
            item->SetLargeImage(full ? FullBinImage : EmptyBinImage);
}

bool ActionBar::recycleBinShownFull() const {
    const TSideGroup* group = m_bar->Groups()[0];
    const TSideBarItem* item = group ? group->Items()[4] : nullptr;
    // True only when the item exists and shows the full-bin image.
    return item && item->LargeImage() == FullBinImage;
}

} // namespace vx
