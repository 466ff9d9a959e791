// Faultpost's settings in the registry: defaults, the move of older flat values into the subkeys (kept
// even when no save follows), values of the wrong type, the save, and the report counter shared by
// several processes.

#include "platform/registry.h"
#include "reporter/configs.h"
#include "reporter/fatal_error_form.h"
#include "tests/support/temp_registry.h"

#include <QTest>

#include <sys/wait.h>
#include <unistd.h>

#include <limits>
#include <set>

using namespace vx;
using namespace vx::reporter;
using platform::RegKey;
using platform::RootKey;

namespace {

// Opens a key under the current user, creating it by default; the returned handle is dereferenced
// unchecked, so the tests assume the open succeeds.
RegKey key(std::string_view path, RegKey::Access access = RegKey::Access::Create) {
    return *RegKey::open(RootKey::CurrentUser, path, access);
}

// Joins the settings root and a subkey name with a backslash, the separator the registry paths
// use.
std::string sub(std::string_view name) {
    return std::string(kFaultpostKey) + "\\" + std::string(name);
}

} // namespace

// Checks how LoadConfig and SaveConfig map the Config() record to the temporary registry, and how
// takeReportNumber hands out numbers from a counter value, both within one process and across
// forked processes.
class TestReporterSettings : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TempRegistry> registry;

