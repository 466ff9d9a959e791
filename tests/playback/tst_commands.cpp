// The commands of the macro language that act on windows, programs, files and sounds, on the simulated
// desktop: what the user sees happen, and what a bad tag does.

#include "platform/sim/sim_desktop.h"
#include "platform/text_codec.h"
#include "playback/macro_player.h"
#include "tests/support/player_fixture.h"
#include "tests/support/scripted_message_boxes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace vx;

class TestCommands : public QObject, test::PlayerFixture {
    Q_OBJECT

    std::unique_ptr<test::ScriptedMessageBoxes> boxes;
    WindowHandle calc = 0;
    QTemporaryDir temp;

    void play(std::string_view text) { player->DoMacro(text); }
    std::string tempFile(const char* name, const QByteArray& content) {
        const QString path = temp.filePath(QString::fromLatin1(name));
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(content);
        return path.toStdString();
    }

private slots:
    void init() {
        reset();
        boxes = std::make_unique<test::ScriptedMessageBoxes>();
        calc = desk.createWindow("Calculator");
        desk.setForeground(notepad);
    }
    void cleanup() { boxes.reset(); }

    void sizeAndPosition_data() {
        QTest::addColumn<QByteArray>("macro");
        QTest::addColumn<Rect>("rect");
        QTest::addColumn<QString>("typed");
        const Rect start{0, 0, 640, 480};
        QTest::addRow("size") << QByteArray("<WSIZE:0300,0200Calc>x") << Rect{0, 0, 300, 200} << u"x"_qs;
        QTest::addRow("position") << QByteArray("<WPOS:0100,0050calculator>x") << Rect{100, 50, 740, 530}
                                  << u"x"_qs;
        QTest::addRow("no such window") << QByteArray("<WSIZE:0300,0200Spreadsheet>x") << start << u"x"_qs;
        QTest::addRow("empty title") << QByteArray("<WPOS:0100,0050>x") << start << u"x"_qs;
        QTest::addRow("letters in a number")
            << QByteArray("<WSIZE:03x0,0200Calc>") << start << u"<WSIZE:03x0,0200Calc>"_qs;
        QTest::addRow("cut short") << QByteArray("<WPOS:0100,00") << start << u"<WPOS:0100,00"_qs;
    }

    void sizeAndPosition() {
        QFETCH(QByteArray, macro);
        play(macro.toStdString());
        QTEST(desk.windowRect(calc), "rect");
        QTEST(desk.typedText(notepad), "typed");
    }

    void activateMovesTheTyping() {
        play("a<ACTIVATE:calc>b");
        QCOMPARE(desk.typedText(notepad), u"a"_qs);
        QCOMPARE(desk.typedText(calc), u"b"_qs);
    }

    void failedActivationDropsTheRestButEndsTheRun() {
        player->CapsLockWasOn = 1;
        play("a<ACTIVATE:Spreadsheet>b");
        QCOMPARE(desk.typedText(notepad), u"a"_qs);
        QCOMPARE(player->AbortRequested, std::uint8_t(0));
        QVERIFY2(desk.capsLockOn(), "the end-of-run steps still run");
    }

    void launchWaitsForTheWindowAndTypesIntoIt() {
        WindowHandle editor = 0;
        desk.setStartHook([&](const sim::StartedProgram& p) {
            if (p.target == "gedit")
                editor = desk.createWindow("notes.txt - gedit");
            return true;
        });
        play("<LAUNCHNO:01gedit<LAUNCH:gedit<PARAM>/tmp/my notes.txt>hello");
        QCOMPARE(desk.startedPrograms().size(), std::size_t(1));
        QCOMPARE(desk.startedPrograms()[0].parameters, std::string("/tmp/my notes.txt"));
        QVERIFY(editor != 0);
        QCOMPARE(desk.typedText(editor), u"hello"_qs);
        QCOMPARE(player->LaunchTitle, std::string("gedit"));
    }

    void launchWhoseWindowNeverComesDropsTheRestAfter30Seconds() {
        const auto start = desk.monotonicMs();
        play("<LAUNCHNO:00Never<LAUNCH:never-shows>typed");
        const auto waited = desk.monotonicMs() - start;
        QCOMPARE(desk.typedText(notepad), QString());
        QVERIFY2(waited > 30000 && waited < 31000, qPrintable(QString::number(waited)));
    }

