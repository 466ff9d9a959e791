// The report as faultpost reads and writes it: the crash report file by line, the report's lines, the
// memory figures, the contact questions, and the rotation of the saved copies.

#include "reporter/report_copies.h"
#include "reporter/report_file.h"
#include "reporter/report_text.h"
#include "tests/support/unprivileged.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace vx;
using namespace vx::reporter;

namespace {

void writeText(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray readText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

ReportInputs fixedInputs() {
    ReportInputs in;
    in.reportNumber = 7;
    in.info.reportDate = "12/12/26 18:48:40";
    in.info.osName = "Debian GNU/Linux 12 (bookworm)";
    in.info.osVersion = "Linux 6.1.0 x86_64";
    in.info.totalMemory = "523744";
    in.info.memoryAtStart = "300100";
    in.info.memoryAtEnd = "1000";
    in.info.programVersion = "3.0.6.0";
    in.info.errorType = "SIGSEGV";
    in.info.errorMessage = "Segmentation fault";
    in.info.errorAddress = "0x000055912A2843BE";
    in.info.stackLines = {"0x1 vexaro+0x1 a()", "0x2 vexaro+0x2 b()"};
    in.applicationName = "Vexaro";
    in.steps = {"Played a macro", "twice"};
    in.contact.EMailName = " Ann ";
    in.contact.EMailAddress = "ann@example.org";
    in.productName = "Faultpost";
    in.versionParts[0] = "3";
    in.versionParts[1] = "0";
    in.versionParts[2] = "6";
    in.versionParts[3] = "0";
    return in;
}

} // namespace

class TestReportText : public QObject {
    Q_OBJECT

    QTemporaryDir temp;

private slots:
    void readsTheReportFile() {
        const QString path = temp.filePath(u"full.txt"_qs);
        writeText(path,
                  "/opt/vexaro\r\n/HIDE /N \r\n12/12/26 18:48:40\r\n3.0.6.0\r\nLinux 6.1\r\nDebian\r\n"
                  "523744\r\n300100\r\n1000\r\n\r\nSIGSEGV\r\nSegmentation fault\r\n0x0000000000000010\r\n"
                  "\r\nframe one\nframe two\r\n");
        const ReportLoad load = LoadReportInfo(path.toStdString());
        QCOMPARE(load.state, ReportState::Read);
        const ReportInfo& info = load.info;
        QCOMPARE(info.programPath, std::string("/opt/vexaro"));
        QCOMPARE(info.restartParameters, std::string("/HIDE /N "));
        QCOMPARE(info.osName, std::string("Debian"));
        QCOMPARE(info.memoryAtEnd, std::string("1000"));
        QCOMPARE(info.errorType, std::string("SIGSEGV"));
        QCOMPARE(info.errorAddress, std::string("0x0000000000000010"));
        QCOMPARE(info.stackLines, (std::vector<std::string>{"frame one", "frame two"}));
        QCOMPARE(reportProblemText(load, "x"), std::string());

        // A short file leaves the rest empty. The program's path and arguments stay the bytes they are
        // (they start it again, whatever the script of its folder); text shown that is not UTF-8 is
        // Windows-1252.
        const QString shortPath = temp.filePath(u"short.txt"_qs);
        writeText(
            shortPath,
            "/opt/caf\xe9/vexaro\r\n/F/home/zo\xc3\xab/m.vxm /Ncaf\xe9 \r\n\r\n\r\n\r\nLinux caf\xe9\r\n");
        const ReportLoad partial = LoadReportInfo(shortPath.toStdString());
        QCOMPARE(partial.state, ReportState::Read);
        QCOMPARE(partial.info.programPath, std::string("/opt/caf\xe9/vexaro"));
        QCOMPARE(partial.info.restartParameters, std::string("/F/home/zo\xc3\xab/m.vxm /Ncaf\xe9 "));
        QCOMPARE(partial.info.osName, std::string("Linux caf\u00e9"));
        QCOMPARE(partial.info.errorType + partial.info.reportDate, std::string());
        QVERIFY(partial.info.stackLines.empty());
    }

