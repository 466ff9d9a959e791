// The export and import dialogs over real macro files: what is listed, what is written byte for byte,
// the refusals (nothing picked, the current file by any name, taken global hot keys, the 500 limit) and
// a write that fails half way.

#include "editor/macro_export.h"
#include "editor/macro_import.h"
#include "store/help_topic.h"
#include "store/hot_keys.h"
#include "tests/editor/dialog_driver.h"
#include "tests/store/macro_file_fixture.h"
#include "tests/support/recording_help.h"
#include "tests/support/scripted_file_dialogs.h"

#include <QListWidget>
#include <QPushButton>
#include <QTest>

using namespace vx;
using namespace vx::test;

namespace {

std::uint16_t code(const char* name) {
    return hotKeyCodeOf(name).value();
}

FixtureMacro macro(const QByteArray& nickname, const char* hotKey, std::uint16_t scope = 1,
                   std::uint32_t category = 0) {
    FixtureMacro m;
    m.nickname = nickname;
    m.hotKey = code(hotKey);
    m.scope = scope;
    m.category = category;
    m.text = "text of " + nickname;
    return m;
}

QListWidget& list(QDialog& dialog) {
    return *child<QListWidget>(dialog, "ListBox1");
}

void pick(QDialog& dialog, std::initializer_list<int> rows) {
    for (const int row : rows)
        list(dialog).item(row)->setSelected(true);
}

void click(QDialog& dialog, const char* button) {
    child<QPushButton>(dialog, button)->click();
}

// The records of a macro file, each as its bytes.
std::vector<QByteArray> recordsOf(const QByteArray& file) {
    std::vector<QByteArray> records;
    const auto categories = static_cast<qsizetype>(static_cast<std::uint8_t>(file[10]));
    for (qsizetype at = fixtureRecordAt(categories, 1); at + kFixtureRecordSize <= file.size();
         at += kFixtureRecordSize)
        records.push_back(file.mid(at, kFixtureRecordSize));
    return records;
}

} // namespace

Q_DECLARE_METATYPE(std::vector<vx::test::FixtureMacro>)

class TestMacroTransferDialogs : public QObject {
    Q_OBJECT

    std::unique_ptr<MacroFileEnv> env;
    std::unique_ptr<ScriptedFileDialogs> files;

    QString current(const std::vector<FixtureMacro>& macros) { return env->loaded(validFile(macros)); }
    QString other(const QString& name, const QByteArray& bytes) {
        const QString path = env->path(name);
        writeAll(path, bytes);
        return path;
    }
    std::unique_ptr<TMyImport> importFrom(const QString& path) {
        auto dialog = std::make_unique<TMyImport>(*env->share, *env->config, env->file);
        dialog->show();
        files->setNextFileName(path.toStdString());
        click(*dialog, "OpenFile");
        return dialog;
    }
    QStringList boxTexts() const {
        QStringList texts;
        for (const ShownBox& box : env->boxes.shown())
            texts << QString::fromStdString(box.text);
        return texts;
    }

private slots:
    void init() {
        env = std::make_unique<MacroFileEnv>();
        files = std::make_unique<ScriptedFileDialogs>();
    }
    void cleanup() {
        files.reset();
        env.reset();
    }

    void exportWritesThePickedMacrosAsANewFile() {
        const std::vector<FixtureMacro> macros = {macro("One", "F2", 1, 3), macro("Binned", "F3"),
                                                  macro("Two", "F4", 2), macro("Three", "F6")};
        std::vector<FixtureMacro> stored = macros;
        stored[1].recycle = 1;
        current(stored);
        TMyExport dialog(*env->share, *env->config, env->file);
        dialog.show();
        QCOMPARE(list(dialog).count(), 3); // the binned macro is not offered
        // A click picks a row, another click drops it.
        QListWidget& rows = list(dialog);
        const QPoint third = rows.visualItemRect(rows.item(2)).center();
        QTest::mouseClick(rows.viewport(), Qt::LeftButton, {}, third);
        QVERIFY(rows.item(2)->isSelected());
        QTest::mouseClick(rows.viewport(), Qt::LeftButton, {}, third);
        QVERIFY(!rows.item(2)->isSelected());
        pick(dialog, {0, 1});

        const QString target = env->path(u"exported.vxm"_qs);
        files->setNextFileName(target.toStdString());
        click(dialog, "SaveFile");
        const FileDialogRequest& request = files->shown().back();
        QCOMPARE(request.title, std::string("Save Macro File"));
        QCOMPARE(request.filter, std::string("Vexaro Files (*.vxm)|*.vxm|All Files (*.*)|*.*"));
        QCOMPARE(request.defaultExtension, std::string("vxm")); // a name without one gets it
        QVERIFY(request.overwritePrompt);
        QCOMPARE(boxTexts(), QStringList{u"Export Complete"_qs});
        QCOMPARE(env->boxes.shown().back().caption, std::string("Export HotKeys"));
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        VX_COMPARE_BYTES(readAll(target), validFile({macros[0], macros[2]}));
    }