    // "Launch Program Only" writes no title: nothing to wait for, only the delay.
    void launchWithoutTitleWaitsOnlyTheDelay() {
        const auto start = desk.monotonicMs();
        play("<LAUNCHNO:02<LAUNCH:tool>typed");
        const auto waited = desk.monotonicMs() - start;
        QCOMPARE(desk.startedPrograms().size(), std::size_t(1));
        QCOMPARE(desk.typedText(notepad), u"typed"_qs);
        QVERIFY2(waited >= 2000 && waited < 3000, qPrintable(QString::number(waited)));
    }

    void launchOrActivateStartsNothingWhenTheWindowExists() {
        play("<LAUNCHYES:00Calc<LAUNCH:gnome-calculator>7");
        QVERIFY(desk.startedPrograms().empty());
        QCOMPARE(desk.typedText(calc), u"7"_qs);
    }

    void launchAndActivateAgain() {
        desk.setStartHook([&](const sim::StartedProgram&) {
            desk.createWindow("Terminal");
            return true;
        });
        play("<LAUNCHNO3:0:0100Terminal<LAUNCH:xterm>ls");
        QCOMPARE(desk.typedText(desk.findWindowByTitle("Terminal")), u"ls"_qs);
    }

    void launchTagsCutShort_data() {
        QTest::addColumn<QByteArray>("macro");
        const QByteArray whole("<LAUNCHNO3:0:0500Title<LAUNCH:prog<PARAM>arg>");
        for (int cut = 1; cut < whole.size(); ++cut)
            QTest::addRow("cut at %d", cut) << whole.left(cut);
        QTest::addRow("title of 500 characters")
            << (QByteArray("<LAUNCHNO:00") + QByteArray(500, 'T') + QByteArray("<LAUNCH:prog>"));
    }

    void launchTagsCutShort() {
        QFETCH(QByteArray, macro);
        play(macro.toStdString());
        QVERIFY(player->LaunchTitle.size() <= 30);
    }

