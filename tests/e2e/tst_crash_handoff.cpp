// The crash hand-off with the real programs, installed side by side in a folder of the test's own,
// under a private Xvfb with openbox: a fault writes the report beside the program with a stack line that
// names the failing function, starts the reporter exactly once with its three arguments, and lets a new
// vexaro start at once; faultpost shows the report, restarts vexaro on its countdown and closes; the
// Options menu opens faultpost's information window; a crash while a macro holds Shift leaves no key
// down; a series of crashes while a macro lends keycodes leaves none bound (VX_CRASH_SERIES sets how
// many, 12 by default: 200 and more on demand). Faultpost on the desktop: its question box, save dialog
// and help window open in front of the stay-on-top report window with the focus; the report the
// web-page method copies stays on the clipboard after faultpost's window has gone; faultpost ends at
// once when nothing is left to serve. bench_crash_handoff times the hand-off.

// Qt first: Xlib's macros (Bool, Status) break Qt headers included after it.
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include "platform/registry.h"
#include "tests/e2e/support/journal_file.h"
#include "tests/e2e/support/test_macros.h"
#include "tests/e2e/support/vexaro_desktop.h"

#include <X11/X.h>
#include <X11/keysym.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <memory>

using namespace vx;
using namespace vx::test;

namespace {

// The programs as they are installed: side by side in one folder.
bool install(const QString& folder) {
    return installSideBySide(folder, {QStringLiteral(VX_VEXARO), QStringLiteral(VX_INPUTTAP),
                                      QStringLiteral(VX_CRASH_HELPER), QStringLiteral(VX_FAULTPOST)});
}

QStringList lines(const QString& path, const QString& lineEnd = u"\r\n"_qs) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList out = QString::fromUtf8(file.readAll()).split(lineEnd);
    if (!out.isEmpty() && out.last().isEmpty())
        out.removeLast();
    return out;
}

// Windows-1252 text of `length` characters that the US keymap has no key for: the Latin-1 letters and
// signs (94 kinds, more than the spare keycodes have places) over and over.
std::string offKeymapText(int length) {
    std::string kinds;
    for (int byte = 0xA1; byte <= 0xFF; ++byte)
        if (byte != 0xAD && byte != 0xB1 && byte != 0xD7 && byte != 0xF7) // soft hyphen; keypad ±, ×, ÷
            kinds += static_cast<char>(byte);
    std::string text;
    for (int i = 0; i < length; ++i)
        text += kinds[static_cast<std::size_t>(i) % kinds.size()];
    return text;
}

