// The notification-area icon of the main window on the simulated desktop with a recording tray: its
// picture for each state of the program, the clicks and the tray menu, suspend and resume, the renewal
// of the keyboard hook, and where the main window goes when it hides (it must always be found again).

#include "appkit/web_addresses.h"
#include "editor/on_top_message.h"
#include "platform/sim/sim_desktop.h"
#include "shell/command_line.h"
#include "shell/main_win.h"
#include "shell/program_icon.h"
#include "shell/task_icon.h"
#include "shell/tray_icon.h"
#include "store/guide.h"
#include "store/hot_keys.h"
#include "store/macro_file.h"
#include "tests/support/fake_hook_library.h"
#include "tests/support/recording_tray.h"
#include "tests/support/scripted_message_boxes.h"
#include "tests/support/temp_registry.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

using namespace vx;
using namespace vx::test;

namespace {

constexpr const char* kSignatureKey = "Ctrl+Alt+Shift+S";

MacroRecord signature() {
    MacroRecord r{};
    r.Nickname = "Signature";
    r.HotKey = *hotKeyCodeOf(kSignatureKey);
    r.Scope = ScopeGlobal;
    r.Enabled = 1;
    r.setText("Best regards");
    return r;
}

enum class Shown { Nothing, Normal, Running, Disabled };

} // namespace

Q_DECLARE_METATYPE(Shown)

class TestTrayIcon : public QObject {
    Q_OBJECT

    sim::Desktop& desk = sim::desktop();
    std::unique_ptr<TempRegistry> registry;
    std::unique_ptr<ScriptedMessageBoxes> boxes;
    std::unique_ptr<RecordingTray> tray;
    std::unique_ptr<QTemporaryDir> temp;
    ConfigRec config;
    std::unique_ptr<HookShare> share;
    std::unique_ptr<FakeHooks> hooks;
    std::unique_ptr<TMainWin> window;
    WindowHandle target = 0;

    // A main window on a file with the signature macro; `setUp` changes the settings first.
    void start(const std::function<void(ConfigRec&)>& setUp = {}, TMainWin::StartOptions options = {}) {
        const std::string path = temp->filePath(u"macros.vxm"_qs).toStdString();
        QVERIFY(WriteNewMacroFile(path, std::vector<MacroRecord>{signature()}));
        config = ConfigRec{};
        config.CurrentFile = path;
        config.AskFileAssociation = false;
        if (setUp)
            setUp(config);
        window = std::make_unique<TMainWin>(config, *share, *hooks, std::move(options));
        QVERIFY(window->created());
    }
    TrayIcon& icon() { return window->tray(); }
    QAction* action(const char* name) {
        auto* found = window->findChild<QAction*>(QString::fromLatin1(name));
        if (!found)
            found = icon().MyPopUp->findChild<QAction*>(QString::fromLatin1(name));
        return found;
    }
    Shown shown() const {
        TrayIcon& t = window->tray();
        if (tray->icons == 0)
            return Shown::Nothing;
        if (tray->shows(t.imgNormal))
            return Shown::Normal;
        if (tray->shows(t.imgRunning))
            return Shown::Running;
        if (tray->shows(t.imgDisabled))
            return Shown::Disabled;
        return Shown::Nothing;
    }
    void pressSignatureKey() {
        desk.postMessage(window->messageWindow(), WM_USER + 2, *hotKeyCodeOf(kSignatureKey),
                         static_cast<LParam>(target));
        desk.processMessages();
    }

private slots:
    void init() {
        desk.reset();
        registry = std::make_unique<TempRegistry>();
        boxes = std::make_unique<ScriptedMessageBoxes>();
        tray = std::make_unique<RecordingTray>();
        temp = std::make_unique<QTemporaryDir>();
        share = std::make_unique<HookShare>();
        hooks = std::make_unique<FakeHooks>();
        target = desk.createWindow("Letter");
        desk.setForeground(target);
    }
    void cleanup() {
        window.reset();
        hooks.reset();
        tray.reset();
        boxes.reset();
        registry.reset();
    }

