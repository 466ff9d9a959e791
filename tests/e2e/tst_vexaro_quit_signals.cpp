// The signals that end a program from outside (SIGTERM from a session's end or `kill`, SIGHUP from a
// closed terminal, SIGINT from Ctrl+C) end vexaro as Terminate does: in network mode with a shared
// file's macro open in the editor (unsaved), the settings changed on the command line and in the Sort
// menu are stored and the shared file's lock is free; with the start's question on screen, it goes
// unanswered; under a macro that holds Shift with a lent keycode, no key stays down and every keycode
// comes back; with the notice of a damaged settings file on screen, the hot keys play and the signal
// still ends it at once.

// Qt first: Xlib's macros (Bool, Status) break Qt headers included after it.
#include <QElapsedTimer>
#include <QFile>
#include <QTest>

#include "store/lock_file.h"
#include "tests/e2e/support/test_macros.h"
#include "tests/e2e/support/vexaro_desktop.h"

#include <QRandomGenerator>

#include <X11/keysym.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

using namespace vx;
using namespace vx::test;

namespace {

std::uint16_t lockState(const QString& macroFile) {
    LockRec record;
    LockFile(LockFileName(macroFile.toStdString())).ReadLockFile(record);
    return record.State;
}

const char* signalName(int signal) {
    return signal == SIGTERM ? "SIGTERM" : signal == SIGHUP ? "SIGHUP" : "SIGINT";
}

} // namespace

class TestVexaroQuitSignals : public QObject {
    Q_OBJECT
    std::unique_ptr<VexaroDesktop> desktop;
    XProbe* probe = nullptr;

    // Ends the program by the signal and waits for its end; the time it took is printed, and kept in
    // tookMs when asked.
    bool endBy(VexaroProcess& vexaro, int signal, qint64* tookMs = nullptr) {
        QElapsedTimer took;
        took.start();
        ::kill(static_cast<pid_t>(vexaro.pid()), signal);
        if (!vexaro.waitForExit(15000))
            return false;
        qInfo("%s ended vexaro in %lld ms", signalName(signal), static_cast<long long>(took.elapsed()));
        if (tookMs)
            *tookMs = took.elapsed();
        return true;
    }

private slots:
    void initTestCase() {
        desktop = std::make_unique<VexaroDesktop>();
        QVERIFY2(desktop->ok(), qPrintable(desktop->error()));
        probe = &desktop->probe();
    }
    void cleanupTestCase() { desktop.reset(); }

    void editingASharedFile_data() {
        QTest::addColumn<int>("signal");
        QTest::addRow("SIGTERM") << SIGTERM;
        QTest::addRow("SIGHUP") << SIGHUP;
    }
    void editingASharedFile() {
        QFETCH(int, signal);
        const auto user = desktop->newUser();
        const QString file = user->path(QStringLiteral("team.vxm"));
        QVERIFY(writeMacroFile(file, {{"Note", "Ctrl+Alt+Shift+N", "note"}}));
        VexaroProcess vexaro(*user,
                             {QStringLiteral("/F"), file, QStringLiteral("/N"), QStringLiteral("/SM7")});
        QVERIFY2(vexaro.waitUntilReady(), qPrintable(vexaro.output()));
        QVERIFY(vexaro.activeMainWindow());
        // Sort, By Window (Alphabetical): an order stored when the window closes.
        probe->press({XK_Alt_L, XK_s});
        // An open menu takes the keyboard a moment after it shows and gives it back a moment after it
        // goes: keys meanwhile go to the menu.
        QVERIFY2(
            waitFor([&] { return probe->openMenu(vexaro.pid()) != 0 && probe->keyboardGrabbed(); }, 5000, 10),
            "no Sort menu");
        probe->press({XK_e});
        QVERIFY(waitFor([&] { return probe->openMenu(vexaro.pid()) == 0 && !probe->keyboardGrabbed(); }, 5000,
                        10));
        // The macro in the editor, changed and not saved: the shared file's lock is held.
        probe->press({XK_Home});
        probe->press({XK_Return});
        QVERIFY2(waitFor(
                     [&] {
                         const auto main = vexaro.mainWindow();
                         return main && main->title.startsWith(QStringLiteral("Vexaro - HotKey Editor"));
                     },
                     10000),
                 qPrintable(probe->describeWindows()));
        probe->press({XK_Alt_L, XK_Right});
        probe->press({XK_Control_L, XK_End});
        probe->press({XK_x});
        QVERIFY(waitFor([&] { return lockState(file) == kLockInUse; }, 5000));
        QVERIFY(!user->storesInteger("Sort Method", 7));
        QVERIFY(!user->storesInteger("Sync Minutes", 7));

        QVERIFY2(endBy(vexaro, signal), qPrintable(vexaro.output()));
        QVERIFY(user->storesInteger("Sort Method", 7));
        QVERIFY(user->storesInteger("Sync Minutes", 7));
        QCOMPARE(lockState(file), kLockFree);
        QVERIFY(!anyKeyDown(probe->display()));
        QCOMPARE(vexaro.exitCode(), 0); // not by the signal
    }

