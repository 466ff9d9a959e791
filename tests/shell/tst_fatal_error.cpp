// The crash hand-off: the report file's lines, the report folder, and whole crashes in a child process
// (a fatal signal, an exception handed over, std::terminate) that write the report with the failing
// function named and start the reporter once with its three arguments.

#include "platform/sim/sim_desktop.h"
#include "shell/fatal_error.h"
#include "shell/fault_report.h"
#include "shell/stack_symbolizer.h"
#include "tests/support/unprivileged.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <execinfo.h>
#include <stdexcept>

using namespace vx;

#if defined(__SANITIZE_ADDRESS__)
// The crashes below are the program's own to handle: the sanitizer must leave fatal signals to it.
extern "C" const char* __asan_default_options() {
    return "handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_abort=0:allow_user_segv_handler=1";
}
#endif

namespace {

QStringList readReport(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(u"\r\n"_qs);
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// A write to the first page, never mapped (not null itself, which the undefined-behaviour checks would
// catch first).
[[gnu::noinline]] void crashWithWildWrite() {
    volatile int* volatile nowhere = reinterpret_cast<volatile int*>(16);
    *nowhere = 7;
}

[[gnu::noinline]] void throwOutOfRange() {
    throw std::out_of_range("index 12\nof 3");
}

[[gnu::noinline]] void throwThroughNoexcept() noexcept {
    throwOutOfRange();
}

struct OwnError {
    int code = 0;
};

// The three roads to the hand-off: a fatal signal, an exception handed over, std::terminate.
void failBy(int road) {
    if (road == 0) {
        crashWithWildWrite();
    } else if (road == 1) {
        try {
            throwOutOfRange();
        } catch (...) {
            ReportFatalError(std::current_exception(), "Vexaro", " ");
        }
    } else {
        throwThroughNoexcept();
    }
}

// Made before, and so gone after, every other object of static storage: what it does at exit happens
// once the exit handlers have freed what the others held (a program that fails while it ends).
struct LastToGo {
    int road = -1;
    ~LastToGo() {
        if (road >= 0)
            failBy(road);
    }
};
__attribute__((init_priority(101))) LastToGo gLastToGo;

} // namespace

class TestFatalError : public QObject {
    Q_OBJECT

    QTemporaryDir temp;

    // Runs `crash` in a child that prepared the hand-off; returns its wait status.
    int crashInChild(const std::function<void()>& crash, const QStringList& parameters = {}) {
        const pid_t pid = startCrashInChild(crash, parameters);
        int status = 0;
        waitpid(pid, &status, 0);
        return status;
    }
    pid_t startCrashInChild(const std::function<void()>& crash, const QStringList& parameters) {
        const pid_t pid = fork();
        if (pid == 0) {
            FatalErrorSetup setup;
            for (const QString& p : parameters)
                setup.parameters.push_back(p.toStdString());
            setup.reportFolder = temp.path().toStdString();
            setup.helperPath = VX_CRASH_HELPER;
            InitFatalError(setup);
            crash();
            _exit(0);
        }
        return pid;
    }
    QString reportPath() const { return temp.filePath(u"Error - tst_fatal_error.txt"_qs); }
    QString recorded() const { return temp.filePath(u"reporter.txt"_qs); }
    // While this file exists the stand-in reporter stays, as faultpost stays while its window is open.
    QString holdOpen() const { return temp.filePath(u"hold-open"_qs); }
    // The reporter's arguments, once it has been started `times` times (each run's closed by "END").
    QStringList reporterArguments(int times = 1) {
        QStringList lines;
        bool done = QTest::qWaitFor(
            [&] {
                QFile file(recorded());
                if (!file.open(QIODevice::ReadOnly))
                    return false;
                lines = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
                return lines.count(u"END"_qs) == times;
            },
            20000);
        return done ? lines : QStringList{};
    }

private slots:
    void initTestCase() {
        QVERIFY(temp.isValid());
        // A stand-in reporter that writes down its arguments, one a line.
        const QString script = temp.filePath(u"reporter.sh"_qs);
        QFile file(script);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("#!/bin/sh\n"
                                  "{ for a in \"$@\"; do echo \"$a\"; done; echo END; } > '%1.'$$\n"
                                  "cat '%1.'$$ >> '%1'\n"
                                  "rm -f '%1.'$$\n"
                                  "n=0\n"
                                  "while [ -e '%2' ] && [ $n -lt 400 ]; do sleep 0.05; n=$((n + 1)); done\n")
                       .arg(recorded(), holdOpen())
                       .toUtf8());
        file.close();
        QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("VEXARO_FAULTPOST", script.toUtf8());
    }
    void init() {
        QFile::remove(recorded());
        QFile::remove(reportPath());
        QFile::remove(temp.filePath(u"Error - tst_fatal_error (2).txt"_qs));
    }

