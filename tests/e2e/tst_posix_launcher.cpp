// Starting programs for real: a recording script of the test's own, found on PATH, writes the
// arguments it received, its folder and its session; documents and addresses reach a recording
// stand-in for xdg-open. Nothing the caller writes is ever run by a shell.

#include "platform/launcher.h"
#include "tests/e2e/support/x_session.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <unistd.h>

using namespace vx;

namespace {

// Writes pid, session, folder and one line per argument, then moves the record into place whole.
constexpr char kRecorder[] = R"sh(#!/bin/sh
name=$(basename "$0")
{
  echo "pid=$$"
  echo "sid=$(cut -d' ' -f6 /proc/$$/stat)"
  echo "cwd=$(pwd)"
  for a in "$@"; do printf 'arg=%s\n' "$a"; done
} > "$VX_RECORD_DIR/$name.tmp"
mv "$VX_RECORD_DIR/$name.tmp" "$VX_RECORD_DIR/$name.log"
)sh";

struct Record {
    QString pid, sid, cwd;
    QStringList args;
};

} // namespace

class TestPosixLauncher : public QObject {
    Q_OBJECT
    QTemporaryDir temp;
    QString bin, records, originalPath;

    void install(const QString& name) {
        QFile file(bin + QLatin1Char('/') + name);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(kRecorder);
        file.close();
        QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }

    QString logOf(const QString& name) const {
        return records + QLatin1Char('/') + name + QStringLiteral(".log");
    }

    std::optional<Record> waitForRecord(const QString& name) const {
        QFile file(logOf(name));
        if (!test::waitFor([&] { return file.exists(); }, 10000) || !file.open(QIODevice::ReadOnly))
            return std::nullopt;
        Record r;
        for (const QString& line :
             QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const QString value = line.section(QLatin1Char('='), 1);
            if (line.startsWith(QLatin1String("pid=")))
                r.pid = value;
            else if (line.startsWith(QLatin1String("sid=")))
                r.sid = value;
            else if (line.startsWith(QLatin1String("cwd=")))
                r.cwd = value;
            else if (line.startsWith(QLatin1String("arg=")))
                r.args << value;
        }
        file.close();
        file.remove();
        return r;
    }

private slots:
    void initTestCase() {
        QVERIFY(temp.isValid());
        bin = temp.filePath(QStringLiteral("bin"));
        records = temp.filePath(QStringLiteral("records"));
        QVERIFY(QDir().mkpath(bin) && QDir().mkpath(records));
        install(QStringLiteral("vx-record-args"));
        install(QStringLiteral("xdg-open"));
        originalPath = QString::fromLocal8Bit(qgetenv("PATH"));
        qputenv("PATH", (bin + QLatin1Char(':') + originalPath).toLocal8Bit());
        qputenv("VX_RECORD_DIR", records.toLocal8Bit());
        qputenv("HOME", temp.path().toLocal8Bit());
    }

    void startsAProgramOnPathWithItsParametersSplit_data() {
        QTest::addColumn<QByteArray>("parameters");
        QTest::addColumn<QStringList>("args");
        const QByteArray marker = temp.filePath(QStringLiteral("marker")).toLocal8Bit();
        QTest::addRow("none") << QByteArray() << QStringList();
        QTest::addRow("plain words") << QByteArray("one  two")
                                     << QStringList{QStringLiteral("one"), QStringLiteral("two")};
        QTest::addRow("quoted and escaped") << QByteArray(R"("two words" 'it''s' back\ slash "")")
                                            << QStringList{QStringLiteral("two words"), QStringLiteral("its"),
                                                           QStringLiteral("back slash"), QString()};
        QTest::addRow("nothing runs through a shell")
            << QByteArray("'$(touch " + marker + ")' `touch " + marker + "`;touch " + marker + " | $HOME")
            << QStringList{QStringLiteral("$(touch ") + QString::fromLocal8Bit(marker) + QLatin1Char(')'),
                           QStringLiteral("`touch"),
                           QString::fromLocal8Bit(marker) + QStringLiteral("`;touch"),
                           QString::fromLocal8Bit(marker),
                           QStringLiteral("|"),
                           QStringLiteral("$HOME")};
        QTest::addRow("Windows-1252 text arrives as UTF-8")
            << QByteArray("caf\xe9") << QStringList{QStringLiteral("café")};
    }
    void startsAProgramOnPathWithItsParametersSplit() {
        QFETCH(QByteArray, parameters);
        QFETCH(QStringList, args);
        QVERIFY(platform::launcher().shellOpen("vx-record-args", parameters.toStdString(), ""));
        const auto record = waitForRecord(QStringLiteral("vx-record-args"));
        QVERIFY(record);
        QCOMPARE(record->args, args);
        QVERIFY(!QFile::exists(temp.filePath(QStringLiteral("marker"))));
    }

