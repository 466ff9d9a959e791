// The main window's commands on macros, driven as a user drives them in the real main window on the
// simulated desktop with offscreen Qt: add through the hot-key picker (to the editor, or recorded from
// the keyboard), delete to the Recycle Bin and for good, copy, move, recapture, enable and disable, the
// quick information, the list's keys and clicks, and the state of the buttons. What each leaves in the
// macro file is read back byte for byte.

#include "editor/capture_keys.h"
#include "editor/hot_key_choice.h"
#include "editor/mod_hot_keys.h"
#include "editor/quick_info.h"
#include "platform/message_queue.h"
#include "platform/sim/sim_desktop.h"
#include "shell/docked_views.h"
#include "shell/macro_list.h"
#include "shell/macro_operations.h"
#include "shell/main_win.h"
#include "shell/refused_hot_keys.h"
#include "store/hot_keys.h"
#include "store/macro_file.h"
#include "tests/editor/dialog_driver.h"
#include "tests/support/fake_hook_library.h"
#include "tests/support/files.h"
#include "tests/support/scripted_message_boxes.h"
#include "tests/support/temp_registry.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>

#include <cstring>

using namespace vx;
using namespace vx::test;

namespace {

constexpr int kHeader = 18, kRecord = 5207;
constexpr std::uint16_t kF12 = 287; // Ctrl+Alt+Shift+F12

MacroRecord macro(std::string_view nickname, std::string_view key, std::string_view text,
                  bool enabled = true) {
    MacroRecord r{};
    r.Nickname = nickname;
    r.HotKey = key.empty() ? kTimedMacroCode : *hotKeyCodeOf(key);
    r.Scope = ScopeGlobal;
    r.Enabled = enabled ? 1 : 0;
    r.setText(text);
    return r;
}

} // namespace

class TestMacroOperations : public QObject {
    Q_OBJECT

    sim::Desktop& desk = sim::desktop();
    std::unique_ptr<TempRegistry> registry;
    std::unique_ptr<ScriptedMessageBoxes> boxes;
    std::unique_ptr<QTemporaryDir> temp;
    ConfigRec config;
    std::unique_ptr<HookShare> share;
    FakeHooks hooks;
    std::unique_ptr<TMainWin> window;
    QString path;

