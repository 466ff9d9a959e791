// Files written under a name the user gives, in a folder others may write: the macro export, the listing,
// the settings export, the printed list and macro in a PDF file, the editor's text file, a new macro file
// and a copy of the macro file, each through the main window as a user reaches it. A symbolic link, a
// pipe or a folder standing at the name is refused with a word: the thing at the name stays as it was,
// the file a link leads to is untouched byte for byte, no temporary file is left behind, and a pipe never
// holds the program up.

#include "editor/print_dialog.h"
#include "shell/main_win.h"
#include "store/hot_keys.h"
#include "store/macro_file.h"
#include "tests/editor/dialog_driver.h"
#include "tests/shell/main_window_fixture.h"
#include "tests/support/files.h"
#include "tests/support/global_macro.h"
#include "tests/support/pdf_printer.h"
#include "tests/support/scripted_file_dialogs.h"

#include <QAction>
#include <QDir>
#include <QPrinter>
#include <QPushButton>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

using namespace vx;
using namespace vx::test;

namespace {

// Opens a pipe's reading end once the deadline passed, so a writer stuck opening it goes on; says
// whether it had to.
class PipeRescue {
public:
    PipeRescue(const QString& pipe, std::chrono::milliseconds deadline)
        : m_thread([this, path = QFile::encodeName(pipe), deadline] {
              const auto until = std::chrono::steady_clock::now() + deadline;
              while (!m_finished && std::chrono::steady_clock::now() < until)
                  std::this_thread::sleep_for(std::chrono::milliseconds(10));
              if (m_finished)
                  return;
              m_rescued = true;
              const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
              if (fd < 0)
                  return;
              char buffer[4096];
              while (!m_finished) {
                  if (::read(fd, buffer, sizeof buffer) <= 0)
                      std::this_thread::sleep_for(std::chrono::milliseconds(10));
              }
              ::close(fd);
          }) {}
    ~PipeRescue() { finish(); }
    // True when the writer was held up on the pipe.
    bool finish() {
        m_finished = true;
        if (m_thread.joinable())
            m_thread.join();
        return m_rescued;
    }

private:
    std::atomic<bool> m_finished{false}, m_rescued{false};
    std::thread m_thread;
};

// What stands at a path, as lstat sees it, and where a link there leads.
struct Standing {
    mode_t type = 0;
    QString linkTarget;
    friend bool operator==(const Standing&, const Standing&) = default;
};
Standing standingAt(const QString& path) {
    struct stat st {};
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    return {st.st_mode & S_IFMT, S_ISLNK(st.st_mode) ? QFile::symLinkTarget(path) : QString()};
}

} // namespace

class TestUserFileWrites : public QObject {
    Q_OBJECT

    std::unique_ptr<MainWindowFixture> fx;
    std::unique_ptr<ScriptedFileDialogs> files;

    void start() {
        const std::vector<MacroRecord> records{globalMacro("Signature", "Ctrl+Alt+Shift+S", "Best regards")};
        QVERIFY(WriteNewMacroFile(fx->path.toStdString(), records));
        QVERIFY(fx->open());
        fx->selectRows({0});
    }
    void trigger(const char* action) {
        auto* found = fx->window->findChild<QAction*>(QString::fromLatin1(action));
        QVERIFY2(found, action);
        found->trigger();
    }
    // Writes the file as the user does, under the name.
    void write(const QString& writer, const QString& name) {
        const std::string chosen = QFile::encodeName(name).toStdString();
        if (writer == u"export") {
            files->setNextFileName(chosen);
            whenModal([](QDialog& dialog) {
                child<QPushButton>(dialog, "SelectAll")->click();
                child<QPushButton>(dialog, "SaveFile")->click();
                dialog.reject();
            });
            trigger("MenuExport");
        } else if (writer == u"listing") {
            files->setNextFileName(chosen);
            whenModal([](QDialog& dialog) { child<QPushButton>(dialog, "OkButton")->click(); });
            trigger("OutputHotKeyList1");
        } else if (writer == u"settings export") {
            files->setNextFileName(chosen);
            trigger("mnuToolsExport");
        } else if (writer == u"printed list") {
            PdfPrinter printer(name);
            trigger("MenuPrint");
        } else if (writer == u"printed macro") {
            trigger("MenuEnterKey");
            PdfPrinter printer(name);
            trigger("PrintHotKey");
        } else if (writer == u"macro text") {
            trigger("MenuEnterKey");
            files->setNextFileName(chosen);
            trigger("mnuExport");
        } else if (writer == u"new macro file") {
            files->setNextFileName(chosen);
            trigger("NewFile1");
        } else if (writer == u"macro file copy") {
            // The copy that the warning about another user's file offers (tst_files_of_others answers
            // that warning as the user does).
            fx->window->macroFile().saveCopy(chosen);
        } else {
            QFAIL(qPrintable(u"no writer "_qs + writer));
        }
    }

private slots:
    void init() {
        fx = std::make_unique<MainWindowFixture>();
        files = std::make_unique<ScriptedFileDialogs>();
    }
    void cleanup() {
        fx.reset();
        files.reset();
    }

