/*
 * Builds the main window's notification-area icon and its menu, and sends clicks and menu entries
 * back to the main window, the shared hook state and the player. The constructor wires TaskIcon1's
 * click callbacks, builds the menu and hands it to the icon's area, adds an entry to the main
 * window's Options menu, and prepares the single-shot hook timer. No state is cached: each handler
 * reads the main window's share() for Suspended, CaptureOn and PlaybackRunning, and config() for
 * UseTray. SetTrayIcon turns those flags into a picture and visibility, and endCapture and
 * endCaptureOrPlayback decide whether a click goes to a running capture or macro instead of its
 * usual action.
 */
#include "shell/tray_icon.h"

#include "platform/registry.h"
#include "shell/about_entries.h"
#include "shell/main_win.h"
#include "shell/program_icon.h"
#include "shell/tools_entries.h"
#include "store/guide.h"
#include "store/message_box.h"
#include "store/settings.h"

#include <QAction>
#include <QMenu>

#include <string>

namespace vx {

namespace {

// The delay set on the single-shot HookTimer; when it fires, the keyboard hook is renewed once.
constexpr int kHookTimerMs = 30000;
// Registry value under dialogsKey() that records that the no-tray message was shown, so
// tellWhenNoArea shows it at most once per user.
constexpr const char* kToldNoTray = "No Tray Told";

std::string dialogsKey() {
    return std::string(kSettingsKey) + "\\Dialogs";
}

} // namespace

// The three pictures are made once here and swapped by SetTrayIcon. The object is a child of the
// main window, so Qt deletes it with that window. m_main must outlive it.
TrayIcon::TrayIcon(TMainWin& main)
    : QObject(&main), imgRunning(programIcon(IconPicture::Running)),
      imgNormal(programIcon(IconPicture::Normal)), imgDisabled(programIcon(IconPicture::Disabled)),
      m_main(main) {
    TaskIcon1.setObjectName(u"TaskIcon1"_qs);
    TaskIcon1.setToolTip(u"Vexaro"_qs);
    TaskIcon1.setTaskIconID(0);
    TaskIcon1.OnClick = [this] {
        TaskIcon1Click();
    };
    TaskIcon1.OnRightClick = [this](Qt::MouseButton button, Qt::KeyboardModifiers shift, QPoint position) {
        TaskIcon1RightClick(button, shift, position);
    };
    buildMenu();
    // The main menu's entry goes to RestoreKeyboardHooks1Click, which asks first. The tray menu's
    // own entry in buildMenu goes to MenuHooksClick, which does not.
    QAction* hooks =
        windowMenu(main, u"MenuOptions"_qs, u"&Options"_qs)->addAction(u"&Restore Keyboard Hooks"_qs);
    hooks->setObjectName(u"RestoreKeyboardHooks1"_qs);
    connect(hooks, &QAction::triggered, this, &TrayIcon::RestoreKeyboardHooks1Click);
    HookTimer.setObjectName(u"HookTimer"_qs);
    // Single-shot, so each start() gives exactly one call to HookTimerTimer.
    HookTimer.setSingleShot(true);
    HookTimer.setInterval(kHookTimerMs);
    connect(&HookTimer, &QTimer::timeout, this, &TrayIcon::HookTimerTimer);
}

TrayIcon::~TrayIcon() = default;

// The menu has no parent widget and is owned by MyPopUp. It is handed to the icon's area only
// after every entry exists. The area keeps it only where the desktop's host opens menus itself;
// otherwise TaskIcon1RightClick pops it up.
void TrayIcon::buildMenu() {
    MyPopUp = std::make_unique<QMenu>();
    MyPopUp->setObjectName(u"MyPopUp"_qs);
    QAction* open = MyPopUp->addAction(u"&Open Vexaro"_qs);
    open->setObjectName(u"pmnuOpen"_qs);
    connect(open, &QAction::triggered, this, [this] { m_main.ActivateMe(); });
    MyPopUp->setDefaultAction(open);
    m_suspend = MyPopUp->addAction(u"&Suspend Vexaro"_qs);
    m_suspend->setObjectName(u"pmnuSuspend"_qs);
    // Kept so pmnuSuspendClick can switch the caption between Suspend and Resume.
    connect(m_suspend, &QAction::triggered, this, &TrayIcon::pmnuSuspendClick);
    MyPopUp->addSeparator();

    // The Tools, Help and web entries do what the main menu's do, through the same handlers.
    TToolsEntries& entries = m_main.tools();
    // Connects each entry to the TToolsEntries object as receiver, so the main menu's handler runs
    // on it. The action is returned so a caller can adjust it, as the guide entry does with its
    // visibility.
    const auto add = [this, &entries](QMenu* menu, const char* name, const QString& caption,
                                      void (TToolsEntries::*handler)()) {
        QAction* entry = menu->addAction(caption);
        entry->setObjectName(QString::fromLatin1(name));
        connect(entry, &QAction::triggered, &entries, handler);
        return entry;
    };
    QMenu* tools = MyPopUp->addMenu(u"T&ools"_qs);
    tools->setObjectName(u"pmnuTools"_qs);
    add(tools, "pmnuToolsDefaults", u"Restore Program &Defaults"_qs, &TToolsEntries::mnuToolsDefaultClick);
    // Unlike the other Tools entries, this one goes to TrayIcon's own handler, which renews the
    // hook without asking.
    QAction* hooks = tools->addAction(u"&Restore Keyboard Hooks"_qs);
    hooks->setObjectName(u"MenuHooks"_qs);
    connect(hooks, &QAction::triggered, this, &TrayIcon::MenuHooksClick);
    add(tools, "pmnuRestoreFile", u"Restore &File Associations"_qs, &TToolsEntries::mnuRestoreFileClick);

    QMenu* help = MyPopUp->addMenu(u"&Help"_qs);
    help->setObjectName(u"pmnuHelp"_qs);
    add(help, "pmnuMainHelp", u"Vexaro &Help..."_qs, &TToolsEntries::mnuHelpClick);
    add(help, "pmnuTutorial", u"&Tutorial..."_qs, &TToolsEntries::mnuTutorialClick);
    // The About box of the main menu's Help, shown the one way.
    QAction* about = help->addAction(u"&About..."_qs);
    about->setObjectName(u"pmnuAbout"_qs);
    connect(about, &QAction::triggered, this, [this] {
        // Looked up by object name among the main window's children; if no such action exists, the
        // entry does nothing.
        if (auto* mainAbout = m_main.findChild<QAction*>(u"mnuAbout"_qs))
            mainAbout->trigger();
    });

    QMenu* web = MyPopUp->addMenu(u"On the &Web"_qs);
    web->setObjectName(u"pmnuWeb"_qs);
    add(web, "pmnuHomePage", u"&Home Page"_qs, &TToolsEntries::pmnuHomePageClick);
    add(web, "pmnuCheckforUpdate", u"&Check for Update"_qs, &TToolsEntries::mnuCheckforUpdateClick);
    add(web, "pmnuKnowledgebase", u"&Knowledgebase"_qs, &TToolsEntries::mnuKnowledgebaseClick);
    add(web, "pmnuSupport", u"&Support"_qs, &TToolsEntries::mnuSupportClick);

    // The guide is offered only where it is installed.
    add(MyPopUp.get(), "pmnuLumoraGuide", u"&Lumora Guide..."_qs, &TToolsEntries::mnuLumoraGuideClick)
        ->setVisible(guideInstalled());
    MyPopUp->addSeparator();
    QAction* terminate = MyPopUp->addAction(u"&Terminate Vexaro"_qs);
    terminate->setObjectName(u"pmnuTerminate"_qs);
    connect(terminate, &QAction::triggered, this, [this] { m_main.terminate(); });

    // Where the host shows menus, no right-click handler runs before the menu opens, so the
    // aboutToShow handler below does that first step instead.
    TaskIcon1.area().setMenu(MyPopUp.get());
    // Where the desktop opens the menu itself, the rules of a right click apply as it opens.
    connect(MyPopUp.get(), &QMenu::aboutToShow, this, [this] {
        // The check stops the step from running twice: in the embedded case TaskIcon1RightClick
        // has already ended any capture or playback before it calls popup. A capture or playback
        // ended here does not stop the menu from opening.
        if (TaskIcon1.area().hostShowsMenu())
            endCaptureOrPlayback();
    });
}

// Suspended wins over running. A playing macro shows the icon even when UseTray is off. For
// example, with UseTray off, starting a macro shows the running picture, and SetTrayIcon(0) at its
// end hides the icon again.
void TrayIcon::SetTrayIcon(int running) {
    const bool useTray = m_main.config().UseTray;
    if (m_main.share().Suspended) {
        TaskIcon1.setIcon(imgDisabled);
        TaskIcon1.setActive(useTray);
    } else if (running) {
        TaskIcon1.setIcon(imgRunning);
        TaskIcon1.setActive(true);
    } else {
        TaskIcon1.setIcon(imgNormal);
        TaskIcon1.setActive(useTray);
    }
}

// The click is used up ending the capture: the player gets CaptureDoneMessage with the slot being
// captured.
bool TrayIcon::endCapture() {
    const HookShare& share = m_main.share();
    if (!share.CaptureOn)
        return false;
    m_main.player().CaptureDoneMessage(share.CaptureSlot);
    return true;
}

bool TrayIcon::endCaptureOrPlayback() {
    if (endCapture())
        return true;
    if (m_main.share().PlaybackRunning) {
        m_main.player().AbortRequested = 1; // the macro stops at its next check
        return true;
    }
    return false;
}

// A left click ends only a capture, never a playing macro.
void TrayIcon::TaskIcon1Click() {
    if (endCapture())
        return;
    m_main.ActivateMe();
}

// Position is where the icon's area reports the click; the menu opens there.
void TrayIcon::TaskIcon1RightClick(Qt::MouseButton, Qt::KeyboardModifiers, QPoint position) {
    if (endCaptureOrPlayback())
        return;
    // Opened without taking the focus from anything: the menu holds the keyboard while it is open and
    // closes by itself when the user clicks elsewhere.
    MyPopUp->popup(position);
}

// Suspended is toggled between 0 and 1. The picture is then chosen with the current playback
// state, after which visibility is set from UseTray alone, whatever SetTrayIcon chose.
void TrayIcon::pmnuSuspendClick() {
    HookShare& share = m_main.share();
    share.Suspended = share.Suspended ? 0 : 1;
    m_suspend->setText(share.Suspended ? u"Re&sume Vexaro"_qs : u"&Suspend Vexaro"_qs);
    SetTrayIcon(share.PlaybackRunning);
    TaskIcon1.setActive(m_main.config().UseTray);
}

// Unhooking before hooking puts the keyboard hook in again afresh rather than adding a second one.
void TrayIcon::renewKeyboardHook() {
    // Only the keyboard hook: the mouse hook stays as it is.
    m_main.UnHookTheKeyboard();
    m_main.HookTheKeyboard();
}

void TrayIcon::MenuHooksClick() {
    renewKeyboardHook();
}

void TrayIcon::RestoreKeyboardHooks1Click() {
    const std::string text =
        "It is possible for other programs which are run after Vexaro to improperly install themselves into "
        "the system wide keyboard hooks.  This causes Vexaro to no longer be able to monitor "
        "keystrokes.  This option will reinstall the keyboard hooks used by Vexaro so that Vexaro "
        "will have the first look at the keystrokes and will be able to monitor the keystrokes again.  "
        "Continue?";
    // Only a Yes answer renews the hook; No or closing the box leaves it as it is.
    if (ShowMessageBox(m_main.mainWindow(), text, "Keyboard Hooks", mb::YesNo) == IDYES)
        renewKeyboardHook();
}

void TrayIcon::HookTimerTimer() {
    HookTimer.stop();
    renewKeyboardHook();
}

// Returns silently when the icon is not wanted or the area exists. The key is opened with create
// access, so the first run makes it; if it still cannot be opened, nothing is shown. The flag is
// written and flushed before the box appears, so the message is not repeated even if the program
// ends while the box is open. The box has no owner window.
void TrayIcon::tellWhenNoArea() {
    if (!m_main.config().UseTray || areaAvailable())
        return;
    auto key = platform::RegKey::open(platform::RootKey::CurrentUser, dialogsKey(),
                                      platform::RegKey::Access::Create);
    if (!key || key->readBool(kToldNoTray, false))
        return;
    key->writeBool(kToldNoTray, true);
    key->flush();
    ShowMessageBox(0,
                   "This desktop has no notification area (system tray), so the Vexaro icon cannot be "
                   "shown there.\r\n\r\nThe Vexaro window keeps its button on the task bar instead: "
                   "minimized, it is always found there.",
                   "Vexaro", mb::Ok | mb::IconInformation);
}

} // namespace vx
