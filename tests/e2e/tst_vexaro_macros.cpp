// Making and changing macros in the real vexaro under a private Xvfb with openbox, with the keyboard as a
// user has it: a macro added through the hot-key picker (its key pressed in the picker's entry field) and
// recorded from the keyboard while the program types a timed macro of its own; copy, move (and its
// refusal), delete to the Recycle Bin and for good, disable and enable, each checked in the macro file's
// bytes and, where it matters, by what the window in front receives.

// Qt first: Xlib's macros (Bool, Status) break Qt headers included after it.
#include <QDate>
#include <QFile>
#include <QTest>

#include "scheduler/schedule_block.h"
#include "store/hot_keys.h"
#include "tests/e2e/support/test_macros.h"
#include "tests/e2e/support/vexaro_desktop.h"
#include "tests/support/files.h"

#include <X11/X.h>
#include <X11/keysym.h>

#include <cstring>
#include <memory>

using namespace vx;
using namespace vx::test;

namespace {

constexpr int kHeader = 18, kRecord = 5207;
constexpr unsigned kCtrlAltShift = ControlMask | Mod1Mask | ShiftMask;

MacroRecord recordOf(const QByteArray& file, int slot) {
    MacroRecord r{};
    const qsizetype at = kHeader + qsizetype(slot - 1) * kRecord;
    if (file.size() >= at + kRecord)
        std::memcpy(&r, file.constData() + at, kRecord);
    return r;
}
int recordCount(const QByteArray& file) {
    std::uint32_t n = 0;
    if (file.size() >= kHeader)
        std::memcpy(&n, file.constData() + 14, 4);
    return static_cast<int>(n);
}
QByteArray recordBytes(const QByteArray& file, int slot) {
    return file.mid(kHeader + qsizetype(slot - 1) * kRecord, kRecord);
}

} // namespace

class TestVexaroMacros : public QObject {
    Q_OBJECT
    std::unique_ptr<VexaroDesktop> desktop;
    XProbe* probe = nullptr;

    // The main window of a vexaro started on `file` with no activation key (it stays on screen), in front.
    bool mainInFront(const VexaroProcess& vexaro) {
        std::optional<ClientWindow> main;
        waitFor(
            [&] {
                main = vexaro.mainWindow();
                return main.has_value();
            },
            15000);
        return main && probe->activate(main->id);
    }
    // The list's first row, selected as with the keyboard (Home alone keeps a current row unselected).
    void selectFirstRow() {
        probe->press({XK_Down});
        probe->press({XK_Home});
    }
    // An entry of the main window's HotKey menu, by its mnemonic. The program takes the keys in order:
    // the open menu (the popup Qt then sends every key to) gets the mnemonic.
    void hotKeyMenu(unsigned long mnemonic) {
        probe->press({XK_Alt_L, XK_k});
        probe->press({mnemonic});
    }

private slots:
    void initTestCase() {
        desktop = std::make_unique<VexaroDesktop>();
        QVERIFY2(desktop->ok(), qPrintable(desktop->error()));
        probe = &desktop->probe();
    }
    void cleanupTestCase() { desktop.reset(); }

