// Files in folders other users write, in the real vexaro under a private Xvfb with openbox, driven from
// the keyboard as a user drives it, with another program's window on the desktop: an export through
// File > Export HotKeys... onto a name where another member of a group folder planted a link to the
// user's private notes is refused, and the notes stay as they were byte for byte.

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

#include <memory>

using namespace vx;
using namespace vx::test;

class TestVexaroSharedFiles : public QObject {
    Q_OBJECT
    std::unique_ptr<VexaroDesktop> desktop;
    XProbe* probe = nullptr;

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
    // What a folder holds, hidden entries, links and pipes included.
    static QStringList entries(const QString& folder) {
        return QDir(folder).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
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
        QCOMPARE(entries(shared), QStringList{QStringLiteral("export.vxm")});
        QCOMPARE(target->text(), QString());
        QVERIFY(waitFor([&] { return !anyKeyDown(probe->display()); }, 5000));
        QCOMPARE(emptyKeycodeCount(probe->display()), spareKeycodes);
        QVERIFY(vexaro.running());
    }
};

QTEST_GUILESS_MAIN(TestVexaroSharedFiles)
#include "tst_vexaro_shared_files.moc"
