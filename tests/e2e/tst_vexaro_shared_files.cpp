// Files in folders other users write, in the real vexaro under a private Xvfb with openbox, driven from
// the keyboard as a user drives it, with another program's window on the desktop: an export through
// File > Export HotKeys... onto a name where another member of a group folder planted a link to the
// user's private notes is refused, and the notes stay as they were byte for byte; another user's file
// renamed over the open macro file while the editor holds a change is never written by slot (Ctrl+S
// says why, the file is read again, and the next Ctrl+S adds the macro to it), alone and in network
// mode, and never read by slot when a hot key is pressed in another program's window.

// Qt first: Xlib's macros (Bool, Status) break Qt headers included after it.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include "tests/e2e/support/test_macros.h"
#include "tests/e2e/support/vexaro_desktop.h"
#include "tests/support/files.h"

#include <X11/keysym.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include <memory>

using namespace vx;
using namespace vx::test;

class TestVexaroSharedFiles : public QObject {
    Q_OBJECT
    std::unique_ptr<VexaroDesktop> desktop;
    XProbe* probe = nullptr;

    // The user's team.vxm of two macros, and another user's file of three beside it, ready to be renamed
    // over it; his first macro types `hisFirst`.
    struct TwoFiles {
        QString file, his;
        QByteArray hisBytes; // empty: the files could not be written
    };
    static TwoFiles teamAndHis(const VexaroUser& user, const char* hisFirst) {
        TwoFiles files;
        files.file = user.path(QStringLiteral("team.vxm"));
        files.his = user.path(QStringLiteral("his.vxm"));
        const std::vector<TestMacro> ours{{"Signature", "Ctrl+Alt+Shift+S", "Best regards"},
                                          {"Greeting", "Ctrl+Alt+Shift+G", "Hello"}};
        const std::vector<TestMacro> hisMacros{{"First", "Ctrl+Alt+Shift+F", hisFirst},
                                               {"Second", "Ctrl+Alt+Shift+D", "two"},
                                               {"Third", "Ctrl+Alt+Shift+H", "three"}};
        if (writeMacroFile(files.file, ours) && writeMacroFile(files.his, hisMacros))
            files.hisBytes = readWholeFile(files.his);
        return files;
    }

    // The main window of a vexaro on screen (no activation key: it stays there), in front.
    std::optional<ClientWindow> mainInFront(const VexaroProcess& vexaro) {
        std::optional<ClientWindow> main;
        waitFor(
            [&] {
                main = vexaro.mainWindow();
                return main.has_value();
            },
            15000);
        if (!main || !probe->activate(main->id))
            return std::nullopt;
        return main;
    }
    // Two windows of the process with the title: a question over the dialog it came from.
    bool secondWindowTitled(const QString& title, qint64 pid) {
        return waitFor(
            [&] {
                int count = 0;
                for (const ClientWindow& w : probe->clientWindows())
                    count += w.title == title && w.pid == pid ? 1 : 0;
                return count == 2;
            },
            10000);
    }
private slots:
    void initTestCase() {
        desktop = std::make_unique<VexaroDesktop>();
        QVERIFY2(desktop->ok(), qPrintable(desktop->error()));
        probe = &desktop->probe();
    }
    void cleanupTestCase() { desktop.reset(); }