    // Add: the picker takes Ctrl+Alt+Shift+F12 pressed in its entry field (row 287), Capture Keystrokes
    // starts recording, the user types "hi" into another window while vexaro itself types a timed macro
    // there, and the macro's own hot key ends the recording: the record holds "hi" alone.
    void addAMacroAndRecordItFromTheKeyboard() {
        const auto user = desktop->newUser();
        QVERIFY(user->setSetting("Scheduler", "Timer Seconds", 1));
        const QString file = user->path(QStringLiteral("macros.vxm"));
        // Vexaro's own typing: every 3 s into the window "Letter", skipped while there is none.
        MacroRecord tick = toRecord({"Tick", "", "tick ", ScopeWindow, "Letter"}, 1);
        tick.HotKey = kTimedMacroCode;
        DefaultTimer(tick, QDate::currentDate());
        tick.Indefinite = 1;
        tick.ScheduleKind = KindOther;
        OtherSchedule every{};
        every.IntervalSeconds = 3;
        setKindData(tick.KindData, every);
        const MacroRecord signature = toRecord({"Signature", "Ctrl+Alt+Shift+S", "Best regards"}, 2);
        QVERIFY(writeMacroFile(file, std::vector<MacroRecord>{tick, signature}));
        const int spareKeycodes = emptyKeycodeCount(probe->display());

        VexaroProcess vexaro(*user, {QStringLiteral("/F"), file, QStringLiteral("/A0")});
        QVERIFY2(vexaro.waitUntilReady(), qPrintable(vexaro.output()));
        QVERIFY2(mainInFront(vexaro), qPrintable(probe->describeWindows()));
        QVERIFY(waitFor([&] { return !combinationFree(probe->display(), XK_s, kCtrlAltShift); }, 5000));

        hotKeyMenu(XK_a);
        QVERIFY2(desktop->activeDialog(QStringLiteral("Add HotKey"), vexaro.pid()),
                 qPrintable(probe->describeWindows() + vexaro.output()));
        QVERIFY(waitFor([&] { return vexaro.share().SecWndOn == 1; }, 5000));
        desktop->pressCtrlAltShift(XK_F12);
        // Alt+C in the entry field would choose Alt+C: the focus leaves the field first.
        probe->press({XK_Tab});
        QVERIFY(waitFor([&] { return vexaro.share().SecWndOn == 0; }, 5000));
        probe->press({XK_Alt_L, XK_c});
        QVERIFY2(desktop->activeDialog(QStringLiteral("Capture Keystrokes"), vexaro.pid()),
                 qPrintable(probe->describeWindows()));
        probe->press({XK_Shift_L, XK_h});
        probe->press({XK_i});
        probe->press({XK_Return});
        HookShare& share = vexaro.share();
        QVERIFY(waitFor([&] { return share.CaptureOn == 1; }, 5000));
        QCOMPARE(int(share.CaptureSlot), 3);
        QCOMPARE(int(share.HotKey[3]), 287); // the row the pressed key selected
        QCOMPARE(int(share.CaptureEndVK), 0x7B);
        QVERIFY(share.CaptureEndMod1 && share.CaptureEndMod2 && share.CaptureEndMod3);
        // Only the end combination is held meanwhile: the keys being recorded reach the window.
        QVERIFY(waitFor([&] { return combinationFree(probe->display(), XK_s, kCtrlAltShift); }, 5000));
        QVERIFY(waitFor([&] { return !combinationFree(probe->display(), XK_F12, kCtrlAltShift); }, 5000));

        const auto target = desktop->activeTarget(QStringLiteral("Letter"));
        QVERIFY(target);
        // Vexaro types into it: once a tick is complete, the user types between two ticks.
        QVERIFY(waitFor([&] { return target->text().endsWith(QStringLiteral("tick ")); }, 10000));
        probe->press({XK_h});
        probe->press({XK_i});
        QVERIFY(waitFor([&] { return target->text().contains(QStringLiteral("hi")); }, 5000));
        QVERIFY(waitFor([&] { return target->text().endsWith(QStringLiteral("hitick ")); }, 10000));
        desktop->pressCtrlAltShift(XK_F12);
        QVERIFY2(desktop->messageSays(QStringLiteral("Capture"), vexaro.pid(),
                                      QStringLiteral("Vexaro capture is complete for Ctrl+Alt+Shift+F12.")),
                 qPrintable(probe->describeWindows() + vexaro.output()));
        const QByteArray bytes = readWholeFile(file);
        QCOMPARE(recordCount(bytes), 3);
        const MacroRecord captured = recordOf(bytes, 3);
        QCOMPARE(QString::fromLatin1(captured.text()), QStringLiteral("hi"));
        QCOMPARE(int(captured.HotKey), 287);
        QCOMPARE(captured.Nickname.view(), std::string_view("Hi"));
        QCOMPARE(captured.Enabled, std::uint8_t(1));
        QCOMPARE(recordBytes(bytes, 2), QByteArray(reinterpret_cast<const char*>(&signature), kRecord));
        probe->press({XK_Return});
        QVERIFY(desktop->dialogGone(QStringLiteral("Capture"), vexaro.pid()));
        QCOMPARE(share.CaptureOn, std::uint8_t(0));
        // The new macro plays on its key; the others are hot keys again; no key is left down, no key
        // lent.
        QVERIFY(waitFor([&] { return !combinationFree(probe->display(), XK_s, kCtrlAltShift); }, 5000));
        QVERIFY(target->activate());
        // Between two ticks again, so the two macros' keys do not mix.
        QVERIFY(waitFor([&] { return target->text().endsWith(QStringLiteral("hitick tick ")); }, 10000));
        desktop->pressCtrlAltShift(XK_F12);
        QVERIFY(waitFor([&] { return target->text().endsWith(QStringLiteral("hitick tick hi")); }, 3000));
        QVERIFY(waitFor([&] { return !anyKeyDown(probe->display()); }, 5000));
        QCOMPARE(emptyKeycodeCount(probe->display()), spareKeycodes);
    }