    void startsDetachedInTheGivenFolderAndLeavesNoZombie() {
        const QString work = temp.filePath(QStringLiteral("work folder"));
        QVERIFY(QDir().mkpath(work));
        const QString program = bin + QStringLiteral("/vx-record-args");
        QVERIFY(platform::launcher().shellOpen(program.toStdString(), "x", work.toStdString()));
        const auto record = waitForRecord(QStringLiteral("vx-record-args"));
        QVERIFY(record);
        QCOMPARE(record->cwd, work);
        QCOMPARE(record->args, QStringList{QStringLiteral("x")});
        QCOMPARE(record->sid, record->pid); // a session of its own
        // Our child ends and is reaped: no zombie entry stays behind in /proc.
        const QString stat = QStringLiteral("/proc/") + record->pid + QStringLiteral("/stat");
        QVERIFY(test::waitFor([&] { return !QFile::exists(stat); }, 10000));
    }

    void documentsAndAddressesGoToTheOpenerAsOneArgument_data() {
        QTest::addColumn<QByteArray>("target");
        QTest::addColumn<QString>("argument");
        QFile document(temp.filePath(QStringLiteral("notes file.txt")));
        QVERIFY(document.open(QIODevice::WriteOnly));
        document.close();
        QTest::addRow("address") << QByteArray("http://example.com/a b?q=$(touch x)&r=1")
                                 << QStringLiteral("http://example.com/a b?q=$(touch x)&r=1");
        QTest::addRow("document by full path") << document.fileName().toLocal8Bit() << document.fileName();
        QTest::addRow("document in the home folder")
            << QByteArray("~/notes file.txt") << QDir::homePath() + QStringLiteral("/notes file.txt");
        QTest::addRow("mail address")
            << QByteArray("mailto:someone@example.com") << QStringLiteral("mailto:someone@example.com");
    }
    void documentsAndAddressesGoToTheOpenerAsOneArgument() {
        QFETCH(QByteArray, target);
        QFETCH(QString, argument);
        QVERIFY(platform::launcher().shellOpen(target.toStdString(), "ignored words", ""));
        const auto record = waitForRecord(QStringLiteral("xdg-open"));
        QVERIFY(record);
        QCOMPARE(record->args, QStringList{argument});
    }

