// The macro editor driven as a user drives it, docked in the real main window on the simulated desktop
// with offscreen Qt: opening it with Modify, inserting through the command dialogs and the key buttons,
// the 5000-character rules, saving (compared byte for byte with the record in the macro file), the
// close question, failed saves, the scope and schedule, the keyboard hook, printing and text files.

#include "editor/macro_text_edit.h"
#include "editor/mod_hot_keys.h"
#include "editor/print_dialog.h"
#include "platform/sim/sim_desktop.h"
#include "shell/docked_views.h"
#include "shell/main_win.h"
#include "store/hot_keys.h"
#include "store/macro_file.h"
#include "store/settings.h"
#include "tests/editor/dialog_driver.h"
#include "tests/support/fake_hook_library.h"
#include "tests/support/files.h"
#include "tests/support/pdf_printer.h"
#include "tests/support/scripted_file_dialogs.h"
#include "tests/support/scripted_message_boxes.h"
#include "tests/support/temp_registry.h"
#include "tests/support/unprivileged.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSplitter>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolBar>
#include <QTreeView>
#include <QtEndian>

#include <sys/stat.h>

using namespace vx;
using namespace vx::test;

namespace {

constexpr int kTextOffset = 95;

MacroRecord macro(std::string_view nickname, std::string_view key, std::string_view text,
                  MacroScope scope = ScopeGlobal, std::string_view title = {}) {
    MacroRecord r{};
    r.Nickname = nickname;
    r.HotKey = key.empty() ? kTimedMacroCode : *hotKeyCodeOf(key);
    r.Scope = scope;
    r.WindowTitle = title;
    r.Enabled = 1;
    r.setText(text);
    return r;
}

// The smallest size a layout gives the widget: its own minimum where it sets one, else the least its
// size policy lets it shrink to.
QSize leastSize(const QWidget& w) {
    const auto least = [](QSizePolicy::Policy policy, int set, int hint, int minimumHint) {
        if (set > 0)
            return set;
        if (policy == QSizePolicy::Ignored)
            return 0;
        return (policy & QSizePolicy::ShrinkFlag) ? minimumHint : std::max(hint, minimumHint);
    };
    const QSizePolicy policy = w.sizePolicy();
    return {
        least(policy.horizontalPolicy(), w.minimumWidth(), w.sizeHint().width(), w.minimumSizeHint().width()),
        least(policy.verticalPolicy(), w.minimumHeight(), w.sizeHint().height(),
              w.minimumSizeHint().height())};
}

// Whether a layout (or a splitter) of the widget's parent places it, where the parts of a compound
// control (a combo box's line edit) are placed by the control itself.
bool laidOut(const QWidget& w) {
    const QWidget* parent = w.parentWidget();
    if (qobject_cast<const QSplitter*>(parent))
        return true;
    const std::function<bool(const QLayout*)> holds = [&](const QLayout* layout) {
        for (int i = 0; layout && i < layout->count(); ++i)
            if (layout->itemAt(i)->widget() == &w || holds(layout->itemAt(i)->layout()))
                return true;
        return false;
    };
    return parent && holds(parent->layout());
}

int pdfPages(const QByteArray& pdf) {
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page[^s]"));
    return static_cast<int>(QString::fromLatin1(pdf).count(page));
}

} // namespace

class TestMacroEditor : public QObject {
    Q_OBJECT

    sim::Desktop& desk = sim::desktop();
    std::unique_ptr<TempRegistry> registry;
    std::unique_ptr<ScriptedMessageBoxes> boxes;
    std::unique_ptr<ScriptedFileDialogs> files;
    std::unique_ptr<QTemporaryDir> temp;
    ConfigRec config;
    std::unique_ptr<HookShare> share;
    FakeHooks hooks;
    std::unique_ptr<TMainWin> window;
    QString path;

    // A main window on a macro file holding the records, its list filled.
    void start(const std::vector<MacroRecord>& records) {
        path = temp->filePath(u"macros.vxm"_qs);
        QVERIFY(WriteNewMacroFile(path.toStdString(), records));
        config = ConfigRec{};
        config.CurrentFile = path.toStdString();
        config.ProgramHotKey = 0;
        config.AskFileAssociation = false;
        window = std::make_unique<TMainWin>(config, *share, hooks, TMainWin::StartOptions{});
        QVERIFY(window->created());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    }
    void startWithTwo() {
        start({macro("Signature", "Ctrl+Alt+Shift+S", "Best regards,\r\nAnn\x01"),
               macro("Notes", "Ctrl+Alt+Shift+N", "x", ScopeWindow, "Notepad")});
    }

