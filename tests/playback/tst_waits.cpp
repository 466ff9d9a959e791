// The waits of the macro language and the nested-macro and file-swap commands, on the simulated desktop
// with its virtual clock: a wait of minutes takes no real time.

#include "tests/support/player_fixture.h"
#include "tests/support/scripted_message_boxes.h"

#include <QTest>

using namespace vx;

class TestWaits : public QObject {
    Q_OBJECT

    test::PlayerFixture f;
    WindowHandle calc = 0;

    void play(std::string_view text) { f.player->DoMacro(text); }
    // Runs `action` once, after the given number of pumps.
    void after(int pumps, std::function<void()> action) {
        auto count = std::make_shared<int>(0);
        f.desk.setPumpHook([count, pumps, action] {
            if (++*count == pumps)
                action();
        });
    }
    void addMacro(int slot, const char* nickname, const char* text) {
        f.share.MacroCount = std::max<int>(f.share.MacroCount, slot);
        f.share.Enabled[slot] = 1;
        f.config.Nickname[static_cast<std::size_t>(slot - 1)] = nickname;
        MacroRecord r{};
        r.setText(text);
        r.Enabled = 1;
        r.Scope = ScopeGlobal;
        f.host.records[slot] = r;
    }

private slots:
    void init() {
        f.reset();
        calc = f.desk.createWindow("Calculator");
        f.desk.setForeground(f.notepad);
    }

    void waitForWindowToAppear() {
        after(300, [&] { f.desk.setForeground(calc); });
        play("<WAITWIN2:0:10:CALC\x01>7");
        QCOMPARE(f.desk.typedText(calc), u"7"_qs);
        QCOMPARE(f.player->AbortRequested, std::uint8_t(0));
    }

    void waitForWindowToLoseFocusReturnsAtOnce() {
        const long pumps = f.desk.pumpCount();
        play("<WAITWLF2:0:10:Calculator\x01>x");
        QCOMPARE(f.desk.typedText(f.notepad), u"x"_qs);
        QVERIFY(f.desk.pumpCount() - pumps <= 3);
    }

    void timeOuts_data() {
        QTest::addColumn<QByteArray>("macro");
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("message");
        QTest::addRow("window that never appears")
            << QByteArray("<WAITWIN2:1:30:Spreadsheet\x01>rest") << 90
            << u"The specified window, \"Spreadsheet\", did not appear within the specified time"_qs;
        QTest::addRow("window that keeps the front")
            << QByteArray("<WAITWLF2:0:05:notepad\x01>rest") << 5
            << u"The specified window, \"notepad\", did not lose focus within the specified time"_qs;
        QTest::addRow("key never pressed") << QByteArray("<WAITKEY2:0:02:36>rest") << 2
                                           << u"The \"F1\" key was not pressed within the specified time."_qs;
        QTest::addRow("page of another address")
            << QByteArray("<WAITWEB2:0:03:example.com\x01>rest") << 3
            << u"The URL of \"http://other.org/\" was returned by the web browser\r\ninstead of the URL "
               "\"EXAMPLE.COM\""_qs;
        QTest::addRow("page never finished")
            << QByteArray("<WAITWEB2:0:03:\x01>rest") << 3
            << u"The web browser did not finish loading the page within the specified time."_qs;
    }

    void timeOuts() {
        QFETCH(QByteArray, macro);
        QFETCH(int, seconds);
        std::strcpy(f.share.BrowserUrl.data(), "http://other.org/");
        f.player->PageTracking = true;
        f.player->BrowserBusy = true;
        const auto start = f.desk.monotonicMs();
        play(macro.toStdString());
        const auto waited = f.desk.monotonicMs() - start;
        QVERIFY2(waited > seconds * 1000 && waited < seconds * 1000 + 500,
                 qPrintable(QString::number(waited)));
        QCOMPARE(f.desk.typedText(f.notepad), QString());
        QCOMPARE(f.player->AbortRequested, std::uint8_t(1));
        QCOMPARE(f.host.messages.size(), std::size_t(1));
        QCOMPARE(QString::fromStdString(f.host.messages[0].first), u"Vexaro"_qs);
        QTEST(QString::fromStdString(f.host.messages[0].second), "message");
        QCOMPARE(f.share.WaitingForKey, std::uint8_t(0));
    }

    void noLimitEndsOnlyByAbortAndSilently() {
        after(20000, [&] { f.player->AbortRequested = 1; });
        play("<WAITWIN2:0:00:Spreadsheet\x01>rest");
        QVERIFY(f.desk.pumpCount() >= 20000);
        QVERIFY(f.host.messages.empty());
        QCOMPARE(f.desk.typedText(f.notepad), QString());
    }

    void waitForKey() {
        std::uint8_t waitingSeen = 0;
        after(50, [&] {
            waitingSeen = f.share.WaitingForKey;
            f.player->LastReportedKey = 'Q'; // what WM_USER+30 stores
        });
        play("<WAITKEY2:0:10:16>go");
        QCOMPARE(waitingSeen, std::uint8_t(1));
        QCOMPARE(f.share.WaitingForKey, std::uint8_t(0));
        QCOMPARE(f.desk.typedText(f.notepad), u"go"_qs);
    }

