// The association of the macro file types on a real desktop: a new user of vexaro is asked at start,
// answers Yes, and then the desktop's own tools (xdg-mime, xdg-open) see *.vxm files as vexaro's; a
// second start asks nothing and changes nothing; opening a macro file from the desktop starts vexaro on
// that file.

// Qt first: Xlib's macros (Bool, Status) break Qt headers included after it.
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include "tests/e2e/support/test_macros.h"
#include "tests/e2e/support/vexaro_desktop.h"

#include <X11/keysym.h>

#include <signal.h>

#include <map>
#include <memory>

using namespace vx;
using namespace vx::test;

namespace {

// What a desktop tool says, run as the user.
QString runAs(const VexaroUser& user, const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setProcessEnvironment(user.environment());
    process.start(program, arguments);
    if (!process.waitForFinished(20000))
        return QStringLiteral("<did not finish>");
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}

// Every file of the user's home and registry folders with its content and time, to see that nothing
// changed; the program's own log, runtime and settings of the window are left out.
std::map<QString, QPair<QByteArray, QDateTime>> associationFiles(const VexaroUser& user) {
    std::map<QString, QPair<QByteArray, QDateTime>> files;
    for (const QString& folder :
         {user.path(QStringLiteral("home/.local/share")), user.path(QStringLiteral("home/.config")),
          user.path(QStringLiteral("registry/classes"))}) {
        QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            if (file.open(QIODevice::ReadOnly))
                files[path] = {file.readAll(), QFileInfo(path).lastModified()};
        }
    }
    return files;
}

// The parent of a process; 0 when it is gone.
qint64 parentOf(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("PPid:"))
            return line.mid(5).trimmed().toLongLong();
    return 0;
}

// The vexaro programs running as the user (by their home), however they were started. A copy of one
// made to start a desktop tool is not another program: processes whose parent is one of them are left out.
QList<qint64> programsOf(const VexaroUser& user) {
    QList<qint64> found;
    const QString program = QFileInfo(QStringLiteral(VX_VEXARO)).canonicalFilePath();
    const QByteArray home = "HOME=" + user.home().toLocal8Bit();
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number || QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).canonicalFilePath() != program)
            continue;
        QFile environ(QStringLiteral("/proc/%1/environ").arg(pid));
        if (environ.open(QIODevice::ReadOnly) && environ.readAll().split('\0').contains(home))
            found.append(pid);
    }
    QList<qint64> programs;
    for (const qint64 pid : found)
        if (!found.contains(parentOf(pid)))
            programs.append(pid);
    return programs;
}

} // namespace

class TestVexaroAssociation : public QObject {
    Q_OBJECT
    std::unique_ptr<VexaroDesktop> desktop;

private slots:
    void initTestCase() {
        desktop = std::make_unique<VexaroDesktop>();
        QVERIFY2(desktop->ok(), qPrintable(desktop->error()));
    }
    void cleanupTestCase() { desktop.reset(); }