    // Copy, move, delete and disable through the HotKey menu, with the list as the user left it.
    void copyMoveDeleteAndDisable() {
        const auto user = desktop->newUser();
        const QString file = user->path(QStringLiteral("macros.vxm"));
        QVERIFY(writeMacroFile(file, {{"Signature", "Ctrl+Alt+Shift+S", "Best regards"},
                                      {"Address", "Ctrl+Alt+Shift+A", "Main Street"}}));
        const QByteArray original = readWholeFile(file);
        VexaroProcess vexaro(*user, {QStringLiteral("/F"), file, QStringLiteral("/A0")});
        QVERIFY2(vexaro.waitUntilReady(), qPrintable(vexaro.output()));
        QVERIFY2(mainInFront(vexaro), qPrintable(probe->describeWindows()));
        const qint64 pid = vexaro.pid();
        const auto fileNow = [&] {
            return readWholeFile(file);
        };

        // Copy the first macro to Ctrl+Alt+Shift+D.
        selectFirstRow();
        hotKeyMenu(XK_c);
        QVERIFY2(desktop->activeDialog(QStringLiteral("Copy Ctrl+Alt+Shift+S To"), pid),
                 qPrintable(probe->describeWindows()));
        QVERIFY(waitFor([&] { return vexaro.share().SecWndOn == 1; }, 5000));
        desktop->pressCtrlAltShift(XK_d);
        probe->press({XK_Return});
        QVERIFY(waitFor([&] { return recordCount(fileNow()) == 3; }, 5000));
        QByteArray bytes = fileNow();
        QCOMPARE(recordBytes(bytes, 1), recordBytes(original, 1));
        QCOMPARE(recordBytes(bytes, 2), recordBytes(original, 2));
        MacroRecord copy = recordOf(bytes, 3);
        QCOMPARE(copy.Nickname.view(), std::string_view("Copy of Signature"));
        QCOMPARE(int(copy.HotKey), int(*hotKeyCodeOf("Ctrl+Alt+Shift+D")));
        QCOMPARE(copy.text(), std::string_view("Best regards"));

        // Moving the first macro onto the key of the second (both global) is refused.
        QVERIFY(mainInFront(vexaro));
        selectFirstRow();
        hotKeyMenu(XK_o); // Alt+V is Move to Category
        QVERIFY(desktop->activeDialog(QStringLiteral("Move Ctrl+Alt+Shift+S To"), pid));
        QVERIFY(waitFor([&] { return vexaro.share().SecWndOn == 1; }, 5000));
        desktop->pressCtrlAltShift(XK_a);
        // The hook holds this combination, so only its report names the key to the picker, and that
        // report comes apart from the keys the dialog reads: the focus leaves the field before the OK,
        // as a user's hand does, and the report is in by then.
        probe->press({XK_Tab});
        QVERIFY(waitFor([&] { return vexaro.share().SecWndOn == 0; }, 5000));
        probe->press({XK_Return});
        QVERIFY2(desktop->messageSays(QStringLiteral("Error"), pid,
                                      QStringLiteral("A \"GLOBAL\" hotkey already exists for this selection. "
                                                     "The \"Move\" did not take place.")),
                 qPrintable(probe->describeWindows()));
        probe->press({XK_Return});
        QVERIFY(desktop->dialogGone(QStringLiteral("Error"), pid));
        QCOMPARE(fileNow(), bytes);
        // Onto a free key it moves: only its hot key changes.
        QVERIFY2(desktop->activeDialog(QStringLiteral("Move Ctrl+Alt+Shift+S To"), pid),
                 qPrintable(probe->describeWindows() + vexaro.output()));
        QVERIFY(waitFor([&] { return vexaro.share().SecWndOn == 1; }, 5000));
        desktop->pressCtrlAltShift(XK_m);
        probe->press({XK_Return});
        QVERIFY(waitFor([&] { return recordOf(fileNow(), 1).HotKey == *hotKeyCodeOf("Ctrl+Alt+Shift+M"); },
                        5000));
        MacroRecord moved = recordOf(bytes, 1);
        moved.HotKey = *hotKeyCodeOf("Ctrl+Alt+Shift+M");
        bytes = fileNow();
        QCOMPARE(recordBytes(bytes, 1), QByteArray(reinterpret_cast<const char*>(&moved), kRecord));
        QCOMPARE(recordCount(bytes), 3);

        // Disable the moved macro: its key no longer plays; enable it again.
        QVERIFY(mainInFront(vexaro));
        hotKeyMenu(XK_h);
        QVERIFY(waitFor([&] { return recordOf(fileNow(), 1).Enabled == 0; }, 5000));
        QVERIFY(waitFor([&] { return combinationFree(probe->display(), XK_m, kCtrlAltShift); }, 5000));
        hotKeyMenu(XK_h);
        QVERIFY(waitFor([&] { return recordOf(fileNow(), 1).Enabled == 1; }, 5000));
        QVERIFY(waitFor([&] { return !combinationFree(probe->display(), XK_m, kCtrlAltShift); }, 5000));

        // Delete: the first row to the Recycle Bin, then the (new) first row for good.
        selectFirstRow();
        probe->press({XK_Delete});
        QVERIFY(desktop->messageSays(QStringLiteral("Confirm Delete"), pid,
                                     QStringLiteral("move the selected item to the Recycle Bin?")));
        probe->press({XK_Alt_L, XK_y});
        QVERIFY(waitFor([&] { return recordOf(fileNow(), 1).InRecycleBin == 1; }, 5000));
        bytes = fileNow();
        QCOMPARE(recordCount(bytes), 3);
        QCOMPARE(recordOf(bytes, 1).DeletedForGood, std::uint8_t(0));
        QVERIFY(mainInFront(vexaro));
        selectFirstRow();
        probe->press({XK_Shift_L, XK_Delete});
        QVERIFY(desktop->messageSays(QStringLiteral("Confirm Delete"), pid,
                                     QStringLiteral("permanently delete the selected item?")));
        probe->press({XK_Alt_L, XK_y});
        QVERIFY(waitFor([&] { return recordCount(fileNow()) == 2; }, 5000));
        bytes = fileNow();
        QCOMPARE(bytes.size(), kHeader + 2 * kRecord);
        QCOMPARE(recordOf(bytes, 1).Nickname.view(), std::string_view("Signature")); // the one in the bin
        QCOMPARE(recordOf(bytes, 2).Nickname.view(), std::string_view("Copy of Signature"));
        QVERIFY(waitFor([&] { return !anyKeyDown(probe->display()); }, 5000));
    }
};

QTEST_GUILESS_MAIN(TestVexaroMacros)
#include "tst_vexaro_macros.moc"
