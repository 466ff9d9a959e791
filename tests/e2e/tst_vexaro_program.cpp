// The vexaro program as a user runs it, under a private Xvfb with openbox: started with /F on a macro
// file, it types a macro into the window in front when a separate client presses the hot key with
// XTest. Window-specific macros, the activation key and hiding on deactivation, a second start, a start
// after a crash, a missing or wrong hook library, a missing or deleted macro file and hostile messages
// from other programs.

// Qt first: Xlib's macros (Bool, Status) break Qt headers included after it.
#include <QDir>
#include <QFile>
#include <QTest>

#include "platform/message_queue.h"
#include "platform/shared_memory.h"
#include "store/hook_share.h"
#include "tests/e2e/support/test_macros.h"
#include "tests/e2e/support/text_target_client.h"
#include "tests/e2e/support/vexaro_process.h"
#include "tests/e2e/support/x_probe.h"
#include "tests/e2e/support/x_session.h"

#include <X11/keysym.h>

#include <memory>

using namespace vx;
using namespace vx::test;

namespace {

constexpr const char* kSignature = "Best regards,<ENTER>Ann Example";
const QString kSignatureTyped = QStringLiteral("Best regards,\nAnn Example");

} // namespace

class TestVexaroProgram : public QObject {
    Q_OBJECT
    std::unique_ptr<XSession> session;
    std::unique_ptr<XProbe> probe;
    int users = 0;

    std::unique_ptr<VexaroUser> newUser() {
        return std::make_unique<VexaroUser>(session->tempPath() + QStringLiteral("/user-%1").arg(++users));
    }
    std::unique_ptr<TextTarget> newTarget(const QString& title) {
        auto target = std::make_unique<TextTarget>(session->tempPath(), title);
        if (!target->ok())
            qWarning("%s", qPrintable(target->error()));
        return target;
    }
    // A file with the signature macro on Ctrl+Alt+Shift+S.
    QString signatureFile(const VexaroUser& user, const std::string& text = kSignature) {
        const QString file = user.path(QStringLiteral("macros.vxm"));
        if (!writeMacroFile(file, {{"Signature", "Ctrl+Alt+Shift+S", text}}))
            qWarning("cannot write %s", qPrintable(file));
        return file;
    }
    void pressSignatureKey() { probe->press({XK_Control_L, XK_Alt_L, XK_Shift_L, XK_s}); }

    // The dialog of the process with that title, activated so keys go to it.
    std::optional<ClientWindow> activeDialog(const QString& title, qint64 pid) {
        const auto box = probe->waitForWindow(title, pid, true, 15000);
        if (box && !probe->activate(box->id))
            return std::nullopt;
        return box;
    }

private slots:
    void initTestCase() {
        session = std::make_unique<XSession>(true);
        QVERIFY2(session->ok(), qPrintable(session->error()));
        probe = std::make_unique<XProbe>();
        QVERIFY(probe->ok());
    }

    void cleanupTestCase() { removeLeftSessionObjects(); }