    void reportLines_data() {
        QTest::addColumn<QStringList>("parameters");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("parameterLine");
        QTest::addColumn<QString>("messageLine");
        QTest::addRow("no parameters") << QStringList{} << "boom"
                                       << ""
                                       << "boom";
        QTest::addRow("two parameters") << QStringList{u"/HIDE"_qs, u"/N"_qs} << ""
                                        << "/HIDE /N "
                                        << "";
        QTest::addRow("line breaks") << QStringList{u"/Fa\nb.vxm"_qs} << "one\r\ntwo\nthree"
                                     << "/Fa b.vxm "
                                     << "one  two three";
    }
    void reportLines() {
        QFETCH(QStringList, parameters);
        QFETCH(QString, message);
        QFETCH(QString, parameterLine);
        QFETCH(QString, messageLine);
        fault::ReportHead head;
        head.programPath = "/opt/vexaro/vexaro";
        for (const QString& p : parameters)
            head.parameters.push_back(p.toStdString());
        head.versionLine = "3.5.0.1 [Pre-release version]";
        head.systemLine = "Linux 6.1.0 #1 SMP x86_64";
        head.systemName = "Debian GNU/Linux 12 (bookworm)";
        head.totalMemoryKb = "523744";
        head.availableAtStartKb = "300100";
        head.utcOffset = 3600;
        void* frames[3];
        const int count = backtrace(frames, 3);
        const std::string text = message.toStdString();
        fault::FaultFacts facts;
        facts.kind = "SIGSEGV";
        facts.message = text.c_str();
        facts.address = 0x1234;
        facts.frames = std::span<void* const>(frames, static_cast<std::size_t>(count));
        facts.when = 86400 * 365; // 1971-01-01 00:00 UTC
        const QString path = temp.filePath(u"report.txt"_qs);
        QVERIFY(fault::writeReport(path.toLocal8Bit().constData(), fault::prepareHead(head), facts));

        const QStringList lines = readReport(path);
        QCOMPARE(lines.size(), 14 + count);
        QCOMPARE(lines[0], u"/opt/vexaro/vexaro"_qs);
        QCOMPARE(lines[1], parameterLine);
        QCOMPARE(lines[2], u"1971-01-01 01:00:00"_qs);
        QCOMPARE(lines[3], u"3.5.0.1 [Pre-release version]"_qs);
        QCOMPARE(lines[5], u"Debian GNU/Linux 12 (bookworm)"_qs);
        QCOMPARE(lines[6], u"523744"_qs);
        QVERIFY(lines[8].toULongLong() > 0);
        QCOMPARE(lines[9], QString());
        QCOMPARE(lines[10], u"SIGSEGV"_qs);
        QCOMPARE(lines[11], messageLine);
        QCOMPARE(lines[12], u"0x0000000000001234"_qs);
        QCOMPARE(lines[13], QString());
        // Every frame lies in a module: this program or a library, named by its full path.
        for (int i = 14; i < lines.size(); ++i)
            QVERIFY2(
                QRegularExpression(u"^0x[0-9A-F]{16} /\\S.*\\+0x[0-9A-F]+$"_qs).match(lines[i]).hasMatch(),
                qPrintable(lines[i]));
        QCOMPARE(QFile::permissions(path) & 0x7777,
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    }

    // What others may put in the report's place in a folder they write: a link is replaced, never
    // followed; a pipe is not waited on; another name of some other file does not empty that file.
    void reportNeverWritesThroughWhatIsInItsPlace_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("written");
        QTest::addRow("symbolic link") << u"link"_qs << true;
        QTest::addRow("pipe") << u"pipe"_qs << false;
        QTest::addRow("hard link") << u"hard link"_qs << false;
    }
    void reportNeverWritesThroughWhatIsInItsPlace() {
        QFETCH(QString, kind);
        QFETCH(bool, written);
        const QString victim = temp.filePath(u"victim.txt"_qs);
        QFile::remove(victim);
        QFile out(victim);
        QVERIFY(out.open(QIODevice::WriteOnly) && out.write("notes") == 5);
        out.close();
        const QString path = temp.filePath(u"in-place.txt"_qs);
        QFile::remove(path);
        const QByteArray name = path.toLocal8Bit();
        if (kind == u"link")
            QVERIFY(QFile::link(victim, path));
        else if (kind == u"pipe")
            QCOMPARE(::mkfifo(name.constData(), 0600), 0);
        else
            QCOMPARE(::link(victim.toLocal8Bit().constData(), name.constData()), 0);
        fault::FaultFacts facts;
        QCOMPARE(fault::writeReport(name.constData(), fault::prepareHead({}), facts), written);
        QCOMPARE(QFileInfo(victim).size(), 5);
        if (written) {
            QVERIFY(!QFileInfo(path).isSymLink());
            QCOMPARE(readReport(path).size(), 14);
        }
        QFile::remove(path);
    }

