// The vexaro program as a user runs it, under a private Xvfb with openbox: started with /F on a macro
// file, it types a macro into the window in front when a separate client presses the hot key with
// XTest. Window-specific macros, the activation key and hiding on deactivation, a second start, a start
// after a crash, a missing or wrong hook library, a missing or deleted macro file and hostile messages
// from other programs.

// Qt first: Xlib's macros (Bool, Status) break Qt headers included after it.
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include "platform/message_queue.h"
#include "platform/registry.h"
#include "platform/shared_memory.h"
#include "store/hook_share.h"
#include "tests/e2e/support/test_macros.h"
#include "tests/e2e/support/vexaro_desktop.h"
#include "tests/support/files.h"

#include <X11/keysym.h>

#include <signal.h>

#include <climits>
#include <memory>
#include <signal.h>

using namespace vx;
using namespace vx::test;

namespace {

constexpr const char* kSignature = "Best regards,<ENTER>Ann Example";
const QString kSignatureTyped = QStringLiteral("Best regards,\nAnn Example");

} // namespace

class TestVexaroProgram : public QObject {
    Q_OBJECT
    std::unique_ptr<VexaroDesktop> desktop;
    XProbe* probe = nullptr;

    // A file with the signature macro on Ctrl+Alt+Shift+S.
    QString signatureFile(const VexaroUser& user, const std::string& text = kSignature) {
        const QString file = user.path(QStringLiteral("macros.vxm"));
        if (!writeMacroFile(file, {{"Signature", "Ctrl+Alt+Shift+S", text}}))
            qWarning("cannot write %s", qPrintable(file));
        return file;
    }
    void pressSignatureKey() { desktop->pressCtrlAltShift(XK_s); }

private slots:
    void initTestCase() {
        desktop = std::make_unique<VexaroDesktop>();
        QVERIFY2(desktop->ok(), qPrintable(desktop->error()));
        probe = &desktop->probe();
    }

    void cleanupTestCase() { desktop.reset(); }

    // The hot key plays whatever lock keys are on; Caps Lock is off while the macro types (or the
    // text would come in the wrong case) and on again afterwards.
    void hotKeyTypesTheMacroIntoTheWindowInFront_data() {
        QTest::addColumn<int>("lockKey");
        QTest::addRow("no lock key") << 0;
        QTest::addRow("Caps Lock on") << int(XK_Caps_Lock);
        QTest::addRow("Num Lock on") << int(XK_Num_Lock);
    }
    void hotKeyTypesTheMacroIntoTheWindowInFront() {
        QFETCH(int, lockKey);
        const auto user = desktop->newUser();
        VexaroProcess vexaro(*user, {QStringLiteral("/F"), signatureFile(*user), QStringLiteral("/HIDE")});
        QVERIFY2(vexaro.waitUntilReady(), qPrintable(vexaro.output()));
        const auto target = desktop->newTarget(QStringLiteral("Letter"));
        QVERIFY(target->ok());
        QVERIFY(target->activate());
        struct LockBack {
            XProbe& probe;
            unsigned long key;
            ~LockBack() {
                if (key && probe.lockOn(key))
                    probe.press({key});
            }
        } lockBack{*probe, static_cast<unsigned long>(lockKey)};
        if (lockKey) {
            probe->press({static_cast<unsigned long>(lockKey)});
            QVERIFY(probe->lockOn(static_cast<unsigned long>(lockKey)));
        }
        pressSignatureKey();
        QCOMPARE(target->waitForText(kSignatureTyped), kSignatureTyped);
        QVERIFY(waitFor([&] { return vexaro.share().PlaybackRunning == 0; }, 5000));
        if (lockKey)
            QVERIFY(waitFor([&] { return probe->lockOn(static_cast<unsigned long>(lockKey)); }, 5000));
        // Again: the first playback left nothing held or changed that would alter the second.
        pressSignatureKey();
        QCOMPARE(target->waitForText(kSignatureTyped + kSignatureTyped), kSignatureTyped + kSignatureTyped);
    }

