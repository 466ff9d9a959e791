// The main window and macro files that others changed, on the simulated desktop with another program's
// window in front: a file renamed over the open one is never read by the slots of the index loaded (a
// hot key, a timed macro, the editor), the user is told once and the file is read again.

#include "platform/sim/sim_desktop.h"
#include "shell/docked_views.h"
#include "shell/main_win.h"
#include "store/hot_keys.h"
#include "tests/scheduler/schedule_builders.h"
#include "tests/shell/main_window_session.h"
#include "tests/support/files.h"

#include <QFile>
#include <QTest>

#include <cstdio>

using namespace vx;
using namespace vx::test;
using namespace std::chrono_literals;

namespace {

constexpr std::uint16_t kHotKey = 5;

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
};

QTEST_MAIN(TestFilesOfOthers)
#include "tst_files_of_others.moc"