    // A session ends while the question of a start waits (at log-in nobody has answered it yet): the
    // question goes unanswered, to be asked again next time, and the program ends as usual.
    void aQuestionAtStartOnScreen() {
        const auto user = desktop->newUser();
        QVERIFY(user->setSetting("Dialogs", "Ask File Association", 1));
        const QString file = user->path(QStringLiteral("macros.vxm"));
        QVERIFY(writeMacroFile(file, {{"Note", "Ctrl+Alt+Shift+N", "note"}}));
        VexaroProcess vexaro(*user, {QStringLiteral("/F"), file, QStringLiteral("/HIDE")});
        QVERIFY2(desktop->activeDialog(QStringLiteral("Vexaro"), vexaro.pid()),
                 qPrintable(probe->describeWindows() + vexaro.output()));
        QVERIFY2(vexaro.waitUntilReady(), qPrintable(vexaro.output()));

        QVERIFY2(endBy(vexaro, SIGTERM), qPrintable(vexaro.output()));
        QVERIFY(user->storesInteger("Ask File Association", 1));
        QVERIFY(!QFile::exists(user->path(QStringLiteral("home/.local/share/applications/vexaro.desktop"))));
        QCOMPARE(vexaro.exitCode(), 0);
    }

    // The machine-wide settings file is damaged (a start at log-in, nobody at the screen yet): its
    // notice waits on screen while the hot keys play into another program's window, and a session's end
    // meanwhile ends the program within a second, with the settings of its command line stored.
    void aDamagedSettingsFileAtStart_data() {
        QTest::addColumn<QString>("damage");
        QTest::addRow("4 KB of random bytes") << QStringLiteral("random");
        QTest::addRow("a link that loops") << QStringLiteral("loop");
        QTest::addRow("a pipe") << QStringLiteral("pipe");
    }
    void aDamagedSettingsFileAtStart() {
        QFETCH(QString, damage);
        const auto user = desktop->newUser();
        const QString file = user->path(QStringLiteral("macros.vxm"));
        QVERIFY(writeMacroFile(file, {{"Note", "Ctrl+Alt+Shift+N", "note"}}));
        const QString hive = user->path(QStringLiteral("registry/machine/local_machine.reg"));
        const QByteArray hiveName = QFile::encodeName(hive);
        QFile::remove(hive);
        if (damage == QLatin1String("random")) {
            QByteArray bytes(4096, '\0');
            QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
            QFile out(hive);
            QVERIFY(out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size());
        } else if (damage == QLatin1String("loop")) {
            QCOMPARE(::symlink(hiveName.constData(), hiveName.constData()), 0);
        } else {
            QCOMPARE(::mkfifo(hiveName.constData(), 0644), 0);
        }
        const int spareBefore = emptyKeycodeCount(probe->display());

        VexaroProcess vexaro(*user,
                             {QStringLiteral("/F"), file, QStringLiteral("/HIDE"), QStringLiteral("/SM7")});
        QVERIFY2(vexaro.waitUntilReady(10000), qPrintable(probe->describeWindows() + vexaro.output()));
        QVERIFY2(desktop->messageSays(QStringLiteral("Vexaro"), vexaro.pid(),
                                      QStringLiteral("The settings file, \"%1\"").arg(hive)),
                 qPrintable(probe->describeWindows() + vexaro.output()));
        // The user turns to his editor and plays a hot key there, the notice left waiting.
        const auto target = desktop->activeTarget(QStringLiteral("Letter"));
        QVERIFY(target);
        desktop->pressCtrlAltShift(XK_n);
        QCOMPARE(target->waitForText(QStringLiteral("note")), QStringLiteral("note"));
        QVERIFY2(probe->findWindow(QStringLiteral("Vexaro"), vexaro.pid(), true),
                 qPrintable(probe->describeWindows()));

        qint64 took = 0;
        QVERIFY2(endBy(vexaro, SIGTERM, &took), qPrintable(vexaro.output()));
        QVERIFY2(took < 1000, qPrintable(QString::number(took)));
        QCOMPARE(vexaro.exitCode(), 0); // not by the signal
        QVERIFY(user->storesInteger("Sync Minutes", 7));
        QVERIFY(!anyKeyDown(probe->display()));
        QVERIFY(waitFor([&] { return emptyKeycodeCount(probe->display()) == spareBefore; }, 5000));
    }

    void aMacroHoldingShift_data() {
        QTest::addColumn<int>("signal");
        QTest::addRow("SIGTERM") << SIGTERM;
        QTest::addRow("SIGINT") << SIGINT;
    }
    void aMacroHoldingShift() {
        QFETCH(int, signal);
        const auto user = desktop->newUser();
        const QString file = user->path(QStringLiteral("held.vxm"));
        // "\xA7" (section sign) has no key in the US map: it is typed through a lent keycode.
        QVERIFY(writeMacroFile(file, {{"Held", "Ctrl+Alt+Shift+H", "<SHFD>v\xA7<DELAY:20.00><SHFU>"}}));
        const int spareBefore = emptyKeycodeCount(probe->display());
        VexaroProcess vexaro(*user, {QStringLiteral("/F"), file, QStringLiteral("/HIDE")});
        QVERIFY2(vexaro.waitUntilReady(), qPrintable(vexaro.output()));
        const auto target = desktop->activeTarget(QStringLiteral("Letter"));
        QVERIFY(target);
        desktop->pressCtrlAltShift(XK_h);
        QVERIFY2(waitFor([&] { return target->text().size() == 2; }, 10000), qPrintable(target->text()));
        QVERIFY(anyKeyDown(probe->display())); // the macro's Shift

        QVERIFY2(endBy(vexaro, signal), qPrintable(vexaro.output()));
        QVERIFY(!anyKeyDown(probe->display()));
        QVERIFY(waitFor([&] { return emptyKeycodeCount(probe->display()) == spareBefore; }, 5000));
        QCOMPARE(vexaro.exitCode(), 0); // not by the signal
    }
};

QTEST_GUILESS_MAIN(TestVexaroQuitSignals)
#include "tst_vexaro_quit_signals.moc"