    void whatIsNotAFileIsRefusedAndNothingChanges_data() {
        QTest::addColumn<QString>("writer");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("kind");
        const std::pair<const char*, const char*> writers[] = {
            {"export", "export.vxm"},       {"listing", "list.txt"},        {"settings export", "setup.vxc"},
            {"printed list", "list.pdf"},   {"printed macro", "macro.pdf"}, {"macro text", "macro.txt"},
            {"new macro file", "team.vxm"}, {"macro file copy", "mine.vxm"}};
        for (const auto& [writer, name] : writers)
            for (const char* kind : {"link", "pipe", "folder"})
                QTest::addRow("%s, %s", writer, kind)
                    << QString::fromLatin1(writer) << QString::fromLatin1(name) << QString::fromLatin1(kind);
    }
    void whatIsNotAFileIsRefusedAndNothingChanges() {
        QFETCH(QString, writer);
        QFETCH(QString, name);
        QFETCH(QString, kind);
        start();
        // Another member of a shared folder planted the thing at the name; the link leads to the user's
        // private notes.
        QVERIFY(QDir(fx->dir.path()).mkpath(u"shared"_qs) && QDir(fx->dir.path()).mkpath(u"home"_qs));
        const QString victim = fx->dir.filePath(u"home/notes.txt"_qs);
        const QByteArray notes = "Private notes\nthat nobody else may read.\n";
        QVERIFY(writeWholeFile(victim, notes));
        const QString path = fx->dir.filePath(u"shared/"_qs + name);
        const QByteArray encoded = QFile::encodeName(path);
        if (kind == u"link")
            QVERIFY(QFile::link(victim, path));
        else if (kind == u"pipe")
            QCOMPARE(::mkfifo(encoded.constData(), 0666), 0);
        else
            QVERIFY(QDir().mkdir(path));
        const Standing before = standingAt(path);

        std::optional<PipeRescue> rescue;
        if (kind == u"pipe")
            rescue.emplace(path, std::chrono::seconds(3));
        write(writer, path);
        QVERIFY2(!rescue || !rescue->finish(), "the write waited on the pipe");

        QCOMPARE(readWholeFile(victim), notes);
        QVERIFY(standingAt(path) == before);
        QCOMPARE(folderEntries(fx->dir.filePath(u"shared"_qs)), QStringList{name});
        const std::string reason = kind == u"link"
                                       ? "The file is a symbolic link, which Vexaro does not follow."
                                       : "The file is not a regular file.";
        QCOMPARE(fx->boxes.shown().size(), std::size_t(1));
        const ShownBox& told = fx->boxes.shown().back();
        QVERIFY2(told.text.find(reason) != std::string::npos, told.text.c_str());
        QCOMPARE(told.flags & mb::IconMask, std::uint32_t(mb::IconError));
    }

    // A file of the user's at the name is replaced, whole, and keeps who may read it.
    void aFileAtTheNameIsReplacedAndKeepsItsMode_data() {
        QTest::addColumn<QString>("writer");
        QTest::addColumn<QString>("name");
        const std::pair<const char*, const char*> writers[] = {
            {"export", "export.vxm"},       {"listing", "list.txt"},        {"settings export", "setup.vxc"},
            {"printed list", "list.pdf"},   {"printed macro", "macro.pdf"}, {"macro text", "macro.txt"},
            {"new macro file", "team.vxm"}, {"macro file copy", "mine.vxm"}};
        for (const auto& [writer, name] : writers)
            QTest::addRow("%s", writer) << QString::fromLatin1(writer) << QString::fromLatin1(name);
    }
    void aFileAtTheNameIsReplacedAndKeepsItsMode() {
        QFETCH(QString, writer);
        QFETCH(QString, name);
        start();
        QVERIFY(QDir(fx->dir.path()).mkpath(u"shared"_qs));
        const QString path = fx->dir.filePath(u"shared/"_qs + name);
        QVERIFY(writeWholeFile(path, "old"));
        QVERIFY(::chmod(QFile::encodeName(path).constData(), 0600) == 0);
        write(writer, path);
        struct stat st {};
        QCOMPARE(::lstat(QFile::encodeName(path).constData(), &st), 0);
        QVERIFY(S_ISREG(st.st_mode));
        QCOMPARE(st.st_mode & 0777, mode_t(0600));
        const QByteArray written = readWholeFile(path);
        QVERIFY(written.size() > 3 && written != "old");
        if (name.endsWith(u".pdf"))
            QVERIFY(written.startsWith("%PDF-") && written.trimmed().endsWith("%%EOF"));
        QCOMPARE(folderEntries(fx->dir.filePath(u"shared"_qs)), QStringList{name});
        for (const ShownBox& box : fx->boxes.shown())
            QVERIFY2((box.flags & mb::IconMask) != mb::IconError, box.text.c_str());
    }
};

QTEST_MAIN(TestUserFileWrites)
#include "tst_user_file_writes.moc"