    void exportRefusesNothingPickedAndTheCurrentFile() {
        const QString path = current({macro("One", "F2")});
        const QByteArray before = readAll(path);
        const QString link = env->path(u"link.vxm"_qs);
        QVERIFY(QFile::link(path, link));
        TMyExport dialog(*env->share, *env->config, env->file);
        dialog.show();
        click(dialog, "SaveFile");
        QCOMPARE(boxTexts(), QStringList{u"No HotKey Macros have been selected for exporting."_qs});
        QVERIFY(files->shown().empty());

        pick(dialog, {0});
        for (const QString& target : {path, link, env->dir.path() + u"/./m.vxm"_qs}) {
            files->setNextFileName(target.toStdString());
            click(dialog, "SaveFile");
            QCOMPARE(boxTexts().back(), u"The specified file is currently in use by Vexaro."_qs);
        }
        QCOMPARE(readAll(path), before);
        QVERIFY(QFileInfo(link).isSymLink());

        files->setNextFileName(env->path(u"missing/x.vxm"_qs).toStdString());
        click(dialog, "SaveFile");
        QCOMPARE(boxTexts().back(), u"The following error occurred while saving the file, \""_qs +
                                        env->path(u"missing/x.vxm"_qs) +
                                        u"\":\r\nNo such file or directory"_qs);
        QVERIFY(dialog.isVisible());
    }

    // Export then import into another file: the same records, but without their categories.
    void reimportedMacrosAreTheExportedOnesWithoutCategory() {
        std::vector<FixtureMacro> macros = {macro("One", "F2", 1, 3), macro("Two", "F4", 2, 5)};
        macros[0].listPosition = 9;
        macros[1].hotKey = kTimedMacroCode;
        macros[1].frontOnly = 1;
        const QString first = current(macros);
        {
            TMyExport dialog(*env->share, *env->config, env->file);
            dialog.show();
            click(dialog, "SelectAll");
            files->setNextFileName(env->path(u"moved.vxm"_qs).toStdString());
            click(dialog, "SaveFile");
        }
        env->created(u"second.vxm"_qs);
        auto dialog = importFrom(env->path(u"moved.vxm"_qs));
        QCOMPARE(list(*dialog).count(), 2);
        click(*dialog, "SelectAll");
        click(*dialog, "Ok");
        QCOMPARE(dialog->imported(), 2);
        QCOMPARE(dialog->result(), int(QDialog::Accepted));
        QCOMPARE(env->share->MacroCount, 2);

        const std::vector<QByteArray> exported = recordsOf(readAll(first));
        const std::vector<QByteArray> imported = recordsOf(readAll(env->path(u"second.vxm"_qs)));
        QCOMPARE(imported.size(), std::size_t(2));
        for (std::size_t i = 0; i < 2; ++i) {
            QByteArray expected = exported[i];
            expected.replace(89, 4, QByteArray(4, '\0')); // the category
            VX_COMPARE_BYTES(imported[i], expected);
        }
        QCOMPARE(env->share->Category[1], 0);
        QCOMPARE(env->config->Nickname[1], std::string("Two"));
    }

    void aCurrentFileListsItsLiveRecordsAndImportsThemFromTheirPlaces() {
        current({});
        std::vector<FixtureMacro> source;
        for (int i = 1; i <= 5; ++i)
            source.push_back(macro("Macro " + QByteArray::number(i), i % 2 ? "F7" : "F8", 2));
        source[1].recycle = 1;
        source[3].deleted = 1;
        auto dialog = importFrom(other(u"src.vxm"_qs, validFile(source, {{"Cat", 4}})));
        QCOMPARE(list(*dialog).count(), 3);
        click(*dialog, "SelectAll");
        click(*dialog, "Ok");
        QCOMPARE(env->share->MacroCount, 3);
        for (int slot = 1; slot <= 3; ++slot)
            QCOMPARE(env->config->Nickname[static_cast<std::size_t>(slot - 1)],
                     "Macro " + std::to_string(2 * slot - 1));
    }