    // The icon shows the program's state: suspended before playing before idle; "Use Tray" off keeps it
    // away except while a macro plays.
    void pictureFollowsTheState_data() {
        QTest::addColumn<bool>("useTray");
        QTest::addColumn<bool>("suspended");
        QTest::addColumn<int>("running");
        QTest::addColumn<Shown>("expected");
        QTest::addRow("idle") << true << false << 0 << Shown::Normal;
        QTest::addRow("idle, no tray wanted") << false << false << 0 << Shown::Nothing;
        QTest::addRow("playing") << true << false << 1 << Shown::Running;
        QTest::addRow("playing, no tray wanted") << false << false << 1 << Shown::Running;
        QTest::addRow("suspended") << true << true << 0 << Shown::Disabled;
        QTest::addRow("suspended, no tray wanted") << false << true << 0 << Shown::Nothing;
        QTest::addRow("suspended while playing") << true << true << 1 << Shown::Disabled;
    }
    void pictureFollowsTheState() {
        QFETCH(bool, useTray);
        QFETCH(bool, suspended);
        QFETCH(int, running);
        QFETCH(Shown, expected);
        start([&](ConfigRec& c) { c.UseTray = useTray; });
        QCOMPARE(shown(), useTray ? Shown::Normal : Shown::Nothing); // as the window came up
        if (useTray)
            QCOMPARE(tray->tip, u"Vexaro"_qs);
        share->Suspended = suspended ? 1 : 0;
        window->SetTrayIcon(running);
        QCOMPARE(shown(), expected);
        window->SetTrayIcon(running); // again: the same icon, not a second one
        QCOMPARE(shown(), expected);
        QVERIFY(tray->icons <= 1);
        window.reset();
        QCOMPARE(tray->icons, 0); // the program's end takes it away
    }

    // A hot key's playback shows the playing picture while it types, also with "Use Tray" off, and the
    // icon goes back to what it was afterwards.
    void playbackShowsThePlayingPicture_data() {
        QTest::addColumn<bool>("useTray");
        QTest::addRow("use tray") << true;
        QTest::addRow("no tray wanted") << false;
    }
    void playbackShowsThePlayingPicture() {
        QFETCH(bool, useTray);
        start([&](ConfigRec& c) { c.UseTray = useTray; });
        bool playingShown = false, otherShown = false;
        desk.setPumpHook([&] {
            if (share->PlaybackRunning)
                (shown() == Shown::Running ? playingShown : otherShown) = true;
        });
        pressSignatureKey();
        desk.setPumpHook({});
        QCOMPARE(desk.typedText(target), u"Best regards"_qs);
        QVERIFY(playingShown);
        QVERIFY(!otherShown);
        QCOMPARE(shown(), useTray ? Shown::Normal : Shown::Nothing);
    }

    // Suspend from the tray menu: hot keys do nothing and the suspended picture shows; resume brings both
    // back.
    void suspendStopsHotKeysAndResumeBringsThemBack_data() {
        QTest::addColumn<bool>("useTray");
        QTest::addRow("use tray") << true;
        QTest::addRow("no tray wanted") << false;
    }
    void suspendStopsHotKeysAndResumeBringsThemBack() {
        QFETCH(bool, useTray);
        start([&](ConfigRec& c) { c.UseTray = useTray; });
        QAction* suspend = action("pmnuSuspend");
        QVERIFY(suspend);
        QCOMPARE(suspend->text(), u"&Suspend Vexaro"_qs);
        suspend->trigger();
        QCOMPARE(share->Suspended, std::uint8_t(1));
        QCOMPARE(suspend->text(), u"Re&sume Vexaro"_qs);
        QCOMPARE(shown(), useTray ? Shown::Disabled : Shown::Nothing);
        pressSignatureKey();
        QCOMPARE(desk.typedText(target), QString());

        suspend->trigger();
        QCOMPARE(share->Suspended, std::uint8_t(0));
        QCOMPARE(suspend->text(), u"&Suspend Vexaro"_qs);
        QCOMPARE(shown(), useTray ? Shown::Normal : Shown::Nothing);
        pressSignatureKey();
        QCOMPARE(desk.typedText(target), u"Best regards"_qs);
    }