    void aDocumentNamedRelativeToOurFolderIsOpenedByItsFullPath() {
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(temp.path()));
        QFile document(temp.filePath(QStringLiteral("relative.txt")));
        QVERIFY(document.open(QIODevice::WriteOnly));
        document.close();
        const bool started = platform::launcher().shellOpen("relative.txt", "", records.toStdString());
        QDir::setCurrent(previous);
        QVERIFY(started);
        const auto record = waitForRecord(QStringLiteral("xdg-open"));
        QVERIFY(record);
        QCOMPARE(record->cwd, records);
        QCOMPARE(record->args, QStringList{document.fileName()});
    }

    // A program by its path: path, arguments and folder are the system's bytes and arrive as they are,
    // in any script and in none (a name that is not UTF-8), one argument each, blanks and quotes kept.
    void startsAProgramByItsPathWithTheBytesGiven() {
        const QByteArray folder = QFile::encodeName(temp.filePath(QStringLiteral("Программы Ω")));
        QVERIFY(QDir().mkpath(QFile::decodeName(folder)));
        const QByteArray program = folder + "/vx-record-caf\xe9";
        QFile script(bin + QStringLiteral("/vx-record-args"));
        QVERIFY(script.open(QIODevice::ReadOnly));
        const QByteArray recorder = script.readAll();
        const int fd = ::open(program.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0700);
        QVERIFY(fd >= 0);
        QVERIFY(::write(fd, recorder.constData(), static_cast<size_t>(recorder.size())) == recorder.size());
        ::close(fd);
        const std::vector<std::string> arguments{"/F/home/zo\xc3\xab/m.vxm", "/Ncaf\xe9",
                                                 "two words 'q' $HOME", ""};
        QVERIFY(platform::launcher().startProgram(program.toStdString(), arguments, folder.toStdString()));
        // The log is named after the program, in bytes Qt's file names cannot spell.
        const QByteArray logName = QFile::encodeName(records) + "/vx-record-caf\xe9.log";
        QByteArray logText;
        QVERIFY(test::waitFor([&] { return ::access(logName.constData(), F_OK) == 0; }, 10000));
        const int logFd = ::open(logName.constData(), O_RDONLY);
        QVERIFY(logFd >= 0);
        char buffer[4096];
        for (ssize_t n; (n = ::read(logFd, buffer, sizeof buffer)) > 0;)
            logText.append(buffer, n);
        ::close(logFd);
        const QList<QByteArray> lines = logText.split('\n');
        QByteArrayList got;
        QByteArray cwd;
        for (const QByteArray& line : lines) {
            if (line.startsWith("arg="))
                got << line.mid(4);
            else if (line.startsWith("cwd="))
                cwd = line.mid(4);
        }
        QCOMPARE(got, (QByteArrayList{"/F/home/zo\xc3\xab/m.vxm", "/Ncaf\xe9", "two words 'q' $HOME", ""}));
        QCOMPARE(cwd, folder);
        ::unlink(logName.constData());
        ::unlink(program.constData());
        // Only a program named by its full path.
        QVERIFY(!platform::launcher().startProgram("vx-record-args", arguments, {}));
        QVERIFY(!platform::launcher().startProgram(folder.toStdString(), arguments, {}));
        QVERIFY(!QFile::exists(logOf(QStringLiteral("vx-record-args"))));
    }

    void reportsWhatCannotBeStarted() {
        auto& launcher = platform::launcher();
        QVERIFY(!launcher.shellOpen("", "", ""));
        QVERIFY(!launcher.shellOpen("no-such-program-here", "", ""));     // not a program, file or address
        QVERIFY(!launcher.shellOpen("c:\\windows\\notepad.exe", "", "")); // a drive letter is no scheme
        QVERIFY(!QFile::exists(logOf(QStringLiteral("xdg-open"))));
        QVERIFY(!launcher.shellOpen("vx-record-args", "'unclosed", ""));
        QVERIFY(!launcher.shellOpen("vx-record-args", "",
                                    temp.filePath(QStringLiteral("missing")).toStdString()));
        qputenv("PATH", temp.filePath(QStringLiteral("records")).toLocal8Bit()); // no opener either
        const bool started = launcher.shellOpen("http://example.com/", "", "");
        qputenv("PATH", (bin + QLatin1Char(':') + originalPath).toLocal8Bit());
        QVERIFY(!started);
        QVERIFY(!QFile::exists(logOf(QStringLiteral("vx-record-args"))));
    }
};

QTEST_GUILESS_MAIN(TestPosixLauncher)
#include "tst_posix_launcher.moc"