    // A global hot key may not be taken by a live macro of the current file (of any scope) nor by a
    // macro picked before it; a timed macro has no key to take.
    void takenGlobalHotKeysAreRefused_data() {
        QTest::addColumn<std::vector<FixtureMacro>>("present");
        QTest::addColumn<std::vector<FixtureMacro>>("offered");
        QTest::addColumn<QStringList>("refused");
        QTest::addColumn<int>("imported");
        FixtureMacro binned = macro("Binned", "F5", 2);
        binned.recycle = 1;
        FixtureMacro timed = macro("Timed", "F5");
        timed.hotKey = kTimedMacroCode;
        QTest::addRow("window-specific in the file")
            << std::vector{macro("Here", "F5", 2)} << std::vector{macro("Global", "F5"), macro("Other", "F6")}
            << QStringList{u"F5"_qs} << 1;
        QTest::addRow("deleted in the file")
            << std::vector{binned} << std::vector{macro("Global", "F5")} << QStringList{} << 1;
        QTest::addRow("picked before")
            << std::vector<FixtureMacro>{}
            << std::vector{macro("Window", "F9", 2), macro("Global", "F9"), macro("Again", "F9")}
            << QStringList{u"F9"_qs, u"F9"_qs} << 1;
        QTest::addRow("timed") << std::vector{timed} << std::vector{timed, timed} << QStringList{} << 2;
        QTest::addRow("window-specific offered")
            << std::vector{macro("Here", "F5")} << std::vector{macro("Window", "F5", 2)} << QStringList{}
            << 1;
    }
    void takenGlobalHotKeysAreRefused() {
        QFETCH(std::vector<FixtureMacro>, present);
        QFETCH(std::vector<FixtureMacro>, offered);
        QFETCH(QStringList, refused);
        QFETCH(int, imported);
        current(present);
        const int before = env->share->MacroCount;
        auto dialog = importFrom(other(u"src.vxm"_qs, validFile(offered)));
        click(*dialog, "SelectAll");
        for (int i = 0; i < refused.size(); ++i)
            env->boxes.setNextAnswer(IDOK);
        env->boxes.setNextAnswer(IDYES);
        click(*dialog, "Ok");
        QStringList expected;
        for (const QString& key : refused)
            expected << u"A Global HotKey for "_qs + key +
                            u" already exists.  This macro will not be imported."_qs;
        if (!refused.isEmpty())
            expected
                << u"One or macro were flagged to be excluded from the import.  Continue import anyway?"_qs;
        QCOMPARE(boxTexts(), expected);
        QCOMPARE(dialog->imported(), imported);
        QCOMPARE(env->share->MacroCount, before + imported);
    }

    void declinedExclusionsImportNothing() {
        current({macro("Here", "F5")});
        auto dialog =
            importFrom(other(u"src.vxm"_qs, validFile({macro("Global", "F5"), macro("Fine", "F6")})));
        click(*dialog, "SelectAll");
        env->boxes.setNextAnswer(IDOK);
        env->boxes.setNextAnswer(IDNO);
        click(*dialog, "Ok");
        QCOMPARE(dialog->imported(), 0);
        QVERIFY(dialog->isVisible());
        QVERIFY(!list(*dialog).item(0)->isSelected()); // the refused one stays dropped
        QVERIFY(list(*dialog).item(1)->isSelected());

        env->boxes.clear();
        click(*dialog, "Clear");
        click(*dialog, "Ok");
        QCOMPARE(
            boxTexts(),
            QStringList{u"No macros are flagged for import.  Click on the macros you wish to import."_qs});
        QVERIFY(dialog->isVisible());
    }