    void waitForKeyWithAnIndexOutOfRange_data() {
        QTest::addColumn<QByteArray>("index");
        QTest::addRow("55") << QByteArray("55");
        QTest::addRow("negative") << QByteArray("-1");
        QTest::addRow("letters") << QByteArray("F1");
    }

    void waitForKeyWithAnIndexOutOfRange() {
        QFETCH(QByteArray, index);
        std::uint8_t waitingSeen = 0;
        f.desk.setPumpHook([&] { waitingSeen |= f.share.WaitingForKey; });
        play("<WAITKEY2:0:10:" + index.toStdString() + ">go");
        QCOMPARE(waitingSeen, std::uint8_t(0));
        QCOMPARE(f.desk.typedText(f.notepad), u"go"_qs);
    }

    void waitForBrowserPageLoaded() {
        after(100, [&] {
            std::strcpy(f.share.BrowserUrl.data(), "https://www.Example.com/start");
            f.player->PageTracking = true;
            f.player->LoadProgress = f.player->LoadMaximum = 100;
        });
        play("<WAITWEB2:1:00:example.com\x01>ok");
        QCOMPARE(f.desk.typedText(f.notepad), u"ok"_qs);
        QVERIFY(f.host.messages.empty());
    }

    void runMacroByNickname() {
        addMacro(1, "caller", "unused");
        addMacro(2, "Sign", "Regards, Ann");
        f.player->CurrentMacro.setText("the caller");
        play("Hi<ENTER><MACRUN2:Sign\x01>!");
        QCOMPARE(f.desk.typedText(f.notepad), u"Hi\nRegards, Ann!"_qs);
        QCOMPARE(std::string(f.player->CurrentMacro.text()), std::string("the caller"));
    }

    void runMacroWithUnknownNickname() {
        addMacro(1, "Sign", "x");
        play("a<MACRUN2:sign\x01>b"); // nicknames match exactly
        QCOMPARE(f.desk.typedText(f.notepad), u"ab"_qs);
    }

    void nicknames() {
        addMacro(1, "Off", "");
        f.share.Enabled[1] = 0;
        addMacro(2, "Binned", "");
        f.share.InRecycleBin[2] = 1;
        QCOMPARE(f.player->FindNickname("Off"), 1);
        QCOMPARE(f.player->FindNickname("Binned"), -1);
        QCOMPARE(f.player->FindNickname(""), -1);
    }

    void macroThatRunsItselfStopsWithOneMessage() {
        test::ScriptedMessageBoxes boxes;
        addMacro(1, "Loop", "x<MACRUN2:Loop\x01>");
        play("<MACRUN2:Loop\x01>after");
        QCOMPARE(f.desk.typedText(f.notepad), QString(32, u'x'));
        QCOMPARE(boxes.shown().size(), std::size_t(1));
        QCOMPARE(f.player->AbortRequested, std::uint8_t(1));
    }

    void swapAsksTheWindowAndGoesOn() {
        play("a<SWAP:/home/ann/other.vxm>b");
        QCOMPARE(f.host.swaps, std::vector<std::string>{"/home/ann/other.vxm"});
        QCOMPARE(f.desk.typedText(f.notepad), u"ab"_qs);
        // The file system spells the name in its own encoding.
        play("<SWAP:/home/ann/\xe9t\xe9.vxm>");
        QCOMPARE(f.host.swaps.back(), std::string("/home/ann/\xc3\xa9t\xc3\xa9.vxm"));
    }

    void tagsCutShort_data() {
        QTest::addColumn<QByteArray>("macro");
        const char* tags[] = {"<WAITWIN2:0:01:Calc\x01>", "<WAITWEB2:0:01:a.com\x01>", "<WAITKEY2:0:01:5>",
                              "<MACRUN2:Sign\x01>", "<SWAP:/tmp/x.vxm>"};
        for (const char* tag : tags) {
            const QByteArray whole(tag);
            for (int cut = 1; cut < whole.size(); ++cut)
                QTest::addRow("%s cut at %d", tag + 1, cut) << whole.left(cut);
        }
        QTest::addRow("title of 500 characters") << "<WAITWIN2:0:01:" + QByteArray(500, 'T') + "\x01>";
    }

    void tagsCutShort() {
        QFETCH(QByteArray, macro);
        addMacro(1, "Sign", "s");
        const auto buffer = std::make_unique<char[]>(static_cast<std::size_t>(macro.size()));
        std::memcpy(buffer.get(), macro.constData(), static_cast<std::size_t>(macro.size()));
        const auto start = f.desk.monotonicMs();
        play(std::string_view(buffer.get(), static_cast<std::size_t>(macro.size())));
        QVERIFY(f.desk.monotonicMs() - start < 2000);
    }
};

QTEST_GUILESS_MAIN(TestWaits)
#include "tst_waits.moc"