    // Whatever stands at the report's name is named, never waited on; a file past what a report can
    // hold is read as far as the bounds and called damaged.
    void aReportThatIsNotOne_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("says"); // after "Error: the file "<path>" "
        const QString damaged =
            u"is damaged: it is larger than a crash report can be. Only its beginning is shown."_qs;
        QTest::addRow("missing") << u"missing"_qs << int(ReportState::Missing) << u"does not exist."_qs;
        QTest::addRow("a file on the way")
            << u"under a file"_qs << int(ReportState::Missing) << u"does not exist."_qs;
        QTest::addRow("folder") << u"folder"_qs << int(ReportState::Folder)
                                << u"is a folder, not a crash report."_qs;
        QTest::addRow("named pipe") << u"pipe"_qs << int(ReportState::Special)
                                    << u"is a named pipe, not a crash report."_qs;
        QTest::addRow("device") << u"device"_qs << int(ReportState::Special)
                                << u"is a device, not a crash report."_qs;
        QTest::addRow("8 MB of blank lines") << u"blank lines"_qs << int(ReportState::Cut) << damaged;
        QTest::addRow("too many stack lines") << u"stack lines"_qs << int(ReportState::Cut) << damaged;
        QTest::addRow("a line of 6000 bytes") << u"long line"_qs << int(ReportState::Cut) << damaged;
        QTest::addRow("as many stack lines as a report holds")
            << u"full stack"_qs << int(ReportState::Read) << QString();
    }
    void aReportThatIsNotOne() {
        QFETCH(QString, kind);
        QFETCH(int, state);
        QFETCH(QString, says);
        const QString folder = temp.filePath(QString::fromLatin1(QTest::currentDataTag()));
        QVERIFY(QDir().mkpath(folder));
        QString path = folder + u"/Error - vexaro.txt"_qs;
        const QByteArray head = "/opt/vexaro\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\nSIGSEGV\r\n\r\n\r\n\r\n";
        if (kind == u"under a file") {
            writeText(path, "x");
            path += u"/report.txt"_qs;
        } else if (kind == u"folder") {
            QVERIFY(QDir().mkpath(path));
        } else if (kind == u"pipe") {
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (kind == u"device") {
            path = u"/dev/null"_qs;
        } else if (kind == u"blank lines") {
            writeText(path, QByteArray(8 << 20, '\n'));
        } else if (kind == u"stack lines" || kind == u"full stack") {
            writeText(path,
                      head +
                          QByteArray("frame\r\n").repeated(int(kMaxStackLines) + (kind == u"stack lines")));
        } else if (kind == u"long line") {
            writeText(path, head + QByteArray("\xc3\xa9").repeated(3000) + "\r\n");
        }
        QElapsedTimer clock;
        clock.start();
        const ReportLoad load = LoadReportInfo(path.toStdString());
        QVERIFY2(clock.elapsed() < 500, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(int(load.state), state);
        QCOMPARE(QString::fromStdString(reportProblemText(load, path.toStdString())),
                 says.isEmpty() ? QString() : u"Error: the file \"%1\" %2"_qs.arg(path, says));
        QCOMPARE(load.usable(), state == int(ReportState::Read) || state == int(ReportState::Cut));
        QVERIFY(load.info.stackLines.size() <= kMaxStackLines);
        if (kind == u"stack lines" || kind == u"full stack") {
            QCOMPARE(load.info.programPath, std::string("/opt/vexaro"));
            QCOMPARE(load.info.errorType, std::string("SIGSEGV"));
            QCOMPARE(load.info.stackLines.size(), kMaxStackLines);
        }
        if (kind == u"long line") {
            // Cut before a character, not inside one.
            QCOMPARE(load.info.stackLines.size(), std::size_t(1));
            QCOMPARE(QString::fromStdString(load.info.stackLines[0]), QString(u'\u00e9').repeated(2048));
        }
    }

    // A report the user may not read says so with the system's reason (as root, read as nobody).
    void anUnreadableReport() {
        QTemporaryDir dir;
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                              QFile::ReadOther | QFile::ExeOther);
        const QString path = dir.filePath(u"Отчёт.txt"_qs);
        writeText(path, "/opt/vexaro\r\n");
        QFile::setPermissions(path, QFile::WriteOwner);
        const std::string name = path.toStdString();
        const int result = test::runUnprivileged([&] {
            const ReportLoad load = LoadReportInfo(name);
            return load.state == ReportState::Unreadable &&
                           reportProblemText(load, name) ==
                               "Error: the file \"" + name + "\" cannot be read: Permission denied."
                       ? 0
                       : 1;
        });
        if (result == test::kCannotDropRights)
            QSKIP("cannot run as an unprivileged user here");
        QCOMPARE(result, 0);
    }

    // Report line 2 back into arguments: every blank ends one, the last one's blank included.
    void restartArguments_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QByteArrayList>("arguments");
        QTest::addRow("none") << QByteArray() << QByteArrayList{};
        QTest::addRow("one") << QByteArray("/HIDE ") << QByteArrayList{"/HIDE"};
        QTest::addRow("two") << QByteArray("/HIDE /N ") << QByteArrayList{"/HIDE", "/N"};
        QTest::addRow("a path with blanks, in pieces")
            << QByteArray("/F/home/ann/My Macros.vxm /HIDE ")
            << QByteArrayList{"/F/home/ann/My", "Macros.vxm", "/HIDE"};
        QTest::addRow("two blanks in a path")
            << QByteArray("/F/a  b.vxm ") << QByteArrayList{"/F/a", "", "b.vxm"};
        QTest::addRow("an empty argument") << QByteArray(" ") << QByteArrayList{""};
        QTest::addRow("bytes as they are") << QByteArray("/F/home/zo\xc3\xab/m.vxm /Ncaf\xe9 ")
                                           << QByteArrayList{"/F/home/zo\xc3\xab/m.vxm", "/Ncaf\xe9"};
        QTest::addRow("no closing blank") << QByteArray("/HIDE /N") << QByteArrayList{"/HIDE", "/N"};
    }
    void restartArguments() {
        QFETCH(QByteArray, line);
        QFETCH(QByteArrayList, arguments);
        QByteArrayList out;
        for (const std::string& argument : vx::reporter::restartArguments(line.toStdString()))
            out << QByteArray::fromStdString(argument);
        QCOMPARE(out, arguments);
    }