    QTreeView* list() { return window->findChild<QTreeView*>(u"lvwHotKeys"_qs); }
    void selectRows(std::initializer_list<int> rows) {
        list()->selectionModel()->clearSelection();
        for (int row : rows)
            list()->selectionModel()->select(list()->model()->index(row, 0),
                                             QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    void trigger(const char* action) {
        auto* found = window->findChild<QAction*>(QString::fromLatin1(action));
        QVERIFY2(found, action);
        found->trigger();
    }
    TModHotKeys* editor() { return qobject_cast<TModHotKeys*>(window->views().current()); }
    // Opens the editor on a list row with the menu entry.
    TModHotKeys* open(int row) {
        selectRows({row});
        trigger("MenuEnterKey");
        return editor();
    }
    template <typename T>
    T* in(const char* name) {
        return child<T>(*editor(), name);
    }
    MacroTextEdit* memo() { return in<MacroTextEdit>("NewFormat"); }
    QAction* editorAction(const char* name) {
        // The tool bar is lent to the main window while the editor is docked.
        return child<QAction>(*window, name);
    }
    void save() { editorAction("SaveHotKey")->trigger(); }
    // Switches back to the list as the editor's own button does (deferred), and waits for it.
    void backToList() {
        child<QToolBar>(*window, "tbrEditor")->findChild<QAction*>(u"tbtnExplorer"_qs)->trigger();
        QVERIFY(window->views().SwitchTimer.isActive());
        QTRY_VERIFY(!window->views().SwitchTimer.isActive());
    }

    QByteArray fileBytes() { return readWholeFile(path); }
    QByteArray record(int slot) {
        const QByteArray file = fileBytes();
        const quint32 categories = qFromLittleEndian<quint32>(file.constData() + 10);
        return file.mid(18 + 34 * categories + (slot - 1) * int(sizeof(MacroRecord)),
                        int(sizeof(MacroRecord)));
    }
    static QByteArray text(const QByteArray& record) {
        const QByteArray text = record.mid(kTextOffset, 5001);
        return text.left(text.indexOf('\0'));
    }
    static QByteArray shortString(const QByteArray& record, int offset) {
        return record.mid(offset + 1, static_cast<std::uint8_t>(record[offset]));
    }
    QString statusPanel() { return window->findChild<QLabel*>(u"sbrMainModified"_qs)->text(); }

private slots:
    void init() {
        desk.reset();
        registry = std::make_unique<TempRegistry>();
        boxes = std::make_unique<ScriptedMessageBoxes>();
        files = std::make_unique<ScriptedFileDialogs>();
        temp = std::make_unique<QTemporaryDir>();
        share = std::make_unique<HookShare>();
        hooks.installs = hooks.removals = 0;
        QGuiApplication::clipboard()->clear();
    }
    void cleanup() {
        window.reset();
        QVERIFY(!EditorOpen);
        files.reset();
        boxes.reset();
        registry.reset();
    }

    void modifyOpensTheSelectedMacroInPlaceOfTheList() {
        startWithTwo();
        QVERIFY(share->KeyboardHook != 0);
        TModHotKeys* ed = open(0);
        QVERIFY(ed);
        QVERIFY(EditorOpen);
        QCOMPARE(in<QLineEdit>("NickName")->text(), u"Signature"_qs);
        QCOMPARE(memo()->toPlainText(), u"Best regards,\nAnn\u2401"_qs);
        QVERIFY(in<QRadioButton>("Global")->isChecked());
        QVERIFY(!in<QPushButton>("ChooseWindow")->isEnabled());
        QVERIFY(!in<QPushButton>("SetSchedule")->isEnabled());
        QCOMPARE(in<QLabel>("lblHotKey")->text(), u"HotKey: Ctrl+Alt+Shift+S"_qs);
        QCOMPARE(window->windowTitle(), u"Vexaro - HotKey Editor - Signature"_qs);
        QCOMPARE(statusPanel(), QString()); // an existing macro opens unmodified
        QCOMPARE(share->KeyboardHook, 0u);  // no hot key plays while a macro is edited
        // The editor stands in the list's place, with its tool bar and its menus in the main window's.
        QVERIFY(list()->isHidden());
        QVERIFY(child<QToolBar>(*window, "tbrMain")->isHidden());
        QCOMPARE(child<QToolBar>(*window, "tbrEditor")->parentWidget()->objectName(), u"pnlToolbar"_qs);
        QVERIFY(!child<QMenu>(*window, "MenuFile")->menuAction()->isVisible());
        QVERIFY(!child<QMenu>(*window, "MenuSort")->menuAction()->isVisible());
        QVERIFY(window->menuBar()->actions().contains(child<QMenu>(*ed, "mnuEditorFile")->menuAction()));
        QCOMPARE(window->menuBar()->actions().first()->text(), u"&File"_qs); // the editor's File menu
        // The list is sorted by name; each command keeps its number.
        auto* commands = in<QListWidget>("lbxScriptCat");
        QCOMPARE(commands->count(), 18);
        QCOMPARE(commands->item(0)->text(), u"Activate/Launch"_qs);
        QCOMPARE(in<QComboBox>("MiscBox")->currentText(), u"Misc Keys"_qs);
        QCOMPARE(in<QComboBox>("MiscBox")->count(), 44);

        trigger("MenuEnterKey"); // a second editor never opens
        QCOMPARE(editor(), ed);
        backToList();
        QVERIFY(!editor());
        QVERIFY(!EditorOpen);
        QVERIFY(share->KeyboardHook != 0);
        QVERIFY(list()->isVisible());
        QVERIFY(child<QMenu>(*window, "MenuFile")->menuAction()->isVisible());
        QCOMPARE(window->windowTitle(), u"Vexaro - Explorer"_qs);
        QCOMPARE(window->findChild<QLabel*>(u"sbrMainCount"_qs)->text(), u"2 Macros"_qs);

        // Enter in the list opens the selected macro too.
        selectRows({1});
        QTest::keyClick(list(), Qt::Key_Return);
        QVERIFY(editor());
        QVERIFY(in<QRadioButton>("SpecificWindow")->isChecked());
        QVERIFY(in<QPushButton>("ChooseWindow")->isEnabled());
    }

    void modifyRefusals_data() {
        QTest::addColumn<int>("macros");
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("box");
        // The menu entry is enabled for one selected row only; DoModify is what it calls.
        QTest::addRow("empty list") << 0 << QList<int>{} << QString()
                                    << u"No hotkeys have been added yet.  Please add one first."_qs;
        QTest::addRow("no selection")
            << 2 << QList<int>{} << QString() << u"No hotkey selected.  Please select one."_qs;
        QTest::addRow("two rows") << 2 << QList<int>{0, 1} << u"tbtnModify"_qs
                                  << u"You can only modify one hotkey at a time."_qs;
    }
    // Shrunk to the main window's smallest size, the docked editor still shows each of its controls
    // at least at the size it needs (lists and the text box scroll what they hold), inside its pane.
    void controlsShowWholeAtTheSmallestSize() {
        startWithTwo();
        QVERIFY(open(0));
        // The docked editor's layout gives the window its smallest size once the layouts have settled.
        QTRY_VERIFY(window->minimumWidth() > editor()->minimumSizeHint().width());
        window->resize(1, 1);
        QTRY_COMPARE(window->size(), window->minimumSize());
        QApplication::processEvents();
        QStringList clipped;
        for (QWidget* w : editor()->findChildren<QWidget*>()) {
            if (!w->isVisible() || !laidOut(*w))
                continue;
            bool inScrollArea = false;
            for (QWidget* up = w->parentWidget(); up && up != editor(); up = up->parentWidget())
                inScrollArea = inScrollArea || qobject_cast<QAbstractScrollArea*>(up);
            if (inScrollArea)
                continue;
            const QSize least = leastSize(*w);
            const bool small = w->width() < least.width() || w->height() < least.height();
            const bool outside = !w->parentWidget()->rect().contains(w->geometry());
            if (small || outside)
                clipped << u"%1 %2x%3 (least %4x%5)%6"_qs
                               .arg(w->objectName().isEmpty()
                                        ? QString::fromLatin1(w->metaObject()->className())
                                        : w->objectName())
                               .arg(w->width())
                               .arg(w->height())
                               .arg(least.width())
                               .arg(least.height())
                               .arg(outside ? u" outside"_qs : QString());
        }
        QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join(u'\n')));
    }