    void start(const std::vector<MacroRecord>& records, CommandLine commandLine = {}) {
        path = temp->filePath(u"macros.vxm"_qs);
        // Written in one piece: the store's own writer appends record by record.
        MacroFileHeader header{};
        header.Magic = kMacroFileMagic;
        header.Version = kMacroFileVersion;
        header.FileSize = static_cast<std::uint32_t>(kHeader + records.size() * kRecord);
        header.MacroCount = static_cast<std::uint32_t>(records.size());
        QByteArray file(reinterpret_cast<const char*>(&header), sizeof header);
        for (const MacroRecord& r : records)
            file.append(reinterpret_cast<const char*>(&r), sizeof r);
        QVERIFY(writeWholeFile(path, file));
        config = ConfigRec{};
        config.CurrentFile = path.toStdString();
        config.ProgramHotKey = 0;
        config.AskFileAssociation = false;
        TMainWin::StartOptions options;
        options.commandLine = std::move(commandLine);
        window = std::make_unique<TMainWin>(config, *share, hooks, options);
        QVERIFY(window->created());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    void startWithThree() {
        start({macro("Signature", "Ctrl+Alt+Shift+S", "Best regards"),
               macro("Address", "Ctrl+Alt+Shift+A", "Main St"), macro("Report", "", "weekly")});
    }

    QTreeView* list() { return window->findChild<QTreeView*>(u"lvwHotKeys"_qs); }
    void selectRows(std::initializer_list<int> rows) {
        list()->selectionModel()->clearSelection();
        for (int row : rows)
            list()->selectionModel()->select(list()->model()->index(row, 0),
                                             QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    QAction* action(const char* name) {
        auto* found = window->findChild<QAction*>(QString::fromLatin1(name));
        if (!found)
            qFatal("no action %s", name);
        return found;
    }
    int selectedRow() {
        const QModelIndexList rows = list()->selectionModel()->selectedRows();
        return rows.size() == 1 ? rows.front().row() : -1;
    }
    QString cell(int row, int column) { return list()->model()->index(row, column).data().toString(); }

    QByteArray bytes() { return readWholeFile(path); }
    int fileCount() {
        const QByteArray b = bytes();
        std::uint32_t n = 0;
        std::memcpy(&n, b.constData() + 14, 4);
        return static_cast<int>(n);
    }
    MacroRecord record(int slot) {
        MacroRecord r{};
        const QByteArray b = bytes();
        const qsizetype at = kHeader + qsizetype(slot - 1) * kRecord;
        if (b.size() >= at + kRecord)
            std::memcpy(&r, b.constData() + at, kRecord);
        return r;
    }
    // Runs a command that opens a hot-key picker, chooses the key there and goes on with the button; the
    // picker's caption.
    QString pickKeyFor(const char* command, std::uint16_t code, const char* okButton = "OkButton") {
        QString caption;
        whenModal([&caption, code, okButton](QDialog& picker) {
            caption = picker.windowTitle();
            child<QListWidget>(picker, "KeyList")->setCurrentRow(code);
            child<QPushButton>(picker, okButton)->click();
        });
        action(command)->trigger();
        return caption;
    }
    void postToMain(std::uint32_t message, WParam wParam, LParam lParam = 0) {
        QVERIFY(platform::messageQueue().postMessage(share->MainWnd, message, wParam, lParam));
        platform::messageQueue().processMessages();
    }

private slots:
    void init() {
        desk.reset();
        registry = std::make_unique<TempRegistry>();
        boxes = std::make_unique<ScriptedMessageBoxes>();
        temp = std::make_unique<QTemporaryDir>();
        share = std::make_unique<HookShare>();
    }
    void cleanup() {
        window.reset();
        boxes.reset();
        registry.reset();
    }

    void addGoesThroughThePickerToTheEditor() {
        start({});
        QVERIFY(!action("ClearHotKey")->isEnabled()); // nothing to delete yet
        config.LastCategory = -1;
        QCOMPARE(pickKeyFor("AddHotKey", kF12, "EnterKeyButton"), QStringLiteral("Add HotKey"));
        auto* editor = qobject_cast<TModHotKeys*>(window->views().current());
        QVERIFY(editor);
        QCOMPARE(child<QLabel>(*editor, "lblHotKey")->text(), QStringLiteral("HotKey: Ctrl+Alt+Shift+F12"));
        child<QLineEdit>(*editor, "NickName")->setText(QStringLiteral("Sign-off"));
        typeText(child<QWidget>(*editor, "NewFormat"), QStringLiteral("Cheers"));
        child<QAction>(*editor, "SaveHotKey")->trigger();
        QCOMPARE(fileCount(), 1);
        const MacroRecord saved = record(1);
        QCOMPARE(int(saved.HotKey), int(kF12));
        QCOMPARE(saved.Nickname.view(), std::string_view("Sign-off"));
        QCOMPARE(saved.text(), std::string_view("Cheers"));
        QCOMPARE(int(saved.CategoryId), 0); // a new macro starts from nothing
    }

    void pickerCancelledChangesNothing() {
        startWithThree();
        const QByteArray before = bytes();
        whenModal([](QDialog& picker) { child<QPushButton>(picker, "AbortButton")->click(); });
        action("MenuAddHotKey")->trigger();
        QVERIFY(!window->views().current());
        QCOMPARE(bytes(), before);
        QCOMPARE(share->MacroCount, std::int32_t(3));
    }

    // A new macro recorded from the keyboard: the capture starts from the picker, the hook's keys come,
    // and its end writes the record, comes back and selects the new row.
    void captureIntoANewMacro() {
        startWithThree();
        whenModal([](QDialog& picker) {
            child<QListWidget>(picker, "KeyList")->setCurrentRow(kF12);
            whenModal(
                [](QDialog& capture) {
                    child<QLineEdit>(capture, "edtNickname")->setText(QStringLiteral("Hello"));
                    child<QPushButton>(capture, "btnStart")->click();
                },
                &picker);
            child<QPushButton>(picker, "CaptureKeyButton")->click();
        });
        action("AddHotKey")->trigger();
        QCOMPARE(share->CaptureOn, std::uint8_t(1));
        QCOMPARE(share->MacroCount, std::int32_t(4));
        QCOMPARE(fileCount(), 3); // nothing written before the end
        QVERIFY(window->isMinimized());
        for (const char c : std::string("h<ENTER>i"))
            postToMain(WM_USER + 3, 4, c);
        postToMain(WM_USER + 4, 4);
        QCOMPARE(share->CaptureOn, std::uint8_t(0));
        QCOMPARE(fileCount(), 4);
        const MacroRecord captured = record(4);
        QCOMPARE(captured.text(), std::string_view("h<ENTER>i"));
        QCOMPARE(captured.Nickname.view(), std::string_view("Hello"));
        QCOMPARE(int(captured.HotKey), int(kF12));
        QCOMPARE(captured.Enabled, std::uint8_t(1));
        QCOMPARE(share->HotKeyInUse[kF12], std::uint8_t(1));
        QCOMPARE(boxes->shown().back().text,
                 std::string("Vexaro capture is complete for Ctrl+Alt+Shift+F12."));
        QCOMPARE(boxes->shown().back().caption, std::string("Capture"));
        QVERIFY(!window->isMinimized());
        QCOMPARE(window->operations().singleSelection(), true);
        QCOMPARE(window->slotOfRow(selectedRow()), 4);
    }

    void deleteToTheRecycleBinAndForGood() {
        startWithThree();
        selectRows({0});
        boxes->setNextAnswer(IDYES);
        QTest::keyClick(list(), Qt::Key_Delete);
        QCOMPARE(boxes->shown().at(0).text,
                 std::string("Are you sure you want to move the selected item to the Recycle Bin?"));
        QCOMPARE(boxes->shown().at(0).caption, std::string("Confirm Delete"));
        QCOMPARE(record(1).InRecycleBin, std::uint8_t(1));
        QCOMPARE(record(1).DeletedForGood, std::uint8_t(0));
        QCOMPARE(fileCount(), 3);
        QCOMPARE(list()->model()->rowCount(), 2);
        QCOMPARE(selectedRow(), 1); // the row after the deleted row's index

        // Shift+Delete of both rows that are left deletes them for good: the file keeps only the one in the
        // bin, and the emptied list disables the commands.
        boxes->clear();
        selectRows({0, 1});
        boxes->setNextAnswer(IDYES);
        QTest::keyClick(list(), Qt::Key_Delete, Qt::ShiftModifier);
        QCOMPARE(boxes->shown().at(0).text,
                 std::string("Are you sure you want to permanently delete the selected items?"));
        QCOMPARE(fileCount(), 1);
        QCOMPARE(bytes().size(), kHeader + kRecord);
        QCOMPARE(record(1).Nickname.view(), std::string_view("Signature"));
        QCOMPARE(list()->model()->rowCount(), 0);
        for (const char* name : {"ClearHotKey", "CopyHotKey", "MoveHotKey", "ButtonActivate", "tbtnRecapture",
                                 "MenuEnterKey", "MenuClearHot", "MenuActivate"})
            QVERIFY2(!action(name)->isEnabled(), name);
    }

    void deleteAnsweredNoChangesNothing() {
        startWithThree();
        const QByteArray before = bytes();
        selectRows({2});
        boxes->setNextAnswer(IDNO);
        action("ClearHotKey")->trigger();
        QCOMPARE(bytes(), before);
        QCOMPARE(list()->model()->rowCount(), 3);
        // The last row deleted selects the new last row.
        boxes->setNextAnswer(IDYES);
        action("MenuClearHot")->trigger();
        QCOMPARE(selectedRow(), 1);
    }

    void copyToAnotherKey() {
        start({macro("A nickname of exactly forty-five characters..", "Ctrl+Alt+Shift+S", "text")});
        QCOMPARE(config.Nickname[0].size(), std::size_t(45));
        selectRows({0});
        QCOMPARE(pickKeyFor("CopyHotKey", kF12), QStringLiteral("Copy Ctrl+Alt+Shift+S To"));
        QCOMPARE(fileCount(), 2);
        const MacroRecord copy = record(2);
        QCOMPARE(copy.Nickname.view(), "Copy of " + config.Nickname[0].substr(0, 42));
        QCOMPARE(copy.Nickname.view().size(), std::size_t(50));
        QCOMPARE(int(copy.HotKey), int(kF12));
        QCOMPARE(copy.text(), std::string_view("text"));
        QCOMPARE(int(record(1).HotKey), int(*hotKeyCodeOf("Ctrl+Alt+Shift+S")));
        QCOMPARE(window->slotOfRow(selectedRow()), 2);
        QCOMPARE(share->HotKeyInUse[kF12], std::uint8_t(1));
    }

    // The hook reports that another program holds a macro's key: the user is told once, by its name, and
    // the picker asks before the key is taken again.
    void keyTheDesktopHoldsIsToldAndAsked() {
        start({macro("Up", "Ctrl+Alt+Up Arrow", "up")});
        const std::uint16_t code = *hotKeyCodeOf("Ctrl+Alt+Up Arrow");
        QCOMPARE(share->HotKeyInUse[code], std::uint8_t(1));
        postToMain(kHookRefusedMessage, code, 1);
        QTRY_COMPARE(boxes->shown().size(), std::size_t(1));
        const std::uint16_t codes[] = {code};
        QCOMPARE(boxes->shown()[0].text, refusedHotKeysNotice(codes));
        postToMain(kHookRefusedMessage, code, 1); // after a press of the key: no news

        boxes->setNextAnswer(IDYES);
        QCOMPARE(pickKeyFor("AddHotKey", code, "EnterKeyButton"), QStringLiteral("Add HotKey"));
        QCOMPARE(boxes->shown().size(), std::size_t(2));
        QCOMPARE(boxes->shown()[1].text, reservedKeyQuestion(code, "the desktop", "\r\n"));
        QVERIFY(qobject_cast<TModHotKeys*>(window->views().current()));
    }

    void moveToAnotherKey() {
        startWithThree();
        selectRows({0});
        QCOMPARE(pickKeyFor("MoveHotKey", kF12), QStringLiteral("Move Ctrl+Alt+Shift+S To"));
        QCOMPARE(fileCount(), 3);
        QCOMPARE(int(record(1).HotKey), int(kF12));
        QCOMPARE(record(1).text(), std::string_view("Best regards"));
        QCOMPARE(share->HotKeyInUse[*hotKeyCodeOf("Ctrl+Alt+Shift+S")], std::uint8_t(0));
        QCOMPARE(share->HotKeyInUse[kF12], std::uint8_t(1));
        QCOMPARE(window->slotOfRow(selectedRow()), 1);
    }

    void moveOntoAGlobalsKeyIsRefused() {
        startWithThree();
        const QByteArray before = bytes();
        selectRows({0});
        whenModal([](QDialog& picker) {
            child<QListWidget>(picker, "KeyList")->setCurrentRow(*hotKeyCodeOf("Ctrl+Alt+Shift+A"));
            child<QPushButton>(picker, "OkButton")->click();
            QVERIFY(picker.isVisible());
            child<QPushButton>(picker, "CancelButton")->click();
        });
        action("MoveHotKey")->trigger();
        QCOMPARE(
            boxes->shown().at(0).text,
            std::string(
                "A \"GLOBAL\" hotkey already exists for this selection. The \"Move\" did not take place."));
        QCOMPARE(bytes(), before);
    }

    void refusals_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("macros");
        QTest::addColumn<QList<int>>("rows");
        QTest::addColumn<QString>("text");
        QTest::addRow("copy, empty list")
            << "CopyHotKey" << 0 << QList<int>{} << "No hotkeys have been added yet.  Please add one first.";
        QTest::addRow("copy, none selected")
            << "CopyHotKey" << 3 << QList<int>{} << "You do not have a hotkey selected.";
        QTest::addRow("move, none selected")
            << "MoveHotKey" << 3 << QList<int>{} << "No hotkey selected.  Please select one.";
        QTest::addRow("delete, none selected")
            << "ClearHotKey" << 3 << QList<int>{} << "No hotkey selected.  Please select one.";
        QTest::addRow("recapture, none selected")
            << "tbtnRecapture" << 3 << QList<int>{} << "You must first select a hotkey to capture.";
        QTest::addRow("recapture, a timed macro")
            << "tbtnRecapture" << 3 << QList<int>{2} << "You cannot recapture a non-hotkey macro.";
        QTest::addRow("recapture, a disabled macro")
            << "tbtnRecapture" << 4 << QList<int>{3} << "You cannot capture a disabled hotkey.";
        QTest::addRow("recapture, two macros")
            << "tbtnRecapture" << 3 << QList<int>{0, 1} << "You can only capture one hotkey at a time.";
        QTest::addRow("enable, empty list") << "ButtonActivate" << 0 << QList<int>{}
                                            << "No hotkeys have been added yet.  Please add one first.";
    }
    void refusals() {
        QFETCH(QString, command);
        QFETCH(int, macros);
        QFETCH(QList<int>, rows);
        QFETCH(QString, text);
        std::vector<MacroRecord> records;
        if (macros >= 3)
            records = {macro("Signature", "Ctrl+Alt+Shift+S", "a"), macro("Address", "Ctrl+Alt+Shift+A", "b"),
                       macro("Report", "", "c")};
        if (macros == 4)
            records.push_back(macro("Off", "", "d", false)); // disabled (and timed: no recapture flag)
        start(records);
        const QByteArray before = bytes();
        list()->selectionModel()->clearSelection();
        for (const int row : rows)
            list()->selectionModel()->select(list()->model()->index(row, 0),
                                             QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QAction* act = action(command.toLatin1().constData());
        act->setEnabled(true); // the refusal is the command's own, whatever its button shows
        act->trigger();
        QCOMPARE(boxes->shown().size(), std::size_t(1));
        QCOMPARE(QString::fromStdString(boxes->shown().at(0).text), text);
        QCOMPARE(bytes(), before);
        QVERIFY(!anySecondaryWindowOpen());
    }

    // A macro that cannot be read ends the command where it is: the user is told, no picker, editor or
    // capture dialog opens, and nothing is written (the file gone under the program is not made anew).
    void unreadableMacroStopsTheCommand_data() {
        QTest::addColumn<QString>("command");
        for (const char* command : {"CopyHotKey", "MoveHotKey", "tbtnRecapture", "MenuEnterKey"})
            QTest::addRow("%s", command) << QString::fromLatin1(command);
    }
    void unreadableMacroStopsTheCommand() {
        QFETCH(QString, command);
        startWithThree();
        selectRows({0});
        QVERIFY(QFile::remove(path));
        bool dialogOpened = false;
        QTimer guard; // a dialog that opened would block the command: close it and note it
        connect(&guard, &QTimer::timeout, this, [&dialogOpened] {
            if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                dialogOpened = true;
                dialog->reject();
            }
        });
        guard.start(10);
        action(command.toLatin1().constData())->trigger();
        guard.stop();
        QVERIFY(!dialogOpened);
        QCOMPARE(boxes->shown().size(), std::size_t(1));
        QVERIFY(!window->views().current());
        QVERIFY(!QFile::exists(path));
        QCOMPARE(share->MacroCount, std::int32_t(3));
        QCOMPARE(share->CaptureOn, std::uint8_t(0));
    }

    // With 500 macros nothing more can be added, not even a copy; a move adds nothing and may go on.
    void fiveHundredMacros() {
        start(std::vector<MacroRecord>(500, macro("Filler", "Ctrl+B", "x")));
        const QByteArray before = bytes();
        selectRows({0});
        action("AddHotKey")->trigger();
        action("CopyHotKey")->trigger();
        QCOMPARE(boxes->shown().size(), std::size_t(2));
        for (const ShownBox& box : boxes->shown())
            QCOMPARE(box.text, std::string("Maximum number of hotkeys has been reached.  Add not allowed."));
        bool moveOpened = false;
        whenModal([&](QDialog& picker) {
            moveOpened = true;
            picker.reject();
        });
        action("MoveHotKey")->trigger();
        QVERIFY(moveOpened);
        QCOMPARE(bytes(), before);
    }

    void recaptureReplacesTheText() {
        startWithThree();
        selectRows({0});
        QVERIFY(action("tbtnRecapture")->isEnabled());
        QString caption;
        whenModal([&](QDialog& capture) {
            caption = capture.windowTitle();
            child<QLineEdit>(capture, "edtNickname")->setText(QStringLiteral("Signed"));
            child<QPushButton>(capture, "btnStart")->click();
        });
        action("tbtnRecapture")->trigger();
        QCOMPARE(caption, QStringLiteral("Recapture HotKey"));
        QCOMPARE(record(1).Nickname.view(), std::string_view("Signed")); // written when the capture started
        QCOMPARE(record(1).text(), std::string_view("Best regards"));
        QCOMPARE(share->CaptureOn, std::uint8_t(1));
        QCOMPARE(int(share->CaptureSlot), 1);
        for (const char c : std::string("Bye"))
            postToMain(WM_USER + 3, 1, c);
        postToMain(WM_USER + 4, 1);
        QCOMPARE(record(1).text(), std::string_view("Bye"));
        QCOMPARE(record(1).Nickname.view(), std::string_view("Signed"));
        QCOMPARE(fileCount(), 3);
    }

    void recaptureCancelledWritesNothing() {
        startWithThree();
        const QByteArray before = bytes();
        selectRows({1});
        whenModal([](QDialog& capture) { child<QPushButton>(capture, "btnCancel")->click(); });
        action("MenuCaptureKey")->trigger();
        QCOMPARE(bytes(), before);
        QCOMPARE(share->CaptureOn, std::uint8_t(0));
    }

    void enableAndDisable() {
        startWithThree();
        const std::uint16_t code = *hotKeyCodeOf("Ctrl+Alt+Shift+S");
        selectRows({0});
        QCOMPARE(action("MenuActivate")->text(), QStringLiteral("Disable &HotKey"));
        action("ButtonActivate")->trigger();
        QCOMPARE(record(1).Enabled, std::uint8_t(0));
        QCOMPARE(share->HotKeyInUse[code], std::uint8_t(0));
        QCOMPARE(action("MenuActivate")->text(), QStringLiteral("Enable &HotKey"));
        QCOMPARE(action("ButtonActivate")->toolTip(), QStringLiteral("Enable HotKey"));
        QCOMPARE(list()->model()->index(0, 0).data(Qt::ForegroundRole).value<QBrush>().color(),
                 QColor(128, 128, 128));
        action("MenuActivate")->trigger();
        QCOMPARE(record(1).Enabled, std::uint8_t(1));
        QCOMPARE(share->HotKeyInUse[code], std::uint8_t(1));
        QVERIFY(!list()->model()->index(0, 0).data(Qt::ForegroundRole).isValid());
    }

    void selectionDecidesTheCommands() {
        startWithThree();
        selectRows({0, 1});
        QVERIFY(action("ClearHotKey")->isEnabled() && action("ButtonActivate")->isEnabled());
        for (const char* name :
             {"CopyHotKey", "MoveHotKey", "tbtnRecapture", "MenuQuickOver", "MenuEnterKey"})
            QVERIFY2(!action(name)->isEnabled(), name);
        selectRows({2}); // the timed macro: no recapture
        QVERIFY(action("CopyHotKey")->isEnabled());
        QVERIFY(!action("tbtnRecapture")->isEnabled() && !action("MenuCaptureKey")->isEnabled());
        QVERIFY(!window->operations().recaptureAllowed());
        selectRows({0});
        QVERIFY(action("tbtnRecapture")->isEnabled());
        QVERIFY(window->operations().recaptureAllowed());
    }

    void doubleClickWithoutSelectionOffersToAdd() {
        startWithThree();
        list()->selectionModel()->clearSelection();
        boxes->setNextAnswer(IDNO);
        QTest::keyClick(list(), Qt::Key_Return);
        QCOMPARE(boxes->shown().size(), std::size_t(1));
        QCOMPARE(
            boxes->shown()[0].text,
            std::string(
                "You currently do not have any hotkeys selected.\r\nWould you like to create a new hotkey?"));
        QCOMPARE(boxes->shown()[0].caption, std::string("Create New HotKey"));
        QCOMPARE(boxes->shown()[0].flags, mb::YesNo | mb::IconQuestion);
        // Yes opens the picker, without the capture road.
        bool captureOffered = true;
        boxes->setNextAnswer(IDYES);
        whenModal([&](QDialog& picker) {
            child<QListWidget>(picker, "KeyList")->setCurrentRow(kF12);
            captureOffered = child<QPushButton>(picker, "CaptureKeyButton")->isEnabled();
            picker.reject();
        });
        QTest::keyClick(list(), Qt::Key_Return);
        QVERIFY(!captureOffered);
    }

    void rightClickShowsTheQuickInfo() {
        startWithThree();
        selectRows({1});
        QString shownName;
        whenModal([&](QDialog& info) {
            shownName = child<QLabel>(info, "lblName")->text();
            info.accept();
        });
        const QRect row = list()->visualRect(list()->model()->index(1, 0));
        QContextMenuEvent click(QContextMenuEvent::Mouse, row.center(),
                                list()->viewport()->mapToGlobal(row.center()));
        QApplication::sendEvent(list()->viewport(), &click);
        QCOMPARE(shownName, QStringLiteral("Address"));
        selectRows({0, 1});
        QApplication::sendEvent(list()->viewport(), &click);
        QCOMPARE(boxes->shown().at(0).text,
                 std::string("Quick Info may only be viewed for one hotkey at a time."));
    }

    void browseModeChangesNothing() {
        CommandLine browse;
        CommandParam param;
        param.kind = CommandParam::BrowseMode;
        browse.params.push_back(param);
        startWithThree();
        window.reset();
        start({macro("Signature", "Ctrl+Alt+Shift+S", "a")}, browse);
        const QByteArray before = bytes();
        selectRows({0});
        QTest::keyClick(list(), Qt::Key_Delete);
        QVERIFY(boxes->shown().empty());
        for (const char* name :
             {"ClearHotKey", "CopyHotKey", "MoveHotKey", "ButtonActivate", "tbtnRecapture", "AddHotKey"})
            QVERIFY2(!action(name)->isEnabled(), name);
        // A way in that is not switched off (another key, a later change) is still refused.
        window->operations().DoAdd(true, true);
        QCOMPARE(boxes->shown().at(0).text, std::string("You cannot create a new macro in Browse Mode."));
        QCOMPARE(bytes(), before);
    }

    // The HotKey menu stays while the editor is docked: a command on the list closes the editor first,
    // with its consent, and does nothing when the editor stays.
    void commandsFromTheMenuWhileTheEditorIsOpen() {
        startWithThree();
        const QByteArray before = bytes();
        selectRows({0});
        action("MenuEnterKey")->trigger();
        auto* editor = qobject_cast<TModHotKeys*>(window->views().current());
        QVERIFY(editor);
        typeText(child<QWidget>(*editor, "NewFormat"), QStringLiteral("!"));
        boxes->setNextAnswer(IDCANCEL); // keep editing
        action("MenuClearHot")->trigger();
        QCOMPARE(boxes->shown().at(0).caption, std::string("Save Changes"));
        QCOMPARE(window->views().current(), editor);
        QCOMPARE(bytes(), before);
        boxes->setNextAnswer(IDNO);  // the changes are dropped
        boxes->setNextAnswer(IDYES); // and the macro deleted
        action("MenuClearHot")->trigger();
        QVERIFY(!window->views().current());
        QCOMPARE(boxes->shown().back().caption, std::string("Confirm Delete"));
        QCOMPARE(record(1).InRecycleBin, std::uint8_t(1));
        QCOMPARE(record(1).text(), std::string_view("Best regards"));
    }

    void pureRules() {
        QCOMPARE(copyNickname(std::string(45, 'n')), "Copy of " + std::string(42, 'n'));
        QCOMPARE(copyNickname("Short"), std::string("Copy of Short"));
        QCOMPARE(copyMoveCaption(kTimedMacroCode, false), QStringLiteral("Copy Timed Macro to"));
        QCOMPARE(copyMoveCaption(kTimedMacroCode, true), QStringLiteral("Move Timed Macro To"));
        const QString longest = copyMoveCaption(*hotKeyCodeOf("Ctrl+Alt+Shift+Right Arrow"), true);
        QCOMPARE(longest, QStringLiteral("Move Ctrl+Alt+Shift+Right Arrow To")); // the longest name fits
        QCOMPARE(longest.size(), 34);
        QCOMPARE(rowAfterDelete(3, 9), 4);
        QCOMPARE(rowAfterDelete(8, 8), 7);
        QCOMPARE(rowAfterDelete(0, 0), -1);
    }
};

QTEST_MAIN(TestMacroOperations)
#include "tst_macro_operations.moc"
