// The tags of windows, programs, files and sounds: the exact bytes for given values, every refusal,
// and the PATH search, against files in a temporary folder ("@" in a row stands for that folder).

#include "editor/program_tag_writers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace vx;

namespace {

const QString kNoProgram = QStringLiteral("!Specified Path and Program does not exist.  Please correct.");

void check(const TagResult& result, QString expected, const QString& folder) {
    expected.replace(u'@', folder);
    if (expected.startsWith(u'!')) {
        QVERIFY2(result.refused(), result.tag.c_str());
        QCOMPARE(QString::fromStdString(result.refusal), expected.mid(1));
    } else {
        QVERIFY2(!result.refused(), result.refusal.c_str());
        QCOMPARE(QString::fromStdString(result.tag), expected);
    }
}

} // namespace

class TestProgramTagWriters : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    QString root;

    std::string at(const QString& text) const { return QString(text).replace(u'@', root).toStdString(); }

private slots:
    void initTestCase() {
        QVERIFY(dir.isValid());
        root = dir.path();
        QDir(root).mkpath(QStringLiteral("bin"));
        QDir(root).mkpath(QStringLiteral("work"));
        QDir(root).mkpath(QStringLiteral("other/prog")); // a folder is no program
        for (const char* name : {"prog", "bin/tool", "bin/prog", "a.vxm", "a.wav", "t.txt"}) {
            QFile f(root + u'/' + QString::fromLatin1(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
    }

    void activate_data() {
        QTest::addColumn<int>("choice");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("parameters");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("delay");
        QTest::addColumn<QString>("expected");
        const int act = int(ActivateChoice::ActivateOnly), launch = int(ActivateChoice::LaunchOnly),
                  either = int(ActivateChoice::ActivateOrLaunch),
                  both = int(ActivateChoice::LaunchAndActivate);
        QTest::addRow("activate only") << act << " Notepad "
                                       << "ignored"
                                       << ""
                                       << ""
                                       << ""
                                       << "<ACTIVATE:Notepad>";
        QTest::addRow("activate, < in title") << act << "a<b"
                                              << ""
                                              << ""
                                              << ""
                                              << ""
                                              << "<ACTIVATE:a<b>";
        QTest::addRow("activate, > in title")
            << act << "a>b"
            << ""
            << ""
            << ""
            << ""
            << "!The Window Title cannot hold the character \">\".  Please correct.";
        QTest::addRow("activate, no title") << act << "  "
                                            << ""
                                            << ""
                                            << ""
                                            << ""
                                            << "!No entry made for Window Title.  Please correct.";
        QTest::addRow("found along PATH") << either << "Notepad"
                                          << "tool"
                                          << ""
                                          << ""
                                          << "5"
                                          << "<LAUNCHYES:05Notepad<LAUNCH:@/bin/tool>";
        QTest::addRow("parameters and folder")
            << either << "Notepad"
            << "tool"
            << " x.txt "
            << "@/work"
            << "5"
            << "<CHDIR:@/work><LAUNCHYES:05Notepad<LAUNCH:@/bin/tool<PARAM>x.txt>";
        QTest::addRow("launch only, empty title") << launch << ""
                                                  << "tool"
                                                  << ""
                                                  << ""
                                                  << "5"
                                                  << "<LAUNCHNO:05<LAUNCH:@/bin/tool>";
        QTest::addRow("launch and activate") << both << "Notepad"
                                             << "tool"
                                             << ""
                                             << ""
                                             << "12"
                                             << "<LAUNCHNO3:0:1200Notepad<LAUNCH:@/bin/tool>";
        QTest::addRow("current folder before PATH") << either << "T"
                                                    << "prog"
                                                    << ""
                                                    << ""
                                                    << ""
                                                    << "<LAUNCHYES:00T<LAUNCH:@/prog>";
        QTest::addRow("absolute path as given") << either << "T"
                                                << "@/bin/prog"
                                                << ""
                                                << ""
                                                << "0"
                                                << "<LAUNCHYES:00T<LAUNCH:@/bin/prog>";
        QTest::addRow("relative path made absolute") << either << "T"
                                                     << "bin/tool"
                                                     << ""
                                                     << ""
                                                     << ""
                                                     << "<LAUNCHYES:00T<LAUNCH:@/bin/tool>";
        QTest::addRow("relative folder made absolute") << either << "T"
                                                       << "tool"
                                                       << ""
                                                       << "work"
                                                       << ""
                                                       << "<CHDIR:@/work><LAUNCHYES:00T<LAUNCH:@/bin/tool>";
        QTest::addRow("not found") << either << "T"
                                   << "nosuch"
                                   << ""
                                   << ""
                                   << "" << kNoProgram;
        QTest::addRow("no extension added") << either << "T"
                                            << "tool.exe"
                                            << ""
                                            << ""
                                            << "" << kNoProgram;
        QTest::addRow("empty program") << either << "T"
                                       << ""
                                       << ""
                                       << ""
                                       << "" << kNoProgram;
        QTest::addRow("a folder is no program") << either << "T"
                                                << "@/other/prog"
                                                << ""
                                                << ""
                                                << "" << kNoProgram;
        QTest::addRow("missing folder") << either << "T"
                                        << "tool"
                                        << ""
                                        << "@/nowhere"
                                        << ""
                                        << "!Specified default directory does not exist.  Please correct.";
        QTest::addRow("negative delay") << either << "T"
                                        << "tool"
                                        << ""
                                        << ""
                                        << "-1"
                                        << "!Value must be greater than zero.";
        QTest::addRow("letters for delay") << either << "T"
                                           << "tool"
                                           << ""
                                           << ""
                                           << "ab"
                                           << "!Value must be greater than zero.";
        QTest::addRow("< in a launch title")
            << either << "a<b"
            << "tool"
            << ""
            << ""
            << ""
            << "!The Window Title cannot hold the character \"<\".  Please correct.";
        QTest::addRow("> in parameters")
            << either << "T"
            << "tool"
            << "a>b"
            << ""
            << ""
            << "!The program parameters cannot hold the character \">\".  Please correct.";
        QTest::addRow("> in the folder")
            << either << "T"
            << "tool"
            << ""
            << "@/a>b"
            << ""
            << "!The default directory cannot hold the character \">\".  Please correct.";
        QTest::addRow("launch title checked first") << both << ""
                                                    << "nosuch"
                                                    << ""
                                                    << ""
                                                    << ""
                                                    << "!No entry made for Window Title.  Please correct.";
    }
    void activate() {
        QFETCH(int, choice);
        QFETCH(QString, title);
        QFETCH(QString, program);
        QFETCH(QString, parameters);
        QFETCH(QString, folder);
        QFETCH(QString, delay);
        QFETCH(QString, expected);
        ActivateValues values{ActivateChoice(choice), at(title),  at(program),
                              at(parameters),         at(folder), delay.toStdString()};
        const ProgramSearch search{at(QStringLiteral("@/none:@/bin")), root.toStdString()};
        check(writeActivate(values, search), expected, root);
    }

    // A PATH of thousands of characters is searched to its end, and one of nothing but separators or
    // folders that do not exist finds nothing.
    void longPath() {
        std::string path;
        while (path.size() < 10000)
            path += root.toStdString() + "/missing/folder/number/" + std::to_string(path.size()) + ":";
        QCOMPARE(findProgram("tool", path + root.toStdString() + "/bin", "/"),
                 root.toStdString() + "/bin/tool");
        QCOMPARE(findProgram("tool", std::string(10000, ':'), "/"), std::string());
        QCOMPARE(findProgram("tool", path, "/"), std::string());
        QCOMPARE(findProgram("bin/tool", root.toStdString() + "/bin", root.toStdString()), std::string());
    }

    void sizePosition_data() {
        QTest::addColumn<bool>("resize");
        QTest::addColumn<bool>("position");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("numbers"); // width, height, left, top
        QTest::addColumn<QString>("expected");
        const QStringList good{QStringLiteral("800"), QStringLiteral("600"), QStringLiteral("0"),
                               QStringLiteral("0")};
        QTest::addRow("both, size first")
            << true << true << "Untitled" << good << "<WSIZE:0800,0600Untitled><WPOS:0000,0000Untitled>";
        QTest::addRow("size only") << true << false << " Mail " << good << "<WSIZE:0800,0600Mail>";
        QTest::addRow("position only") << false << true << "Mail"
                                       << QStringList{QStringLiteral(""), QStringLiteral(""),
                                                      QStringLiteral("12"), QStringLiteral("3456")}
                                       << "<WPOS:0012,3456Mail>";
        QTest::addRow("none chosen") << false << false << "Mail" << good
                                     << "!You must select either \"Resize\", \"Position\" or both.";
        QTest::addRow("no title") << true << false << " " << good
                                  << "!No Window title specified.  Please correct";
        QTest::addRow("width 9")
            << true << false << "T"
            << QStringList{QStringLiteral("9"), QStringLiteral("600"), QStringLiteral(""), QStringLiteral("")}
            << "!Invalid width specified.  Width must be 10 or greater.  Please correct.";
        QTest::addRow("height 29")
            << true << false << "T"
            << QStringList{QStringLiteral("10"), QStringLiteral("29"), QStringLiteral(""), QStringLiteral("")}
            << "!Invalid height specified.  Height must be 30 or greater.  Please correct.";
        QTest::addRow("empty left") << false << true << "T"
                                    << QStringList{QStringLiteral(""), QStringLiteral(""), QStringLiteral(""),
                                                   QStringLiteral("0")}
                                    << "!Invalid left position specified.  Please correct.";
        QTest::addRow("letters for top")
            << false << true << "T"
            << QStringList{QStringLiteral(""), QStringLiteral(""), QStringLiteral("0"), QStringLiteral("x")}
            << "!Invalid top position specified.  Please correct.";
        QTest::addRow("> in title") << true << false << "a>b" << good
                                    << "!The Window Title cannot hold the character \">\".  Please correct.";
    }
    void sizePosition() {
        QFETCH(bool, resize);
        QFETCH(bool, position);
        QFETCH(QString, title);
        QFETCH(QStringList, numbers);
        QFETCH(QString, expected);
        const SizeValues values{title.toStdString(),
                                resize,
                                position,
                                numbers[0].toStdString(),
                                numbers[1].toStdString(),
                                numbers[2].toStdString(),
                                numbers[3].toStdString()};
        check(writeSizePosition(values), expected, root);
    }

    void files_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("expected");
        QTest::addRow("swap") << "swap"
                              << " @/a.vxm "
                              << "<SWAP:@/a.vxm>";
        QTest::addRow("swap, relative") << "swap"
                                        << "a.vxm"
                                        << "<SWAP:@/a.vxm>";
        QTest::addRow("swap, missing") << "swap"
                                       << "@/b.vxm"
                                       << "!Specified Macro File does not exist.  Please correct.";
        QTest::addRow("swap, a folder") << "swap"
                                        << "@/work"
                                        << "!Specified Macro File does not exist.  Please correct.";
        QTest::addRow("text file") << "text"
                                   << "@/t.txt"
                                   << "<TFILE:@/t.txt>";
        QTest::addRow("text file, missing") << "text"
                                            << "@/later.txt"
                                            << "<TFILE:@/later.txt>";
        QTest::addRow("text file, >") << "text"
                                      << "@/a>b.txt"
                                      << "!The file name cannot hold the character \">\".  Please correct.";
        QTest::addRow("beep ignores the file") << "beep"
                                               << "junk>"
                                               << "<BEEP>";
        QTest::addRow("wave, wait") << "wait"
                                    << "@/a.wav"
                                    << "<WAV1:@/a.wav>";
        QTest::addRow("wave, go on") << "wave"
                                     << "@/a.wav"
                                     << "<WAV2:@/a.wav>";
        QTest::addRow("wave, missing") << "wave"
                                       << "@/b.wav"
                                       << "!Specified WAV File does not exist.  Please correct.";
        QTest::addRow("wave, empty") << "wave"
                                     << ""
                                     << "!Specified WAV File does not exist.  Please correct.";
    }
    void files() {
        QFETCH(QString, kind);
        QFETCH(QString, file);
        QFETCH(QString, expected);
        const std::string name = at(file), folder = root.toStdString();
        TagResult result;
        if (kind == u"swap")
            result = writeSwap(name, folder);
        else if (kind == u"text")
            result = writeTextFile(name, folder);
        else
            result = writeSound(kind == u"beep" ? SoundChoice::Beep : SoundChoice::Wave, name,
                                kind == u"wait", folder);
        check(result, expected, root);
    }

    // The tag holds Windows-1252; the file is looked up by its name in the file system's encoding.
    void fileNamesOutsideAscii() {
        QFile f(root + QStringLiteral("/caf\u00e9.txt"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        const std::string name = root.toStdString() + "/caf\xe9.txt";
        QVERIFY(isExistingFile(name, "/"));
        QCOMPARE(writeTextFile(name, "/").tag, "<TFILE:" + name + ">");
    }
};

QTEST_GUILESS_MAIN(TestProgramTagWriters)
#include "tst_program_tag_writers.moc"