    void modifyRefusals() {
        QFETCH(int, macros);
        QFETCH(QList<int>, selected);
        QFETCH(QString, action);
        QFETCH(QString, box);
        std::vector<MacroRecord> records;
        for (int i = 0; i < macros; ++i)
            records.push_back(macro("M", i ? "Ctrl+Alt+Shift+B" : "Ctrl+Alt+Shift+A", "a"));
        start(records);
        list()->selectionModel()->clearSelection();
        for (int row : selected)
            list()->selectionModel()->select(list()->model()->index(row, 0),
                                             QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QCOMPARE(child<QAction>(*window, "MenuEnterKey")->isEnabled(), selected.size() == 1);
        if (action.isEmpty())
            window->DoModify(false);
        else
            window->findChild<QAction*>(action)->trigger();
        QVERIFY(!editor());
        QCOMPARE(boxes->shown().size(), std::size_t(1));
        QCOMPARE(QString::fromStdString(boxes->shown().back().text), box);
    }

    void insertCommandThroughItsDialogAndSave() {
        startWithTwo();
        const QByteArray before = record(1);
        open(0);
        memo()->moveCursor(QTextCursor::End);
        typeText(in<QLineEdit>("edtSearch"), u"del"_qs);
        QCOMPARE(in<QListWidget>("lbxScriptCat")->currentItem()->text(), u"Delay"_qs);
        whenModal([](QDialog& dialog) {
            QCOMPARE(dialog.windowTitle(), u"Set Delay"_qs);
            child<QLineEdit>(dialog, "edtValue")->setText(u"1.5"_qs);
            child<QPushButton>(dialog, "btnOK")->click();
        });
        QTest::keyClick(in<QLineEdit>("edtSearch"), Qt::Key_Return);
        QCOMPARE(memo()->toPlainText(), u"Best regards,\nAnn\u2401<DELAY:01.50>"_qs);
        QCOMPARE(window->focusWidget(), memo()); // the caret is back in the text box
        QCOMPARE(statusPanel(), u"Modified"_qs);

        typeText(memo(), u"\t\u00E9"_qs); // a tab is stored as a tag
        in<QLineEdit>("NickName")->setText(u"Signature \u20AC"_qs);
        QCOMPARE(window->windowTitle(), u"Vexaro - HotKey Editor - Signature \u20AC"_qs);
        in<QCheckBox>("UseClipboard")->click();
        save();
        QCOMPARE(statusPanel(), QString());
        QCOMPARE(boxes->shown().size(), std::size_t(0));

        const QByteArray after = record(1);
        QCOMPARE(text(after), QByteArray("Best regards,\r\nAnn\x01<DELAY:01.50><TAB>\xE9"));
        QCOMPARE(shortString(after, 0), QByteArray("Signature \x80"));
        QCOMPARE(after[84], '\x01');                   // scope: global
        QCOMPARE(after[87], '\x01');                   // enabled
        QCOMPARE(after[88], '\x01');                   // clipboard
        QCOMPARE(after.mid(82, 2), before.mid(82, 2)); // the hot key is the editor's to show, not to change
        QCOMPARE(after.mid(5096), before.mid(5096));   // deletion flags, schedule and list position
        QCOMPARE(share->MacroCount, 2);
        QCOMPARE(config.Nickname[0], std::string("Signature \x80"));
    }

    void newMacroIsAppendedOnceThenRewritten() {
        startWithTwo();
        window->currentMacro() = macro({}, "Ctrl+Alt+Shift+Q", {}); // as the hot-key picker leaves it
        window->DoModify(true);
        QVERIFY(editor());
        QVERIFY(memo()->toPlainText().isEmpty());
        QVERIFY(in<QRadioButton>("Global")->isChecked());
        QCOMPARE(statusPanel(), u"Modified"_qs); // a new macro starts modified
        typeText(memo(), u"abc"_qs);
        save();
        QCOMPARE(share->MacroCount, 3);
        // The status bar counts the new macro at once, not when the list comes back.
        QCOMPARE(window->findChild<QLabel*>(u"sbrMainCount"_qs)->text(), u"3 Macros"_qs);
        QCOMPARE(editor()->slot(), 3);
        QCOMPARE(text(record(3)), QByteArray("abc"));
        typeText(memo(), u"d"_qs);
        save();
        QCOMPARE(share->MacroCount, 3);
        QCOMPARE(text(record(3)), QByteArray("abcd"));
        QCOMPARE(fileBytes().size(), 18 + 3 * int(sizeof(MacroRecord)));
        QCOMPARE(list()->model()->rowCount(), 3);
    }

    void anotherGlobalMacroOnTheKeyMakesThisOneSpecific() {
        start({macro("A", "Ctrl+Alt+Shift+A", "a"),
               macro("B", "Ctrl+Alt+Shift+A", "b", ScopeWindow, "Notepad")});
        open(1);
        QVERIFY(in<QRadioButton>("SpecificWindow")->isChecked());
        QVERIFY(!in<QRadioButton>("Global")->isEnabled());
    }

    void closeQuestion_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<QByteArray>("stored");
        QTest::addRow("yes saves and closes") << IDYES << true << QByteArray("xyz");
        QTest::addRow("no closes without saving") << IDNO << true << QByteArray("x");
        QTest::addRow("cancel keeps the editor") << IDCANCEL << false << QByteArray("x");
    }
    void closeQuestion() {
        QFETCH(int, answer);
        QFETCH(bool, closes);
        QFETCH(QByteArray, stored);
        startWithTwo();
        open(1);
        memo()->moveCursor(QTextCursor::End);
        typeText(memo(), u"yz"_qs);
        boxes->setNextAnswer(answer);
        backToList();
        QCOMPARE(boxes->shown().at(0).text, std::string("Do you want to save the changes?"));
        QCOMPARE(boxes->shown().at(0).caption, std::string("Save Changes"));
        QCOMPARE(boxes->shown().at(0).flags, mb::YesNoCancel | mb::IconQuestion);
        QCOMPARE(editor() == nullptr, closes);
        QCOMPARE(EditorOpen, !closes);
        QCOMPARE(list()->isVisible(), closes);
        QCOMPARE(text(record(2)), stored);
        if (!closes) {
            QCOMPARE(statusPanel(), u"Modified"_qs);
            QVERIFY(child<QToolBar>(*window, "tbrEditor")->isVisible());
        }
    }

