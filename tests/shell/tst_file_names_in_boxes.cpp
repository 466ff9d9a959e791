// Every box that names a file or a folder names it as the system spells it: a macro file, a target or a
// settings folder under a folder named in Cyrillic, Greek, Chinese or with a Latin-1 accent shows that
// name, and a name whose bytes are not UTF-8 shows a replacement mark where those bytes stand, never
// another character. Each box is reached as a user reaches it, through the main window on the simulated
// desktop; the status bar and the Recent Files menu name the file alike.

#include "platform/registry.h"
#include "store/help_topic.h"
#include "store/hot_keys.h"
#include "store/lock_file.h"
#include "store/macro_file.h"
#include "store/settings.h"
#include "tests/editor/dialog_driver.h"
#include "tests/shell/main_window_session.h"
#include "tests/support/global_macro.h"
#include "tests/support/pdf_printer.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>

using namespace vx;
using namespace vx::test;

namespace {

// A folder's name: its bytes on disk and the characters a box must show for them.
struct Script {
    const char* name;
    QByteArray bytes;
    QString shown;
};

const Script kScripts[] = {
    {"Cyrillic", u"Документы"_qs.toUtf8(), u"Документы"_qs},
    {"Greek", u"Έγγραφα"_qs.toUtf8(), u"Έγγραφα"_qs},
    {"CJK", u"文件 資料"_qs.toUtf8(), u"文件 資料"_qs},
    {"Latin-1 accent", u"zoë"_qs.toUtf8(), u"zoë"_qs},
    // Latin-1 bytes, not UTF-8: the system has no characters for them.
    {"invalid UTF-8", QByteArray("r\xe9sum\xe9 \xff"), u"r\uFFFDsum\uFFFD \uFFFD"_qs},
};

const char* const kBoxes[] = {"macro file gone",
                              "missing file opened",
                              "macro file replaced",
                              "file-mode warning",
                              "new macro file",
                              "export",
                              "import",
                              "listing",
                              "printed list",
                              "macro text file",
                              "lock file",
                              "settings file",
                              "settings import",
                              "help page"};

// A macro file of one macro.
bool writeMacroFile(const std::string& path, const MacroRecord& record) {
    return WriteNewMacroFile(path, std::span<const MacroRecord>(&record, 1));
}

bool writeBytes(const std::string& path, std::string_view bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    return ::close(fd) == 0 && written;
}

// Sets an environment variable to bytes for as long as it lives.
class EnvironmentBytes {
public:
    EnvironmentBytes(const char* name, const std::string& value)
        : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_saved(qgetenv(name)) {
        qputenv(name, QByteArray::fromStdString(value));
    }
    ~EnvironmentBytes() {
        if (m_had)
            qputenv(m_name, m_saved);
        else
            qunsetenv(m_name);
    }
    EnvironmentBytes(const EnvironmentBytes&) = delete;
    EnvironmentBytes& operator=(const EnvironmentBytes&) = delete;

private:
    const char* m_name;
    bool m_had;
    QByteArray m_saved;
};

} // namespace

class TestFileNamesInBoxes : public MainWindowSession {
    Q_OBJECT

    std::string folder; // the bytes of the folder named in the row's script
    QString shownFolder;

    std::string named(const std::string& name) const { return folder + "/" + name; }
    QString shown(const QString& name) const { return shownFolder + u'/' + name; }