private slots:
    // Each test gets an empty registry and a default record, so defaults and migrations are seen
    // from a clean state.
    void init() {
        registry = std::make_unique<test::TempRegistry>();
        Config() = ConfigRec{};
    }
    void cleanup() { registry.reset(); }

    // LoadConfig on an empty registry both fills the record with defaults and creates the subkeys
    // it reads from.
    void defaultsAndCreatedSubkeys() {
        LoadConfig();
        const ConfigRec& c = Config();
        // The delay is 250, all four flags are on, the port is 25, and the report method and first
        // wait delay are 0.
        QCOMPARE(c.ClipDelay, 250);
        QVERIFY(c.HighSpeedTimer && c.WarnName && c.WarnEmailAddress && c.WarnWhatHappened);
        QCOMPARE(c.SMTPPort, 25);
        QCOMPARE(c.ReportMethod, 0);
        QCOMPARE(c.FirstWaitDelay, 0);
        for (const char* name : {"LastUse", "Delays", "Dialogs", "Email", "Miscellaneous"})
            QVERIFY2(RegKey::exists(RootKey::CurrentUser, sub(name)), name);
        QVERIFY(!RegKey::exists(RootKey::CurrentUser, sub("AdvOptions"))); // only an administrator's
    }

    // Writes settings the older way, straight under the root key, then checks that loading moves
    // them into subkeys.
    void flatValuesMoveAndStay() {
        {
            // The scope closes the key before LoadConfig opens the same path.
            RegKey flat = key(kFaultpostKey);
            flat.writeString("SMTP", "mail.example.org");
            flat.writeString("Name", "Ann");
            flat.writeString("Address", "ann@example.org");
            flat.writeInteger("SMTP Port", 587);
            flat.writeString("Last Folder", "/home/ann/reports/");
            flat.writeInteger("Ignore Warnings", 1);
        }
        // The save-dialog state receives the last folder, which is not a field of the record.
        SaveDialogState dialog;
        setSaveDialogState(&dialog);
        LoadConfig();
        QCOMPARE(Config().SMTPServer, std::string("mail.example.org"));
        // The flat "Name" value fills EMailName and "Address" fills EMailAddress.
        QCOMPARE(Config().EMailName, std::string("Ann"));
        QCOMPARE(Config().EMailAddress, std::string("ann@example.org"));
        QCOMPARE(Config().SMTPPort, 587);
        QCOMPARE(dialog.initialFolder, std::string("/home/ann/reports/"));
        const RegKey flat = key(kFaultpostKey, RegKey::Access::Read);
        // Every flat value, "Ignore Warnings" included, is removed from the root key once it has
        // been loaded.
        for (const char* name : {"SMTP", "Name", "Address", "SMTP Port", "Last Folder", "Ignore Warnings"})
            QVERIFY2(!flat.valueExists(name), name);

        // No save followed: a new load (a new run) still has them.
        Config() = ConfigRec{};
        dialog = SaveDialogState{};
        LoadConfig();
        // The state is unhooked after the load, while the local it points at is still alive.
        setSaveDialogState(nullptr);
        QCOMPARE(Config().SMTPServer, std::string("mail.example.org"));
        QCOMPARE(Config().EMailName, std::string("Ann"));
        QCOMPARE(Config().SMTPPort, 587);
        QCOMPARE(dialog.initialFolder, std::string("/home/ann/reports/"));
    }

    // When both places hold the same value, the subkey's copy is kept and the flat one is deleted
    // rather than moved over it.
    void subkeyValueWinsOverFlat() {
        key(kFaultpostKey).writeString("SMTP User Name", "flat");
        key(sub("Email")).writeString("SMTP User Name", "subkey");
        LoadConfig();
        QCOMPARE(Config().SMTPUserName, std::string("subkey"));
        QVERIFY(!key(kFaultpostKey, RegKey::Access::Read).valueExists("SMTP User Name"));
        QCOMPARE(key(sub("Email"), RegKey::Access::Read).readString("SMTP User Name", ""),
                 std::string("subkey"));
    }

    // Each value has the wrong registry type for its field: strings where integers or flags are
    // expected, and an integer where a string is expected.
    void wrongTypesReadAsDefaults() {
        {
            RegKey delays = key(sub("Delays"));
            delays.writeString("Clip Delay", "fast");
            delays.writeString("High Speed Timer", "no");
            RegKey email = key(sub("Email"));
            email.writeInteger("SMTP Server", 7);
            RegKey misc = key(sub("Miscellaneous"));
            // Even a numeric-looking string is not parsed; the method stays at its default 0.
            misc.writeString("Report Method", "1");
        }
        LoadConfig();
        QCOMPARE(Config().ClipDelay, 250);
        QVERIFY(Config().HighSpeedTimer);
        QCOMPARE(Config().SMTPServer, std::string());
        QCOMPARE(Config().ReportMethod, 0);
    }

    // AdvOptions is written only here, as an administrator would; LoadConfig reads the delays from
    // it when present.
    void delayOverridesAndSave() {
        {
            RegKey adv = key(sub("AdvOptions"));
            adv.writeInteger("Restart Delay", 50);
            adv.writeInteger("First Wait Delay", 0);
        }
        LoadConfig();
        QCOMPARE(Config().RestartDelay, 50);
        // A first wait delay of 0 is kept as 0 rather than being replaced by a default.
        QCOMPARE(Config().FirstWaitDelay, 0);
        Config().SMTPPassword = "s3cret";
        Config().EMailName = "Zo\u00eb";
        Config().RestartMethod = -1;
        // The first path is the folder the dialog started in and the second the file the user
        // chose; the save stores the chosen file's folder.
        SaveDialogState dialog{"/initial/", "/chosen/report.txt"};
        setSaveDialogState(&dialog);
        // SaveConfig returns whether it succeeded; the state pointer is cleared right after, while
        // the local still exists.
        QVERIFY(SaveConfig());
        setSaveDialogState(nullptr);
        QCOMPARE(key(sub("Email"), RegKey::Access::Read).readString("SMTP Password", ""),
                 std::string("s3cret"));
        // "/chosen/report.txt" is cut after its last separator, giving "/chosen/".
        QCOMPARE(key(sub("LastUse"), RegKey::Access::Read).readString("Last Folder", ""),
                 std::string("/chosen/"));
        // The save leaves AdvOptions as it found it and adds no delay it did not hold.
        QVERIFY(!key(sub("AdvOptions"), RegKey::Access::Read).valueExists("Close Delay")); // never written
        Config() = ConfigRec{};
        LoadConfig();
        // A non-ASCII name and a negative restart method come back unchanged through a save and a
        // load.
        QCOMPARE(Config().EMailName, std::string("Zo\u00eb"));
        QCOMPARE(Config().RestartMethod, -1);
        // The password file is the user's alone.
        QCOMPARE(
            QFile::permissions(QString::fromStdString(platform::hiveFile(RootKey::CurrentUser).string())) &
                (QFile::ReadGroup | QFile::ReadOther),
            QFileDevice::Permissions());
    }

    // Each take returns the stored number and writes back the next one; with no value yet, the
    // first take returns 1.
    void reportNumbers() {
        const std::string counter = "Software\\Corvane\\Vexaro";
        QCOMPARE(takeReportNumber(counter), 1);
        QCOMPARE(key(counter, RegKey::Access::Read).readInteger("Report Number", 0), 2);
        QCOMPARE(takeReportNumber(counter), 2);
        // At the largest 32-bit value, that number is still handed out once, and the following
        // take starts again at 1 instead of overflowing.
        key(counter).writeInteger("Report Number", std::numeric_limits<std::int32_t>::max());
        QCOMPARE(takeReportNumber(counter), std::numeric_limits<std::int32_t>::max());
        QCOMPARE(takeReportNumber(counter), 1);
        // A counter stored as a string counts as absent, so numbering restarts at 1.
        key(counter).writeString("Report Number", "seven");
        QCOMPARE(takeReportNumber(counter), 1);
        // For a key path that cannot be used, here one holding a control character, 0 is returned
        // instead of a number.
        QCOMPARE(takeReportNumber("Bad\x01Key"), 0);
    }

    // Report windows of several crashes at once never take the same number.
    void reportNumbersAcrossProcesses() {
        // Six processes take fifteen numbers each, so 90 distinct numbers, 1 through 90, are
        // expected.
        const std::string counter = "Software\\Corvane\\Vexaro";
        constexpr int kProcesses = 6, kEach = 15;
        // One pipe is shared by all children; each write of a single int is far below PIPE_BUF, so
        // writes from different children never interleave within a number.
        int pipes[2];
        QVERIFY(pipe(pipes) == 0);
        std::vector<pid_t> children;
        for (int p = 0; p < kProcesses; ++p) {
            const pid_t pid = fork();
            // The child takes its numbers and reports each one through the pipe; a short write
            // ends it with status 1.
            if (pid == 0) {
                for (int i = 0; i < kEach; ++i) {
                    const int number = takeReportNumber(counter);
                    if (write(pipes[1], &number, sizeof number) != sizeof number)
                        _exit(1);
                }
                // _exit leaves the forked copy without running exit handlers or flushing the test
                // framework's state inherited from the parent.
                _exit(0);
            }
            children.push_back(pid);
        }
        // The parent closes its write end so that the read loop ends at end-of-file once every
        // child has exited.
        close(pipes[1]);
        // All children are waited for before reading; the 90 numbers take 360 bytes, well within
        // the pipe's buffer, so no child blocks on a full pipe.
        for (const pid_t pid : children) {
            int status = 0;
            waitpid(pid, &status, 0);
            QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        std::set<int> seen;
        int number = 0;
        while (read(pipes[0], &number, sizeof number) == sizeof number)
            QVERIFY2(seen.insert(number).second, qPrintable(QString::number(number)));
        close(pipes[0]);
        QCOMPARE(int(seen.size()), kProcesses * kEach);
        // With no gaps and no repeats, the smallest number must be 1 and the largest 90.
        QCOMPARE(*seen.begin(), 1);
        QCOMPARE(*seen.rbegin(), kProcesses * kEach);
    }
};

// The settings tests show no window, so a GUI-less application is enough.
QTEST_GUILESS_MAIN(TestReporterSettings)
#include "tst_reporter_settings.moc"