    void newMacroClosedAtOnceAsksAndClosingSavesTheLayout() {
        startWithTwo();
        window->currentMacro() = macro({}, "Ctrl+Alt+Shift+Q", {});
        window->DoModify(true);
        boxes->setNextAnswer(IDNO);
        backToList();
        QCOMPARE(boxes->shown().size(), std::size_t(1));
        QVERIFY(!editor());
        QCOMPARE(share->MacroCount, 2);
        ConfigRec stored;
        LoadSettings(stored);
        QCOMPARE(stored.CommandsWidth, config.CommandsWidth);
        QCOMPARE(stored.KeyHeight, config.KeyHeight);
        QVERIFY(stored.KeyHeight >= 30);
    }

    void terminateAsksTheEditorFirst() {
        startWithTwo();
        open(0);
        typeText(memo(), u"q"_qs);
        boxes->setNextAnswer(IDCANCEL);
        trigger("mnuTerminate");
        QVERIFY(window->isVisible());
        QVERIFY(editor());
        boxes->setNextAnswer(IDNO);
        trigger("mnuTerminate");
        QVERIFY(!window->isVisible());
        QVERIFY(!EditorOpen);
        QCOMPARE(text(record(1)), QByteArray("Best regards,\r\nAnn\x01"));
    }

    void sizeCheckOnEveryInsertionPath_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("inserted");
        QTest::addRow("key list") << u"keys"_qs << u"<PAGE DOWN>"_qs;
        QTest::addRow("misc keys") << u"misc"_qs << u"<KEYP.>"_qs;
        QTest::addRow("F-key button") << u"F12"_qs << u"<F12>"_qs;
        QTest::addRow("reset hooks command") << u"hooks"_qs << u"<DOHOOK>"_qs;
        QTest::addRow("symbols dialog") << u"symbols"_qs << u"\u20AC"_qs;
        QTest::addRow("command dialog") << u"remark"_qs << u"<REM:Hi>"_qs;
    }
    void sizeCheckOnEveryInsertionPath() {
        QFETCH(QString, path);
        QFETCH(QString, inserted);
        startWithTwo();
        open(0);
        const auto insert = [&] {
            if (path == u"keys") {
                auto* keys = in<QListWidget>("lvwKeys");
                keys->setCurrentRow(9);
                QTest::keyClick(keys, Qt::Key_Return);
            } else if (path == u"misc") {
                in<QComboBox>("MiscBox")->setEditText(u"keypad ."_qs);
                in<QPushButton>("Insert")->click();
            } else if (path == u"F12") {
                in<QPushButton>("F12")->click();
            } else if (path == u"hooks") {
                auto* commands = in<QListWidget>("lbxScriptCat");
                commands->setCurrentItem(
                    commands->findItems(u"Reset Keyboard Hooks"_qs, Qt::MatchExactly).at(0));
                QTest::keyClick(commands, Qt::Key_Return);
            } else if (path == u"symbols") {
                whenModal([](QDialog& dialog) {
                    child<QTableWidget>(dialog, "grdSymbols")->setCurrentCell(0, 0); // character 128
                    child<QPushButton>(dialog, "btnOK")->click();
                });
                in<QPushButton>("Symbols")->click();
            } else {
                whenModal([](QDialog& dialog) {
                    dialog.findChild<QLineEdit*>()->setText(u"Hi"_qs);
                    child<QPushButton>(dialog, "btnOK")->click();
                });
                typeText(in<QLineEdit>("edtSearch"), u"rem"_qs);
                QTest::keyClick(in<QLineEdit>("edtSearch"), Qt::Key_Return);
            }
        };
        // One character too many: refused whole, with the box; nothing is cut.
        const QString full(5000 - inserted.size() + 1, u'a');
        memo()->setPlainText(full);
        insert();
        QCOMPARE(memo()->toPlainText(), full);
        QCOMPARE(boxes->shown().size(), std::size_t(1));
        QCOMPARE(boxes->shown().back().text, std::string("Text exceeds maximum length.  Text not added."));
        QCOMPARE(boxes->shown().back().caption, std::string("Error"));
        // Exactly to the limit: inserted at the caret.
        memo()->setPlainText(full.mid(1));
        memo()->moveCursor(QTextCursor::End);
        insert();
        QCOMPARE(memo()->toPlainText(), full.mid(1) + inserted);
        QCOMPARE(memo()->storedLength(), 5000);
        QCOMPARE(boxes->shown().size(), std::size_t(1));
    }

    void saveLimits_data() {
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("storedLength");
        QTest::addColumn<bool>("truncationBox");
        QTest::addRow("5000 characters, line breaks counted twice")
            << QString(u"abc\n"_qs).repeated(1000) << 5000 << false;
        QTest::addRow("a tab past the limit is left out whole")
            << QString(4999, u'a') + u'\t' << 4999 << true;
        QTest::addRow("tabs make it longer") << QString(4990, u'a') + QString(3, u'\t') << 5000 << true;
    }
    void saveLimits() {
        QFETCH(QString, shown);
        QFETCH(int, storedLength);
        QFETCH(bool, truncationBox);
        startWithTwo();
        open(0);
        memo()->setPlainText(shown);
        save();
        QCOMPARE(text(record(1)).size(), storedLength);
        QCOMPARE(boxes->shown().size(), std::size_t(truncationBox ? 1 : 0));
        if (truncationBox)
            QCOMPARE(
                boxes->shown().back().text,
                std::string("The size of the macro exceeds the 5,000 character limit.  The macro will be "
                            "truncated to 5,000 characters."));
    }

    void badInputInTheTextBox() {
        startWithTwo();
        open(0);
        MacroTextEdit* box = memo();
        box->clear();
        // 6000 characters pasted: the limit's box, nothing added.
        QGuiApplication::clipboard()->setText(QString(6000, u'x'));
        box->paste();
        QVERIFY(box->toPlainText().isEmpty());
        QCOMPARE(boxes->shown().back().text, std::string("Text exceeds maximum length.  Text not added."));
        // Characters a record cannot hold are left out, with a beep, and the editor says which and how
        // any character can be typed.
        const int beeps = desk.beepCount();
        auto* leftOut = in<QLabel>("lblLeftOut");
        QVERIFY(leftOut->isHidden());
        QGuiApplication::clipboard()->setText(u"A\u0141B \U0001F600\u0141"_qs);
        box->paste();
        QCOMPARE(box->toPlainText(), u"AB "_qs);
        QVERIFY(!leftOut->isHidden());
        QCOMPARE(leftOut->text(), u"Left out: \"\u0141\", \"\U0001F600\". A macro's text holds only the "
                                  u"characters of Windows-1252; a text file played with <TFILE:file name> "
                                  u"types any character."_qs);
        // The note names every character left out while it stands, not the last alone.
        typeText(box, u"\u4E2DC"_qs);
        QCOMPARE(box->toPlainText(), u"AB C"_qs);
        QVERIFY2(leftOut->text().startsWith(u"Left out: \"\u0141\", \"\U0001F600\", \"\u4E2D\"."_qs),
                 qPrintable(leftOut->text()));
        QGuiApplication::clipboard()->setText(u"\u0007"_qs);
        box->paste();
        QVERIFY2(leftOut->text().startsWith(u"Left out: \"\u0141\", \"\U0001F600\", \"\u4E2D\", U+0007."_qs),
                 qPrintable(leftOut->text()));
        // Once it has stood a moment, the user's next change of the text mends it: the note goes, and the
        // next character left out starts a new one.
        desk.advance(std::chrono::seconds(2));
        typeText(box, u"D"_qs);
        QVERIFY(!leftOut->isHidden());
        desk.advance(std::chrono::seconds(2));
        typeText(box, u"E"_qs);
        QVERIFY(leftOut->isHidden());
        typeText(box, u"\u0141"_qs);
        QVERIFY(!leftOut->isHidden());
        QVERIFY2(leftOut->text().startsWith(u"Left out: \"\u0141\". "_qs), qPrintable(leftOut->text()));
        QCOMPARE(box->toPlainText(), u"AB CDE"_qs);
        QCOMPARE(desk.beepCount(), beeps + 4);
        box->clear();
        // Text from elsewhere with its own line ends.
        QGuiApplication::clipboard()->setText(u"\u00E9\u20AC\r\nx"_qs);
        box->paste();
        QCOMPARE(box->toPlainText(), u"\u00E9\u20AC\nx"_qs);
        // At the limit a typed key is refused with a beep.
        box->setPlainText(QString(5000, u'a'));
        box->moveCursor(QTextCursor::End);
        typeText(box, u"b"_qs);
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(box->storedLength(), 5000);
        QCOMPARE(desk.beepCount(), beeps + 6);
        // The nickname box refuses them too.
        typeText(in<QLineEdit>("NickName"), u"\u4E2D"_qs);
        QCOMPARE(in<QLineEdit>("NickName")->text(), u"Signature"_qs);
    }

    void failedSaveLeavesFileAndCount_data() {
        QTest::addColumn<QString>("damage");
        QTest::addRow("read-only file") << u"read-only"_qs;
        QTest::addRow("missing file") << u"missing"_qs;
        QTest::addRow("corrupt file") << u"corrupt"_qs;
    }
    void failedSaveLeavesFileAndCount() {
        QFETCH(QString, damage);
        startWithTwo();
        window->currentMacro() = macro({}, "Ctrl+Alt+Shift+Q", {});
        window->DoModify(true);
        typeText(memo(), u"new"_qs);
        const auto saveFails = [this] {
            // Codes, not QVERIFY: the read-only case runs in a child process.
            if (editor()->SaveMacro())
                return 1;
            if (share->MacroCount != 2)
                return 2;
            if (boxes->shown().empty()) // the write tells its own error
                return 3;
            if (!editor()->modified() || editor()->existingMacro())
                return 4;
            boxes->setNextAnswer(IDYES); // the close question's Yes saves, fails, and keeps the editor
            window->views().btnExplorerClick();
            if (!editor())
                return 5;
            return 0;
        };
        if (damage == u"read-only") {
            const QByteArray before = fileBytes();
            QVERIFY(::chmod(temp->path().toLocal8Bit().constData(), 0755) == 0);
            QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
            const int result = runUnprivileged(saveFails);
            if (result == kCannotDropRights)
                QSKIP("cannot drop root rights here");
            QCOMPARE(result, 0);
            QCOMPARE(fileBytes(), before);
            return;
        }
        QByteArray damaged;
        if (damage == u"corrupt") {
            damaged = fileBytes();
            damaged[0] = 'Z';
            QVERIFY(writeWholeFile(path, damaged));
        } else {
            QVERIFY(QFile::remove(path));
        }
        QCOMPARE(saveFails(), 0);
        QCOMPARE(fileBytes(), damaged);
    }

    // Another user renames his own file over the open macro file while a change waits in the editor:
    // Ctrl+S writes nothing into his file and says why; the file is read again and the editor keeps the
    // change, which the next save adds to his file as a new macro, his own macros untouched.
    void aFileReplacedUnderTheEditorIsToldAndNeverWrittenBySlot() {
        startWithTwo();
        open(0);
        typeText(memo(), u"Dear all, "_qs);
        const QString his = temp->filePath(u"his.vxm"_qs);
        const std::vector<MacroRecord> hisMacros{macro("First", "Ctrl+Alt+Shift+F", "one"),
                                                 macro("Second", "Ctrl+Alt+Shift+G", "two"),
                                                 macro("Third", "Ctrl+Alt+Shift+H", "three")};
        QVERIFY(WriteNewMacroFile(his.toStdString(), hisMacros));
        const QByteArray hisBytes = readWholeFile(his);
        QCOMPARE(::rename(QFile::encodeName(his).constData(), QFile::encodeName(path).constData()), 0);

        save();
        QCOMPARE(fileBytes(), hisBytes);
        QCOMPARE(boxes->shown().size(), std::size_t(1));
        QCOMPARE(boxes->shown()[0].text, "The macro file, \"" + path.toStdString() +
                                             "\", was replaced since it was opened.\n\r"
                                             "The change was not saved; the file will be read again.");
        QTRY_COMPARE(share->MacroCount, 3);
        QCOMPARE(list()->model()->rowCount(), 3);
        QVERIFY(editor());
        QVERIFY(editor()->modified());
        QVERIFY(!editor()->existingMacro());
        QCOMPARE(memo()->toPlainText(), u"Dear all, Best regards,\nAnn\u2401"_qs);

        save();
        QCOMPARE(share->MacroCount, 4);
        QCOMPARE(fileBytes().left(18 + 3 * int(sizeof(MacroRecord))).mid(18), hisBytes.mid(18));
        QCOMPARE(text(record(4)), QByteArray("Dear all, Best regards,\r\nAnn\x01"));
        QCOMPARE(boxes->shown().size(), std::size_t(1));
    }

    void scopeNeedsAWindowChosenThroughItsDialog() {
        startWithTwo();
        open(0);
        const QByteArray before = record(1);
        in<QRadioButton>("SpecificWindow")->click();
        QVERIFY(in<QPushButton>("ChooseWindow")->isEnabled());
        save();
        QCOMPARE(boxes->shown().back().text,
                 std::string(
                     "This macro is set to Window Specific and no window has been selected.Please correct."));
        QCOMPARE(boxes->shown().back().flags, mb::Ok | mb::IconError);
        QCOMPARE(record(1), before);

        whenModal([](QDialog& dialog) {
            child<QLineEdit>(dialog, "edtTitle")->setText(u" Untitled - Notepad "_qs);
            child<QRadioButton>(dialog, "rbtnTopMost")->click();
            child<QCheckBox>(dialog, "cbxPauseOnFocus")->setChecked(true);
            child<QPushButton>(dialog, "btnOK")->click();
        });
        in<QPushButton>("ChooseWindow")->click();
        save();
        const QByteArray after = record(1);
        QCOMPARE(after[84], '\x02');
        QCOMPARE(shortString(after, 51), QByteArray("Untitled - Notepad"));
        QCOMPARE(after[86], '\x01');   // top-most only
        QCOMPARE(after[5098], '\x01'); // pause when the focus changes
        QCOMPARE(share->Scope[1], std::uint16_t(2));
    }

    void anyScheduleChangeMarksTheMacroModified_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("modified");
        // At Startup and Load File keep the same weekday mask: only the kind byte differs.
        QTest::addRow("kind alone changed") << u"rbtnLoad"_qs << true << true;
        QTest::addRow("nothing changed") << u"Startup"_qs << true << false;
        QTest::addRow("cancelled") << u"rbtnLoad"_qs << false << false;
    }
    void anyScheduleChangeMarksTheMacroModified() {
        QFETCH(QString, kind);
        QFETCH(bool, ok);
        QFETCH(bool, modified);
        MacroRecord timed = macro("Every start", {}, "hello");
        timed.ScheduleKind = 0;
        timed.KindData[0] = 0x7F;
        timed.Indefinite = 1;
        start({timed});
        open(0);
        QVERIFY(in<QPushButton>("SetSchedule")->isEnabled());
        QCOMPARE(in<QLabel>("lblHotKey")->text(), u"Timed Macro"_qs);
        whenModal([kind, ok](QDialog& dialog) {
            dialog.findChild<QRadioButton*>(kind)->click();
            child<QPushButton>(dialog, ok ? "btnOK" : "btnCancel")->click();
        });
        in<QPushButton>("SetSchedule")->click();
        QCOMPARE(editor()->modified(), modified);
        save();
        QCOMPARE(static_cast<int>(record(1)[5099]), modified ? 8 : 0);
    }

    void noHookIsInstalledWhileTheEditorIsOpen() {
        startWithTwo();
        QCOMPARE(hooks.installs, 2); // keyboard and mouse at creation
        window->HookTheKeyboard();   // installing is idempotent
        QCOMPARE(hooks.installs, 2);
        open(0);
        QCOMPARE(share->KeyboardHook, 0u);
        window->HookTheKeyboard(); // the re-hook of <DOHOOK>, the timer or the Tools entry
        QCOMPARE(share->KeyboardHook, 0u);
        QCOMPARE(hooks.installs, 2);
        backToList();
        QVERIFY(share->KeyboardHook != 0);
        QCOMPARE(hooks.installs, 3);
    }

    void activationKeyDoesNotHideTheWindowWhileEditing() {
        startWithTwo();
        window->SetProgHotKey(1);
        open(0);
        window->AppDeactivate();
        QVERIFY(window->isVisible());
        backToList();
        window->AppDeactivate();
        QVERIFY(!window->isVisible());
    }

    void reloadClosesTheEditorAfterItsQuestion() {
        startWithTwo();
        open(0);
        typeText(memo(), u"q"_qs);
        boxes->setNextAnswer(IDNO);
        desk.postMessage(window->messageWindow(), WM_USER + 0x200, 0, 0);
        desk.processMessages();
        QVERIFY(!editor());
        QVERIFY(!EditorOpen);
        QCOMPARE(boxes->shown().at(0).caption, std::string("Save Changes"));
    }

    void searchBoxMovesThroughTheList() {
        startWithTwo();
        open(0);
        auto* search = in<QLineEdit>("edtSearch");
        auto* commands = in<QListWidget>("lbxScriptCat");
        typeText(search, u"W"_qs);
        QCOMPARE(commands->currentItem()->text(), u"Wait"_qs);
        typeText(search, u"x"_qs); // no name begins with "WX": the selection stays
        QCOMPARE(commands->currentItem()->text(), u"Wait"_qs);
        QTest::keyClick(search, Qt::Key_Down);
        QCOMPARE(commands->currentItem()->text(), u"Web Site"_qs);
        QTest::keyClick(search, Qt::Key_Down); // the last row stays
        QCOMPARE(commands->currentItem()->text(), u"Web Site"_qs);
        QTest::keyClick(search, Qt::Key_Up);
        QCOMPARE(commands->currentItem()->text(), u"Wait"_qs);
    }

    void editMenuActsOnTheFocusedBox() {
        startWithTwo();
        open(0);
        QMenu* edit = child<QMenu>(*editor(), "mnuEditorEdit");
        const auto enabled = [&](const char* name) {
            emit edit->aboutToShow();
            return child<QAction>(*editor(), name)->isEnabled();
        };
        auto* nick = in<QLineEdit>("NickName");
        nick->setFocus();
        QVERIFY(!enabled("mnuCut")); // nothing selected
        nick->setSelection(0, 4);
        QVERIFY(enabled("mnuCut") && enabled("mnuCopy") && enabled("mnuDelete"));
        trigger("mnuCut");
        QCOMPARE(nick->text(), u"ature"_qs);
        QCOMPARE(QGuiApplication::clipboard()->text(), u"Sign"_qs);

        memo()->setFocus();
        memo()->selectAll();
        QVERIFY(!enabled("mnuSelectAll")); // everything is selected already
        memo()->moveCursor(QTextCursor::End);
        QVERIFY(enabled("mnuSelectAll") && !enabled("mnuCut"));
        trigger("mnuPaste");
        QCOMPARE(memo()->toPlainText(), u"Best regards,\nAnn\u2401Sign"_qs);
        QCOMPARE(nick->text(), u"ature"_qs); // the paste went to the box with the focus only
        trigger("mnuSelectAll");
        QVERIFY(enabled("mnuDelete")); // the menu is opened again: its entries follow the selection
        trigger("mnuDelete");
        QVERIFY(memo()->toPlainText().isEmpty());
        trigger("mnuUndo");
        QCOMPARE(memo()->toPlainText(), u"Best regards,\nAnn\u2401Sign"_qs);
    }

    void printsTheMacroOnPages() {
        startWithTwo();
        open(0);
        const QString pdf = temp->filePath(u"macro.pdf"_qs);
        PdfPrinter printer(pdf);
        QStringList lines;
        for (int i = 1; i <= 150; ++i)
            lines << u"Line %1"_qs.arg(i);
        memo()->setPlainText(lines.join(u'\n'));
        editorAction("PrintHotKey")->trigger();
        const int pages = pdfPages(readWholeFile(pdf));
        QVERIFY2(pages >= 2 && pages <= 6, qPrintable(QString::number(pages)));
        // Fewer lines, fewer pages, and no blank page at the end.
        memo()->setPlainText(u"one line"_qs);
        editorAction("PrintHotKey")->trigger();
        QCOMPARE(pdfPages(readWholeFile(pdf)), 1);
        QVERIFY(boxes->shown().empty());
    }

    void textFilesRoundTrip() {
        startWithTwo();
        open(0);
        const QString file = temp->filePath(u"macro.txt"_qs);
        files->setNextFileName(file.toStdString());
        trigger("mnuExport");
        QCOMPARE(files->shown().back().title, std::string("Export Text File"));
        QCOMPARE(readWholeFile(file), QByteArray("Best regards,\nAnn\x01\n"));
        memo()->clear();
        files->setNextFileName(file.toStdString());
        trigger("mnuImport");
        QCOMPARE(files->shown().back().title, std::string("Import Text File"));
        QCOMPARE(files->shown().back().filter, std::string("Text Files (*.txt)|*.txt|All Files (*.*)|*.*"));
        QCOMPARE(memo()->toPlainText(), u"Best regards,\nAnn\u2401"_qs);
        // A file longer than a macro is cut to the limit.
        QVERIFY(writeWholeFile(file, QByteArray(6000, 'z')));
        files->setNextFileName(file.toStdString());
        trigger("mnuImport");
        QCOMPARE(memo()->storedLength(), 5000);
    }
};

QTEST_MAIN(TestMacroEditor)
#include "tst_macro_editor.moc"
