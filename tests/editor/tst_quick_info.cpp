// The quick information of a macro: what each label says for the kinds of macros, and a timed macro's
// memo starting with its schedule.

#include "editor/quick_info.h"
#include "platform/sim/sim_desktop.h"
#include "scheduler/schedule_block.h"
#include "scheduler/schedule_text.h"
#include "store/hot_keys.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>

using namespace vx;

// Each row builds one macro record and checks the label texts that quickInfoTexts derives from it;
// the hot key, name and macro text are the same in every row, so only the window, clip and active
// labels vary.
class TestQuickInfo : public QObject {
    Q_OBJECT

private slots:
    void labels_data() {
        QTest::addColumn<int>("scope");
        QTest::addColumn<bool>("topMost");
        QTest::addColumn<bool>("clipboard");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("window");
        // A global scope is expected to show "GLOBAL" and ignore the window title "Notepad" set in
        // labels(); a window scope shows the title followed by "(Top Most Only)" or "(If Active)",
        // chosen by the topMost flag.
        QTest::addRow("global") << int(ScopeGlobal) << false << true << true << "GLOBAL";
        QTest::addRow("top-most window only")
            << int(ScopeWindow) << true << false << false << "Notepad (Top Most Only)";
        QTest::addRow("window if active")
            << int(ScopeWindow) << false << false << true << "Notepad (If Active)";
    }
    void labels() {
        QFETCH(int, scope);
        QFETCH(bool, topMost);
        QFETCH(bool, clipboard);
        QFETCH(bool, enabled);
        MacroRecord record{};
        record.HotKey = 287;
        record.Nickname = "Greeting";
        record.WindowTitle = "Notepad";
        // The scope column is stored as an int, so it is cast back to the record's 16-bit field
        // here.
        record.Scope = static_cast<std::uint16_t>(scope);
        record.TopMostOnly = topMost;
        record.ClipboardMode = clipboard;
        record.Enabled = enabled;
        // The CRLF is expected to pass through unchanged into the macro label at the end of this
        // test.
        record.setText("Hello\r\nWorld");
        const QuickInfoTexts t = quickInfoTexts(record);
        // The test expects code 287 to read as this key combination in every row.
        QCOMPARE(t.hotKey, QStringLiteral("Ctrl+Alt+Shift+F12"));
        QCOMPARE(t.name, QStringLiteral("Greeting"));
        QTEST(t.window, "window");
        // The clip and active labels only ever read "Yes" or "No", following their boolean field.
        QCOMPARE(t.clip, clipboard ? QStringLiteral("Yes") : QStringLiteral("No"));
        QCOMPARE(t.active, enabled ? QStringLiteral("Yes") : QStringLiteral("No"));
        QCOMPARE(t.macro, QStringLiteral("Hello\r\nWorld"));
    }

    void timedMacroShowsItsScheduleFirst() {
        MacroRecord record{};
        // The timed-macro code replaces the key-name label with "Timed Macro" (checked below).
        record.HotKey = kTimedMacroCode;
        DefaultTimer(record, QDate(2024, 5, 6));
        record.setText("report");
        TfrmQInfo window(record);
        // Shown before its child widgets are read.
        window.show();
        QCOMPARE(window.findChild<QLabel*>(QStringLiteral("lblHotKey"))->text(),
                 QStringLiteral("Timed Macro"));
        const QString memo = window.findChild<QPlainTextEdit*>(QStringLiteral("mmHotKey"))->toPlainText();
        // The memo is expected to be the schedule text, a line of eight dashes, then the macro
        // text, each joined by a plain "\n".
        QCOMPARE(memo, GetSched(record) + QStringLiteral("\n--------\nreport"));
        // Without this, an empty schedule would still match the comparison above and hide a
        // missing schedule.
        QVERIFY(!GetSched(record).isEmpty());
    }
};

QTEST_MAIN(TestQuickInfo)
#include "tst_quick_info.moc"