    void anExportOntoAPlantedLinkLeavesTheLinkedFileAlone() {
        const auto user = desktop->newUser();
        const QString file = user->path(QStringLiteral("macros.vxm"));
        QVERIFY(writeMacroFile(file, {{"Signature", "Ctrl+Alt+Shift+S", "Best regards"},
                                      {"Greeting", "Ctrl+Alt+Shift+G", "Hello"}}));
        // The user's private notes, in a home nobody else may enter; a group folder (set-group-id, group
        // writable) where another member made export.vxm a link to them.
        const QString notes = user->home() + QStringLiteral("/notes.txt");
        const QByteArray secret = "My private notes.\nNobody else reads them.\n";
        QVERIFY(writeWholeFile(notes, secret));
        QCOMPARE(::chmod(QFile::encodeName(user->home()).constData(), 0700), 0);
        const QString shared = user->path(QStringLiteral("shared"));
        QVERIFY(QDir().mkpath(shared));
        QCOMPARE(::chmod(QFile::encodeName(shared).constData(), 02775), 0);
        const QString planted = shared + QStringLiteral("/export.vxm");
        QVERIFY(QFile::link(notes, planted));

        const auto target = desktop->activeTarget(QStringLiteral("Notes"));
        QVERIFY(target);
        const int spareKeycodes = emptyKeycodeCount(probe->display());
        VexaroProcess vexaro(*user, {QStringLiteral("/F"), file, QStringLiteral("/A0")});
        QVERIFY2(vexaro.waitUntilReady(), qPrintable(vexaro.output()));
        const auto main = mainInFront(vexaro);
        QVERIFY2(main, qPrintable(probe->describeWindows()));

        // File > Export HotKeys..., Select All, Save File.
        probe->press({XK_Alt_L, XK_f});
        QVERIFY(waitFor([&] { return probe->openMenu(vexaro.pid()) != 0; }, 5000));
        probe->press({XK_x});
        QVERIFY2(desktop->activeDialog(QStringLiteral("Export Macros"), vexaro.pid()),
                 qPrintable(probe->describeWindows()));
        probe->press({XK_Alt_L, XK_a});
        probe->press({XK_Alt_L, XK_s});
        // The save dialog: the name typed where the focus starts, then Yes to "replace it?".
        const auto chooser = desktop->activeDialog(QStringLiteral("Save Macro File"), vexaro.pid());
        QVERIFY2(chooser, qPrintable(probe->describeWindows()));
        QVERIFY(waitFor([&] { return probe->holdsKeyboard(chooser->id); }, 5000));
        probe->type(planted);
        probe->press({XK_Return});
        QVERIFY2(secondWindowTitled(QStringLiteral("Save Macro File"), vexaro.pid()),
                 qPrintable(probe->describeWindows()));
        QVERIFY(waitFor([&] { return probe->activeWindow() != chooser->id; }, 5000));
        probe->press({XK_Alt_L, XK_y});

        // Refused, with the reason.
        QVERIFY2(desktop->messageSays(
                     QStringLiteral("Vexaro"), vexaro.pid(),
                     QStringLiteral("The file is a symbolic link, which Vexaro does not follow.")),
                 qPrintable(probe->describeWindows() + vexaro.output()));
        probe->press({XK_Return});
        QVERIFY(desktop->dialogGone(QStringLiteral("Vexaro"), vexaro.pid()));
        QVERIFY(desktop->activeDialog(QStringLiteral("Export Macros"), vexaro.pid()));
        probe->press({XK_Escape});
        QVERIFY(desktop->dialogGone(QStringLiteral("Export Macros"), vexaro.pid()));

        QCOMPARE(readWholeFile(notes), secret);
        QVERIFY(QFileInfo(planted).isSymLink());
        QCOMPARE(QFileInfo(planted).symLinkTarget(), notes);
        QCOMPARE(folderEntries(shared), QStringList{QStringLiteral("export.vxm")});
        QCOMPARE(target->text(), QString());
        QVERIFY(waitFor([&] { return !anyKeyDown(probe->display()); }, 5000));
        QCOMPARE(emptyKeycodeCount(probe->display()), spareKeycodes);
        QVERIFY(vexaro.running());
    }

    void aFileRenamedOverTheOpenFileIsToldAndNeverWrittenBySlot_data() {
        QTest::addColumn<bool>("networkMode");
        QTest::addRow("one user") << false;
        QTest::addRow("network mode") << true;
    }
    void aFileRenamedOverTheOpenFileIsToldAndNeverWrittenBySlot() {
        QFETCH(bool, networkMode);
        const auto user = desktop->newUser();
        const auto files = teamAndHis(*user, "one");
        const auto& [file, his, hisBytes] = files;
        QVERIFY(!hisBytes.isEmpty());

        const auto target = desktop->activeTarget(QStringLiteral("Notes"));
        QVERIFY(target);
        const int spareKeycodes = emptyKeycodeCount(probe->display());
        QStringList arguments{QStringLiteral("/F"), file, QStringLiteral("/A0")};
        if (networkMode)
            arguments << QStringLiteral("/N");
        VexaroProcess vexaro(*user, arguments);
        QVERIFY2(vexaro.waitUntilReady(), qPrintable(vexaro.output()));
        const auto main = mainInFront(vexaro);
        QVERIFY2(main, qPrintable(probe->describeWindows()));

        // The editor on the first macro, a change typed at the end of its text.
        probe->press({XK_space});
        probe->press({XK_Return});
        QVERIFY2(waitFor([&] { return vexaro.share().KeyboardHook == 0; }, 10000), "the editor did not open");
        const QString editorTitle = QStringLiteral("Vexaro - HotKey Editor - Signature");
        QVERIFY(waitFor([&] { return probe->findWindow(editorTitle).has_value(); }, 10000));
        probe->press({XK_Alt_L, XK_Right});
        probe->press({XK_Control_L, XK_End});
        for (unsigned long key : {XK_space, XK_a, XK_n, XK_n})
            probe->press({key});

        // His file takes the open file's name; Ctrl+S.
        QCOMPARE(::rename(QFile::encodeName(his).constData(), QFile::encodeName(file).constData()), 0);
        probe->press({XK_Control_L, XK_s});
        QVERIFY2(desktop->messageSays(QStringLiteral("Vexaro"), vexaro.pid(),
                                      QStringLiteral("was replaced since it was opened.")),
                 qPrintable(probe->describeWindows() + vexaro.output()));
        QCOMPARE(readWholeFile(file), hisBytes);
        probe->press({XK_Return});
        QVERIFY(desktop->dialogGone(QStringLiteral("Vexaro"), vexaro.pid()));
        QVERIFY2(waitFor([&] { return vexaro.share().MacroCount == 3; }, 10000),
                 "the file was not read again");
        QCOMPARE(readWholeFile(file), hisBytes);

        // The editor kept the change: Ctrl+S adds it to his file as a new macro, his own untouched.
        QVERIFY(probe->findWindow(editorTitle).has_value());
        QVERIFY(waitFor([&] { return probe->holdsKeyboard(main->id); }, 5000));
        probe->press({XK_Control_L, XK_s});
        QVERIFY2(waitFor([&] { return readWholeFile(file).size() == 18 + 4 * 5207; }, 10000),
                 qPrintable(probe->describeWindows()));
        QVERIFY2(storedText(file, 4) == "Best regards ann",
                 qPrintable(QString::fromLatin1(storedText(file, 4)) + probe->describeWindows()));
        QCOMPARE(readWholeFile(file).mid(18, 3 * 5207), hisBytes.mid(18));

        // Back to the list: the hook is back, nothing typed into the other window, no key down, the
        // keymap as before.
        probe->press({XK_Alt_L, XK_v});
        probe->press({XK_e});
        QVERIFY2(waitFor([&] { return vexaro.share().KeyboardHook != 0; }, 10000),
                 "the hook did not come back");
        QCOMPARE(target->text(), QString());
        QVERIFY(waitFor([&] { return !anyKeyDown(probe->display()); }, 5000));
        QCOMPARE(emptyKeycodeCount(probe->display()), spareKeycodes);
    }

