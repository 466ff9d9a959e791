// The main window and macro files that others changed or may change, on the simulated desktop with
// another program's window in front: a file renamed over the open one is never read by the slots of
// the index loaded (a hot key, a timed macro, the editor), the user is told once and the file is read
// again; and what plays by itself (at startup, timed) from a file that drew a warning about who else
// may change it waits until the user has answered, at start, after File > Open and after a macro's
// switch of the file, while his own hot keys play; a copy he opens instead is what plays from then on.

#include "platform/sim/sim_desktop.h"
#include "shell/docked_views.h"
#include "shell/main_win.h"
#include "store/hot_keys.h"
#include "tests/scheduler/schedule_builders.h"
#include "tests/shell/main_window_session.h"
#include "tests/support/files.h"

#include <QFile>
#include <QTest>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

using namespace vx;
using namespace vx::test;
using namespace std::chrono_literals;

namespace {

constexpr std::uint16_t kHotKey = 5;
constexpr std::uint16_t kSwapKey = 6;

MacroRecord macro(std::string_view nickname, std::uint16_t hotKey, std::string_view text) {
    MacroRecord record{};
    record.Nickname = nickname;
    record.HotKey = hotKey;
    record.Scope = ScopeGlobal;
    record.Enabled = 1;
    record.setText(text);
    return record;
}

MacroRecord timed(std::string_view nickname, const Schedule& schedule, std::string_view text) {
    MacroRecord record = macro(nickname, kTimedMacroCode, text);
    schedule.applyTo(record);
    return record;
}

// A file whose macros play by themselves at startup and every minute, and one by a hot key.
std::vector<MacroRecord> playingMacros(std::string_view prefix) {
    const std::string p(prefix);
    return {timed("At start", weekdays(KindStartup, kAllWeekdays), p + "start "),
            timed("Every minute", other(1, 0), p + "tick "), macro("Hot", kHotKey, p + "hot ")};
}

int count(const QString& text, const QString& part) {
    return static_cast<int>(text.count(part));
}

bool allKeysUp(const sim::Desktop& desk) {
    for (int vk = 0; vk < 256; ++vk)
        if (desk.isKeyDown(static_cast<std::uint8_t>(vk)))
            return false;
    return true;
}

} // namespace

class TestFilesOfOthers : public MainWindowSession {
    Q_OBJECT

    WindowHandle notes = 0;

    QString path(const QString& name) const { return temp->filePath(name); }
    QString typed() { return desk.typedText(notes); }
    void pressHotKey(std::uint16_t code) {
        desk.postMessage(window->messageWindow(), WM_USER + 2, code, static_cast<LParam>(notes));
        desk.processMessages();
    }
    // The startup pass once its five seconds passed, then a tick a minute later.
    void letTimePass() {
        desk.advance(6s);
        window->scheduler().Timer2Timer();
        desk.advance(61s);
        window->scheduler().MyTimerTimer();
    }
    void start(const std::string& file) {
        config.CurrentFile = file;
        config.ProgramHotKey = 0;
        config.AskFileAssociation = false;
        config.UseTextDelay = false;
        openWindow();
        notes = desk.createWindow("Notes");
        desk.setForeground(notes);
    }

private slots:
    void init() {
        beginSession();
        desk.setLocalNow(QDateTime(QDate(2024, 1, 8), QTime(9, 0))); // a Monday
    }
    void cleanup() { endSession(); }

    // The slots of the index loaded name the macros the user saw; another file renamed over the open one
    // holds others there, with their own text and programs to start. Nothing is read from it: the user
    // is told once, and the file is read again.
    void aFileRenamedOverTheOpenOneIsNeverReadBySlot_data() {
        QTest::addColumn<QString>("reader");
        QTest::addRow("a hot key") << u"hot key"_qs;
        QTest::addRow("a timed macro") << u"timed"_qs;
        QTest::addRow("the editor") << u"editor"_qs;
    }
    void aFileRenamedOverTheOpenOneIsNeverReadBySlot() {
        QFETCH(QString, reader);
        const std::string file = path(u"team.vxm"_qs).toStdString();
        const std::string his = path(u"his.vxm"_qs).toStdString();
        QVERIFY(WriteNewMacroFile(file, playingMacros("mine ")));
        std::vector<MacroRecord> hisMacros = playingMacros("his ");
        hisMacros.push_back(macro("Fourth", 7, "his fourth"));
        QVERIFY(WriteNewMacroFile(his, hisMacros));
        start(file);
        QTRY_VERIFY(window->scheduler().ScheduleCount() == 2);
        const QByteArray hisBytes = readWholeFile(QString::fromStdString(his));
        QCOMPARE(::rename(his.c_str(), file.c_str()), 0);
        boxes->clear();

        if (reader == u"hot key") {
            pressHotKey(kHotKey);
        } else if (reader == u"timed") {
            desk.advance(61s);
            window->scheduler().MyTimerTimer();
        } else {
            window->selectRow(window->rowOfSlot(3));
            window->DoModify(false);
            QCOMPARE(window->views().current(), nullptr);
        }
        QCOMPARE(typed(), QString());
        QCOMPARE(boxes->shown().size(), std::size_t(1));
        QCOMPARE(boxes->shown()[0].text, "The macro file, \"" + file +
                                             "\", was replaced since it was opened.\n\r"
                                             "Nothing was read from it; the file will be read again.");
        QTRY_COMPARE(listedNicknames().size(), 4);
        QVERIFY(listedNicknames().contains(u"Fourth"_qs));
        QCOMPARE(readWholeFile(QString::fromStdString(file)), hisBytes);
        QCOMPARE(boxes->shown().size(), std::size_t(1));
        QVERIFY(allKeysUp(desk));
    }