    void webAddresses_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("opened");
        QTest::addRow("no scheme") << u"www.example.com"_qs << u"http://www.example.com"_qs;
        QTest::addRow("https") << u"https://example.com/a?b=c"_qs << u"https://example.com/a?b=c"_qs;
        QTest::addRow("drive path") << u"c:\\pages\\a.htm"_qs << u"c:\\pages\\a.htm"_qs;
        QTest::addRow("absolute path") << u"/usr/share/doc/index.html"_qs << u"/usr/share/doc/index.html"_qs;
        QTest::addRow("home path") << u"~/index.html"_qs << u"~/index.html"_qs;
        QTest::addRow("file address") << u"file:///tmp/a.html"_qs << u"file:///tmp/a.html"_qs;
    }

    void webAddresses() {
        QFETCH(QString, address);
        play("<HTTP:" + address.toStdString() + ">x");
        QCOMPARE(desk.startedPrograms().size(), std::size_t(1));
        QTEST(QString::fromStdString(desk.startedPrograms()[0].target), "opened");
        QCOMPARE(desk.typedText(notepad), u"x"_qs);
    }

    // A browser that does not start (the desktop's opener ends with a failure: no browser, 3) halts the
    // macro with a message, where it went on typing into whatever window was in front; one that nothing
    // can open at all is told alike.
    void aBrowserThatDoesNotStartIsTold_data() {
        QTest::addColumn<bool>("startable");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::addRow("opened") << true << 0 << u"x"_qs << QString();
        QTest::addRow("no browser") << true << 3 << QString()
                                    << u"The web page, \"http://example.org\", could not be opened: no web "
                                       u"browser started for it (the desktop's opener, xdg-open, ended with "
                                       u"status 3).\r\nThe macro will be halted."_qs;
        QTest::addRow("no opener")
            << false << 0 << QString()
            << u"The web page, \"http://example.org\", could not be opened: the desktop "
               u"has no opener (xdg-open) for it.\r\nThe macro will be halted."_qs;
    }
    void aBrowserThatDoesNotStartIsTold() {
        QFETCH(bool, startable);
        QFETCH(int, status);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        desk.setStartHook([startable](const sim::StartedProgram&) { return startable; });
        desk.setOpenerStatus(status);
        play("<HTTP:example.org>x");
        QCOMPARE(desk.typedText(notepad), typed);
        if (message.isEmpty()) {
            QVERIFY(boxes->shown().empty());
            return;
        }
        QCOMPARE(boxes->shown().size(), std::size_t(1));
        QCOMPARE(QString::fromStdString(boxes->shown()[0].text), message);
        QCOMPARE(boxes->shown()[0].caption, std::string("Vexaro"));
        QCOMPARE(boxes->shown()[0].flags, mb::IconError);
    }

    void soundsAndBeep() {
        play("<WAV1:/tmp/ding.wav><WAV2:/tmp/dong.wav><BEEP>");
        QCOMPARE(desk.playedSounds().size(), std::size_t(2));
        QCOMPARE(desk.playedSounds()[0].path, std::string("/tmp/ding.wav"));
        QVERIFY(desk.playedSounds()[0].wait);
        QVERIFY(!desk.playedSounds()[1].wait);
        QCOMPARE(desk.beepCount(), 1);
    }

    void changeFolder() {
        const QString before = QDir::currentPath();
        play("<CHDIR:" + temp.path().toStdString() + ">a<CHDIR:/no/such/folder>b");
        QCOMPARE(QDir::currentPath(), QDir(temp.path()).canonicalPath());
        QCOMPARE(desk.typedText(notepad), u"ab"_qs);
        QDir::setCurrent(before);
    }

    void textFiles_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("typed");
        QTest::addRow("plain with tags") << QByteArray("one<ENTER>two") << u"one\ntwo!"_qs;
        QTest::addRow("end-of-file mark dropped") << QByteArray("abc\x1A") << u"abc!"_qs;
        QTest::addRow("only the last mark") << QByteArray("a\x1A"
                                                          "b")
                                            << u"ab!"_qs;
        QTest::addRow("utf-8 text") << QByteArray("caf\xC3\xA9") << u"caf\u00E9!"_qs;
        QTest::addRow("windows-1252 text") << QByteArray("caf\xE9") << u"caf\u00E9!"_qs;
        QTest::addRow("empty file") << QByteArray() << u"!"_qs;
        // Characters beyond Windows-1252 come as themselves, tags around them still work.
        const QString beyond = u"\u010D \u2192 \u0436 \u0151 \u0142 \u03BB \u2713"_qs;
        QTest::addRow("utf-8 beyond windows-1252")
            << (beyond + u"<TAB>\u00E9?"_qs).toUtf8() << beyond + u"\t\u00E9?!"_qs;
        QTest::addRow("in a repeat") << u"<REPEAT:0002>\u03BB<I><ENDREP>"_qs.toUtf8()
                                     << u"\u03BB1\u03BB2!"_qs;
        QTest::addRow("byte-order mark left out") << QByteArray("\xEF\xBB\xBF\xE2\x9C\x93") << u"\u2713!"_qs;
    }

    void textFiles() {
        QFETCH(QByteArray, content);
        play("<TFILE:" + tempFile("macro.txt", content) + ">!");
        QTEST(desk.typedText(notepad), "typed");
        QVERIFY(boxes->shown().empty());
    }

    // The macro holds Windows-1252; the file system spells names in its own encoding.
    void fileNamesOutsideAscii() {
        const QString folder = temp.filePath(u"D\u00e9p\u00f4t"_qs);
        QVERIFY(QDir().mkpath(folder));
        QFile file(folder + u"/r\u00e9sum\u00e9.txt"_qs);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("hi") == 2);
        file.close();
        const QString before = QDir::currentPath();
        const std::string inMacro = toCp1252(folder);
        play("<CHDIR:" + inMacro + "><TFILE:" + inMacro + "/r\xe9sum\xe9.txt>!");
        QCOMPARE(desk.typedText(notepad), u"hi!"_qs);
        QVERIFY(boxes->shown().empty());
        QCOMPARE(QDir::currentPath(), QDir(folder).canonicalPath());
        QDir::setCurrent(before);
    }

    // The box names the file as the macro does (its Windows-1252 text).
    void missingTextFileHaltsTheMacro_data() {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QString>("shown");
        QTest::addRow("plain") << QByteArray("/no/such/file.txt") << u"/no/such/file.txt"_qs;
        QTest::addRow("accents") << QByteArray("/no/such/r\xe9sum\xe9 \x80.txt")
                                 << u"/no/such/résumé €.txt"_qs;
    }
    void missingTextFileHaltsTheMacro() {
        QFETCH(QByteArray, name);
        QFETCH(QString, shown);
        play("a<TFILE:" + name.toStdString() + ">b");
        QCOMPARE(desk.typedText(notepad), u"a"_qs);
        QCOMPARE(player->AbortRequested, std::uint8_t(1));
        QCOMPARE(boxes->shown().size(), std::size_t(1));
        QCOMPARE(boxes->shown()[0].seen(),
                 u"The file, \"%1\", cannot be located.\r\nThe macro will be halted."_qs.arg(shown));
        QCOMPARE(boxes->shown()[0].caption, std::string("Vexaro"));
    }

    void unreadableTextFileDropsTheRestOfTheRun_data() {
        QTest::addColumn<bool>("directory");
        QTest::addRow("a folder") << true;
        QTest::addRow("ten megabytes") << false;
    }

    void unreadableTextFileDropsTheRestOfTheRun() {
        QFETCH(bool, directory);
        const std::string path =
            directory ? temp.path().toStdString() : tempFile("big.txt", QByteArray(10 << 20, 'x'));
        play("a<TFILE:" + path + ">b");
        QCOMPARE(desk.typedText(notepad), u"a"_qs);
        QCOMPARE(player->AbortRequested, std::uint8_t(0));
        QCOMPARE(boxes->shown().size(), std::size_t(1));
        QVERIFY(boxes->shown()[0].text.starts_with("The following error occurred while loading the file, \"" +
                                                   path + "\":\r\n"));
    }

    void textFileThatPlaysItselfStopsWithOneMessage() {
        const QString path = temp.filePath(u"self.txt"_qs);
        tempFile("self.txt", "x<TFILE:" + path.toUtf8() + ">");
        play("<TFILE:" + path.toStdString() + ">");
        QCOMPARE(desk.typedText(notepad), QString(32, u'x'));
        QCOMPARE(boxes->shown().size(), std::size_t(1));
        QCOMPARE(player->AbortRequested, std::uint8_t(1));
    }

    void waitTimeBlocksWithoutPumping() {
        const auto start = desk.monotonicMs();
        long pumpsBefore = 0;
        desk.setPumpHook([&] { pumpsBefore = desk.pumpCount(); });
        play("<WAITTIME:3>");
        QCOMPARE(desk.monotonicMs() - start, 3000 + desk.pumpCount());
        QVERIFY(pumpsBefore <= 1);
    }

    void waitTimeWithABadCountIsText_data() {
        QTest::addColumn<QByteArray>("macro");
        QTest::addRow("letters") << QByteArray("<WAITTIME:abc>");
        QTest::addRow("negative") << QByteArray("<WAITTIME:-5>");
        QTest::addRow("huge") << QByteArray("<WAITTIME:99999999999999999999>");
        QTest::addRow("empty") << QByteArray("<WAITTIME:>");
        QTest::addRow("unclosed") << QByteArray("<WAITTIME:5");
    }

    void waitTimeWithABadCountIsText() {
        QFETCH(QByteArray, macro);
        const auto start = desk.monotonicMs();
        play(macro.toStdString());
        QCOMPARE(desk.typedText(notepad), QString::fromLatin1(macro));
        QVERIFY(desk.monotonicMs() - start < 1000);
    }

    void waitForPlaybackEndsWhenTheMarkerPasses() {
        desk.setPumpHook([&] {
            if (desk.describeEvents().find("Marker:up") != std::string::npos)
                share.MarkerPending = 0; // what the hook does when the marker key passes it
        });
        const auto start = desk.monotonicMs();
        play("a<WAITPB>b");
        QCOMPARE(desk.typedText(notepad), u"ab"_qs);
        QVERIFY(desk.monotonicMs() - start < 100);
    }

    void waitForPlaybackWithoutAHookGivesUp() {
        const auto start = desk.monotonicMs();
        play("a<WAITPB>b");
        QCOMPARE(desk.typedText(notepad), u"ab"_qs);
        QVERIFY(desk.monotonicMs() - start >= 10000);
    }
};

QTEST_GUILESS_MAIN(TestCommands)
#include "tst_commands.moc"