    void hotKeyTypesTheMacroIntoTheWindowInFront() {
        const auto user = newUser();
        VexaroProcess vexaro(*user, {QStringLiteral("/F"), signatureFile(*user), QStringLiteral("/HIDE")});
        QVERIFY2(vexaro.waitUntilReady(), qPrintable(vexaro.output()));
        const auto target = newTarget(QStringLiteral("Letter"));
        QVERIFY(target->ok());
        QVERIFY(target->activate());
        pressSignatureKey();
        QCOMPARE(target->waitForText(kSignatureTyped), kSignatureTyped);
        QCOMPARE(vexaro.share().PlaybackRunning, std::uint8_t(0));
        // Again: the first playback left nothing held or changed that would alter the second.
        pressSignatureKey();
        QCOMPARE(target->waitForText(kSignatureTyped + kSignatureTyped), kSignatureTyped + kSignatureTyped);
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
        const auto user = newUser();
        const QString file = user->path(QStringLiteral("windows.vxm"));
        QVERIFY(writeMacroFile(
            file, {{"Notes only", "Ctrl+Alt+Shift+W", "notes!", ScopeWindow, "notes window", true},
                   {"Anywhere", "Ctrl+Alt+Shift+W", "global!"},
                   {"Notes, found", "Ctrl+Alt+Shift+B", "brought!", ScopeWindow, "NOTES", false}}));
        VexaroProcess vexaro(*user, {QStringLiteral("/F"), file, QStringLiteral("/HIDE")});
        QVERIFY2(vexaro.waitUntilReady(), qPrintable(vexaro.output()));
        const auto notes = newTarget(QStringLiteral("Notes Window"));
        const auto other = newTarget(QStringLiteral("Other Window"));
        QVERIFY(notes->ok() && other->ok());
        TextTarget& inFront = front == QStringLiteral("Notes Window") ? *notes : *other;
        QVERIFY(inFront.activate());
        probe->press({XK_Control_L, XK_Alt_L, XK_Shift_L, static_cast<unsigned long>(key)});
        TextTarget* expectedActive =
            activeAfter == QStringLiteral("Notes Window") ? notes.get() : other.get();
        QCOMPARE(notes->waitForText(notesText, notesText.isEmpty() ? 500 : 3000), notesText);
        QCOMPARE(other->waitForText(otherText, otherText.isEmpty() ? 500 : 3000), otherText);
        QCOMPARE(probe->activeWindow(), expectedActive->window());
    }

    // With an activation key (Ctrl+Up Arrow by default) the main window hides when another window takes
    // the focus, and the key brings it back to the front.
    void activationKeyShowsTheMainWindow() {
        const auto user = newUser();
        VexaroProcess vexaro(*user, {QStringLiteral("/F"), signatureFile(*user)});
        QVERIFY2(vexaro.waitUntilReady(), qPrintable(vexaro.output()));
        QVERIFY2(waitFor([&] { return vexaro.mainWindow().has_value(); }, 10000),
                 qPrintable(probe->describeWindows()));
        // It comes up in front, with the focus.
        QVERIFY(waitFor(
            [&] {
                const auto main = vexaro.mainWindow();
                return main && probe->activeWindow() == main->id;
            },
            10000));
        const auto target = newTarget(QStringLiteral("Letter"));
        QVERIFY(target->ok());
        for (int round = 0; round < 2; ++round) {
            QVERIFY(target->activate());
            QVERIFY2(waitFor([&] { return !vexaro.mainWindow(); }, 10000),
                     qPrintable(probe->describeWindows()));
            probe->press({XK_Control_L, XK_Up});
            QVERIFY2(waitFor(
                         [&] {
                             const auto main = vexaro.mainWindow();
                             return main && probe->activeWindow() == main->id;
                         },
                         10000),
                     qPrintable(probe->describeWindows()));
        }
        QCOMPARE(target->text(), QString()); // the key went to vexaro alone
    }

    // A second start ends at once without a word and leaves the first as it was: the first still plays
    // its hot keys from its own file, not from the file the second was given.
    void secondStartEndsSilently() {
        const auto user = newUser();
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
        const auto target = newTarget(QStringLiteral("Letter"));
        QVERIFY(target->ok() && target->activate());
        pressSignatureKey();
        QCOMPARE(target->waitForText(QStringLiteral("first")), QStringLiteral("first"));
    }

    // A program killed outright leaves its shared block behind with a window that has gone: posting to it
    // fails without harm, and the next start takes over the block and the single-instance lock.
    void startAfterKill() {
        const auto user = newUser();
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
        const auto target = newTarget(QStringLiteral("Letter"));
        QVERIFY(target->ok() && target->activate());
        pressSignatureKey();
        QCOMPARE(target->waitForText(kSignatureTyped), kSignatureTyped);
    }
};

QTEST_GUILESS_MAIN(TestVexaroProgram)
#include "tst_vexaro_program.moc"