// Whether the process has ended. One that waits to be collected has ended too: faultpost outlives the
// program that started it, so the system's first process adopts it, and some collect their orphans
// only every second or two.
bool ended(qint64 pid) {
    QFile stat(u"/proc/%1/stat"_qs.arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    const qsizetype name = line.lastIndexOf(')');
    return name < 0 || line.mid(name + 2, 1) == "Z";
}

// What another program reads from the clipboard now (xclip, as a paste into a browser would); empty
// when nobody serves it.
QString clipboardText() {
    QProcess xclip;
    xclip.start(u"xclip"_qs, {u"-o"_qs, u"-selection"_qs, u"clipboard"_qs});
    if (!xclip.waitForFinished(5000)) {
        xclip.kill();
        xclip.waitForFinished();
        return {};
    }
    return QString::fromUtf8(xclip.readAllStandardOutput());
}

// The process's command line as the system holds it: its arguments, each closed by a NUL byte.
QByteArray commandLine(qint64 pid) {
    QFile file(u"/proc/%1/cmdline"_qs.arg(pid));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The processes that run the program file, but the one left out.
QList<qint64> runsOf(const QString& program, qint64 leftOut) {
    QList<qint64> pids;
    for (const QString& entry : QDir(u"/proc"_qs).entryList(QDir::Dirs)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (number && pid != leftOut && !ended(pid) &&
            QFile::symLinkTarget(u"/proc/%1/exe"_qs.arg(pid)) == program)
            pids << pid;
    }
    return pids;
}

} // namespace

class TestCrashHandoff : public QObject {
    Q_OBJECT
    std::unique_ptr<VexaroDesktop> desktop;
    XProbe* probe = nullptr;
    int installs = 0;
    QList<qint64> strays; // processes the programs started that the test ends

    struct Setup {
        std::unique_ptr<VexaroUser> user;
        QString folder, program, report, macros, recorded;
    };
    // A user, the programs installed for him, and his macro file; with `recorder`, faultpost is a script
    // that writes its arguments down.
    // `installName` names the folder the programs go into (a number is added), `macroFolder` the user's
    // folder of the macro file when it is not his own.
    Setup setUp(bool recorder, const QString& installName = u"install"_qs, const QString& macroFolder = {}) {
        Setup s;
        s.user = desktop->newUser();
        s.folder = desktop->tempPath() + u"/"_qs + installName + u"-"_qs + QString::number(++installs);
        if (!install(s.folder))
            qWarning("cannot install into %s", qPrintable(s.folder));
        s.program = s.folder + u"/vexaro"_qs;
        s.report = s.folder + u"/Error - vexaro.txt"_qs;
        s.macros = s.user->path(macroFolder.isEmpty() ? u"macros.vxm"_qs : macroFolder + u"/macros.vxm"_qs);
        QDir().mkpath(QFileInfo(s.macros).path());
        writeMacroFile(s.macros, {{"Signature", "Ctrl+Alt+Shift+S", "Ann"}});
        s.user->setVariable(u"VEXARO_COMMON_FILES"_qs, s.user->path(u"common"_qs));
        if (recorder) {
            s.recorded = s.user->path(u"reporter.txt"_qs);
            const QString script = s.user->path(u"reporter.sh"_qs);
            QFile file(script);
            file.open(QIODevice::WriteOnly);
            file.write(u"#!/bin/sh\n{ echo \"$#\"; for a in \"$@\"; do echo \"$a\"; done; } >> '%1'\n"_qs
                           .arg(s.recorded)
                           .toUtf8());
            file.close();
            QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            s.user->setVariable(u"VEXARO_FAULTPOST"_qs, script);
        }
        return s;
    }
    // Faultpost's settings for the user: a restart method and short countdowns.
    void reporterSettings(const VexaroUser& user, int restartMethod) {
        qputenv("VEXARO_USER_REGISTRY_DIR", user.path(u"registry/user"_qs).toLocal8Bit());
        {
            auto misc = platform::RegKey::open(platform::RootKey::CurrentUser,
                                               "Software\\Corvane\\Faultpost\\Miscellaneous",
                                               platform::RegKey::Access::Create);
            misc->writeInteger("Restart Method", restartMethod);
            misc->writeString("Name", "Ann Example");
            auto adv = platform::RegKey::open(platform::RootKey::CurrentUser,
                                              "Software\\Corvane\\Faultpost\\AdvOptions",
                                              platform::RegKey::Access::Create);
            adv->writeInteger("First Wait Delay", 300);
            adv->writeInteger("Restart Delay", 5);
            adv->writeInteger("Close Delay", 5);
        }
        qunsetenv("VEXARO_USER_REGISTRY_DIR");
    }
    // Faultpost's settings for a user of the desktop tests: the methods, a name, and which questions
    // it asks before a send.
    void reporterMethods(const VexaroUser& user, int reportMethod, int restartMethod, const std::string& name,
                         const std::string& address) {
        qputenv("VEXARO_USER_REGISTRY_DIR", user.path(u"registry/user"_qs).toLocal8Bit());
        {
            const std::string base = "Software\\Corvane\\Faultpost\\";
            auto misc = platform::RegKey::open(platform::RootKey::CurrentUser, base + "Miscellaneous",
                                               platform::RegKey::Access::Create);
            misc->writeInteger("Report Method", reportMethod);
            misc->writeInteger("Restart Method", restartMethod);
            misc->writeString("Name", name);
            auto mail = platform::RegKey::open(platform::RootKey::CurrentUser, base + "Email",
                                               platform::RegKey::Access::Create);
            mail->writeString("EMail Address", address);
            auto dialogs = platform::RegKey::open(platform::RootKey::CurrentUser, base + "Dialogs",
                                                  platform::RegKey::Access::Create);
            dialogs->writeInteger("Warn What Happened", 0);
        }
        qunsetenv("VEXARO_USER_REGISTRY_DIR");
    }
    // Vexaro started and failing by its test fault: faultpost's report window, active.
    std::optional<ClientWindow> reportWindowOfACrash(Setup& s) {
        s.user->setVariable(u"VEXARO_TEST_FAULT"_qs, u"segv@300"_qs);
        s.user->setVariable(u"VEXARO_HELP_DIR"_qs, QStringLiteral(VX_HELP_DIR));
        VexaroProcess vexaro(*s.user, {u"/F"_qs + s.macros}, s.program);
        if (!vexaro.waitForExit(20000) || !vexaro.crashed()) {
            qWarning("vexaro did not fail: %s", qPrintable(vexaro.output()));
            return std::nullopt;
        }
        std::optional<ClientWindow> reporter;
        if (!waitFor([&] { return (reporter = windowOf(u"Fatal Error: Vexaro"_qs)).has_value(); }, 15000)) {
            qWarning("no report window: %s", qPrintable(probe->describeWindows()));
            return std::nullopt;
        }
        strays << reporter->pid;
        if (!probe->activate(reporter->id))
            return std::nullopt;
        return reporter;
    }
    // The window of the process with that title, once it is the active window and on top of every
    // other, without the test's help.
    std::optional<ClientWindow> inFront(const QString& title, qint64 pid) {
        const auto window = probe->waitForWindow(title, pid, std::nullopt, 15000);
        if (!window) {
            qWarning("no window \"%s\": %s", qPrintable(title), qPrintable(probe->describeWindows()));
            return std::nullopt;
        }
        if (!waitFor([&] { return probe->activeWindow() == window->id && probe->topWindow() == window->id; },
                     5000)) {
            qWarning("\"%s\" is not in front: active %lx, top %lx, it %lx", qPrintable(title),
                     probe->activeWindow(), probe->topWindow(), window->id);
            return std::nullopt;
        }
        return window;
    }

    // A crash's report window, its Preferences, and the help from Preferences in front of them.
    struct HelpOnPreferences {
        std::optional<ClientWindow> reporter, preferences, help;
    };
    void openHelpOnPreferences(Setup& s, HelpOnPreferences& w) {
        reporterMethods(*s.user, 0, 0, "Ann Example", "ann@example.org");
        w.reporter = reportWindowOfACrash(s);
        QVERIFY(w.reporter);
        probe->press({XK_Alt_L, XK_p});
        w.preferences = inFront(u"Preferences"_qs, w.reporter->pid);
        QVERIFY(w.preferences);
        probe->press({XK_Alt_L, XK_h});
        w.help = inFront(u"Faultpost Help"_qs, w.reporter->pid);
        QVERIFY(w.help);
    }

    // Milliseconds from the window's going to the process's end (the deadline when it did not end).
    qint64 endAfterWindow(const ClientWindow& window, int deadlineMs) {
        if (!waitFor([&] { return !probe->exists(window.id) || !windowOf(window.title).has_value(); }, 15000))
            return -1;
        QElapsedTimer clock;
        clock.start();
        waitFor([&] { return ended(window.pid); }, deadlineMs, 2);
        return clock.elapsed();
    }

    std::optional<ClientWindow> windowOf(const QString& title, const QList<qint64>& notPids = {}) const {
        for (const ClientWindow& w : probe->clientWindows())
            if (w.title.startsWith(title) && !notPids.contains(w.pid))
                return w;
        return std::nullopt;
    }

private slots:
    void initTestCase() {
        desktop = std::make_unique<VexaroDesktop>();
        QVERIFY2(desktop->ok(), qPrintable(desktop->error()));
        probe = &desktop->probe();
    }
    void cleanup() {
        for (const qint64 pid : strays)
            ::kill(static_cast<pid_t>(pid), SIGKILL);
        strays.clear();
    }
    void cleanupTestCase() { desktop.reset(); }

    void faultsHandTheReportOver_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("signal"); // 0: ended with the exception status
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("function");
        QTest::addRow("fatal signal") << "segv" << int(SIGSEGV) << "SIGSEGV"
                                      << "vx::testfault::writeThroughNull()";
        QTest::addRow("exception in an event") << "throw" << 0 << "std::runtime_error"
                                               << "vx::testfault::throwRuntimeError()";
        QTest::addRow("terminate") << "terminate" << int(SIGABRT) << "std::runtime_error"
                                   << "vx::testfault::throwRuntimeError()";
    }
    void faultsHandTheReportOver() {
        QFETCH(QString, fault);
        QFETCH(int, signal);
        QFETCH(QString, kind);
        QFETCH(QString, function);
        Setup s = setUp(true);
        s.user->setVariable(u"VEXARO_TEST_FAULT"_qs, fault + u"@300"_qs);
        {
            VexaroProcess vexaro(*s.user, {u"/F"_qs + s.macros, u"/HIDE"_qs}, s.program);
            QVERIFY2(vexaro.waitForExit(20000), qPrintable(vexaro.output()));
            if (signal) {
                QVERIFY(vexaro.crashed());
            } else {
                QCOMPARE(vexaro.exitCode(), 70);
            }
        }
        // The reporter, once, with the title, the registry key and the report.
        QVERIFY(waitFor([&] { return QFile::exists(s.recorded); }, 10000));
        QTest::qWait(300);
        QCOMPARE(lines(s.recorded, u"\n"_qs).join(u'|'),
                 (QStringList{u"3"_qs, u"Vexaro"_qs, u"Software\\Corvane\\Vexaro"_qs, s.report}).join(u'|'));
        const QStringList report = lines(s.report);
        QVERIFY2(report.size() > 15, qPrintable(report.join(u'\n')));
        QCOMPARE(report[0], s.program);
        QCOMPARE(report[1], u"/F"_qs + s.macros + u" /HIDE "_qs);
        QCOMPARE(report[10], kind);
        QVERIFY2(report[14].contains(function) && report[14].contains(u"test_fault.cpp:"_qs),
                 qPrintable(report.mid(14).join(u'\n')));
        QVERIFY((QFile::permissions(s.report) & (QFile::ReadOther | QFile::ReadGroup)) == 0);

        // The single-instance lock went with the program: a new start is not refused.
        s.user->setVariable(u"VEXARO_TEST_FAULT"_qs, QString());
        VexaroProcess again(*s.user, {u"/F"_qs + s.macros, u"/HIDE"_qs}, s.program);
        QVERIFY2(again.waitUntilReady(), qPrintable(again.output()));
    }

    // A crash while a macro holds Shift: the helper lets the key up before faultpost starts, so the
    // keyboard is right while the report is on screen (and before any new start repairs it).
    void aCrashWhileShiftIsHeldLeavesNoKeyDown() {
        Setup s = setUp(true);
        writeMacroFile(s.macros, {{"Held", "Ctrl+Alt+Shift+H", "<SHFD>abc<DELAY:20.00>def<SHFU>"}});
        VexaroProcess vexaro(*s.user, {u"/F"_qs + s.macros, u"/HIDE"_qs}, s.program);
        QVERIFY2(vexaro.waitUntilReady(), qPrintable(vexaro.output()));
        const auto target = desktop->activeTarget(u"Letter"_qs);
        QVERIFY(target);
        desktop->pressCtrlAltShift(XK_h);
        QVERIFY(waitFor([&] { return target->text() == u"ABC"_qs; }, 5000));
        QVERIFY(waitFor([&] { return anyKeyDown(probe->display()); }, 5000));
        ::kill(static_cast<pid_t>(vexaro.pid()), SIGSEGV);
        QVERIFY(vexaro.waitForExit(10000) && vexaro.crashed());
        // The reporter starts after the repair.
        QVERIFY(waitFor([&] { return QFile::exists(s.recorded); }, 10000));
        QVERIFY(!anyKeyDown(probe->display()));
        probe->press({XK_a});
        probe->press({XK_1});
        QCOMPARE(target->waitForText(u"ABCa1"_qs), u"ABCa1"_qs);
    }

    // Crashes in a series, each while the macro types characters the keymap lacks through lent keycodes,
    // with Shift held, at instants spread over the typing, and a new start right after each: every
    // keycode lent comes back and no key stays down, from the crash helper or the next start, whichever
    // comes first; after the last crash's repair the keymap is as at the beginning and the journal
    // records nothing.
    void crashesWhileLendingLeaveNoKeycodeBound() {
        bool ok = false;
        const int asked = qEnvironmentVariableIntValue("VX_CRASH_SERIES", &ok);
        const int crashes = ok && asked > 0 ? asked : 12;
        Setup s = setUp(true);
        writeMacroFile(
            s.macros, {{"Lent", "Ctrl+Alt+Shift+L", "<SHFD>v" + offKeymapText(288) + "<DELAY:20.00><SHFU>"}});
        Display* display = probe->display();
        const int emptyAtStart = emptyKeycodeCount(display);
        const auto target = desktop->activeTarget(u"Crash Target"_qs);
        QVERIFY(target);
        const auto reports = [&] {
            return lines(s.recorded, u"\n"_qs).count(u"3"_qs);
        };
        int done = 0, lentAtDeath = 0, midText = 0; // crashes

        QString failure;
        QElapsedTimer timer;
        timer.start();
        while (done < crashes && failure.isEmpty()) {
            const int crash = done + 1;
            VexaroProcess vexaro(*s.user, {u"/F"_qs + s.macros, u"/HIDE"_qs}, s.program);
            QVERIFY2(vexaro.waitUntilReady(), qPrintable(vexaro.output()));
            // What the crash before left is given back by its helper or by this start.
            if (!waitFor([&] { return emptyKeycodeCount(display) == emptyAtStart && !anyKeyDown(display); },
                         10000)) {
                failure = u"after crash %1: %2 keycodes bound, %3"_qs.arg(done)
                              .arg(emptyAtStart - emptyKeycodeCount(display))
                              .arg(anyKeyDown(display) ? u"a key down"_qs : u"no key down"_qs);
                break;
            }
            QVERIFY(target->activate());
            const int before = static_cast<int>(target->text().size());
            // The hook may take its grabs a moment after the program says it is up (on a loaded machine).
            QVERIFY(waitFor(
                [&] { return !combinationFree(display, XK_l, ControlMask | Mod1Mask | ShiftMask); }, 10000));
            desktop->pressCtrlAltShift(XK_l);
            const int arrived = 5 + (crash * 7) % 56; // 5 to 60 characters
            QVERIFY2(waitFor([&] { return target->text().size() >= before + arrived; }, 20000),
                     qPrintable(u"crash %1: %2 characters arrived"_qs.arg(crash).arg(target->text().size() -
                                                                                     before)));
            if (emptyKeycodeCount(display) < emptyAtStart)
                ++lentAtDeath;
            if (target->text().size() < before + 289)
                ++midText;
            ::kill(static_cast<pid_t>(vexaro.pid()), SIGSEGV);
            QVERIFY(vexaro.waitForExit(10000) && vexaro.crashed());
            ++done;
        }
        // The last crash's helper has repaired the keyboard once it has started the reporter.
        // The last crash's helper has repaired the keyboard once it has started the reporter (each helper
        // names the program's functions first, which takes a while when many run at once).
        QVERIFY2(waitFor([&] { return reports() == done; }, 120000),
                 qPrintable(u"%1 of %2 crash helpers started the reporter"_qs.arg(reports()).arg(done)));
        const int bound = emptyAtStart - emptyKeycodeCount(display);
        const bool keyDown = anyKeyDown(display);
        qInfo(
            "%d crashes in %lld s, %d with keycodes lent at the crash, %d before the whole text had arrived: "
            "%d keycodes bound and %s key down after the last repair",
            done, timer.elapsed() / 1000, lentAtDeath, midText, bound, keyDown ? "a" : "no");
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QCOMPARE(bound, 0);
        QVERIFY(!keyDown);
        QVERIFY(lentAtDeath > 0);
        const auto journal = readKeyboardJournal(s.user->path(u"runtime"_qs));
        QVERIFY(journal);
        QVERIFY(journalRecordsNothing(*journal));
    }

    // Faultpost shows the report and, with "Restart automatically" and short delays, starts vexaro again
    // with its parameters and closes after its close countdown.
    void faultpostRestartsTheProgram() {
        Setup s = setUp(false);
        reporterSettings(*s.user, 2);
        VexaroProcess vexaro(*s.user, {u"/F"_qs + s.macros}, s.program);
        QVERIFY2(vexaro.waitUntilReady(), qPrintable(vexaro.output()));
        const qint64 crashedPid = vexaro.pid();
        ::kill(static_cast<pid_t>(crashedPid), SIGSEGV);
        QVERIFY(vexaro.waitForExit(10000) && vexaro.crashed());
        std::optional<ClientWindow> reporter;
        QVERIFY2(waitFor([&] { return (reporter = windowOf(u"Fatal Error: Vexaro"_qs)).has_value(); }, 15000),
                 qPrintable(probe->describeWindows()));
        strays << reporter->pid;
        // The new vexaro, started by faultpost, comes up with the old parameters.
        std::optional<ClientWindow> restarted;
        QVERIFY2(
            waitFor([&] { return (restarted = windowOf(u"Vexaro"_qs, {crashedPid})).has_value(); }, 15000),
            qPrintable(probe->describeWindows()));
        strays << restarted->pid;
        QCOMPARE(QFile::symLinkTarget(u"/proc/%1/exe"_qs.arg(restarted->pid)), s.program);
        QVERIFY(waitFor([&] { return !windowOf(u"Fatal Error: Vexaro"_qs).has_value(); }, 15000));
        QVERIFY(waitFor([&] { return ::kill(static_cast<pid_t>(reporter->pid), 0) != 0; }, 5000));
        // A copy of the report was not asked for; the report itself stays.
        QVERIFY(QFile::exists(s.report));
    }

    // Programs installed in a folder of any script, run on a macro file in one: faultpost starts the
    // program again with the very bytes of its path and its arguments, and the new run works on the same
    // macro file (its hot key types).
    void restartsOnItsFileFromFoldersOfAnyScript_data() {
        QTest::addColumn<QString>("installName");
        QTest::addColumn<QString>("macroFolder");
        QTest::addRow("macro file under zoë") << u"install"_qs << u"zoë"_qs;
        QTest::addRow("programs in Программы Ω") << u"Программы Ω"_qs << QString();
        QTest::addRow("both") << u"Программы Ω"_qs << u"zoë"_qs;
    }
    void restartsOnItsFileFromFoldersOfAnyScript() {
        QFETCH(QString, installName);
        QFETCH(QString, macroFolder);
        Setup s = setUp(false, installName, macroFolder);
        reporterSettings(*s.user, 2);
        QByteArray arguments;
        qint64 crashedPid = 0;
        {
            VexaroProcess vexaro(*s.user, {u"/F"_qs + s.macros, u"/HIDE"_qs}, s.program);
            QVERIFY2(vexaro.waitUntilReady(), qPrintable(vexaro.output()));
            crashedPid = vexaro.pid();
            arguments = commandLine(crashedPid);
            ::kill(static_cast<pid_t>(crashedPid), SIGSEGV);
            QVERIFY(vexaro.waitForExit(10000) && vexaro.crashed());
        }
        // Faultpost restarts it on its short countdown (its window may come and go unseen on a busy
        // machine) and closes.
        QList<qint64> restarted;
        QVERIFY2(waitFor([&] { return !(restarted = runsOf(s.program, crashedPid)).isEmpty(); }, 20000),
                 "the program was not started again");
        strays << restarted << runsOf(s.folder + u"/faultpost"_qs, 0);
        QCOMPARE(restarted.size(), 1);
        QCOMPARE(commandLine(restarted[0]), arguments);
        // The new run took the same macro file: its hot key types its text.
        Display* display = probe->display();
        QVERIFY(waitFor([&] { return !combinationFree(display, XK_s, ControlMask | Mod1Mask | ShiftMask); },
                        20000));
        const auto target = desktop->activeTarget(u"Restarted"_qs);
        QVERIFY(target);
        desktop->pressCtrlAltShift(XK_s);
        // The new run holds its hot keys before its window's first turn of events, which plays the macro:
        // on a busy machine that turn may come seconds later.
        QCOMPARE(target->waitForText(u"Ann"_qs, 15000), u"Ann"_qs);
        QVERIFY(!anyKeyDown(display));
    }

    // Two users' vexaro from one folder fail at the same moment: each report is kept whole in a file of
    // its own, and each report window shows its own without a message.
    void twoCrashesAtOnceKeepTheirReports() {
        Setup s = setUp(false);
        reporterMethods(*s.user, 0, 0, "Ann Example", "ann@example.org");
        std::unique_ptr<VexaroUser> other = desktop->newUser();
        other->setVariable(u"VEXARO_COMMON_FILES"_qs, other->path(u"common"_qs));
        reporterMethods(*other, 0, 0, "Bob Example", "bob@example.org");
        const QString otherMacros = other->path(u"other.vxm"_qs);
        writeMacroFile(otherMacros, {{"Other", "Ctrl+Alt+Shift+O", "Bob"}});
        s.user->setVariable(u"VEXARO_TEST_FAULT"_qs, u"segv@500"_qs);
        other->setVariable(u"VEXARO_TEST_FAULT"_qs, u"segv@500"_qs);
        const QStringList firstArguments{u"/F"_qs + s.macros, u"/HIDE"_qs};
        const QStringList otherArguments{u"/F"_qs + otherMacros, u"/HIDE"_qs};
        {
            VexaroProcess first(*s.user, firstArguments, s.program);
            VexaroProcess second(*other, otherArguments, s.program);
            QVERIFY2(first.waitForExit(20000) && first.crashed(), qPrintable(first.output()));
            QVERIFY2(second.waitForExit(20000) && second.crashed(), qPrintable(second.output()));
        }
        QList<ClientWindow> windows;
        QVERIFY2(waitFor(
                     [&] {
                         windows.clear();
                         for (const ClientWindow& w : probe->clientWindows())
                             if (w.title == u"Fatal Error: Vexaro"_qs)
                                 windows << w;
                         return windows.size() == 2;
                     },
                     20000),
                 qPrintable(probe->describeWindows()));
        QStringList reports, parameters;
        for (const ClientWindow& w : windows) {
            strays << w.pid;
            const QList<QByteArray> argv = commandLine(w.pid).split('\0');
            QVERIFY(argv.size() > 3);
            reports << QFile::decodeName(argv[3]);
            // The window holds its report's name while it shows it.
            QCOMPARE(QFile::symLinkTarget(u"/proc/%1/fd/4"_qs.arg(w.pid)), reports.last());
            const QStringList report = lines(reports.last());
            QVERIFY2(report.size() > 15, qPrintable(report.join(u'\n')));
            parameters << report[1];
            QVERIFY2(report[14].contains(u"vx::testfault::writeThroughNull()"_qs),
                     qPrintable(report.mid(14).join(u'\n')));
        }
        QVERIFY2(reports[0] != reports[1], qPrintable(reports.join(u", "_qs)));
        QStringList expected{firstArguments.join(u' ') + u' ', otherArguments.join(u' ') + u' '};
        expected.sort();
        parameters.sort();
        QCOMPARE(parameters, expected);
        // Neither window says that something is wrong with its report.
        for (const ClientWindow& w : windows)
            QVERIFY2(!probe->waitForWindow(u"Error"_qs, w.pid, true, 500),
                     qPrintable(probe->describeWindows()));
    }

    // Options > Configure Bug Reporter... opens faultpost's information window, which asks to be set up.
    void theOptionsMenuOpensTheInformationWindow() {
        Setup s = setUp(false);
        VexaroProcess vexaro(*s.user, {u"/F"_qs + s.macros}, s.program);
        QVERIFY2(vexaro.waitUntilReady(), qPrintable(vexaro.output()));
        std::optional<ClientWindow> main;
        QVERIFY(waitFor([&] { return (main = vexaro.mainWindow()).has_value(); }, 10000));
        QVERIFY(probe->activate(main->id));
        probe->press({XK_Alt_L, XK_o});
        QVERIFY(waitFor([&] { return probe->openMenu(vexaro.pid()) != 0; }, 5000));
        probe->press({XK_b});
        std::optional<ClientWindow> question;
        QVERIFY2(waitFor(
                     [&] {
                         question = windowOf(u"Faultpost Warning: Configuration Needed"_qs, {vexaro.pid()});
                         return question.has_value();
                     },
                     15000),
                 qPrintable(probe->describeWindows()));
        strays << question->pid;
        QVERIFY(windowOf(u"Faultpost"_qs, {vexaro.pid()}).has_value());
        QVERIFY(vexaro.running());
    }

    // Save the report to a file: the question about the missing contact data and the save dialog open
    // above the stay-on-top report window with the focus; once the file is saved and the window has
    // gone, faultpost ends at once (nothing of it is on the clipboard).
    void theSaveDialogOpensInFront() {
        Setup s = setUp(false);
        reporterMethods(*s.user, 3, 1, {}, {});
        const auto reporter = reportWindowOfACrash(s);
        QVERIFY(reporter);
        QVERIFY(probe->hasState(reporter->id, "_NET_WM_STATE_ABOVE"));
        // It asks the window manager for a title bar without minimise and maximise buttons, and has them
        // in force: flags, functions, decorations of the Motif hints.
        const std::vector<unsigned long> motif = probe->hints(reporter->id, "_MOTIF_WM_HINTS");
        QVERIFY2(motif.size() >= 3, qPrintable(QString::number(motif.size())));
        constexpr unsigned long kFunctions = 1, kDecorations = 2, kFuncMinimize = 8, kFuncMaximize = 16,
                                kDecorTitle = 8, kDecorMinimize = 32, kDecorMaximize = 64;
        QCOMPARE(motif[0] & (kFunctions | kDecorations), kFunctions | kDecorations);
        QCOMPARE(motif[1] & (kFuncMinimize | kFuncMaximize), 0ul);
        QCOMPARE(motif[2] & (kDecorTitle | kDecorMinimize | kDecorMaximize), kDecorTitle);
        const QStringList actions = probe->atomNames(reporter->id, "_NET_WM_ALLOWED_ACTIONS");
        QVERIFY2(!actions.filter(u"MAXIMIZE"_qs).size(), qPrintable(actions.join(u", "_qs)));
        probe->press({XK_Alt_L, XK_s});
        QVERIFY(inFront(u"Warning: Missing Contact information"_qs, reporter->pid));
        probe->press({XK_Alt_L, XK_y});
        QVERIFY(inFront(u"Save Report"_qs, reporter->pid));
        const QString saved = s.user->path(u"saved-report"_qs);
        probe->press({XK_Control_L, XK_a});
        QProcess type;
        type.start(u"xdotool"_qs, {u"type"_qs, u"--delay"_qs, u"10"_qs, saved});
        QVERIFY(type.waitForFinished(20000));
        probe->press({XK_Return});
        QVERIFY(waitFor([&] { return QFile::exists(saved + u".txt"_qs); }, 10000));
        const QStringList written = lines(saved + u".txt"_qs);
        QVERIFY2(written.size() > 10 && written[0].startsWith(u"Report: #"_qs),
                 qPrintable(written.join(u'\n')));
        // The program is started again (restart after sending); faultpost is gone at once.
        const qint64 ms = endAfterWindow(*reporter, 5000);
        QVERIFY2(ms >= 0 && ms < 1000, qPrintable(u"ended %1 ms after its window"_qs.arg(ms)));
        std::optional<ClientWindow> restarted;
        QVERIFY(waitFor([&] { return (restarted = windowOf(u"Vexaro"_qs)).has_value(); }, 15000));
        strays << restarted->pid;
    }

    // Help from the modal Preferences opens on top of it with the focus and can be used (a window
    // that Preferences blocked would refuse to close); closing Preferences and the report window ends
    // faultpost at once.
    void helpFromPreferencesIsUsable() {
        Setup s = setUp(false);
        HelpOnPreferences w;
        openHelpOnPreferences(s, w);
        if (QTest::currentTestFailed())
            return;
        const auto& [reporter, preferences, help] = w;
        probe->close(help->id);
        QVERIFY2(waitFor([&] { return !probe->findWindow(u"Faultpost Help"_qs, reporter->pid); }, 5000),
                 "the help window did not close while Preferences was open");
        QVERIFY(probe->activate(preferences->id));
        probe->press({XK_Escape});
        QVERIFY(waitFor([&] { return !probe->findWindow(u"Preferences"_qs, reporter->pid); }, 5000));
        QVERIFY(probe->activate(reporter->id));
        probe->press({XK_Escape}); // in the comments: Close
        const qint64 ms = endAfterWindow(*reporter, 5000);
        QVERIFY2(ms >= 0 && ms < 1000, qPrintable(u"ended %1 ms after its window"_qs.arg(ms)));
    }

    // Help from Preferences left open when Preferences closes stays above the stay-on-top report window,
    // also once the report window has been activated, and Escape closes it.
    void helpLeftOpenStaysAboveTheReport() {
        Setup s = setUp(false);
        HelpOnPreferences w;
        openHelpOnPreferences(s, w);
        if (QTest::currentTestFailed())
            return;
        const auto& [reporter, preferences, help] = w;
        QVERIFY(probe->activate(preferences->id));
        probe->press({XK_Escape});
        QVERIFY(waitFor([&] { return !probe->findWindow(u"Preferences"_qs, reporter->pid); }, 5000));
        QVERIFY(probe->activate(reporter->id));
        QVERIFY2(waitFor([&] { return probe->topWindow() == help->id; }, 5000),
                 qPrintable(u"top 0x%1, help 0x%2: "_qs.arg(probe->topWindow(), 0, 16).arg(help->id, 0, 16) +
                            probe->describeWindows()));
        QVERIFY(probe->activate(help->id));
        probe->press({XK_Escape});
        QVERIFY2(waitFor([&] { return !probe->findWindow(u"Faultpost Help"_qs, reporter->pid); }, 5000),
                 "Escape did not close the help window");
        QVERIFY(probe->activate(reporter->id));
        probe->press({XK_Escape}); // in the comments: Close
        QVERIFY(endAfterWindow(*reporter, 5000) >= 0);
    }

    // The web-page method: the report goes on the clipboard, characters of any script as they are;
    // after OK, with faultpost's window gone and no clipboard manager on the desktop, another program
    // still reads the whole report, and again later, until another program copies something or the
    // time (a short one here) runs out; then faultpost ends.
    // The web-page method on a desktop whose clipboard manager keeps what is copied but never answers the
    // request to save the clipboard as a program ends (xfce4-clipman): faultpost ends at once after its
    // window, not after the 5 seconds Qt waits for the answer.
    void aClipboardManagerThatDoesNotAnswerKeepsNobodyWaiting() {
        QProcess manager;
        manager.start(QStringLiteral(VX_MUTE_CLIPBOARD_MANAGER), {});
        QVERIFY(manager.waitForReadyRead(10000) && manager.readAll().startsWith("ready"));
        const auto stopManager = qScopeGuard([&manager] {
            manager.terminate();
            manager.waitForFinished(5000);
        });
        Setup s = setUp(false);
        reporterMethods(*s.user, 2, 0, "Ann Example", "ann@example.org");
        const auto reporter = reportWindowOfACrash(s);
        QVERIFY(reporter);
        probe->press({XK_Alt_L, XK_r});
        QVERIFY(inFront(u"Sending report using bugreport web page"_qs, reporter->pid));
        probe->press({XK_Return});
        const qint64 ms = endAfterWindow(*reporter, 10000);
        QVERIFY2(ms >= 0 && ms < 2000, qPrintable(u"ended %1 ms after its window"_qs.arg(ms)));
    }

    void theReportStaysOnTheClipboard_data() {
        QTest::addColumn<bool>("copyElsewhere");
        QTest::addRow("until the time runs out") << false;
        QTest::addRow("until another program copies") << true;
    }
    void theReportStaysOnTheClipboard() {
        QFETCH(bool, copyElsewhere);
        Setup s = setUp(false);
        reporterMethods(*s.user, 2, 0, "Zoë Ωmega ✓", "zoe@example.org");
        const int keepSeconds = 8;
        s.user->setVariable(u"FAULTPOST_CLIPBOARD_SECONDS"_qs, QString::number(keepSeconds));
        const auto reporter = reportWindowOfACrash(s);
        QVERIFY(reporter);
        probe->press({XK_Alt_L, XK_r});
        const auto instructions = inFront(u"Sending report using bugreport web page"_qs, reporter->pid);
        QVERIFY(instructions);
        probe->press({XK_Return});
        QVERIFY(waitFor([&] { return !windowOf(u"Fatal Error: Vexaro"_qs).has_value(); }, 10000));
        QElapsedTimer sinceClosed;
        sinceClosed.start();
        // The saved copy holds the report as it was sent.
        QFile copy(s.folder + u"/ErrorRpt.txt"_qs);
        QVERIFY(copy.open(QIODevice::ReadOnly));
        const QString report = QString::fromUtf8(copy.readAll());
        QVERIFY2(report.contains(u"Reported by: Zoë Ωmega ✓  zoe@example.org"_qs), qPrintable(report));
        QCOMPARE(clipboardText(), report);
        QVERIFY(!ended(reporter->pid));
        QTest::qWait(keepSeconds * 1000 / 2); // the user fills in the bug page meanwhile
        QCOMPARE(clipboardText(), report);
        if (copyElsewhere) {
            const QString other = s.user->path(u"other.txt"_qs);
            QFile file(other);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("something else");
            file.close();
            // xclip serves what it copied from a process of its own, in the background.
            QVERIFY(QProcess::execute(u"xclip"_qs, {u"-i"_qs, u"-selection"_qs, u"clipboard"_qs, other}) ==
                    0);
            QVERIFY(waitFor([&] { return clipboardText() == u"something else"_qs; }, 5000));
            QElapsedTimer clock;
            clock.start();
            QVERIFY(waitFor([&] { return ended(reporter->pid); }, 5000, 2));
            QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
        } else {
            QVERIFY(waitFor([&] { return ended(reporter->pid); }, keepSeconds * 1000 + 5000, 10));
            QVERIFY2(sinceClosed.elapsed() >= keepSeconds * 1000 - 500,
                     qPrintable(QString::number(sinceClosed.elapsed())));
            QCOMPARE(clipboardText(), QString());
        }
    }
};

QTEST_GUILESS_MAIN(TestCrashHandoff)
#include "tst_crash_handoff.moc"