    void reportLines() {
        ReportInputs in = fixedInputs();
        in.extraLines = "x\r\ny";
        const std::vector<std::string> lines = BuildReport(in);
        const std::vector<std::string> expected = {
            "Report: #00007 - 12/12/26 18:48:40",
            "Reported by: Ann  ann@example.org",
            "Platform: Debian GNU/Linux 12 (bookworm)  Linux 6.1.0 x86_64",
            "Memory: Total Physical: 512 MB  Starting Available: 293 MB  Ending Available: 1000 KB",
            "Program: Vexaro v 3.0.6.0",
            "Error Type: SIGSEGV",
            "Message: Segmentation fault",
            "Address: 0x000055912A2843BE",
            "x\r\ny",
            "Steps to Reproduce or What was Happening:",
            "  Played a macro",
            "  twice",
            "",
            "Call Stack:",
            "  0x1 vexaro+0x1 a()",
            "  0x2 vexaro+0x2 b()",
            "",
            "    ---------------< Faultpost v 3.0.6.0 >---------------"};
        QCOMPARE(lines, expected);
    }

    void reportedByAndNumber_data() {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("emailName");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addRow("nothing known") << 0 << ""
                                       << ""
                                       << ""
                                       << "Report: #00000 - d"
                                       << "Reported by: Unknown";
        QTest::addRow("only an address") << 123456 << ""
                                         << " "
                                         << "a@b.c"
                                         << "Report: #123456 - d"
                                         << "Reported by: Unknown  a@b.c";
        QTest::addRow("the name setting") << 1 << "  "
                                          << " Bob "
                                          << "  "
                                          << "Report: #00001 - d"
                                          << "Reported by: Bob";
        QTest::addRow("address as stored") << 1 << "Ann"
                                           << "Bob"
                                           << " a@b.c "
                                           << "Report: #00001 - d"
                                           << "Reported by: Ann   a@b.c ";
    }
    void reportedByAndNumber() {
        QFETCH(int, number);
        QFETCH(QString, emailName);
        QFETCH(QString, name);
        QFETCH(QString, address);
        QFETCH(QString, first);
        QFETCH(QString, second);
        ReportInputs in;
        in.reportNumber = number;
        in.info.reportDate = "d";
        in.contact.EMailName = emailName.toStdString();
        in.contact.Name = name.toStdString();
        in.contact.EMailAddress = address.toStdString();
        const auto lines = BuildReport(in);
        QCOMPARE(QString::fromStdString(lines[0]), first);
        QCOMPARE(QString::fromStdString(lines[1]), second);
        // No comments, no stack, no extra lines: the headers follow each other.
        QCOMPARE(lines[8], std::string("Steps to Reproduce or What was Happening:"));
        QCOMPARE(lines[9], std::string());
        QCOMPARE(lines[10], std::string("Call Stack:"));
    }

    void memoryFigures_data() {
        QTest::addColumn<QString>("kilobytes");
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("available");
        QTest::addRow("below a megabyte") << "1000"
                                          << "1000 KB"
                                          << "1000 KB";
        QTest::addRow("one megabyte") << "1024"
                                      << "1 MB"
                                      << "1 MB";
        QTest::addRow("rounding") << "523744"
                                  << "512 MB"
                                  << "511 MB";
        QTest::addRow("available down") << "300100"
                                        << "294 MB"
                                        << "293 MB";
        QTest::addRow("not a number") << "lots"
                                      << "0 KB"
                                      << "0 KB";
        QTest::addRow("negative") << "-5"
                                  << "-5 KB"
                                  << "-5 KB";
        QTest::addRow("beyond 32 bits") << "8589934592"
                                        << "8388608 MB"
                                        << "8388608 MB";
    }
    void memoryFigures() {
        QFETCH(QString, kilobytes);
        QFETCH(QString, total);
        QFETCH(QString, available);
        QCOMPARE(QString::fromStdString(totalMemoryText(kilobytes.toStdString())), total);
        QCOMPARE(QString::fromStdString(availableMemoryText(kilobytes.toStdString())), available);
    }