    void makeFolder(const std::string& path, mode_t mode = 0755) {
        QCOMPARE(::mkdir(path.c_str(), mode), 0);
        QCOMPARE(::chmod(path.c_str(), mode), 0); // whatever the umask
    }
    void start() {
        const std::string path = named("macros.vxm");
        QVERIFY(writeMacroFile(path, globalMacro("Signature", "Ctrl+Alt+Shift+S", "Best regards")));
        config = ConfigRec{};
        config.CurrentFile = path;
        config.ProgramHotKey = 0;
        config.AskFileAssociation = false;
        openWindow();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        auto* list = window->findChild<QTreeView*>(u"lvwHotKeys"_qs);
        list->selectionModel()->select(list->model()->index(0, 0),
                                       QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    void trigger(const char* name) { action(name)->trigger(); }

    // Brings up the box as a user does; the text it must hold, with the folder's name as `shown` has it.
    QString provoke(const QString& box) {
        if (box == u"macro file gone") {
            start();
            ::unlink(named("macros.vxm").c_str());
            trigger("MenuEnterKey");
            return u"The file, \"%1\", does not exist."_qs.arg(shown(u"macros.vxm"_qs));
        }
        if (box == u"missing file opened") {
            start();
            dialogs->setNextFileName(named("missing.vxm"));
            boxes->setNextAnswer(IDNO); // create it?
            boxes->setNextAnswer(IDNO); // select another?
            trigger("OpenFile1");
            return u"The file,\"%1\", does not exist."_qs.arg(shown(u"missing.vxm"_qs));
        }
        if (box == u"macro file replaced") {
            start();
            const std::string his = named("his.vxm");
            if (!writeMacroFile(his, globalMacro("First", "Ctrl+Alt+Shift+F", "one")) ||
                ::rename(his.c_str(), named("macros.vxm").c_str()) != 0)
                return u"(his file could not be put in place)"_qs;
            trigger("MenuActivate");
            return u"The macro file, \"%1\", was replaced since it was opened."_qs.arg(
                shown(u"macros.vxm"_qs));
        }
        if (box == u"file-mode warning") {
            QByteArray path = QByteArray::fromStdString(folder);
            if (::chmod(path.constData(), 0777) != 0)
                return u"(the folder's mode could not be set)"_qs;
            start();
            return u"The folder of the macro file, \"%1\", lets other users replace the file."_qs.arg(
                shownFolder);
        }
        if (box == u"new macro file") {
            start();
            makeFolder(named("new.vxm"));
            dialogs->setNextFileName(named("new.vxm"));
            trigger("NewFile1");
            return u"The following error occurred while attempting to create the file, \"%1\":"_qs.arg(
                shown(u"new.vxm"_qs));
        }
        if (box == u"export") {
            start();
            makeFolder(named("export.vxm"));
            dialogs->setNextFileName(named("export.vxm"));
            whenModal([](QDialog& dialog) {
                child<QPushButton>(dialog, "SelectAll")->click();
                child<QPushButton>(dialog, "SaveFile")->click();
                dialog.reject();
            });
            trigger("MenuExport");
            return u"The following error occurred while saving the file, \"%1\":"_qs.arg(
                shown(u"export.vxm"_qs));
        }
        if (box == u"import") {
            start();
            if (!writeBytes(named("import.vxm"), "not a macro file"))
                return u"(the file to import could not be written)"_qs;
            dialogs->setNextFileName(named("import.vxm"));
            whenModal([](QDialog& dialog) {
                child<QPushButton>(dialog, "OpenFile")->click();
                dialog.reject();
            });
            trigger("MenuImport");
            return u"The following error occurred while reading the file, \"%1\":"_qs.arg(
                shown(u"import.vxm"_qs));
        }
        if (box == u"listing") {
            start();
            makeFolder(named("list.txt"));
            dialogs->setNextFileName(named("list.txt"));
            whenModal([](QDialog& dialog) { child<QPushButton>(dialog, "OkButton")->click(); });
            trigger("OutputHotKeyList1");
            return u"The following error occurred while saving the file, \"%1\":"_qs.arg(
                shown(u"list.txt"_qs));
        }
        if (box == u"printed list") {
            start();
            // The print dialog names the file in characters: bytes that are not UTF-8 cannot be chosen
            // there, and the name the user types in their place is the one the box names.
            const QString chosen = QFile::decodeName(QByteArray::fromStdString(named("list.pdf")));
            if (!QDir().mkpath(chosen))
                return u"(the folder in the file's place could not be made)"_qs;
            PdfPrinter printer(chosen);
            trigger("MenuPrint");
            return u"The following error occurred while saving the file, \"%1\":"_qs.arg(
                shown(u"list.pdf"_qs));
        }
        if (box == u"macro text file") {
            start();
            makeFolder(named("macro.txt"));
            trigger("MenuEnterKey");
            dialogs->setNextFileName(named("macro.txt"));
            trigger("mnuExport");
            return u"The file %1 could not be written:"_qs.arg(shown(u"macro.txt"_qs));
        }
        if (box == u"lock file") {
            const std::string lock = LockFileName(named("macros.vxm"));
            if (!writeBytes(lock, std::string_view("\x05\x00\x00", 3)))
                return u"(the lock file could not be written)"_qs;
            LockFile(lock).update([](LockRec&) { return true; });
            return u"The lock file, \"%1\", was damaged"_qs.arg(shown(u"macros.vxs"_qs));
        }
        if (box == u"settings file") {
            const EnvironmentBytes users("VEXARO_USER_REGISTRY_DIR", named("settings"));
            makeFolder(named("settings"));
            auto machine = platform::RegKey::open(platform::RootKey::LocalMachine, kSettingsKey,
                                                  platform::RegKey::Access::Create);
            if (!machine)
                return u"(the machine-wide settings could not be written)"_qs;
            machine->writeInteger("All Users Same", 0); // the user's own settings are read
            machine->flush();
            const std::filesystem::path hive = platform::hiveFile(platform::RootKey::CurrentUser);
            if (!writeBytes(hive.string(), "; Vexaro registry hive HKEY_CURRENT_USER\ngarbage\n"))
                return u"(the settings file could not be written)"_qs;
            ConfigRec loaded;
            LoadSettings(loaded, {named("program/"), named("windows/")});
            return u"The settings file, \"%1\", holds 1 line that cannot be read."_qs.arg(
                shown(u"settings/"_qs + QString::fromStdString(hive.filename().string())));
        }
        if (box == u"settings import") {
            start();
            dialogs->setNextFileName(named("setup.vxc"));
            trigger("mnuToolsImport");
            return u"Cannot open %1"_qs.arg(shown(u"setup.vxc"_qs));
        }
        if (box == u"help page") {
            const EnvironmentBytes help("VEXARO_HELP_DIR", folder);
            ShowHelpTopic("no_such_page");
            return u"Could not locate the file, \"%1.\""_qs.arg(shown(u"no_such_page.htm"_qs));
        }
        return u"(no box "_qs + box + u')';
    }

private slots:
    void init() {
        folder.clear();
        beginSession();
    }
    void cleanup() {
        endSession();
        // Qt cannot name a folder whose name is not UTF-8, and so cannot remove it.
        std::error_code ec;
        if (!folder.empty())
            std::filesystem::remove_all(folder, ec);
        temp.reset();
    }

    void boxesNameTheFileAsTheSystemSpellsIt_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("shown");
        for (const char* box : kBoxes)
            for (const Script& script : kScripts)
                QTest::addRow("%s, %s", box, script.name)
                    << QString::fromLatin1(box) << script.bytes << script.shown;
    }
    void boxesNameTheFileAsTheSystemSpellsIt() {
        QFETCH(QString, box);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, shown);
        folder = QFile::encodeName(temp->path()).toStdString() + "/" + bytes.toStdString();
        shownFolder = temp->path() + u'/' + shown;
        makeFolder(folder);

        const QString expected = provoke(box);
        QStringList seen;
        for (const ShownBox& b : boxes->shown())
            seen << b.seen();
        const bool named = std::any_of(seen.begin(), seen.end(),
                                       [&](const QString& text) { return text.contains(expected); });
        QVERIFY2(named, qPrintable(u"no box says: "_qs + expected + u"\nthe boxes said:\n"_qs +
                                   seen.join(u"\n--\n"_qs)));
    }

