// Faultpost's report window on the simulated desktop: its start from the arguments and the report,
// its lists and buttons, the questions before a send, the saved copies, the four ways of delivery and
// what follows them, and the restart and close countdowns with short delays.

#include "platform/registry.h"
#include "platform/sim/sim_desktop.h"
#include "reporter/configs.h"
#include "reporter/error_sending_report.h"
#include "reporter/fatal_error_form.h"
#include "reporter/mail_client.h"
#include "reporter/report_copies.h"
#include "reporter/report_details.h"
#include "tests/support/files.h"
#include "tests/support/scripted_file_dialogs.h"
#include "tests/support/scripted_message_boxes.h"
#include "tests/support/temp_registry.h"
#include "tests/support/when_modal.h"

#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace vx;
using namespace vx::reporter;
using platform::RegKey;
using platform::RootKey;

namespace {

class FakeMailClient final : public MailClient {
public:
    FakeMailClient() { installMailClient(this); }
    ~FakeMailClient() override { installMailClient(nullptr); }
    bool compose(const ComposedMail& mail) override {
        composed.push_back(mail);
        return works;
    }
    bool works = true;
    std::vector<ComposedMail> composed;
};

} // namespace

class TestReportWindow : public QObject {
    Q_OBJECT

    QTemporaryDir temp;
    QString program; // an executable standing in for the program that failed
    std::unique_ptr<test::TempRegistry> registry;
    std::unique_ptr<test::ScriptedMessageBoxes> boxes;
    std::unique_ptr<test::ScriptedFileDialogs> files;
    std::unique_ptr<FakeMailClient> mail;
    sim::Desktop& desk = sim::desktop();

    QString reportFolder() const { return temp.filePath(u"reports"_qs); }
    QString reportPath() const { return reportFolder() + u"/Error - vexaro.txt"_qs; }