    // A clipboard-mode macro pastes with Shift+Insert, with its text in the clipboard and the primary
    // selection: a terminal (xterm pastes the primary selection, and takes Ctrl+V for a literal key) and a
    // toolkit's editor (Qt pastes the clipboard) both get the text, and the clipboard holds it afterwards.
    void clipboardMacroPastesIntoTerminalAndEditor_data() {
        QTest::addColumn<bool>("terminal");
        QTest::addRow("xterm") << true;
        QTest::addRow("Qt editor") << false;
    }
    void clipboardMacroPastesIntoTerminalAndEditor() {
        QFETCH(bool, terminal);
        const QString xterm = QStandardPaths::findExecutable(QStringLiteral("xterm"));
        QVERIFY2(!xterm.isEmpty() && !QStandardPaths::findExecutable(QStringLiteral("xclip")).isEmpty(),
                 "xterm or xclip is missing: run scripts/install-deps");
        const auto user = desktop->newUser();
        const QString file = user->path(QStringLiteral("paste.vxm"));
        MacroRecord paste = toRecord({"Paste", "Ctrl+Alt+Shift+S", "pasted <ENTER> text\r\n"}, 1);
        paste.ClipboardMode = 1;
        QVERIFY(writeMacroFile(file, std::vector<MacroRecord>{paste}));
        VexaroProcess vexaro(*user, {QStringLiteral("/F"), file, QStringLiteral("/HIDE")});
        QVERIFY2(vexaro.waitUntilReady(), qPrintable(vexaro.output()));

        // The terminal's shell writes what it reads, line by line, to a file.
        const QString received = user->path(QStringLiteral("terminal.txt"));
        QProcess terminalProcess;
        std::unique_ptr<TextTarget> editor;
        if (terminal) {
            terminalProcess.start(xterm, {QStringLiteral("-title"), QStringLiteral("Paste Terminal"),
                                          QStringLiteral("-e"), QStringLiteral("/bin/sh"),
                                          QStringLiteral("-c"), QStringLiteral("cat > \"$0\""), received});
            QVERIFY(terminalProcess.waitForStarted(5000));
            const auto window =
                probe->waitForWindow(QStringLiteral("Paste Terminal"), 0, std::nullopt, 15000);
            QVERIFY2(window && probe->activate(window->id), qPrintable(probe->describeWindows()));
        } else {
            editor = desktop->activeTarget(QStringLiteral("Paste Editor"));
            QVERIFY(editor);
        }
        pressSignatureKey();
        const auto text = [&] {
            if (!terminal)
                return editor->text();
            QFile in(received);
            return in.open(QIODevice::ReadOnly) ? QString::fromUtf8(in.readAll()) : QString();
        };
        QVERIFY2(waitFor([&] { return text().contains(QStringLiteral("pasted <ENTER> text\n")); }, 10000),
                 qPrintable(text()));
        QVERIFY(!text().contains(QChar(0x16))); // no literal Ctrl+V
        QVERIFY(waitFor([&] { return vexaro.share().PlaybackRunning == 0; }, 5000));
        QProcess xclip;
        xclip.start(QStringLiteral("xclip"),
                    {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard")});
        QVERIFY(xclip.waitForFinished(10000));
        QCOMPARE(QString::fromUtf8(xclip.readAllStandardOutput()), QStringLiteral("pasted <ENTER> text\r\n"));
        QVERIFY(waitFor([&] { return !anyKeyDown(probe->display()); }, 5000));
        if (terminal) {
            terminalProcess.terminate();
            terminalProcess.waitForFinished(5000);
        }
    }

    // Characters the keyboard has no key for come through as written in the macro file (Windows-1252).
    void charactersWithoutAKeyArriveAsWritten() {
        const auto user = desktop->newUser();
        VexaroProcess vexaro(*user,
                             {QStringLiteral("/F"), signatureFile(*user, "Caf\xe9 \x80 5 \x96 na\xefve \xbd"),
                              QStringLiteral("/HIDE")});
        QVERIFY2(vexaro.waitUntilReady(), qPrintable(vexaro.output()));
        const auto target = desktop->newTarget(QStringLiteral("Letter"));
        QVERIFY(target->ok() && target->activate());
        pressSignatureKey();
        const QString expected = QStringLiteral("Café € 5 – naïve ½");
        QCOMPARE(target->waitForText(expected), expected);
    }

    // The window-specific rules: a macro bound to the window in front plays there; top-most-only keeps it
    // to its window in front and lets the global macro of the code play elsewhere; without that flag
    // the macro's window is brought to the front from behind and the macro played there.
    void windowSpecificMacros_data() {
        QTest::addColumn<QString>("front");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("notesText");
        QTest::addColumn<QString>("otherText");
        QTest::addColumn<QString>("activeAfter");
        const QString notes = QStringLiteral("Notes Window"), other = QStringLiteral("Other Window");
        QTest::addRow("its own window in front")
            << notes << int(XK_w) << QStringLiteral("notes!") << QString() << notes;
        QTest::addRow("top-most only, another window in front: the global one")
            << other << int(XK_w) << QString() << QStringLiteral("global!") << other;
        QTest::addRow("its window behind: brought to the front")
            << other << int(XK_b) << QStringLiteral("brought!") << QString() << notes;
        QTest::addRow("its window in front, not top-most only")
            << notes << int(XK_b) << QStringLiteral("brought!") << QString() << notes;
    }
    void windowSpecificMacros() {
        QFETCH(QString, front);
        QFETCH(int, key);
        QFETCH(QString, notesText);
        QFETCH(QString, otherText);
        QFETCH(QString, activeAfter);
        const auto user = desktop->newUser();
        const QString file = user->path(QStringLiteral("windows.vxm"));
        QVERIFY(writeMacroFile(
            file, {{"Notes only", "Ctrl+Alt+Shift+W", "notes!", ScopeWindow, "notes window", true},
                   {"Anywhere", "Ctrl+Alt+Shift+W", "global!"},
                   {"Notes, found", "Ctrl+Alt+Shift+B", "brought!", ScopeWindow, "NOTES", false}}));
        VexaroProcess vexaro(*user, {QStringLiteral("/F"), file, QStringLiteral("/HIDE")});
        QVERIFY2(vexaro.waitUntilReady(), qPrintable(vexaro.output()));
        const auto notes = desktop->newTarget(QStringLiteral("Notes Window"));
        const auto other = desktop->newTarget(QStringLiteral("Other Window"));
        QVERIFY(notes->ok() && other->ok());
        TextTarget& inFront = front == QStringLiteral("Notes Window") ? *notes : *other;
        QVERIFY(inFront.activate());
        desktop->pressCtrlAltShift(static_cast<unsigned long>(key));
        TextTarget* expectedActive =
            activeAfter == QStringLiteral("Notes Window") ? notes.get() : other.get();
        QCOMPARE(notes->waitForText(notesText, notesText.isEmpty() ? 500 : 3000), notesText);
        QCOMPARE(other->waitForText(otherText, otherText.isEmpty() ? 500 : 3000), otherText);
        QCOMPARE(probe->activeWindow(), expectedActive->window());
    }

    // With an activation key (Ctrl+Up Arrow by default) the main window hides when another window takes
    // the focus, and the key brings it back to the front.
    void activationKeyShowsTheMainWindow() {
        const auto panel = desktop->newPanel(); // hidden, the window is found again by its tray icon
        QVERIFY(panel->ok());
        const auto user = desktop->newUser();
        VexaroProcess vexaro(*user, {QStringLiteral("/F"), signatureFile(*user)});
        QVERIFY2(vexaro.waitUntilReady(), qPrintable(vexaro.output()));
        QVERIFY2(waitFor([&] { return vexaro.mainWindow().has_value(); }, 10000),
                 qPrintable(probe->describeWindows()));
        // It comes up in front, with the focus.
        QVERIFY(vexaro.activeMainWindow());
        const auto target = desktop->newTarget(QStringLiteral("Letter"));
        QVERIFY(target->ok());
        for (int round = 0; round < 2; ++round) {
            QVERIFY(target->activate());
            QVERIFY2(waitFor([&] { return !vexaro.mainWindow(); }, 10000),
                     qPrintable(QStringLiteral("round %1: ").arg(round) + probe->describeWindows()));
            probe->press({XK_Control_L, XK_Up});
            QVERIFY2(vexaro.activeMainWindow(), qPrintable(probe->describeWindows()));
        }
        QCOMPARE(target->text(), QString()); // the key went to vexaro alone
    }

    // With an activation key, closing the main window hides it: the program goes on playing hot keys,
    // and the activation key shows the window again.
    void closingTheWindowHidesIt() {
        const auto panel = desktop->newPanel(); // hidden, the window is found again by its tray icon
        QVERIFY(panel->ok());
        const auto user = desktop->newUser();
        VexaroProcess vexaro(*user, {QStringLiteral("/F"), signatureFile(*user)});
        QVERIFY2(vexaro.waitUntilReady(), qPrintable(vexaro.output()));
        std::optional<ClientWindow> main;
        QVERIFY(waitFor([&] { return (main = vexaro.mainWindow()).has_value(); }, 10000));
        probe->close(main->id);
        QVERIFY2(waitFor([&] { return !vexaro.mainWindow(); }, 10000), qPrintable(probe->describeWindows()));
        QVERIFY(vexaro.running());
        const auto target = desktop->newTarget(QStringLiteral("Letter"));
        QVERIFY(target->ok() && target->activate());
        pressSignatureKey();
        QCOMPARE(target->waitForText(kSignatureTyped), kSignatureTyped);
        probe->press({XK_Control_L, XK_Up});
        QVERIFY(waitFor([&] { return vexaro.mainWindow().has_value(); }, 10000));
    }

    // A second start ends at once without a word and leaves the first as it was: the first still plays
    // its hot keys from its own file, not from the file the second was given.
    void secondStartEndsSilently() {
        const auto user = desktop->newUser();
        VexaroProcess first(*user,
                            {QStringLiteral("/F"), signatureFile(*user, "first"), QStringLiteral("/HIDE")});
        QVERIFY2(first.waitUntilReady(), qPrintable(first.output()));
        const WindowHandle mainWnd = first.mainWnd();
        const QString otherFile = user->path(QStringLiteral("other.vxm"));
        QVERIFY(writeMacroFile(otherFile, {{"Other", "Ctrl+Alt+Shift+S", "second"}}));

        VexaroProcess second(*user, {QStringLiteral("/F"), otherFile});
        QVERIFY(second.waitForExit(10000));
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(second.output(), QString());
        QVERIFY(!probe->findWindow(QStringLiteral("Vexaro"), second.pid()));

        QVERIFY(first.running());
        QCOMPARE(first.mainWnd(), mainWnd);
        const auto target = desktop->newTarget(QStringLiteral("Letter"));
        QVERIFY(target->ok() && target->activate());
        pressSignatureKey();
        QCOMPARE(target->waitForText(QStringLiteral("first")), QStringLiteral("first"));
    }

    // A start that finds the running instance not answering (stopped here, as a hung one would be) says
    // so, naming that process, rather than ending without a word; the first goes on once it answers.
    void secondStartBesideAnInstanceThatDoesNotAnswer() {
        const auto user = desktop->newUser();
        VexaroProcess first(*user, {QStringLiteral("/F"), signatureFile(*user), QStringLiteral("/HIDE")});
        QVERIFY2(first.waitUntilReady(), qPrintable(first.output()));
        struct Stopped {
            qint64 pid;
            ~Stopped() { ::kill(static_cast<pid_t>(pid), SIGCONT); }
        } stopped{first.pid()};
        QCOMPARE(::kill(static_cast<pid_t>(first.pid()), SIGSTOP), 0);

        VexaroProcess second(*user, {QStringLiteral("/F"), user->path(QStringLiteral("macros.vxm"))});
        QVERIFY2(
            desktop->messageSays(QStringLiteral("Vexaro"), second.pid(),
                                 QStringLiteral("Vexaro is already running as process %1 (%2), but it does "
                                                "not answer:")
                                     .arg(first.pid())
                                     .arg(QStringLiteral(VX_VEXARO))),
            qPrintable(probe->describeWindows() + second.output()));
        probe->press({XK_Return});
        QVERIFY(second.waitForExit(10000));
        QCOMPARE(second.exitCode(), 1);

        QCOMPARE(::kill(static_cast<pid_t>(first.pid()), SIGCONT), 0);
        const auto target = desktop->newTarget(QStringLiteral("Letter"));
        QVERIFY(target->ok() && target->activate());
        pressSignatureKey();
        QCOMPARE(target->waitForText(kSignatureTyped), kSignatureTyped);
    }

    // A program killed outright leaves its shared block behind with a window that has gone: posting to it
    // fails without harm, and the next start takes over the block and the single-instance lock.
    void startAfterKill() {
        const auto user = desktop->newUser();
        const QString file = signatureFile(*user);
        WindowHandle staleWnd = 0;
        {
            VexaroProcess killed(*user, {QStringLiteral("/F"), file, QStringLiteral("/HIDE")});
            QVERIFY2(killed.waitUntilReady(), qPrintable(killed.output()));
            staleWnd = killed.mainWnd();
            killed.killHard();
            QVERIFY(killed.crashed());
        }
        const platform::SharedMemory left = platform::SharedMemory::open(kHookShareName, kHookShareSize);
        QVERIFY2(left, left.error().c_str());
        QCOMPARE(left.as<HookShare>()->MainWnd, staleWnd);
        QVERIFY(waitFor([&] { return !probe->exists(staleWnd); }, 5000));
        QVERIFY(
            !platform::messageQueue().postMessage(staleWnd, WM_USER + 2, hotKeyCode("Ctrl+Alt+Shift+S"), 0));

        VexaroProcess next(*user, {QStringLiteral("/F"), file, QStringLiteral("/HIDE")});
        QVERIFY2(next.waitUntilReady(), qPrintable(next.output()));
        QVERIFY(!left.isCurrent());
        const auto target = desktop->newTarget(QStringLiteral("Letter"));
        QVERIFY(target->ok() && target->activate());
        pressSignatureKey();
        QCOMPARE(target->waitForText(kSignatureTyped), kSignatureTyped);
    }

    // Another user's files at start, as root starts the program (his folder holds the files): a macro
    // file of his is opened with a warning that names him, and plays; a settings folder that is a
    // link into his folder is refused with a notice, so his settings do not choose the macro file, and
    // nothing of ours is written there.
    void anotherUsersFilesAreToldAtStart_data() {
        QTest::addColumn<bool>("settingsFolder"); // else his macro file given with /F
        QTest::addColumn<QString>("told");        // %1 his folder, %2 the user's settings folder
        QTest::addRow("his macro file")
            << false << u"The macro file, \"%1/his.vxm\", belongs to another user (nobody)."_qs;
        QTest::addRow("a settings folder linked into his folder")
            << true << u"The settings folder, \"%2\", is a link into a folder of another user (nobody)."_qs;
    }
    void anotherUsersFilesAreToldAtStart() {
        QFETCH(bool, settingsFolder);
        QFETCH(QString, told);
        if (::geteuid() != 0)
            QSKIP("only root can give files to another user");
        constexpr uid_t kNobody = 65534;
        const auto user = desktop->newUser();
        const QString his = user->path(QStringLiteral("his"));
        QVERIFY(QDir().mkpath(his));
        const QString hisFile = his + QStringLiteral("/his.vxm");
        QVERIFY(writeMacroFile(hisFile, {{"His", "Ctrl+Alt+Shift+H", "his"}}));
        const QString ownSettings = user->path(QStringLiteral("registry/user"));
        QStringList arguments{QStringLiteral("/HIDE")};
        if (settingsFolder) {
            // The user keeps his own settings (not the machine's); his own folder is a link into his.
            const QByteArray machine = qgetenv("VEXARO_MACHINE_REGISTRY_DIR");
            qputenv("VEXARO_MACHINE_REGISTRY_DIR",
                    QFile::encodeName(user->path(QStringLiteral("registry/machine"))));
            auto key = platform::RegKey::open(platform::RootKey::LocalMachine, "Software\\Corvane\\Vexaro",
                                              platform::RegKey::Access::Create);
            QVERIFY(key);
            key->writeInteger("All Users Same", 0);
            QVERIFY(key->flush());
            qputenv("VEXARO_MACHINE_REGISTRY_DIR", machine);
            QVERIFY(QFile::rename(ownSettings + QStringLiteral("/current_user.reg"),
                                  his + QStringLiteral("/current_user.reg")));
            QFile hive(his + QStringLiteral("/current_user.reg"));
            QVERIFY(hive.open(QIODevice::Append));
            hive.write("[Software\\Corvane\\Vexaro\\Misc]\nstring\tCurrent File\t" +
                       QFile::encodeName(hisFile) + "\n");
            hive.close();
            QVERIFY(QDir(ownSettings).removeRecursively());
            QVERIFY(QFile::link(his, ownSettings));
        } else {
            arguments << QStringLiteral("/F") << hisFile;
        }
        for (const QString& path : QDir(his).entryList(QDir::Files))
            QCOMPARE(::chown(QFile::encodeName(his + QLatin1Char('/') + path).constData(), kNobody, kNobody),
                     0);
        QCOMPARE(::chown(QFile::encodeName(his).constData(), kNobody, kNobody), 0);
        QCOMPARE(::chmod(QFile::encodeName(his).constData(), 0755), 0);
        const QStringList hisFiles = QDir(his).entryList(QDir::Files | QDir::Hidden);
        const QByteArray hisHive = test::readWholeFile(his + QStringLiteral("/current_user.reg"));

        VexaroProcess vexaro(*user, arguments);
        QVERIFY2(vexaro.waitUntilReady(), qPrintable(vexaro.output()));
        QVERIFY2(desktop->messageSays(QStringLiteral("Vexaro"), vexaro.pid(),
                                      QString(told).replace(u"%1"_qs, his).replace(u"%2"_qs, ownSettings)),
                 qPrintable(probe->describeWindows() + vexaro.output()));
        // His macro plays only from his file, opened by the user.
        const auto target = desktop->activeTarget(QStringLiteral("Letter"));
        QVERIFY(target);
        desktop->pressCtrlAltShift(XK_h);
        const QString typed = settingsFolder ? QString() : QStringLiteral("his");
        QCOMPARE(target->waitForText(typed, settingsFolder ? 500 : 3000), typed);

        ::kill(static_cast<pid_t>(vexaro.pid()), SIGTERM);
        QVERIFY(vexaro.waitForExit(5000));
        QCOMPARE(vexaro.exitCode(), 0);
        QCOMPARE(QDir(his).entryList(QDir::Files | QDir::Hidden), hisFiles);
        QCOMPARE(test::readWholeFile(his + QStringLiteral("/current_user.reg")), hisHive);
        QVERIFY(waitFor([&] { return !anyKeyDown(probe->display()); }, 5000));
    }

    // Without its hook library, or with one of another version, the program tells the user in a box
    // captioned "Error" and ends when he closes it, playing nothing; a session's end (SIGTERM) ends it
    // as well, within a second, without anybody closing the box.
    void refusesAMissingOrWrongHookLibrary_data() {
        QTest::addColumn<bool>("wrongVersion");
        QTest::addColumn<bool>("bySignal");
        QTest::addRow("missing") << false << false;
        QTest::addRow("wrong version") << true << false;
        QTest::addRow("missing, SIGTERM") << false << true;
        QTest::addRow("wrong version, SIGTERM") << true << true;
    }
    void refusesAMissingOrWrongHookLibrary() {
        QFETCH(bool, wrongVersion);
        QFETCH(bool, bySignal);
        const auto user = desktop->newUser();
        QString program;
        if (wrongVersion) {
            user->setVariable(QStringLiteral("VEXARO_INPUTTAP"), QStringLiteral(VX_FAKE_INPUTTAP));
        } else {
            // The program looks beside itself: a copy of it alone in a folder has no library there.
            QDir().mkpath(user->path(QStringLiteral("alone")));
            program = user->path(QStringLiteral("alone/vexaro"));
            QVERIFY(QFile::copy(QStringLiteral(VX_VEXARO), program));
        }
        VexaroProcess vexaro(*user, {QStringLiteral("/F"), signatureFile(*user)}, program);
        const auto box = desktop->activeDialog(QStringLiteral("Error"), vexaro.pid());
        QVERIFY2(box, qPrintable(probe->describeWindows() + vexaro.output()));
        QVERIFY(!vexaro.mainWindow());
        const auto target = desktop->newTarget(QStringLiteral("Letter"));
        QVERIFY(target->ok() && target->activate());
        pressSignatureKey();
        QCOMPARE(target->waitForText(QString(), 300), QString());
        if (bySignal) {
            ::kill(static_cast<pid_t>(vexaro.pid()), SIGTERM);
            QVERIFY2(vexaro.waitForExit(1000), qPrintable(probe->describeWindows()));
        } else {
            QVERIFY(probe->activate(box->id));
            probe->press({XK_Return});
            QVERIFY(vexaro.waitForExit(10000));
        }
        QCOMPARE(vexaro.exitCode(), 1); // not by the signal
    }

    // A /F path that cannot be opened is told in one box, and every answer leads somewhere else: a
    // missing file is created; a folder or a file that is no macro file is declined for the default
    // file (made afresh on a first start), or the program ends with a word. Nothing is asked twice and
    // the file given is left as it was.
    void unusableMacroFileAtStart_data() {
        QTest::addColumn<QString>("given");   // "missing", "folder" or "junk"
        QTest::addColumn<QList<int>>("keys"); // one key per box, in order
        QTest::addColumn<QString>("opened");  // the file the program comes up with; empty: it ends
        QTest::addRow("missing, created") << u"missing"_qs << QList<int>{XK_y} << u"given"_qs;
        QTest::addRow("missing, neither created nor another chosen")
            << u"missing"_qs << QList<int>{XK_n, XK_n} << u"default"_qs;
        QTest::addRow("a folder, declined") << u"folder"_qs << QList<int>{XK_n} << u"default"_qs;
        QTest::addRow("no macro file, declined") << u"junk"_qs << QList<int>{XK_n} << u"default"_qs;
        QTest::addRow("no macro file, cancelled: ends with a word")
            << u"junk"_qs << QList<int>{XK_Escape, XK_Return} << QString();
    }
    void unusableMacroFileAtStart() {
        QFETCH(QString, given);
        QFETCH(QList<int>, keys);
        QFETCH(QString, opened);
        const auto user = desktop->newUser();
        QString path = user->path(QStringLiteral("no such folder/none.vxm"));
        const QByteArray junk(3000, 'j');
        if (given == QLatin1String("folder")) {
            path = user->path(QStringLiteral("a folder"));
            QVERIFY(QDir().mkpath(path));
        } else if (given == QLatin1String("junk")) {
            path = user->path(QStringLiteral("notes.vxm"));
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly) && file.write(junk) == junk.size());
        }
        VexaroProcess vexaro(*user, {QStringLiteral("/F"), path, QStringLiteral("/HIDE")});
        for (const int key : keys) {
            QVERIFY2(desktop->activeDialog(QStringLiteral("Vexaro"), vexaro.pid()),
                     qPrintable(probe->describeWindows() + vexaro.output()));
            probe->press({static_cast<unsigned long>(key)});
            QVERIFY(desktop->dialogGone(QStringLiteral("Vexaro"), vexaro.pid()));
        }
        if (opened.isEmpty()) {
            QVERIFY(vexaro.waitForExit(10000));
            QCOMPARE(vexaro.exitCode(), 1);
        } else {
            QVERIFY2(vexaro.waitUntilReady(), qPrintable(probe->describeWindows() + vexaro.output()));
            const QString file = opened == QLatin1String("given") ? path : user->defaultMacroFile();
            QCOMPARE(QFileInfo(file).size(), qint64(18)); // an empty macro file
            QCOMPARE(vexaro.share().MacroCount, 0);
        }
        QVERIFY2(!probe->findWindow(QStringLiteral("Vexaro"), vexaro.pid(), true), "a further box");
        if (given == QLatin1String("missing") && opened != QLatin1String("given"))
            QVERIFY(!QFile::exists(path));
        if (given == QLatin1String("folder"))
            QVERIFY(QFileInfo(path).isDir());
        if (given == QLatin1String("junk")) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), junk);
        }
    }

    // The macro file deleted under the running program: the next hot key tells the user it cannot read
    // the macro and plays nothing; the program runs on. A file written anew at the path is another file
    // than the one loaded: the next hot key says so and has it read, and plays from it after that.
    void macroFileDeletedWhileRunning() {
        const auto user = desktop->newUser();
        const QString file = signatureFile(*user);
        VexaroProcess vexaro(*user, {QStringLiteral("/F"), file, QStringLiteral("/HIDE")});
        QVERIFY2(vexaro.waitUntilReady(), qPrintable(vexaro.output()));
        const auto target = desktop->newTarget(QStringLiteral("Letter"));
        QVERIFY(target->ok() && target->activate());
        QVERIFY(QFile::remove(file));
        pressSignatureKey();
        QVERIFY2(desktop->activeDialog(QStringLiteral("Vexaro"), vexaro.pid()),
                 qPrintable(probe->describeWindows()));
        probe->press({XK_Return});
        QVERIFY(desktop->dialogGone(QStringLiteral("Vexaro"), vexaro.pid()));
        QVERIFY(vexaro.running());
        QCOMPARE(target->text(), QString());

        QVERIFY(writeMacroFile(file, {{"Signature", "Ctrl+Alt+Shift+S", "back again"}}));
        QVERIFY(target->activate());
        pressSignatureKey();
        QVERIFY2(desktop->messageSays(QStringLiteral("Vexaro"), vexaro.pid(),
                                      QStringLiteral("was replaced since it was opened.")),
                 qPrintable(probe->describeWindows() + vexaro.output()));
        probe->press({XK_Return});
        QVERIFY(desktop->dialogGone(QStringLiteral("Vexaro"), vexaro.pid()));
        QCOMPARE(target->text(), QString());
        QVERIFY(target->activate());
        pressSignatureKey();
        QCOMPARE(target->waitForText(QStringLiteral("back again")), QStringLiteral("back again"));
    }

    // Any program of the desktop can post to the main window. Messages with parameters no hook sends
    // are ignored: a hot-key code beyond the table, WParam of 0x10000 or more, captured keys without a
    // capture, a pause with nothing playing; a well-formed hot-key message after them still plays.
    void messagesFromOtherPrograms() {
        const auto panel = desktop->newPanel(); // hidden, the window is found again by its tray icon
        QVERIFY(panel->ok());
        const auto user = desktop->newUser();
        VexaroProcess vexaro(*user, {QStringLiteral("/F"), signatureFile(*user), QStringLiteral("/HIDE")});
        QVERIFY2(vexaro.waitUntilReady(), qPrintable(vexaro.output()));
        const auto target = desktop->newTarget(QStringLiteral("Letter"));
        QVERIFY(target->ok() && target->activate());
        const WindowHandle main = vexaro.mainWnd();
        const WParam code = hotKeyCode("Ctrl+Alt+Shift+S");
        const auto window = static_cast<LParam>(target->window());
        struct Hostile {
            std::uint32_t message;
            WParam wParam;
            LParam lParam;
        };
        const Hostile hostile[] = {
            {WM_USER + 2, 0x10000 | code, window},
            {WM_USER + 2, 0xFFFFFFFF, window},
            {WM_USER + 2, 0x8000 | 0x7FFF, window},
            {WM_USER + 2, 722, window},
            {WM_USER + 3, 1, 'x'},
            {WM_USER + 3, 0xFFFFFFFF, -1},
            {WM_USER + 4, 1, 0},
            {WM_USER + 4, 0x10000, 0},
            {WM_USER + 7, 0xFFFFFFFF, -1},
            {WM_USER + 6, 0xFFFFFFFF, -1},
            {WM_USER + 21, 0xFFFFFFFF, INT32_MIN},
            {WM_USER + 30, 0xFFFFFFFF, INT32_MIN},
            {0xFFFFFFFF, 0xFFFFFFFF, -1},
            {0, 0, 0},
        };
        for (const Hostile& h : hostile)
            QVERIFY(platform::messageQueue().postMessage(main, h.message, h.wParam, h.lParam));
        QVERIFY(platform::messageQueue().postMessage(main, WM_USER + 2, code, window));
        QCOMPARE(target->waitForText(kSignatureTyped), kSignatureTyped);
        QVERIFY(waitFor([&] { return vexaro.share().PlaybackRunning == 0; }, 5000));
        QCOMPARE(target->waitForText(kSignatureTyped, 300), kSignatureTyped); // played once, nothing more
        QVERIFY(vexaro.running());
        QVERIFY(!vexaro.mainWindow());
        QVERIFY(!probe->findWindow(QStringLiteral("Vexaro"), vexaro.pid()));
    }

    // "Terminate Vexaro" in the File menu ends the program: it saves the settings, removes its hooks and
    // its shared block, and the next start comes up on the same file.
    void terminateFromTheMenu() {
        const auto user = desktop->newUser();
        const QString file = signatureFile(*user);
        {
            VexaroProcess vexaro(*user, {QStringLiteral("/F"), file});
            QVERIFY2(vexaro.waitUntilReady(), qPrintable(vexaro.output()));
            QVERIFY(vexaro.activeMainWindow());
            probe->press({XK_Alt_L, XK_f});
            QVERIFY2(waitFor([&] { return probe->openMenu(vexaro.pid()) != 0; }, 5000), "no File menu");
            probe->press({XK_t});
            QVERIFY2(vexaro.waitForExit(10000), "still running after Terminate");
            QVERIFY2(vexaro.output().isEmpty(), qPrintable(vexaro.output()));
            QCOMPARE(vexaro.exitCode(), 0);
        }
        QVERIFY(!platform::SharedMemory::open(kHookShareName, kHookShareSize));
        // The next start without /F takes the file the last one had.
        VexaroProcess next(*user, {QStringLiteral("/HIDE")});
        QVERIFY2(next.waitUntilReady(), qPrintable(next.output()));
        const auto target = desktop->newTarget(QStringLiteral("Letter"));
        QVERIFY(target->ok() && target->activate());
        pressSignatureKey();
        QCOMPARE(target->waitForText(kSignatureTyped), kSignatureTyped);
    }

    // A file named relative to the current folder (on the command line, in a swap) stays the same file
    // when a macro changes the current folder.
    void relativeFileNamesOutliveAFolderChange() {
        const auto user = desktop->newUser();
        const std::string home = user->home().toStdString();
        const QString elsewhere = user->path(QStringLiteral("elsewhere"));
        QVERIFY(QDir().mkpath(elsewhere));
        QVERIFY(writeMacroFile(
            user->home() + QStringLiteral("/first.vxm"),
            {{"Change folder", "Ctrl+Alt+Shift+S", "<CHDIR:" + elsewhere.toStdString() + ">moved "},
             {"Swap", "Ctrl+Alt+Shift+D", "<SWAP:second.vxm>swapped "}}));
        QVERIFY(writeMacroFile(elsewhere + QStringLiteral("/second.vxm"),
                               {{"Back home", "Ctrl+Alt+Shift+S", "<CHDIR:" + home + ">second "}}));
        VexaroProcess vexaro(*user,
                             {QStringLiteral("/F"), QStringLiteral("first.vxm"), QStringLiteral("/HIDE")});
        QVERIFY2(vexaro.waitUntilReady(), qPrintable(vexaro.output()));
        const auto target = desktop->newTarget(QStringLiteral("Letter"));
        QVERIFY(target->ok() && target->activate());
        QString typed;
        for (const auto& [letter, text] : {std::pair{XK_s, "moved "},
                                           {XK_s, "moved "},
                                           {XK_d, "swapped "},
                                           {XK_s, "second "},
                                           {XK_s, "second "}}) {
            desktop->pressCtrlAltShift(static_cast<unsigned long>(letter));
            typed += QLatin1String(text);
            QCOMPARE(target->waitForText(typed), typed);
            QVERIFY(waitFor([&] { return vexaro.share().PlaybackRunning == 0; }, 5000));
        }
    }

    // The sample file a newcomer starts with, as the build writes it: each of its hot keys plays, the
    // terminal's macro only in the window in front whose title holds "@" (a terminal's on Linux
    // desktops, "ann@pc: ~"): elsewhere it does nothing, and a terminal behind the window in front is
    // left alone.
    void sampleFilePlays_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("behind"); // a window of the test's behind the one in front, or none
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("typed");
        const QString terminal = QStringLiteral("ann@pc: ~");
        QTest::addRow("signature") << QStringLiteral("Letter") << QString() << int(XK_s)
                                   << QStringLiteral("Best regards,\nAnn Example\n");
        QTest::addRow("numbered lines") << QStringLiteral("Letter") << QString() << int(XK_r)
                                        << QStringLiteral("Line 1\nLine 2\nLine 3\nLine 4\nLine 5\n");
        QTest::addRow("date")
            << QStringLiteral("Letter") << QString() << int(XK_d)
            << QLocale(QLocale::English).toString(QDate::currentDate(), QStringLiteral("dddd, d MMMM yyyy"));
        QTest::addRow("terminal's macro in a terminal")
            << terminal << QString() << int(XK_l) << QStringLiteral("ls -la\n");
        QTest::addRow("terminal's macro elsewhere")
            << QStringLiteral("Letter") << QString() << int(XK_l) << QString();
        // A plain xterm in front, the terminal that started Vexaro behind it.
        QTest::addRow("terminal's macro elsewhere, a terminal behind")
            << QStringLiteral("xterm") << QStringLiteral("Terminal - ann@pc: ~") << int(XK_l) << QString();
    }
    void sampleFilePlays() {
        QFETCH(QString, window);
        QFETCH(QString, behind);
        QFETCH(int, key);
        QFETCH(QString, typed);
        const auto user = desktop->newUser();
        const QString file = user->path(QStringLiteral("sample.vxm"));
        QVERIFY(QFile::copy(QStringLiteral(VX_SAMPLE), file));
        VexaroProcess vexaro(*user, {QStringLiteral("/F"), file, QStringLiteral("/HIDE")});
        QVERIFY2(vexaro.waitUntilReady(), qPrintable(vexaro.output()));
        std::unique_ptr<TextTarget> back;
        if (!behind.isEmpty()) {
            back = desktop->newTarget(behind);
            QVERIFY(back->ok() && back->activate());
        }
        const auto target = desktop->newTarget(window);
        QVERIFY(target->ok() && target->activate());
        desktop->pressCtrlAltShift(static_cast<unsigned long>(key));
        if (typed.isEmpty()) {
            // Nothing for this key: the signature's key after it shows where the keys go once the first
            // has been dealt with.
            desktop->pressCtrlAltShift(XK_s);
            typed = QStringLiteral("Best regards,\nAnn Example\n");
        }
        QCOMPARE(target->waitForText(typed), typed);
        if (back) {
            QCOMPARE(back->text(), QString());
            QCOMPARE(probe->activeWindow(), target->window()); // nothing came forward
        }
    }

    // The reload message of outside programs: the settings and the macro file are taken up again (a
    // macro moved to another hot key on disk plays on that key) and the main window shows, though it
    // was hidden.
    void reloadMessageTakesUpTheFileAgain() {
        const auto panel = desktop->newPanel(); // hidden, the window is found again by its tray icon
        QVERIFY(panel->ok());
        const auto user = desktop->newUser();
        const QString file = signatureFile(*user, "before");
        VexaroProcess vexaro(*user, {QStringLiteral("/F"), file, QStringLiteral("/HIDE")});
        QVERIFY2(vexaro.waitUntilReady(), qPrintable(vexaro.output()));
        QVERIFY(writeMacroFile(file, {{"Signature", "Ctrl+Alt+Shift+R", "after"}}));
        QVERIFY(platform::messageQueue().postMessage(vexaro.mainWnd(), WM_USER + 0x200, 0, 0));
        // The window comes up before the file is read again: the new table of hot keys marks the end.
        QVERIFY(
            waitFor([&] { return vexaro.share().HotKeyInUse[hotKeyCode("Ctrl+Alt+Shift+R")] == 1; }, 10000));
        // Shown and in front: only then may another window take the focus without a race.
        QVERIFY2(vexaro.activeMainWindow(), qPrintable(probe->describeWindows()));
        const auto target = desktop->newTarget(QStringLiteral("Letter"));
        QVERIFY(target->ok() && target->activate());
        desktop->pressCtrlAltShift(XK_r);
        QCOMPARE(target->waitForText(QStringLiteral("after")), QStringLiteral("after"));
    }
};

QTEST_GUILESS_MAIN(TestVexaroProgram)
#include "tst_vexaro_program.moc"