    void modulesOfMapsLines() {
        const std::string maps = "55d0c1000000-55d0c1010000 r--p 00000000 08:01 42 /opt/v/vexaro\n"
                                 "55d0c1010000-55d0c1200000 r-xp 00010000 08:01 42 /opt/v/vexaro\n"
                                 "55d0c1200000-55d0c1300000 rw-p 00000000 00:00 0 \n"
                                 "7f0000000000-7f0000100000 r-xp 00000000 08:01 7 /usr/lib/lib a.so\n";
        void* frames[] = {reinterpret_cast<void*>(0x55d0c1012345), reinterpret_cast<void*>(0x7f0000000010),
                          reinterpret_cast<void*>(0x55d0c1250000)};
        fault::FrameModule modules[3];
        std::size_t at = 0;
        fault::findModules(frames, modules, [&](char* buffer, std::size_t size) {
            const std::size_t n = std::min<std::size_t>(7, std::min(size, maps.size() - at)); // small reads
            maps.copy(buffer, n, at);
            at += n;
            return n;
        });
        QVERIFY(modules[0].found);
        QCOMPARE(std::string(modules[0].path), std::string("/opt/v/vexaro"));
        QCOMPARE(modules[0].offset, std::uintptr_t(0x12345));
        QCOMPARE(std::string(modules[1].path), std::string("/usr/lib/lib a.so"));
        QCOMPARE(modules[1].offset, std::uintptr_t(0x10));
        QVERIFY(!modules[2].found); // anonymous memory
        fault::FixedText line;
        fault::appendFrameLine(line, frames[1], modules[1]);
        QCOMPARE(line.view(), std::string_view("0x00007F0000000010 /usr/lib/lib a.so+0x10"));
        RawFrame raw;
        QVERIFY(parseRawFrame(line.view(), raw));
        QCOMPARE(raw.module, std::string("/usr/lib/lib a.so"));
        QCOMPARE(raw.offset, 0x10ull);
        QVERIFY(!parseRawFrame("0x00007F0000000010 ?", raw));
        QVERIFY(!parseRawFrame("Call Stack:", raw));
    }

    void describesExceptions() {
        const ExceptionFacts standard =
            describeException(std::make_exception_ptr(std::out_of_range("bad index")));
        QCOMPARE(standard.kind, std::string("std::out_of_range"));
        QCOMPARE(standard.message, std::string("bad index"));
        const ExceptionFacts own = describeException(std::make_exception_ptr(OwnError{}));
        QVERIFY(QString::fromStdString(own.kind).endsWith(u"OwnError"_qs));
        QCOMPARE(own.message, std::string());
        QCOMPARE(describeException(std::make_exception_ptr(42)).kind, std::string("int"));
    }