    void writeReport(const QString& firstLine) {
        QDir().mkpath(reportFolder());
        QFile file(reportPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write((firstLine +
                    u"\r\n/HIDE /F/home/ann/My Macros.vxm \r\n12/12/26 18:48:40\r\n3.0.6.0\r\nLinux\r\n"
                    "Debian\r\n523744\r\n300100\r\n1000\r\n\r\nSIGSEGV\r\nSegmentation fault\r\n"
                    "0x0000000000000010\r\n\r\n0x10 vexaro+0x10 vx::crash()\r\n"_qs)
                       .toUtf8());
    }
    // Settings as the user left them; every other one at its default.
    void settings(const std::function<void(ConfigRec&)>& change) {
        Config() = ConfigRec{};
        change(Config());
        QVERIFY(SaveConfig());
    }
    void delays(int firstWait, int wait, int restart, int close) {
        RegKey adv = *RegKey::open(RootKey::CurrentUser, "Software\\Corvane\\Faultpost\\AdvOptions",
                                   RegKey::Access::Create);
        adv.writeInteger("First Wait Delay", firstWait);
        adv.writeInteger("Wait Delay", wait);
        adv.writeInteger("Restart Delay", restart);
        adv.writeInteger("Close Delay", close);
    }
    std::unique_ptr<TfrmFatalError> window(std::vector<std::string> extra = {}, QString report = {}) {
        auto w = std::make_unique<TfrmFatalError>(
            ReportArguments{"Vexaro", "Software\\Corvane\\Vexaro",
                            (report.isEmpty() ? reportPath() : report).toStdString(), std::move(extra)});
        return w;
    }
    template <typename T>
    static T* child(QWidget& w, const char* name) {
        return w.findChild<T*>(QString::fromLatin1(name));
    }
    static void choose(QWidget& w, const char* list, int index) {
        auto* box = child<QComboBox>(w, list);
        box->setCurrentIndex(index);
        emit box->activated(index);
    }
    static void comment(QWidget& w, const QString& text) {
        child<QPlainTextEdit>(w, "mmSteps")->setPlainText(text);
    }
    // Contact data and comments: no questions before a send.
    void completeContact() {
        settings([](ConfigRec& c) {
            c.EMailName = "Ann";
            c.EMailAddress = "ann@example.org";
        });
    }
    // Each program started: its path, its arguments (each closed by ";") and its folder.
    std::vector<std::string> started() const {
        std::vector<std::string> out;
        for (const auto& p : desk.startedPrograms()) {
            std::string arguments;
            for (const std::string& a : p.arguments)
                arguments += a + ";";
            out.push_back(p.target + "|" + arguments + "|" + p.workDir);
        }
        return out;
    }
    std::vector<std::string> boxCaptions() const {
        std::vector<std::string> out;
        for (const auto& b : boxes->shown())
            out.push_back(b.caption);
        return out;
    }

private slots:
    void initTestCase() {
        program = temp.filePath(u"vexaro"_qs);
        QFile file(program);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n");
        file.close();
        QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    void init() {
        desk.reset();
        registry = std::make_unique<test::TempRegistry>();
        boxes = std::make_unique<test::ScriptedMessageBoxes>();
        files = std::make_unique<test::ScriptedFileDialogs>();
        mail = std::make_unique<FakeMailClient>();
        QDir(reportFolder()).removeRecursively();
        writeReport(program);
        Config() = ConfigRec{};
    }
    void cleanup() {
        mail.reset();
        files.reset();
        boxes.reset();
        registry.reset();
    }

    void startsFromItsArguments() {
        auto first = window({"x", "y"});
        QCOMPARE(first->extraLines(), std::string("x\r\ny"));
        QCOMPARE(first->reportFolder(), reportFolder().toStdString() + "/");
        QCOMPARE(first->report().restartParameters, std::string("/HIDE /F/home/ann/My Macros.vxm "));
        QCOMPARE(first->reportNumber(), 1);
        QCOMPARE(window()->reportNumber(), 2);
        // A report named without a folder keeps its copies beside faultpost.
        QCOMPARE(window({}, u"report.txt"_qs)->reportFolder(),
                 QCoreApplication::applicationDirPath().toStdString() + "/");

        first->show();
        QCOMPARE(first->windowTitle(), u"Fatal Error: Vexaro"_qs);
        QCOMPARE(child<QLabel>(*first, "lblHeader")->text(),
                 u"Vexaro has encountered an error and will be closed."_qs);
        QVERIFY(child<QPushButton>(*first, "btnReport")->isEnabled());
        QVERIFY(boxes->shown().empty());
        // The error sound plays once, however often the window shows.
        first->hide();
        first->show();
        QCOMPARE(desk.beepCount(), 1);
    }

    void aMissingReport() {
        auto w = window({}, temp.filePath(u"gone.txt"_qs));
        w->show();
        // Said over the window, once it is on screen.
        QVERIFY(boxes->shown().empty());
        QTRY_COMPARE(boxes->shown().size(), std::size_t(1));
        QCOMPARE(boxes->shown()[0].text,
                 "Error: the file \"" + temp.filePath(u"gone.txt"_qs).toStdString() + "\" does not exist.");
        QVERIFY(!child<QPushButton>(*w, "btnReport")->isEnabled());
        QVERIFY(!child<QPushButton>(*w, "btnViewReport")->isEnabled());
        QVERIFY(child<QPushButton>(*w, "btnClose")->isEnabled());
        // Nothing to restart: no program is named.
        w->btnRestartClick();
        QVERIFY(desk.startedPrograms().empty());
        QVERIFY(w->restarted());
    }

    // A report that cannot be read whole: one message that names the fault and the file as it is
    // spelt; Report and View Report only where something was read.
    void aBadReportIsNamed_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("says"); // after "Error: the file "<path>" "
        QTest::addColumn<bool>("usable");
        QTest::addRow("missing, named in Cyrillic") << u"missing"_qs << u"does not exist."_qs << false;
        QTest::addRow("folder") << u"folder"_qs << u"is a folder, not a crash report."_qs << false;
        QTest::addRow("named pipe") << u"pipe"_qs << u"is a named pipe, not a crash report."_qs << false;
        QTest::addRow("8 MB of blank lines")
            << u"blank lines"_qs
            << u"is damaged: it is larger than a crash report can be. Only its beginning is shown."_qs
            << true;
    }
    void aBadReportIsNamed() {
        QFETCH(QString, kind);
        QFETCH(QString, says);
        QFETCH(bool, usable);
        const QString folder = temp.filePath(u"Отчёты Ω"_qs);
        QDir(folder).removeRecursively();
        QVERIFY(QDir().mkpath(folder));
        const QString path = folder + u"/Ошибка.txt"_qs;
        if (kind == u"folder")
            QVERIFY(QDir().mkpath(path));
        else if (kind == u"pipe")
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        else if (kind == u"blank lines") {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(8 << 20, '\n'));
        }
        QElapsedTimer clock;
        clock.start();
        auto w = window({}, path);
        w->show();
        QTRY_COMPARE(boxes->shown().size(), std::size_t(1));
        QCOMPARE(QString::fromStdString(boxes->shown()[0].text),
                 u"Error: the file \"%1\" %2"_qs.arg(path, says));
        QCOMPARE(boxes->shown()[0].caption, std::string("Error"));
        QCOMPARE(child<QPushButton>(*w, "btnReport")->isEnabled(), usable);
        QCOMPARE(child<QPushButton>(*w, "btnViewReport")->isEnabled(), usable);
        if (usable) {
            // What was read is shown at once.
            test::whenModal<TfrmReportDetails>([](TfrmReportDetails* d) { d->accept(); });
            w->btnViewReportClick();
        }
        QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(boxes->shown().size(), std::size_t(1));
    }