    // The clicks on the icon by what runs: a capture ends at any click; a right click stops a playing
    // macro instead of opening the menu; otherwise left shows the main window and right the menu. A
    // message for another icon does nothing.
    void clicks_data() {
        QTest::addColumn<LParam>("click");
        QTest::addColumn<bool>("otherIcon");
        QTest::addColumn<QString>("running");
        QTest::addColumn<QString>("outcome");
        QTest::addRow("left") << kTrayLeftUp << false << QString() << u"window"_qs;
        QTest::addRow("right") << kTrayRightUp << false << QString() << u"menu"_qs;
        QTest::addRow("left during a capture")
            << kTrayLeftUp << false << u"capture"_qs << u"capture ended"_qs;
        QTest::addRow("right during a capture")
            << kTrayRightUp << false << u"capture"_qs << u"capture ended"_qs;
        QTest::addRow("right while playing") << kTrayRightUp << false << u"playback"_qs << u"aborted"_qs;
        QTest::addRow("double") << kTrayLeftDouble << false << QString() << QString();
        QTest::addRow("left on another icon") << kTrayLeftUp << true << QString() << QString();
        QTest::addRow("right on another icon") << kTrayRightUp << true << QString() << QString();
    }
    void clicks() {
        QFETCH(LParam, click);
        QFETCH(bool, otherIcon);
        QFETCH(QString, running);
        QFETCH(QString, outcome);
        start([](ConfigRec& c) { c.ProgramHotKey = 1; });
        QVERIFY(!window->isVisible());
        if (running == u"capture"_qs) {
            share->MacroCount = 1;
            share->CaptureOn = 1;
            share->CaptureSlot = 1;
            window->player().beginCapture(false);
        } else if (running == u"playback"_qs) {
            share->PlaybackRunning = 1;
        }
        if (otherIcon)
            tray->clickAs(7, click);
        else
            tray->click(click);

        QCOMPARE(window->isVisible(), outcome == u"window"_qs || outcome == u"capture ended"_qs);
        QCOMPARE(icon().MyPopUp->isVisible(), outcome == u"menu"_qs);
        QCOMPARE(window->player().AbortRequested, std::uint8_t(outcome == u"aborted"_qs));
        if (outcome == u"capture ended"_qs) {
            QCOMPARE(share->CaptureOn, std::uint8_t(0));
            QCOMPARE(boxes->shown().back().text,
                     "Vexaro capture is complete for " + std::string(kSignatureKey) + ".");
        }
        icon().MyPopUp->hide();
    }

    // Where the desktop's host opens the menu itself, it has the menu; the rules of a right click apply
    // as it opens.
    void hostOpensTheMenu() {
        tray->hostShowsMenu = true;
        start();
        QCOMPARE(tray->menu, icon().MyPopUp.get());
        share->PlaybackRunning = 1;
        emit icon().MyPopUp->aboutToShow();
        QCOMPARE(window->player().AbortRequested, std::uint8_t(1));
    }

    // The entries of the tray menu, in order.
    void trayMenuEntries() {
        start();
        QStringList entries;
        for (QAction* a : icon().MyPopUp->actions()) {
            if (a->isSeparator() || !a->isVisible())
                continue;
            QString entry = a->text();
            if (a->menu()) {
                QStringList sub;
                for (QAction* s : a->menu()->actions())
                    sub << s->text();
                entry += u" ("_qs + sub.join(u", "_qs) + u')';
            }
            entries << entry;
        }
        QCOMPARE(entries,
                 QStringList({u"&Open Vexaro"_qs, u"&Suspend Vexaro"_qs,
                              u"T&ools (Restore Program &Defaults, &Restore Keyboard Hooks, Restore &File "
                              u"Associations)"_qs,
                              u"&Help (Vexaro &Help..., &Tutorial..., &About...)"_qs,
                              u"On the &Web (&Home Page, &Check for Update, &Knowledgebase, &Support)"_qs,
                              u"&Terminate Vexaro"_qs}));
        action("pmnuKnowledgebase")->trigger();
        QCOMPARE(desk.startedPrograms().back().target,
                 std::string(kProductWebSite) + "kb.htm" + GetLinkIdSuffix());
        // The tray's defaults entry does what the Tools menu's does: it starts the program beside this one,
        // or says it is missing.
        const auto outcome = [this](const char* entry) {
            const std::size_t started = desk.startedPrograms().size(), shown = boxes->shown().size();
            action(entry)->trigger();
            QStringList result;
            for (std::size_t i = started; i < desk.startedPrograms().size(); ++i)
                result << QString::fromStdString(desk.startedPrograms()[i].target);
            for (std::size_t i = shown; i < boxes->shown().size(); ++i)
                result << QString::fromStdString(boxes->shown()[i].text);
            return result;
        };
        const QStringList fromTray = outcome("pmnuToolsDefaults");
        QCOMPARE(fromTray.size(), 1);
        QCOMPARE(fromTray, outcome("mnuToolsDefault"));
        QCOMPARE(icon().MyPopUp->defaultAction(), action("pmnuOpen"));
        action("pmnuTerminate")->trigger();
        QTRY_VERIFY(!window->isVisible());
        QCOMPARE(tray->icons, 0);
    }