    void reportFolder() {
        QTemporaryDir home;
        qputenv("XDG_STATE_HOME", home.filePath(u"state"_qs).toUtf8());
        const QString program = home.filePath(u"program"_qs), documents = home.filePath(u"documents"_qs);
        QDir().mkpath(program);
        QDir().mkpath(documents);
        QCOMPARE(QString::fromStdString(chooseReportFolder(program.toStdString(), documents.toStdString())),
                 program + u'/');
        // Where the program's folder is read-only, the documents; where those are too, the state folder.
        QFile::setPermissions(program,
                              QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
        QFile::setPermissions(home.path(), QFile::permissions(home.path()) | QFile::ExeOther |
                                               QFile::ReadOther | QFile::WriteOther);
        QFile::setPermissions(documents, QFile::permissions(documents) | QFile::WriteOther | QFile::ExeOther);
        const std::string programDir = program.toStdString(), documentsDir = documents.toStdString();
        const std::string state = home.filePath(u"state/vexaro/"_qs).toStdString();
        const int toDocuments = test::runUnprivileged(
            [&] { return chooseReportFolder(programDir, documentsDir) == documentsDir + "/" ? 0 : 1; });
        QFile::setPermissions(documents,
                              QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
        const int toState = test::runUnprivileged([&] {
            if (chooseReportFolder(programDir, documentsDir) != state)
                return 1;
            struct stat st {};
            return stat(state.c_str(), &st) == 0 && (st.st_mode & 0777) == 0700 ? 0 : 2;
        });
        QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QFile::setPermissions(documents, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        if (toDocuments == test::kCannotDropRights)
            QSKIP("cannot run as an unprivileged user here");
        QCOMPARE(toDocuments, 0);
        QCOMPARE(toState, 0);
        qunsetenv("XDG_STATE_HOME");
    }

    void reporterPath() {
        QTemporaryDir common;
        qputenv("VEXARO_COMMON_FILES", common.path().toUtf8());
        const QByteArray saved = qgetenv("VEXARO_FAULTPOST");
        qunsetenv("VEXARO_FAULTPOST");
        const std::string beside = QCoreApplication::applicationDirPath().toStdString() + "/faultpost";
        QCOMPARE(GetReporterPath(), beside);
        QDir().mkpath(common.filePath(u"Corvane"_qs));
        const QString installed = common.filePath(u"Corvane/faultpost"_qs);
        QFile file(installed);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QFile::setPermissions(installed, QFile::ReadOwner | QFile::ExeOwner);
        QCOMPARE(GetReporterPath(), installed.toStdString());
        qputenv("VEXARO_FAULTPOST", "/tests/faultpost");
        QCOMPARE(GetReporterPath(), std::string("/tests/faultpost"));
        qputenv("VEXARO_FAULTPOST", saved);
        qunsetenv("VEXARO_COMMON_FILES");
    }

    void bugReporterGetsTwoArguments() {
        sim::desktop().reset();
        RunBugReporter("Vexaro", "https://example.test/it's");
        const auto& started = sim::desktop().startedPrograms();
        QCOMPARE(started.size(), std::size_t(1));
        QCOMPARE(started[0].target, qgetenv("VEXARO_FAULTPOST").toStdString());
        QCOMPARE(started[0].arguments, (std::vector<std::string>{"Vexaro", "https://example.test/it's"}));
    }

    // A name another crash holds (in this process or another) is passed over and left as it is; once
    // let go, it is the first choice again.
    void aCrashTakesTheFirstFreeName_data() {
        QTest::addColumn<int>("held");
        QTest::addColumn<QString>("chosen");
        QTest::addRow("none held") << 0 << u"Error - x.txt"_qs;
        QTest::addRow("the first held") << 1 << u"Error - x (2).txt"_qs;
        QTest::addRow("three held") << 3 << u"Error - x (4).txt"_qs;
    }
    void aCrashTakesTheFirstFreeName() {
        QFETCH(int, held);
        QFETCH(QString, chosen);
        QTemporaryDir folder;
        const std::string stem = folder.filePath(u"Error - x"_qs).toStdString();
        std::vector<int> holds;
        for (int i = 0; i < held; ++i) {
            fault::FixedText path;
            const int fd = fault::claimReport(stem, path);
            QVERIFY(fd >= 0);
            QVERIFY(::write(fd, "held", 4) == 4);
            holds.push_back(fd);
        }
        fault::FixedText path;
        const int fd = fault::claimReport(stem, path);
        QVERIFY(fd >= 0);
        QCOMPARE(QString::fromStdString(std::string(path.view())), folder.filePath(chosen));
        ::close(fd);
        for (const int h : holds) {
            struct stat st {};
            QVERIFY(::fstat(h, &st) == 0 && st.st_size == 4);
            ::close(h);
        }
        const int again = fault::claimReport(stem, path);
        QCOMPARE(QString::fromStdString(std::string(path.view())), folder.filePath(u"Error - x.txt"_qs));
        ::close(again);
    }

    // Two crashes at the same moment, each while the other's report is handed off and shown: each keeps
    // its report whole under a name of its own, and each reporter is given its own.
    void twoCrashesAtOnceKeepTheirReports() {
        QFile hold(holdOpen());
        QVERIFY(hold.open(QIODevice::WriteOnly));
        hold.close();
        const pid_t first = startCrashInChild([] { crashWithWildWrite(); }, {u"/FIRST"_qs});
        const pid_t second = startCrashInChild([] { crashWithWildWrite(); }, {u"/SECOND"_qs});
        for (const pid_t pid : {first, second}) {
            int status = 0;
            QCOMPARE(waitpid(pid, &status, 0), pid);
            QVERIFY(WIFSIGNALED(status));
        }
        const QStringList arguments = reporterArguments(2);
        QFile::remove(holdOpen());
        QCOMPARE(arguments.size(), 8);
        const QStringList reports{arguments[2], arguments[6]};
        QVERIFY2(reports[0] != reports[1], qPrintable(reports.join(u", "_qs)));
        QStringList parameters;
        for (const QString& report : reports) {
            QVERIFY(report == reportPath() || report == temp.filePath(u"Error - tst_fatal_error (2).txt"_qs));
            const QStringList lines = readReport(report);
            QVERIFY2(lines.size() > 15, qPrintable(lines.join(u'\n')));
            parameters << lines[1];
            QVERIFY2(lines[14].contains(u"crashWithWildWrite"_qs), qPrintable(lines.mid(14).join(u'\n')));
        }
        parameters.sort();
        QCOMPARE(parameters, (QStringList{u"/FIRST "_qs, u"/SECOND "_qs}));
    }

    // The roads end to end, in a child: the report names the failing function, the reporter gets the
    // title, the registry key and the report, and the child ends truthfully.
    // Also once the program has begun to end (exit() called, its exit handlers run): the hand-off
    // reads only what outlives them.
    void crashes_data() {
        QTest::addColumn<int>("road");
        QTest::addColumn<bool>("whileEnding");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("function");
        for (const bool whileEnding : {false, true}) {
            const char* when = whileEnding ? ", after the exit handlers" : "";
            QTest::addRow("fatal signal%s", when)
                << 0 << whileEnding << "SIGSEGV"
                << "Segmentation fault: invalid memory reference at address "
                   "0x0000000000000010 (address not mapped)"
                << "crashWithWildWrite";
            QTest::addRow("exception handed over%s", when) << 1 << whileEnding << "std::out_of_range"
                                                           << "index 12 of 3"
                                                           << "throwOutOfRange";
            QTest::addRow("terminate%s", when) << 2 << whileEnding << "std::out_of_range"
                                               << "index 12 of 3"
                                               << "throwOutOfRange";
        }
    }
    void crashes() {
        QFETCH(int, road);
        QFETCH(bool, whileEnding);
        QFETCH(QString, kind);
        QFETCH(QString, message);
        QFETCH(QString, function);
        const int status = crashInChild(
            [road, whileEnding] {
                if (!whileEnding)
                    failBy(road);
                gLastToGo.road = road;
                std::exit(0);
            },
            {u"/HIDE"_qs});
        if (road == 0) {
            QVERIFY(WIFSIGNALED(status));
            QCOMPARE(WTERMSIG(status), SIGSEGV);
        } else if (road == 1) {
            QVERIFY(WIFEXITED(status));
            QCOMPARE(WEXITSTATUS(status), kFatalExitStatus);
        } else {
            QVERIFY(WIFSIGNALED(status));
            QCOMPARE(WTERMSIG(status), SIGABRT);
        }

        const QStringList arguments = reporterArguments();
        QCOMPARE(arguments,
                 (QStringList{u"Vexaro"_qs, u"Software\\Corvane\\Vexaro"_qs, reportPath(), u"END"_qs}));
        const QStringList lines = readReport(reportPath());
        QVERIFY2(lines.size() > 15, qPrintable(lines.join(u'\n')));
        QCOMPARE(lines[0], QCoreApplication::applicationFilePath());
        QCOMPARE(lines[1], u"/HIDE "_qs);
        QCOMPARE(lines[10], kind);
        QCOMPARE(lines[11], message);
        QCOMPARE(lines[12].size(), 18);
        // The helper named the frames; the first of them is the function that failed.
        QVERIFY2(lines[14].contains(function) && lines[14].contains(u"tst_fatal_error.cpp:"_qs),
                 qPrintable(lines.mid(14).join(u'\n')));
    }

    void extraArgumentsFollow() {
        const int status = crashInChild([] {
            ReportFatalError(std::make_exception_ptr(std::runtime_error("x")), "Other Title", "  x   y ");
        });
        QVERIFY(WIFEXITED(status));
        QCOMPARE(reporterArguments(), (QStringList{u"Other Title"_qs, u"Software\\Corvane\\Vexaro"_qs,
                                                   reportPath(), u"x"_qs, u"y"_qs, u"END"_qs}));
    }
};

QTEST_GUILESS_MAIN(TestFatalError)
#include "tst_fatal_error.moc"