    void yesAtStartMakesMacroFilesOpenWithVexaroAndASecondStartChangesNothing() {
        auto user = desktop->newUser();
        // A desktop xdg-mime does not know: it keeps the defaults in mimeapps.list and reads file
        // types through shared-mime-info.
        user->setVariable(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("X-Generic"));
        QVERIFY(user->setSetting("Dialogs", "Ask File Association", 1));
        const QString file = user->path(QStringLiteral("team.vxm"));
        QVERIFY(writeMacroFile(file, {{"Greeting", "Ctrl+Alt+Shift+G", "hello"}}));
        const QString type = QStringLiteral("application/x-vexaro-macro");
        QCOMPARE(runAs(*user, QStringLiteral("xdg-mime"),
                       {QStringLiteral("query"), QStringLiteral("default"), type}),
                 QString());

        {
            VexaroProcess vexaro(*user, {QStringLiteral("/F"), file, QStringLiteral("/HIDE")});
            const auto question = desktop->activeDialog(QStringLiteral("Vexaro"), vexaro.pid());
            QVERIFY2(question, qPrintable(desktop->probe().describeWindows()));
            desktop->probe().press({XK_Return}); // Yes is the default button
            QVERIFY2(vexaro.waitUntilReady(), qPrintable(vexaro.output()));
            // The program is ready before the question is answered: the association follows the answer.
            QVERIFY(desktop->dialogGone(QStringLiteral("Vexaro"), vexaro.pid()));
            QVERIFY(waitFor(
                [&] {
                    return runAs(*user, QStringLiteral("xdg-mime"),
                                 {QStringLiteral("query"), QStringLiteral("default"), type}) ==
                           QStringLiteral("vexaro.desktop");
                },
                20000, 100));
        }
        for (const char* name : {"x.vxm", "OLD.VX2"}) {
            const QString sample = user->path(QString::fromLatin1(name));
            QFile(sample).open(QIODevice::WriteOnly);
            QCOMPARE(runAs(*user, QStringLiteral("xdg-mime"),
                           {QStringLiteral("query"), QStringLiteral("filetype"), sample}),
                     type);
        }
        const auto before = associationFiles(*user);
        QVERIFY(before.count(user->path(QStringLiteral("home/.local/share/applications/vexaro.desktop"))));

        {
            VexaroProcess vexaro(*user, {QStringLiteral("/F"), file, QStringLiteral("/HIDE")});
            QVERIFY2(vexaro.waitUntilReady(), qPrintable(vexaro.output()));
            QVERIFY(!desktop->probe().findWindow(QStringLiteral("Vexaro"), vexaro.pid(), true));
        }
        QVERIFY(associationFiles(*user) == before);

        // Opened from the desktop: vexaro starts with that file current.
        const QString other = user->path(QStringLiteral("from desktop.vxm"));
        QVERIFY(writeMacroFile(other, {{"Other", "Ctrl+Alt+Shift+O", "other"}}));
        QProcess opener;
        opener.setProcessEnvironment(user->environment());
        opener.start(QStringLiteral("xdg-open"), {other}); // it runs as long as the program it opened
        const QString hives = user->path(QStringLiteral("registry"));
        const bool opened = waitFor(
            [&] {
                QDirIterator it(hives, {QStringLiteral("*.reg")}, QDir::Files, QDirIterator::Subdirectories);
                while (it.hasNext()) {
                    QFile hive(it.next());
                    if (hive.open(QIODevice::ReadOnly) &&
                        hive.readAll().contains("Current File\t" + other.toUtf8()))
                        return true;
                }
                return false;
            },
            20000, 50);
        const QList<qint64> started = programsOf(*user);
        for (const qint64 pid : started)
            ::kill(static_cast<pid_t>(pid), SIGTERM);
        QVERIFY(waitFor([&] { return programsOf(*user).isEmpty(); }, 10000));
        opener.waitForFinished(10000);
        QVERIFY(opened);
        QCOMPARE(started.size(), 1);
    }

    // The question waits as long as the user leaves it (a start at log-in, a hidden start): the program
    // is ready meanwhile, and its hot keys type into other programs' windows.
    void hotKeysPlayWhileTheQuestionWaits_data() {
        QTest::addColumn<bool>("hidden");
        QTest::addRow("/HIDE") << true;
        QTest::addRow("window shown") << false;
    }
    void hotKeysPlayWhileTheQuestionWaits() {
        QFETCH(bool, hidden);
        auto user = desktop->newUser();
        QVERIFY(user->setSetting("Dialogs", "Ask File Association", 1));
        const QString file = user->path(QStringLiteral("macros.vxm"));
        QVERIFY(writeMacroFile(file, {{"Greeting", "Ctrl+Alt+Shift+G", "hello"}}));
        QStringList arguments{QStringLiteral("/F"), file};
        if (hidden)
            arguments << QStringLiteral("/HIDE");
        VexaroProcess vexaro(*user, arguments);
        const QString caption = QStringLiteral("Vexaro");
        const auto question = desktop->activeDialog(caption, vexaro.pid());
        QVERIFY2(question, qPrintable(desktop->probe().describeWindows() + vexaro.output()));
        QVERIFY2(vexaro.waitUntilReady(), qPrintable(vexaro.output()));

        const auto target = desktop->activeTarget(QStringLiteral("Letter"));
        QVERIFY(target);
        const unsigned long before = desktop->probe().activeWindow();
        desktop->pressCtrlAltShift(XK_g);
        QVERIFY2(target->waitForText(QStringLiteral("hello")) == QStringLiteral("hello"),
                 qPrintable(target->text() +
                            QStringLiteral("; active before %1, now %2, question %3, target %4; ")
                                .arg(before, 0, 16)
                                .arg(desktop->probe().activeWindow(), 0, 16)
                                .arg(question->id, 0, 16)
                                .arg(target->window(), 0, 16) +
                            desktop->probe().describeWindows() + vexaro.output()));
        QVERIFY(waitFor([&] { return !anyKeyDown(desktop->probe().display()); }, 5000));

        // Still there, and answered as before.
        QVERIFY(desktop->activeDialog(caption, vexaro.pid()));
        desktop->probe().press({XK_Alt_L, XK_n});
        QVERIFY(desktop->dialogGone(caption, vexaro.pid()));
        QVERIFY(vexaro.running());
        QVERIFY(!QFile::exists(user->path(QStringLiteral("home/.local/share/applications/vexaro.desktop"))));
    }
};

QTEST_GUILESS_MAIN(TestVexaroAssociation)
#include "tst_vexaro_association.moc"