    // Browse All Mode switches the tray's defaults entry off with the Tools menu's.
    void browseAllModeLocksTheTrayDefaults() {
        TMainWin::StartOptions options;
        options.commandLine = ParseCommandLine(std::vector<std::string>{"/BA"});
        start({}, options);
        QVERIFY(!action("pmnuToolsDefaults")->isEnabled());
        QVERIFY(action("MenuHooks")->isEnabled());
    }

    // The keyboard hook is renewed once 30 seconds after the start, from the tray menu at once, and from
    // the main menu after a Yes; the mouse hook stays as it is.
    void keyboardHookRenewal_data() {
        QTest::addColumn<QString>("road");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("renewed");
        QTest::addRow("hook timer") << u"timer"_qs << 0 << true;
        QTest::addRow("tray entry") << u"MenuHooks"_qs << 0 << true;
        QTest::addRow("main menu, yes") << u"RestoreKeyboardHooks1"_qs << IDYES << true;
        QTest::addRow("main menu, no") << u"RestoreKeyboardHooks1"_qs << IDNO << false;
    }
    void keyboardHookRenewal() {
        QFETCH(QString, road);
        QFETCH(int, answer);
        QFETCH(bool, renewed);
        start();
        const std::uint32_t keyboard = share->KeyboardHook, mouse = share->MouseHook;
        QTimer& timer = icon().HookTimer;
        QVERIFY(timer.isActive() && timer.isSingleShot());
        QCOMPARE(timer.interval(), 30000);
        if (road == u"timer"_qs) {
            icon().HookTimerTimer();
            QVERIFY(!timer.isActive());
        } else {
            if (answer)
                boxes->setNextAnswer(answer);
            action(road.toLatin1().constData())->trigger();
        }
        if (answer) {
            QCOMPARE(boxes->shown().back().caption, std::string("Keyboard Hooks"));
            QVERIFY(boxes->shown().back().text.ends_with(
                "will be able to monitor the keystrokes again.  Continue?"));
        }
        QCOMPARE(share->KeyboardHook != keyboard, renewed);
        QCOMPARE(hooks->removals, renewed ? 1 : 0);
        QCOMPARE(share->MouseHook, mouse);
    }

    // The component itself: a second activation refreshes the one icon, the tip is cut to what the area
    // takes, and a change of picture or tip shows at once.
    void taskIconKeepsOneIcon() {
        TTaskIcon icon;
        icon.setToolTip(QString(70, u'x'));
        QCOMPARE(icon.ToolTip().size(), TTaskIcon::kMaxToolTip);
        icon.setActive(true);
        icon.setActive(true);
        QCOMPARE(tray->icons, 1);
        QCOMPARE(tray->adds, 1);
        icon.setIcon(programIcon(IconPicture::Running));
        QVERIFY(tray->shows(programIcon(IconPicture::Running)));
        icon.setTaskIconID(3);
        QCOMPARE(tray->id, 3);
        icon.setActive(false);
        icon.setActive(false);
        QCOMPARE(tray->icons, 0);
    }