    // With 498 macros and 5 picked, the last 3 picked stay out: of both formats.
    void theFileKeepsToFiveHundredMacros_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        std::vector<FixtureMacro> offered;
        FileBytes old;
        for (int i = 0; i < 6; ++i) {
            const QByteArray nickname = "New " + QByteArray::number(i + 1);
            offered.push_back(macro(nickname, "F11", 2));
            putOldMacro(old, i, nickname, code("F11"), 2, "Editor", "old text");
        }
        QTest::addRow("current format") << u"new.vxm"_qs << validFile(offered);
        QTest::addRow("older format") << u"new.vx2"_qs << old.bytes;
    }
    void theFileKeepsToFiveHundredMacros() {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        std::vector<FixtureMacro> present(498);
        for (std::size_t i = 0; i < present.size(); ++i)
            present[i].hotKey = static_cast<std::uint16_t>(i);
        current(present);
        auto dialog = importFrom(other(name, bytes));
        pick(*dialog, {1, 2, 3, 4, 5});
        env->boxes.setNextAnswer(IDOK);
        env->boxes.setNextAnswer(IDYES);
        click(*dialog, "Ok");
        QCOMPARE(boxTexts().first(),
                 u"The maximum capacity of macros per file will be exceeded. The last 3 macros "
                 u"selected will not be imported."_qs);
        QCOMPARE(env->share->MacroCount, 500);
        QCOMPARE(env->config->Nickname[498], std::string("New 2"));
        QCOMPARE(env->config->Nickname[499], std::string("New 3"));
        QCOMPARE(recordsOf(readAll(QString::fromStdString(env->config->CurrentFile))).size(),
                 std::size_t(500));
    }

    // A write that fails puts the count back and ends the import; what was written before stays.
    void aFailedAppendStopsTheImport() {
        const QString path = current({macro("Here", "F2")});
        int writes = 0;
        env->file.setWriteGuard([&] { return ++writes < 2; });
        auto dialog = importFrom(
            other(u"src.vxm"_qs, validFile({macro("A", "F3"), macro("B", "F4"), macro("C", "F6")})));
        click(*dialog, "SelectAll");
        click(*dialog, "Ok");
        QCOMPARE(writes, 2);
        QCOMPARE(dialog->imported(), 1);
        QCOMPARE(env->share->MacroCount, 2);
        QCOMPARE(recordsOf(readAll(path)).size(), std::size_t(2));
    }

    void importRefusesTheCurrentFileAndWhatIsNoMacroFile() {
        const QString path = current({macro("Here", "F2")});
        auto dialog = importFrom(other(u"good.vxm"_qs, validFile({macro("A", "F3")})));
        QCOMPARE(list(*dialog).count(), 1);
        const FileDialogRequest& request = files->shown().back();
        QCOMPARE(request.title, std::string("Import Macro Files"));
        QCOMPARE(
            request.filter,
            std::string("Vexaro Files (*.vxm)|*.vxm|Vexaro 2.x Files (*.vx2)|*.vx2|All Files (*.*)|*.*"));
        QVERIFY(request.mustExist);

        const QString link = env->path(u"link.vxm"_qs);
        QVERIFY(QFile::link(path, link));
        files->setNextFileName(link.toStdString());
        click(*dialog, "OpenFile");
        QCOMPARE(boxTexts().back(), u"The specified file is already in use by Vexaro."_qs);

        const QString text = other(u"notes.vxm"_qs, "Dear diary, today nothing happened at all.");
        files->setNextFileName(text.toStdString());
        click(*dialog, "OpenFile");
        QCOMPARE(boxTexts().back(), u"The following error occurred while reading the file, \""_qs + text +
                                        u"\":\r\nNot a recognized file type"_qs);
        QCOMPARE(list(*dialog).count(), 0); // the earlier file's macros are not offered for this one
        QVERIFY(!child<QPushButton>(*dialog, "Ok")->isEnabled());
    }

    void theDialogsShowTheirHelp() {
        qputenv("VEXARO_HELP_DIR", VX_HELP_SOURCE_DIR);
        RecordingHelp help;
        current({});
        TMyExport exportDialog(*env->share, *env->config, env->file);
        TMyImport importDialog(*env->share, *env->config, env->file);
        click(exportDialog, "btnHelp");
        click(importDialog, "btnHelp");
        qunsetenv("VEXARO_HELP_DIR");
        QCOMPARE(help.pages.size(), std::size_t(2));
        QCOMPARE(QFileInfo(QString::fromStdString(help.pages[0])).fileName(), u"export_hotkeys.htm"_qs);
        QCOMPARE(QFileInfo(QString::fromStdString(help.pages[1])).fileName(), u"import_hotkeys.htm"_qs);
        QVERIFY(env->boxes.shown().empty());
    }
};

QTEST_MAIN(TestMacroTransferDialogs)
#include "tst_macro_transfer_dialogs.moc"