    // A report that names a pipe as the program that failed: its icon is not waited for, and nothing is
    // started.
    void aPipeNamedAsTheProgramIsNotWaitedOn() {
        const QString pipe = temp.filePath(u"program-pipe"_qs);
        QFile::remove(pipe);
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        writeReport(pipe);
        auto w = window();
        w->show();
        QVERIFY(w->isVisible());
        w->btnRestartClick();
        QVERIFY(desk.startedPrograms().empty());
        QFile::remove(pipe);
    }

    // The program that failed starts again from the bytes of its report: a folder in any script, a
    // name that is not UTF-8, arguments as they were.
    void restartsWithTheBytesOfItsReport() {
        const QByteArray folder = QFile::encodeName(temp.filePath(u"Программы Ω"_qs));
        QVERIFY(QDir().mkpath(QFile::decodeName(folder)));
        const QByteArray failed = folder + "/vex\xe9ro"; // Latin-1, as an older system named it
        const int fd = ::open(failed.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0700);
        QVERIFY(fd >= 0);
        ::close(fd);
        QDir().mkpath(reportFolder());
        QFile file(reportPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(failed + "\r\n/F/home/zo\xc3\xab/m.vxm /Ncaf\xe9 /HIDE \r\n");
        file.close();
        auto w = window();
        w->show();
        w->btnRestartClick();
        QCOMPARE(started(), std::vector<std::string>{failed.toStdString() +
                                                     "|/F/home/zo\xc3\xab/m.vxm;/Ncaf\xe9;/HIDE;|" +
                                                     folder.toStdString()});
        ::unlink(failed.constData());
    }

    void buttonsFollowTheMethods_data() {
        QTest::addColumn<int>("report");
        QTest::addColumn<int>("restart");
        QTest::addColumn<bool>("restartShown");
        QTest::addColumn<QString>("restartCaption");
        QTest::addColumn<QString>("reportCaption");
        QTest::addRow("click to restart") << 0 << 0 << true << "Res&tart"
                                          << "&Report";
        QTest::addRow("restart after sending") << 0 << 1 << false << "Res&tart"
                                               << "&Report";
        QTest::addRow("restart automatically") << 0 << 2 << true << "Res&tart Now"
                                               << "&Report";
        QTest::addRow("SMTP, report and restart") << 1 << 3 << false << "Res&tart"
                                                  << "&Report Now";
        QTest::addRow("save to a file") << 3 << 0 << true << "Res&tart"
                                        << "&Save";
        QTest::addRow("save to a file, restart automatically") << 3 << 2 << true << "Res&tart Now"
                                                               << "&Save";
    }
    void buttonsFollowTheMethods() {
        QFETCH(int, report);
        QFETCH(int, restart);
        QFETCH(bool, restartShown);
        QFETCH(QString, restartCaption);
        QFETCH(QString, reportCaption);
        auto w = window();
        w->show();
        choose(*w, "cboxReportMethod", report);
        choose(*w, "cboxRestartMethod", restart);
        QCOMPARE(child<QPushButton>(*w, "btnRestart")->isVisibleTo(w.get()), restartShown);
        QCOMPARE(child<QPushButton>(*w, "btnRestart")->text(), restartCaption);
        QCOMPARE(child<QPushButton>(*w, "btnReport")->text(), reportCaption);
        // Each button that shows has an Alt key of its own.
        QMap<QChar, QString> keys;
        for (const QPushButton* button : w->findChildren<QPushButton*>()) {
            const qsizetype mark = button->text().indexOf(u'&');
            if (!button->isVisibleTo(w.get()) || mark < 0 || mark + 1 >= button->text().size())
                continue;
            const QChar key = button->text().at(mark + 1).toLower();
            QVERIFY2(!keys.contains(key), qPrintable(keys.value(key) + u" and "_qs + button->text()));
            keys.insert(key, button->text());
        }
    }

    void theFourthRestartMethodComesWithSmtp() {
        auto w = window();
        w->show();
        auto* restart = child<QComboBox>(*w, "cboxRestartMethod");
        QCOMPARE(restart->count(), 3);
        choose(*w, "cboxReportMethod", 1);
        QCOMPARE(restart->count(), 4);
        QCOMPARE(restart->itemText(3), u"Report and Restart automatically"_qs);
        choose(*w, "cboxRestartMethod", 3);
        choose(*w, "cboxReportMethod", 0);
        QCOMPARE(restart->count(), 3);
        QCOMPARE(restart->currentIndex(), -1);
    }

    void questionsBeforeASend() {
        settings([](ConfigRec& c) { c.ReportMethod = 3; });
        auto w = window();
        w->show();
        comment(*w, u"\nthe second line only"_qs);
        boxes->setNextAnswer(IDYES);
        boxes->setNextAnswer(IDNO);
        w->btnReportClick();
        QCOMPARE(boxes->shown().size(), std::size_t(2));
        QCOMPARE(boxes->shown()[0].caption, std::string("Warning: Missing Contact information"));
        QCOMPARE(
            boxes->shown()[0].text,
            std::string("You have not entered your name or your email address. Without this information\r\n"
                        "we will not be able to follow up with you if we have questions about the\r\n"
                        "cause of this crash nor can we notify you when the problem is resolved.\r\n\r\n"
                        "Do you want to send the error report without your name or your email address?"));
        QCOMPARE(boxes->shown()[1].caption,
                 std::string("Warning: Missing Steps to Reproduce or What was Happening"));
        QVERIFY(files->shown().empty()); // answered No: nothing saved
        QVERIFY(w->isVisible());
    }

    // Viewing and then sending without touching the comments saves one copy; a change between, two.
    void copiesOfTheReport() {
        completeContact();
        auto w = window();
        w->show();
        comment(*w, u"It broke"_qs);
        int views = 0;
        auto view = [&] {
            test::whenModal<TfrmReportDetails>([&](TfrmReportDetails* details) {
                ++views;
                QVERIFY(details->text().contains(u"  It broke"_qs));
                details->accept();
            });
            w->btnViewReportClick();
        };
        view();
        mail->works = false;
        test::whenModal<TfrmErrorSendingReport>([](TfrmErrorSendingReport* d) { d->accept(); });
        QVERIFY(!w->SendViaEmailClient());
        const std::string folder = reportFolder().toStdString() + "/";
        QVERIFY(QFile::exists(QString::fromStdString(reportCopyPath(folder, 0))));
        QVERIFY(!QFile::exists(QString::fromStdString(reportCopyPath(folder, 1))));
        comment(*w, u"It broke again"_qs);
        view();
        QCOMPARE(views, 2);
        QVERIFY(QFile::exists(QString::fromStdString(reportCopyPath(folder, 1))));
        QFile copy(QString::fromStdString(reportCopyPath(folder, 0)));
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QVERIFY(copy.readAll().contains("  It broke again\r\n"));
    }

    void sendsAndWhatFollows_data() {
        QTest::addColumn<int>("report");
        QTest::addColumn<int>("restart");
        QTest::addColumn<bool>("mailWorks");
        QTest::addColumn<QStringList>("captions");
        QTest::addColumn<bool>("restarted");
        QTest::addColumn<bool>("closed");
        QTest::addRow("mail program, restart by button")
            << 0 << 0 << true << QStringList{u"Notice"_qs} << false << true;
        QTest::addRow("mail program fails, restart automatically")
            << 0 << 2 << false << QStringList{} << true << false;
        QTest::addRow("web page, restart after sending")
            << 2 << 1 << true << QStringList{u"Sending report using bugreport web page"_qs} << false << true;
        QTest::addRow("file, restart after sending") << 3 << 1 << true << QStringList{} << true << true;
    }
    void sendsAndWhatFollows() {
        QFETCH(int, report);
        QFETCH(int, restart);
        QFETCH(bool, mailWorks);
        QFETCH(QStringList, captions);
        QFETCH(bool, restarted);
        QFETCH(bool, closed);
        completeContact();
        settings([&](ConfigRec& c) {
            c.EMailName = "Ann";
            c.EMailAddress = "ann@example.org";
            c.ReportMethod = report;
            c.RestartMethod = restart;
        });
        mail->works = mailWorks;
        files->setNextFileName(temp.filePath(u"saved/report.log"_qs).toStdString());
        QDir().mkpath(temp.filePath(u"saved"_qs));
        auto w = window();
        w->show();
        comment(*w, u"It broke"_qs);
        QSignalSpy finished(w.get(), &QDialog::finished);
        int failures = 0;
        if (!mailWorks)
            test::whenModal<TfrmErrorSendingReport>([&](TfrmErrorSendingReport* d) {
                ++failures;
                QVERIFY(
                    d->memoText().contains(u"There was an error sending the report via the Email Client"_qs));
                d->accept();
            });
        w->btnReportClick();
        QStringList shown;
        for (const auto& caption : boxCaptions())
            shown << QString::fromStdString(caption);
        QCOMPARE(shown, captions);
        QCOMPARE(failures, mailWorks ? 0 : 1);
        QCOMPARE(w->restarted(), restarted);
        if (restarted)
            QCOMPARE(started(),
                     std::vector<std::string>{program.toStdString() + "|/HIDE;/F/home/ann/My;Macros.vxm;|" +
                                              temp.path().toStdString()});
        QCOMPARE(finished.count(), closed ? 1 : 0);
        if (report == 0) {
            QCOMPARE(mail->composed.size(), std::size_t(1));
            QCOMPARE(mail->composed[0].subject,
                     std::string("Vexaro - Segmentation fault  0x0000000000000010"));
            QVERIFY(mail->composed[0].body.find("\r\n  It broke\r\n") != std::string::npos);
        }
        if (report == 2) {
            QCOMPARE(desk.startedPrograms().size(), std::size_t(1)); // the page, not the program
            QVERIFY(boxes->shown()[0].text.ends_with("Be sure to select Vexaro in the Product field."));
            QVERIFY(desk.text().find("Call Stack:\r\n  0x10 vexaro+0x10 vx::crash()") != std::string::npos);
        }
        if (report == 3) {
            QFile saved(temp.filePath(u"saved/report.txt"_qs));
            QVERIFY(saved.open(QIODevice::ReadOnly));
            QVERIFY(saved.readAll().startsWith("Report: #00001 - 12/12/26 18:48:40\r\n"));
            QCOMPARE(RegKey::open(RootKey::CurrentUser, "Software\\Corvane\\Faultpost", RegKey::Access::Read)
                         ->readString("Last Folder", ""),
                     temp.filePath(u"saved"_qs).toStdString() + "/");
        }
    }

    // The dialog asked about the name chosen; the ".txt" name written may be another file that exists.
    void savingAsksAgainForAnExistingName() {
        completeContact();
        QFile existing(temp.filePath(u"keep.txt"_qs));
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.write("mine");
        existing.close();
        files->setNextFileName(temp.filePath(u"keep.log"_qs).toStdString());
        files->setNextFileName(temp.filePath(u"other"_qs).toStdString());
        boxes->setNextAnswer(IDNO);
        auto w = window();
        w->show();
        comment(*w, u"x"_qs);
        QVERIFY(w->SendViaSaveFile());
        QCOMPARE(boxes->shown().size(), std::size_t(1));
        QVERIFY(boxes->shown()[0].text.find("keep.txt already exists.") != std::string::npos);
        QCOMPARE(files->shown().size(), std::size_t(2));
        QVERIFY(existing.open(QIODevice::ReadOnly));
        QCOMPARE(existing.readAll(), QByteArray("mine"));
        QVERIFY(QFile::exists(temp.filePath(u"other.txt"_qs)));
    }

    // A name in a folder others may write: a link, a pipe or a folder planted there is refused with a
    // word, and neither it nor the file a link leads to changes; a pipe never holds faultpost up.
    void savingRefusesWhatIsNotAFile_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::addRow("link") << u"link"_qs
                              << u"The file is a symbolic link, which Vexaro does not follow."_qs;
        QTest::addRow("pipe") << u"pipe"_qs << u"The file is not a regular file."_qs;
        QTest::addRow("folder") << u"folder"_qs << u"The file is not a regular file."_qs;
    }
    void savingRefusesWhatIsNotAFile() {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        completeContact();
        QVERIFY(QDir(temp.path()).mkpath(u"shared"_qs));
        const QString victim = temp.filePath(u"notes.txt"_qs);
        QVERIFY(QFile(victim).open(QIODevice::WriteOnly | QIODevice::Truncate));
        const QString name = temp.filePath(u"shared/report.txt"_qs);
        const QByteArray encoded = QFile::encodeName(name);
        QFile::remove(name);
        if (kind == u"link")
            QVERIFY(QFile::link(victim, name));
        else if (kind == u"pipe")
            QCOMPARE(::mkfifo(encoded.constData(), 0666), 0);
        else
            QVERIFY(QDir().mkdir(name));
        struct stat before {};
        QCOMPARE(::lstat(encoded.constData(), &before), 0);
        files->setNextFileName(name.toStdString());
        auto w = window();
        w->show();
        comment(*w, u"x"_qs);
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!w->SendViaSaveFile());
        QVERIFY(clock.elapsed() < 2000);
        QCOMPARE(boxes->shown().size(), std::size_t(1));
        QCOMPARE(QString::fromStdString(boxes->shown()[0].text),
                 u"The report could not be saved as "_qs + name + u":\r\n"_qs + reason);
        struct stat after {};
        QCOMPARE(::lstat(encoded.constData(), &after), 0);
        QCOMPARE(after.st_ino, before.st_ino);
        QCOMPARE(QFileInfo(victim).size(), qint64(0));
        QCOMPARE(test::folderEntries(temp.filePath(u"shared"_qs)), QStringList{u"report.txt"_qs});
        if (kind == u"folder")
            QDir(name).removeRecursively();
        else
            QFile::remove(name);
    }

    // The report goes on the clipboard as the saved copy has it, characters outside Windows-1252 too.
    void theClipboardHoldsTheReportAsWritten() {
        completeContact();
        settings([](ConfigRec& c) {
            c.EMailName = "Zoë Ωmega";
            c.EMailAddress = "zoe@example.org";
        });
        auto w = window();
        w->show();
        comment(*w, u"Typed ✓ and Привет"_qs);
        QVERIFY(w->SendViaWebPage());
        QFile copy(reportFolder() + u"/ErrorRpt.txt"_qs);
        QVERIFY(copy.open(QIODevice::ReadOnly));
        const QByteArray saved = copy.readAll();
        QVERIFY(saved.contains("  Typed \xE2\x9C\x93 and \xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"));
        QCOMPARE(QByteArray::fromStdString(desk.unicodeText()), saved);
    }

    void aBusyClipboardIsSaidSo() {
        completeContact();
        desk.setClipboardBusy(true);
        settings([](ConfigRec& c) {
            c.EMailName = "Ann";
            c.EMailAddress = "ann@example.org";
            c.ClipDelay = 1;
        });
        auto w = window();
        w->show();
        comment(*w, u"x"_qs);
        QVERIFY(w->SendViaWebPage());
        QCOMPARE(boxes->shown().size(), std::size_t(2));
        QVERIFY(boxes->shown()[0].text.starts_with(
            "Cannot open the clipboard.\r\nAnother program may have it locked."));
        QVERIFY(boxes->shown()[0].text.find(reportFolder().toStdString() + "/ErrorRpt.txt") !=
                std::string::npos);
        QCOMPARE(desk.startedPrograms().size(), std::size_t(1)); // the page opened all the same
    }

    void restartsOnceAndOnlyAProgram() {
        auto w = window();
        w->show();
        w->btnRestartClick();
        w->btnRestartClick();
        QCOMPARE(desk.startedPrograms().size(), std::size_t(1));

        // Another report window for the same program: no second start.
        desk.reset();
        desk.createWindow("Fatal Error: VEXARO");
        auto second = window();
        second->show();
        second->btnRestartClick();
        QVERIFY(desk.startedPrograms().empty());

        // A first line that is not the absolute path of a program starts nothing.
        desk.reset();
        for (const QString& line : {u"vexaro"_qs, temp.filePath(u"reports"_qs), u"/bin/sh -c 'rm x'"_qs}) {
            writeReport(line);
            auto other = window();
            other->btnRestartClick();
            QVERIFY2(desk.startedPrograms().empty(), qPrintable(line));
        }
    }

    void restartCountdown() {
        delays(50, 80, 3, 3);
        settings([](ConfigRec& c) { c.RestartMethod = 2; });
        auto w = window();
        QSignalSpy finished(w.get(), &QDialog::finished);
        QCOMPARE(w->restartDelay(), 3);
        w->show();
        auto* label = child<QLabel>(*w, "lblRestarting");
        QVERIFY(w->delayTimer().isActive());
        QCOMPARE(w->delayTimer().interval(), 50);
        QVERIFY(!label->isVisibleTo(w.get()));
        // Typing puts the countdown off, with the wait delay.
        QTest::keyClick(child<QPlainTextEdit>(*w, "mmSteps"), Qt::Key_A);
        QCOMPARE(w->delayTimer().interval(), 80);
        QStringList texts;
        connect(&w->restartTimer(), &QTimer::timeout, w.get(), [&] { texts << label->text(); });
        QTRY_VERIFY_WITH_TIMEOUT(w->restarted(), 5000);
        QCOMPARE(desk.startedPrograms().size(), std::size_t(1));
        QVERIFY(w->closing());
        QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 5000);
        QVERIFY(texts.contains(u"Vexaro will restart in 0 seconds"_qs));
        QVERIFY(texts.contains(u"Faultpost will close in 0 seconds"_qs));
    }

    void noCountdownWithoutSmtpSettings() {
        delays(30, 30, 3, 3);
        settings([](ConfigRec& c) {
            c.ReportMethod = 1;
            c.RestartMethod = 2;
        });
        auto w = window();
        const int fullHeight = w->height();
        w->show();
        QVERIFY(!w->delayTimer().isActive());
        QVERIFY(w->height() < fullHeight);
        QCOMPARE(boxCaptions(), std::vector<std::string>{"Error: Missing SMTP information"});
        QTest::qWait(150);
        QVERIFY(!w->restarted());
    }

    void theSmtpCountdownSays() {
        delays(20, 20, 25, 3);
        settings([](ConfigRec& c) {
            c.ReportMethod = 1;
            c.RestartMethod = 3;
            c.SMTPServer = "127.0.0.1";
        });
        auto w = window();
        w->show();
        auto* label = child<QLabel>(*w, "lblRestarting");
        QTRY_VERIFY(!label->text().isEmpty());
        QCOMPARE(label->text(), u"The report will be sent and Vexaro will restart in 2 seconds"_qs);
        w->btnCloseClick();
    }
};

QTEST_MAIN(TestReportWindow)
#include "tst_report_window.moc"