    // The status bar names the open file, and the Recent Files menu the one before it.
    void windowTextsNameTheFileAsTheSystemSpellsIt_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("shown");
        for (const Script& script : kScripts)
            QTest::addRow("%s", script.name) << script.bytes << script.shown;
    }
    void windowTextsNameTheFileAsTheSystemSpellsIt() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, shown);
        folder = QFile::encodeName(temp->path()).toStdString() + "/" + bytes.toStdString();
        shownFolder = temp->path() + u'/' + shown;
        makeFolder(folder);
        start();
        auto* status = window->findChild<QLabel*>(u"sbrMainFile"_qs);
        QVERIFY(status);
        QCOMPARE(status->text(), this->shown(u"macros.vxm"_qs));

        const std::string other = named("other.vxm");
        QVERIFY(writeMacroFile(other, globalMacro("Other", "Ctrl+Alt+Shift+O", "x")));
        dialogs->setNextFileName(other);
        trigger("OpenFile1");
        QCOMPARE(status->text(), this->shown(u"other.vxm"_qs));
        auto* recent = window->findChild<QAction*>(u"MenuLastFile1"_qs);
        QVERIFY(recent);
        QCOMPARE(recent->text(), u"&1 "_qs + this->shown(u"macros.vxm"_qs));
        for (const ShownBox& b : boxes->shown())
            QVERIFY2((b.flags & mb::IconMask) != mb::IconError, qPrintable(b.seen()));
    }
};

QTEST_MAIN(TestFileNamesInBoxes)
#include "tst_file_names_in_boxes.moc"