    // Hidden, the main window is found again by the tray icon or the activation key; where neither is
    // (no notification area at all, or neither "Use Tray" nor a key), it is minimised instead and keeps
    // its task-bar button. At start (also when "/A0" took away the key that made the start hidden) as on
    // leaving it with the activation key's rules.
    void mainWindowCanAlwaysBeFound_data() {
        QTest::addColumn<bool>("area");
        QTest::addColumn<bool>("useTray");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("args");
        QTest::addColumn<bool>("hides");
        QTest::addRow("tray icon and key") << true << true << 1 << QString() << true;
        QTest::addRow("tray icon, tray only") << true << true << 7 << QString() << true;
        QTest::addRow("key, no icon wanted") << true << false << 3 << QString() << true;
        QTest::addRow("tray only, no icon wanted") << true << false << 7 << QString() << false;
        QTest::addRow("no notification area, key") << false << true << 1 << QString() << false;
        QTest::addRow("no notification area, tray only") << false << true << 7 << QString() << false;
        QTest::addRow("/A0 over a saved key, tray icon") << true << true << 1 << u"/A0"_qs << true;
        QTest::addRow("/A0 over a saved key, no icon wanted") << true << false << 1 << u"/A0"_qs << false;
        QTest::addRow("/A0 over a saved key, no notification area")
            << false << true << 1 << u"/A0"_qs << false;
    }
    void mainWindowCanAlwaysBeFound() {
        QFETCH(bool, area);
        QFETCH(bool, useTray);
        QFETCH(int, key);
        QFETCH(QString, args);
        QFETCH(bool, hides);
        tray->available = area;
        TMainWin::StartOptions options;
        options.showAtStart = false; // "/HIDE", or "Show Editor" off with a saved key
        if (!args.isEmpty())
            options.commandLine = ParseCommandLine(std::vector<std::string>{args.toStdString()});
        start(
            [&](ConfigRec& c) {
                c.UseTray = useTray;
                c.ProgramHotKey = static_cast<std::uint16_t>(key);
                c.ShowEditor = false;
            },
            options);
        if (key == 7)
            config.UseTray = useTray; // the preferences may have turned it off since the start
        window->showAtStart();
        QCOMPARE(window->isVisible(), !hides);
        QCOMPARE(window->isMinimized(), !hides);
        QCOMPARE(window->taskbarEntry(), !hides || !window->activationKeyMode());
        if (hides && useTray) {
            tray->click(kTrayLeftUp);
            QVERIFY(window->isVisible() && !window->isMinimized());
        }
        if (!window->activationKeyMode())
            return;

        window->ActivateMe();
        QVERIFY(window->isVisible() && !window->isMinimized());
        QCOMPARE(window->taskbarEntry(), !hides);
        action("MenuHide")->trigger();
        QCOMPARE(window->isVisible(), !hides);
        QTRY_COMPARE(window->isMinimized(), !hides);
        window->ActivateMe();
        window->AppDeactivate();
        QCOMPARE(window->isVisible(), !hides);
        QTRY_COMPARE(window->isMinimized(), !hides);
        QCOMPARE(window->taskbarEntry(), !hides);
    }

    // A message on top while the main window is hidden (at start, or hidden by the activation key) leaves
    // it hidden; one shown while the window is up leaves it up.
    void onTopMessageKeepsTheWindowAsItWas_data() {
        QTest::addColumn<bool>("useTray");
        QTest::addColumn<bool>("shownBefore");
        QTest::addRow("no tray wanted, hidden") << false << false;
        QTest::addRow("no tray wanted, shown") << false << true;
        QTest::addRow("tray, hidden") << true << false;
        QTest::addRow("tray, shown") << true << true;
    }
    void onTopMessageKeepsTheWindowAsItWas() {
        QFETCH(bool, useTray);
        QFETCH(bool, shownBefore);
        TMainWin::StartOptions options;
        options.showAtStart = shownBefore;
        start(
            [&](ConfigRec& c) {
                c.UseTray = useTray;
                c.ProgramHotKey = 1;
            },
            options);
        window->showAtStart();
        QTimer::singleShot(0, this, [] {
            QTRY_VERIFY(QApplication::activeModalWidget() != nullptr);
            QApplication::activeModalWidget()->findChild<QPushButton*>(u"OkButton"_qs)->click();
        });
        window->DoAMessage("Vexaro", "Done.");
        QCOMPARE(window->isVisible(), shownBefore);
        QCOMPARE(window->taskbarEntry(), false);
    }

    // Without a notification area the user is told once, when he wants the icon: never again after.
    void missingNotificationAreaIsToldOnce_data() {
        QTest::addColumn<bool>("area");
        QTest::addColumn<bool>("useTray");
        QTest::addColumn<int>("told");
        QTest::addRow("no area") << false << true << 1;
        QTest::addRow("no area, no icon wanted") << false << false << 0;
        QTest::addRow("area") << true << true << 0;
    }
    void missingNotificationAreaIsToldOnce() {
        QFETCH(bool, area);
        QFETCH(bool, useTray);
        QFETCH(int, told);
        tray->available = area;
        for (int run = 0; run < 2; ++run) {
            start([&](ConfigRec& c) { c.UseTray = useTray; });
            QVERIFY(share->KeyboardHook != 0); // told once the program is ready
            QCoreApplication::processEvents();
            window.reset();
        }
        int boxesShown = 0;
        for (const ShownBox& box : boxes->shown())
            boxesShown += box.text.starts_with("This desktop has no notification area") ? 1 : 0;
        QCOMPARE(boxesShown, told);
    }
};

QTEST_MAIN(TestTrayIcon)
#include "tst_tray_icon.moc"