    // The hot key pressed in another program's window after another user's file was renamed over the
    // open one: the record at the slot of the old index is his macro, and it is never typed; the user is
    // told, and the file is read again.
    void aFileRenamedOverTheOpenFileIsNeverPlayedBySlot_data() {
        QTest::addColumn<bool>("networkMode");
        QTest::addRow("one user") << false;
        QTest::addRow("network mode") << true;
    }
    void aFileRenamedOverTheOpenFileIsNeverPlayedBySlot() {
        QFETCH(bool, networkMode);
        const auto user = desktop->newUser();
        const auto files = teamAndHis(*user, "his secret");
        const auto& [file, his, hisBytes] = files;
        QVERIFY(!hisBytes.isEmpty());

        const int spareKeycodes = emptyKeycodeCount(probe->display());
        QStringList arguments{QStringLiteral("/F"), file, QStringLiteral("/HIDE")};
        if (networkMode)
            arguments << QStringLiteral("/N");
        VexaroProcess vexaro(*user, arguments);
        QVERIFY2(vexaro.waitUntilReady(), qPrintable(vexaro.output()));
        const auto target = desktop->activeTarget(QStringLiteral("Letter"));
        QVERIFY(target);
        // The hot key plays its macro while the file is the one loaded.
        desktop->pressCtrlAltShift(XK_s);
        QCOMPARE(target->waitForText(QStringLiteral("Best regards")), QStringLiteral("Best regards"));

        QCOMPARE(::rename(QFile::encodeName(his).constData(), QFile::encodeName(file).constData()), 0);
        desktop->pressCtrlAltShift(XK_s);
        QVERIFY2(desktop->messageSays(QStringLiteral("Vexaro"), vexaro.pid(),
                                      QStringLiteral("was replaced since it was opened.")),
                 qPrintable(probe->describeWindows() + vexaro.output()));
        QCOMPARE(target->text(), QStringLiteral("Best regards"));
        probe->press({XK_Return});
        QVERIFY(desktop->dialogGone(QStringLiteral("Vexaro"), vexaro.pid()));
        QVERIFY2(waitFor([&] { return vexaro.share().MacroCount == 3; }, 10000),
                 "the file was not read again");
        QCOMPARE(target->waitForText(QStringLiteral("Best regards"), 500), QStringLiteral("Best regards"));
        QCOMPARE(readWholeFile(file), hisBytes);
        QVERIFY(waitFor([&] { return !anyKeyDown(probe->display()); }, 5000));
        QCOMPARE(emptyKeycodeCount(probe->display()), spareKeycodes);
        QVERIFY(vexaro.running());
    }
};

QTEST_GUILESS_MAIN(TestVexaroSharedFiles)
#include "tst_vexaro_shared_files.moc"