    void contactQuestions_data() {
        QTest::addColumn<bool>("warnName");
        QTest::addColumn<bool>("warnAddress");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("missing");
        QTest::addRow("all there") << true << true << "Ann"
                                   << "a@b.c"
                                   << "";
        QTest::addRow("no name") << true << true << " "
                                 << "a@b.c"
                                 << "your name";
        QTest::addRow("no address") << true << true << "Ann"
                                    << ""
                                    << "your email address";
        QTest::addRow("no at sign") << true << true << "Ann"
                                    << "a.b.c"
                                    << "a valid email address";
        QTest::addRow("no dot") << true << true << "Ann"
                                << "a@b"
                                << "a valid email address";
        QTest::addRow("both") << true << true << ""
                              << "ab"
                              << "your name or a valid email address";
        QTest::addRow("warnings off") << false << false << ""
                                      << ""
                                      << "";
    }
    void contactQuestions() {
        QFETCH(bool, warnName);
        QFETCH(bool, warnAddress);
        QFETCH(QString, name);
        QFETCH(QString, address);
        QFETCH(QString, missing);
        ConfigRec contact;
        contact.WarnName = warnName;
        contact.WarnEmailAddress = warnAddress;
        contact.Name = name.toStdString();
        contact.EMailAddress = address.toStdString();
        QCOMPARE(QString::fromStdString(missingContact(contact)), missing);
    }

    void subject() {
        QCOMPARE(mailSubject("Vexaro", "Segmentation fault", "0x10"),
                 std::string("Vexaro - Segmentation fault  0x10"));
    }

    void savedCopiesRotate() {
        QTemporaryDir dir;
        const std::string folder = dir.path().toStdString() + "/";
        for (int n = 0; n <= 9; ++n)
            writeText(QString::fromStdString(reportCopyPath(folder, n)), QByteArray::number(n));
        int asked = 0;
        const CopyOutcome outcome = saveReportCopy(folder, {"new", "report"}, [&](const std::string&) {
            ++asked;
            return true;
        });
        QCOMPARE(outcome.result, CopyResult::Written);
        QCOMPARE(asked, 0);
        QCOMPARE(readText(QString::fromStdString(reportCopyPath(folder, 0))),
                 QByteArray("new\r\nreport\r\n"));
        for (int n = 1; n <= 9; ++n)
            QCOMPARE(readText(QString::fromStdString(reportCopyPath(folder, n))), QByteArray::number(n - 1));
        QVERIFY(!QFile::exists(QString::fromStdString(reportCopyPath(folder, 10))));
    }

    void readOnlyOldestCopy() {
        QTemporaryDir dir;
        const std::string folder = dir.path().toStdString() + "/";
        for (int n = 0; n <= 9; ++n)
            writeText(QString::fromStdString(reportCopyPath(folder, n)), QByteArray::number(n));
        const std::string oldest = reportCopyPath(folder, 9);
        chmod(oldest.c_str(), 0444);
        std::string askedAbout;
        // Kept: nothing changes.
        CopyOutcome outcome = saveReportCopy(folder, {"new"}, [&](const std::string& path) {
            askedAbout = path;
            return false;
        });
        QCOMPARE(outcome.result, CopyResult::Declined);
        QCOMPARE(askedAbout, oldest);
        QCOMPARE(readText(QString::fromStdString(reportCopyPath(folder, 0))), QByteArray("0"));
        QCOMPARE(readText(QString::fromStdString(oldest)), QByteArray("9"));
        // Erased: the rotation goes on.
        outcome = saveReportCopy(folder, {"new"}, [](const std::string&) { return true; });
        QCOMPARE(outcome.result, CopyResult::Written);
        QCOMPARE(readText(QString::fromStdString(oldest)), QByteArray("8"));
    }

    void unwritableFolder() {
        QTemporaryDir dir;
        QFile::setPermissions(dir.path(),
                              QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
        const std::string folder = dir.path().toStdString() + "/";
        const int result = test::runUnprivileged([&] {
            const CopyOutcome outcome =
                saveReportCopy(folder, {"x"}, [](const std::string&) { return true; });
            return outcome.result == CopyResult::Failed && !outcome.error.empty() ? 0 : 1;
        });
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        if (result == test::kCannotDropRights)
            QSKIP("cannot run as an unprivileged user here");
        QCOMPARE(result, 0);
    }
};

QTEST_GUILESS_MAIN(TestReportText)
#include "tst_report_text.moc"
