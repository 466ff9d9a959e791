// A user whose folders are named in Cyrillic, in the real vexaro under a private Xvfb with openbox, with
// another program's window on the desktop: the boxes that name his macro file or its folder read the
// names as the file system spells them. A hot key pressed after the macro file went away says which file
// does not exist; a macro file in a folder other users may write is warned about at the start, naming the
// folder. Afterwards no key is down, the keymap is as it was and the other window received nothing.

// Qt first: Xlib's macros (Bool, Status) break Qt headers included after it.
#include <QDir>
#include <QFile>
#include <QTest>

#include "tests/e2e/support/test_macros.h"
#include "tests/e2e/support/vexaro_desktop.h"

#include <X11/X.h>
#include <X11/keysym.h>

#include <sys/stat.h>

#include <memory>

using namespace vx;
using namespace vx::test;

class TestVexaroFileNames : public QObject {
    Q_OBJECT
    std::unique_ptr<VexaroDesktop> desktop;
    XProbe* probe = nullptr;
    int users = 0;

private slots:
    void initTestCase() {
        desktop = std::make_unique<VexaroDesktop>();
        QVERIFY2(desktop->ok(), qPrintable(desktop->error()));
        probe = &desktop->probe();
    }
    void cleanupTestCase() { desktop.reset(); }

    void boxesNameFilesInCyrillicFolders_data() {
        QTest::addColumn<QString>("provoke");
        QTest::addColumn<QString>("says"); // <file> the macro file, <folder> its folder
        QTest::addRow("a hot key after the macro file went away")
            << u"remove the file"_qs << u"The file, \"<file>\", does not exist."_qs;
        QTest::addRow("a folder other users may write")
            << u"open the folder"_qs
            << u"The folder of the macro file, \"<folder>\", lets other users replace the file."_qs;
    }
    void boxesNameFilesInCyrillicFolders() {
        QFETCH(QString, provoke);
        QFETCH(QString, says);
        VexaroUser user(desktop->tempPath() + u"/Пользователь %1"_qs.arg(++users));
        const QString folder = user.home() + u"/Документы"_qs;
        const QString file = folder + u"/Макросы.vxm"_qs;
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(writeMacroFile(file, {{"Signature", "Ctrl+Alt+Shift+S", "Best regards"}}));
        if (provoke == u"open the folder")
            QCOMPARE(::chmod(QFile::encodeName(folder).constData(), 0777), 0);

        const auto target = desktop->activeTarget(u"Notes"_qs);
        QVERIFY(target);
        const int spareKeycodes = emptyKeycodeCount(probe->display());
        VexaroProcess vexaro(user, {u"/F"_qs, file, u"/HIDE"_qs});
        QVERIFY2(vexaro.waitUntilReady(), qPrintable(vexaro.output()));
        if (provoke == u"remove the file") {
            QVERIFY(waitFor(
                [&] { return !combinationFree(probe->display(), XK_s, ControlMask | Mod1Mask | ShiftMask); },
                10000));
            QVERIFY(QFile::remove(file));
            desktop->pressCtrlAltShift(XK_s);
        }
        QVERIFY2(desktop->messageSays(u"Vexaro"_qs, vexaro.pid(),
                                      says.replace(u"<file>"_qs, file).replace(u"<folder>"_qs, folder)),
                 qPrintable(probe->describeWindows() + vexaro.output()));
        probe->press({XK_Return});
        QVERIFY(desktop->dialogGone(u"Vexaro"_qs, vexaro.pid()));

        QVERIFY(vexaro.running());
        QCOMPARE(target->text(), QString());
        QVERIFY(waitFor([&] { return !anyKeyDown(probe->display()); }, 5000));
        QCOMPARE(emptyKeycodeCount(probe->display()), spareKeycodes);
    }
};

QTEST_GUILESS_MAIN(TestVexaroFileNames)
#include "tst_vexaro_file_names.moc"