    // A file of another user's (or one others may write) opened at start, by File > Open or by a macro
    // that switches the file: until the user has answered its warning, nothing plays from it by itself,
    // while his hot keys play. Kept, it plays; a copy opened instead plays in its place, and nothing
    // more comes from the other user's file.
    void whatPlaysByItselfWaitsForTheAnswer_data() {
        QTest::addColumn<QString>("open");
        QTest::addColumn<bool>("anotherUsers"); // else the user's own file that others may write
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<bool>("copy"); // a copy was opened
        for (const char* open : {"at start", "File > Open", "a macro's switch"}) {
            QTest::addRow("%s, another user's file kept", open)
                << QString::fromLatin1(open) << true << QList<int>{IDNO} << false;
            QTest::addRow("%s, another user's file, a copy opened", open)
                << QString::fromLatin1(open) << true << QList<int>{IDYES} << true;
            QTest::addRow("%s, another user's file, the copy cancelled, then kept", open)
                << QString::fromLatin1(open) << true << QList<int>{IDYES, IDNO} << false;
            QTest::addRow("%s, a file others may write", open)
                << QString::fromLatin1(open) << false << QList<int>{IDOK} << false;
        }
    }
    void whatPlaysByItselfWaitsForTheAnswer() {
        QFETCH(QString, open);
        QFETCH(bool, anotherUsers);
        QFETCH(QList<int>, answers);
        QFETCH(bool, copy);
        if (anotherUsers && ::geteuid() != 0)
            QSKIP("only root can give a file to another user");
        QVERIFY(::chmod(QFile::encodeName(temp->path()).constData(), 0755) == 0);
        const QString folder = path(u"his"_qs);
        QVERIFY(QDir().mkpath(folder));
        const std::string his = (folder + u"/his.vxm"_qs).toStdString();
        QVERIFY(WriteNewMacroFile(his, playingMacros("")));
        const QByteArray hisBytes = readWholeFile(QString::fromStdString(his));
        if (anotherUsers) {
            const struct passwd* nobody = ::getpwnam("nobody");
            QVERIFY(nobody);
            QVERIFY(::chmod(his.c_str(), 0644) == 0);
            for (const QString& p : {folder, QString::fromStdString(his)})
                QVERIFY(::chown(QFile::encodeName(p).constData(), nobody->pw_uid, nobody->pw_gid) == 0);
        } else {
            QVERIFY(::chmod(his.c_str(), 0666) == 0);
        }
        const std::string own = path(u"own.vxm"_qs).toStdString();
        const std::vector<MacroRecord> ownMacros{macro("Switch", kSwapKey, "<SWAP:" + his + ">")};
        QVERIFY(WriteNewMacroFile(own, ownMacros));
        QVERIFY(::chmod(own.c_str(), 0600) == 0);
        const std::string copyName = path(u"mine.vxm"_qs).toStdString();

        // While the warning is on screen: the startup pass and a due tick play nothing, a hot key plays.
        int warnings = 0;
        QString typedWhileWaiting;
        bool timersWaited = false;
        boxes->setWhileShown([&](const ShownBox& box) {
            if (box.text.find("The macro file, \"" + his + "\", ") != 0)
                return;
            ++warnings;
            const QString before = typed();
            letTimePass();
            timersWaited = window->scheduler().Timer2.isActive();
            pressHotKey(kHotKey);
            typedWhileWaiting += typed().mid(before.size());
        });
        for (const int answer : answers)
            boxes->setNextAnswer(answer);
        if (open == u"File > Open")
            dialogs->setNextFileName(his);
        if (answers.front() == IDYES) {
            if (copy)
                dialogs->setNextFileName(copyName);
            else
                dialogs->setNextCancel();
        }

        start(open == u"at start" ? his : own);
        if (open == u"File > Open")
            action("OpenFile1")->trigger();
        else if (open == u"a macro's switch")
            pressHotKey(kSwapKey);
        QTRY_COMPARE(warnings, static_cast<int>(answers.size()));
        QCOMPARE(typedWhileWaiting, QString(u"hot "_qs).repeated(warnings));
        QVERIFY(timersWaited);
        const ShownBox warning =
            *std::find_if(boxes->shown().begin(), boxes->shown().end(), [&](const ShownBox& b) {
                return b.text.find("The macro file, \"" + his + "\", ") == 0;
            });
        QCOMPARE(warning.flags, (anotherUsers ? mb::YesNo : mb::Ok) | mb::IconWarning);
        QVERIFY2(QString::fromStdString(warning.text)
                     .endsWith(anotherUsers ? u"Would you like to open a copy of it now? None of its macros "
                                              u"plays by itself until you answer."_qs
                                            : u"None of its macros plays by itself until you close this "
                                              u"message."_qs),
                 warning.text.c_str());

        // Answered: what plays by itself plays, from the file kept or from the copy.
        QCOMPARE(config.CurrentFile, copy ? copyName : his);
        if (copy) {
            QCOMPARE(readWholeFile(QString::fromStdString(copyName)), hisBytes);
            // What the other user writes into his file from now on never plays.
            QVERIFY(WriteNewMacroFile(his, playingMacros("his later ")));
        }
        const QString before = typed();
        letTimePass();
        const QString after = typed().mid(before.size());
        QCOMPARE(count(after, u"start "_qs), 1);
        QCOMPARE(count(after, u"tick "_qs), 1);
        QCOMPARE(count(typed(), u"later"_qs), 0);
        QVERIFY(allKeysUp(desk));
    }
};

QTEST_MAIN(TestFilesOfOthers)
#include "tst_files_of_others.moc"
