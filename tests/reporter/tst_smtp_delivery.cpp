// Mailing a report through an SMTP server: the message as the server receives it for a fixed report,
// AUTH LOGIN accepted and refused, STARTTLS with a certificate checked, and a server that never answers.
// The servers are aiosmtpd processes on loopback ports.

#include "platform/registry.h"
#include "platform/sim/sim_desktop.h"
#include "reporter/configs.h"
#include "reporter/error_sending_report.h"
#include "reporter/fatal_error_form.h"
#include "reporter/smtp_client.h"
#include "tests/reporter/smtp_test_server.h"
#include "tests/support/scripted_message_boxes.h"
#include "tests/support/temp_registry.h"
#include "tests/support/when_modal.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace vx;
using namespace vx::reporter;

namespace {

// A fixed report file whose lines end in CRLF; reportWindow's report path points at the copy that
// initTestCase writes.
const char* const kReport =
    "/usr/bin/true\r\n/HIDE \r\n12/12/26 18:48:40\r\n3.0.6.0\r\nLinux 6.1.0 x86_64\r\n"
    "Debian GNU/Linux 12 (bookworm)\r\n523744\r\n300100\r\n1000\r\n\r\nSIGSEGV\r\n"
    "Segmentation fault\r\n0x0000000000000010\r\n\r\n"
    "0x0000000000000010 vexaro+0x10 vx::crash() (main.cpp:7)\r\n";

// The header fields and the body lines of a received message.
struct Received {
    // Split at the first empty line: the lines before it are the header fields and the lines after
    // it are the body.
    QStringList headers, body;
};
// Finds the first CRLF CRLF, splits both parts on CRLF, and drops the empty last body line that a
// final CRLF leaves.
Received split(const QByteArray& message) {
    Received out;
    const QString text = QString::fromUtf8(message);
    const qsizetype blank = text.indexOf(u"\r\n\r\n"_qs);
    out.headers = text.left(blank).split(u"\r\n"_qs);
    out.body = text.mid(blank + 4).split(u"\r\n"_qs);
    if (!out.body.isEmpty() && out.body.last().isEmpty())
        out.body.removeLast();
    return out;
}

// The settings of a server on this machine that asks for Ann's login.
SmtpSettings login(int port, const std::string& password) {
    // Points at the loopback server with authentication on and the user "ann", with the password
    // given by the caller.
    SmtpSettings settings;
    settings.host = "127.0.0.1";
    settings.port = port;
    settings.authenticate = true;
    settings.user = "ann";
    settings.password = password;
    return settings;
}

} // namespace

// Runs real SMTP sessions against local test servers, both through sendMail directly and through
// the report window, which reads the SMTP settings from Config() and the temporary registry.
class TestSmtpDelivery : public QObject {
    Q_OBJECT

    QTemporaryDir temp;
    std::unique_ptr<test::TempRegistry> registry;
    std::unique_ptr<test::ScriptedMessageBoxes> boxes;

    // Writes and saves SMTP settings for the given port and builds a report window over the fixed
    // report file; restartMethod 3 is the automatic mode used by automaticSendCloseLabel.
    std::unique_ptr<TfrmFatalError> reportWindow(int port, bool authenticate, const std::string& password,
                                                 int restartMethod = 0) {
        ConfigRec& c = Config();
        c = ConfigRec{};
        c.ReportMethod = 1;
        c.RestartMethod = restartMethod;
        c.SMTPServer = "127.0.0.1";
        c.SMTPPort = port;
        c.SMTPAuthorizationRequired = authenticate;
        c.SMTPUserName = "ann";
        c.SMTPPassword = password;
        // The name holds a CRLF followed by a Bcc field, so the test can check that a line break
        // in a setting does not become a header of its own.
        c.EMailName = "Ann\r\nBcc: someone@example.org";
        c.EMailAddress = "ann@example.org";
        SaveConfig();
        auto window = std::make_unique<TfrmFatalError>(ReportArguments{
            "Vexaro", "Software\\Corvane\\Vexaro", temp.filePath(u"report.txt"_qs).toStdString(), {}});
        // The steps text appears in the body as an indented report line.
        window->findChild<QPlainTextEdit*>(u"mmSteps"_qs)->setPlainText(u"Pressed the hot key"_qs);
        return window;
    }

private slots:
    // The report file and initSmtp are set up once for all tests, and the file stays in the
    // temporary folder for the whole run.
    void initTestCase() {
        QFile file(temp.filePath(u"report.txt"_qs));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(kReport);
        initSmtp();
    }
    // Each test gets an empty registry, no recorded programs and no message boxes; reportWindow
    // writes the settings it needs.
    void init() {
        sim::desktop().reset();
        registry = std::make_unique<test::TempRegistry>();
        boxes = std::make_unique<test::ScriptedMessageBoxes>();
    }
    void cleanup() {
        boxes.reset();
        registry.reset();
    }

    // The message of a fixed report: its headers and every line of the report as the body.
    void theMessageOfAReport() {
        // ok() is checked before use, since the server runs as a separate process and may fail to
        // start.
        test::SmtpTestServer server;
        QVERIFY(server.ok());
        auto window = reportWindow(server.port(), false, {});
        QVERIFY(window->SendTheReport());
        const QList<QByteArray> messages = server.messages();
        QCOMPARE(messages.size(), 1);
        // The envelope lists the sender and then the recipient, each followed by a newline; the
        // recipient is the fixed report address, not one taken from the settings.
        QCOMPARE(server.envelope(1), QByteArray("ann@example.org\ncrash-reports@corvane.example\n"));
        const Received received = split(messages[0]);
        // The CR and LF are dropped from the name, which leaves the Bcc text inside the quoted
        // display name of From.
        const QStringList expectedHeaders = {u"From: \"AnnBcc: someone@example.org\" <ann@example.org>"_qs,
                                             u"To: \"Zentrik 3 Support\" <crash-reports@corvane.example>"_qs,
                                             u"Subject: Vexaro - Segmentation fault  0x0000000000000010"_qs,
                                             u"MIME-Version: 1.0"_qs,
                                             u"Content-Type: text/plain; charset=UTF-8"_qs,
                                             u"Content-Transfer-Encoding: 8bit"_qs,
                                             u"X-Mailer: Faultpost"_qs};
        for (const QString& header : expectedHeaders)
            QVERIFY2(received.headers.contains(header), qPrintable(received.headers.join(u'\n')));
        // Nothing from the settings became a header of its own.
        for (const QString& header : received.headers)
            QVERIFY2(!header.startsWith(u"Bcc"_qs, Qt::CaseInsensitive), qPrintable(header));
        // Each report line is a body line; one holding a line break (the name here) spreads over two.
        QStringList expectedBody;
        // The expected body is rebuilt from the window's own report lines; a line that holds a
        // CRLF is split, just as split() splits the message.
        for (const std::string& line : window->reportLines())
            expectedBody << QString::fromStdString(line).split(u"\r\n"_qs);
        QVERIFY2(received.body == expectedBody, qPrintable(received.body.join(u'|')));
        // With a fresh registry, the counter gives number 1, shown padded to five digits ahead of
        // the report's date line.
        QCOMPARE(received.body.first(), u"Report: #00001 - 12/12/26 18:48:40"_qs);
        QVERIFY(received.body.contains(u"  Pressed the hot key"_qs));
    }

    // "Report and Restart automatically": after the countdown the report goes without a dialog, and
    // the close countdown's label tells how the send went, in red and bold when it failed.
    void automaticSendCloseLabel_data() {
        QTest::addColumn<QStringList>("serverArguments");
        QTest::addColumn<bool>("authenticate");
        QTest::addColumn<QString>("prefix");
        // prefix is empty when the send succeeds; on failure it is the text put before the
        // countdown.
        QTest::addRow("sent") << QStringList{} << false << "";
        QTest::addRow("login refused")
            << QStringList{u"--auth"_qs, u"ann:right"_qs} << true << "Attempt to send report Failed - ";
    }
    void automaticSendCloseLabel() {
        QFETCH(QStringList, serverArguments);
        QFETCH(bool, authenticate);
        QFETCH(QString, prefix);
        const bool failed = !prefix.isEmpty();
        test::SmtpTestServer server(serverArguments);
        QVERIFY(server.ok());
        {
            // Short AdvOptions delays make the countdowns finish within the polling timeout.
            auto adv = platform::RegKey::open(platform::RootKey::CurrentUser,
                                              "Software\\Corvane\\Faultpost\\AdvOptions",
                                              platform::RegKey::Access::Create);
            adv->writeInteger("First Wait Delay", 20);
            adv->writeInteger("Restart Delay", 2);
            adv->writeInteger("Close Delay", 30);
        }
        // The password "wrong" matters only in the row where the server requires a login.
        auto window = reportWindow(server.port(), authenticate, "wrong", 3);
        auto* label = window->findChild<QLabel*>(u"lblRestarting"_qs);
        window->show();
        // Waits up to 15 seconds for the window to reach its closing phase with the close
        // countdown shown.
        QTRY_VERIFY_WITH_TIMEOUT(window->closing() && label->text().contains(u"close"_qs), 15000);
        QCOMPARE(window->lastSendSucceeded(), !failed);
        QCOMPARE(label->text(), prefix + u"Faultpost will close in 2 seconds"_qs);
        QCOMPARE(label->font().bold(), failed);
        const QColor colour = label->palette().color(QPalette::WindowText);
        QCOMPARE(colour == QColor(Qt::red), failed);
        QVERIFY(label->isVisibleTo(window.get()));
        // Closing ends the countdown; no dialog appears in either case, since the automatic mode
        // reports only through the label.
        window->btnCloseClick();
        QVERIFY(boxes->shown().empty());
        QCOMPARE(server.messages().size(), failed ? 0 : 1);
        QCOMPARE(sim::desktop().startedPrograms().size(), std::size_t(1)); // restarted either way
    }

    void authLogin() {
        test::SmtpTestServer server({u"--auth"_qs, u"ann:right"_qs});
        QVERIFY(server.ok());
        SmtpSettings settings = login(server.port(), "right");
        // The message is passed as a ready-made string of headers, an empty line and a body.
        SmtpResult result =
            sendMail(settings, "ann@example.org", "to@example.org", "Subject: x\r\n\r\nbody\r\n");
        QVERIFY2(result.sent, result.error.c_str());
        // The server logs one line for each AUTH attempt; an accepted login is followed by
        // delivery.
        QCOMPARE(server.authLog(), QByteArray("LOGIN accepted\n"));
        QCOMPARE(server.messages().size(), 1);

        settings.password = "wrong";
        result = sendMail(settings, "ann@example.org", "to@example.org", "Subject: x\r\n\r\nbody\r\n");
        QVERIFY(!result.sent);
        // A refused login sets authenticationFailed, which the report window uses to choose its
        // cause sentence, and the error text must not contain the password.
        QVERIFY2(result.authenticationFailed, result.error.c_str());
        QVERIFY(result.error.find("wrong") == std::string::npos);
        QCOMPARE(server.messages().size(), 1);
    }

    // Refused by the server, the report window shows the failure with the authentication sentence and
    // keeps the report unsent.
    void refusedLoginInTheWindow() {
        test::SmtpTestServer server({u"--auth"_qs, u"ann:right"_qs});
        QVERIFY(server.ok());
        auto window = reportWindow(server.port(), true, "wrong");
        QString shown;
        // The handler runs when the send-failure dialog becomes modal; it keeps the memo text and
        // accepts, so SendTheReport can return.
        test::whenModal<TfrmErrorSendingReport>([&](TfrmErrorSendingReport* dialog) {
            shown = dialog->memoText();
            dialog->accept();
        });
        QVERIFY(!window->SendTheReport());
        QVERIFY2(shown.startsWith(
                     u"The report could not be sent due to the following error:\n    SMTP Authentication "
                     "failed\n    "_qs),
                 qPrintable(shown));
        QVERIFY(shown.contains(u"authentication settings for your outgoing email (SMTP) server."_qs));
        // The failed report is copied to ErrorRpt.txt in the report file's folder, and the memo
        // names that path.
        QVERIFY(shown.contains(u"A copy of the error report has been saved in "_qs +
                               temp.filePath(u"ErrorRpt.txt"_qs)));
        QVERIFY(!shown.contains(u"wrong"_qs));
        QVERIFY(server.messages().isEmpty());
    }

    void startTlsWithACheckedCertificate() {
        QTemporaryDir certFolder;
        // The first entry is the certificate and the second its key; the certificate also serves
        // as the trusted CA file below.
        const QStringList pair = test::makeTestCertificate(certFolder.path());
        QVERIFY(!pair.isEmpty());
        test::SmtpTestServer server({u"--tls"_qs, pair[0], pair[1], u"--auth"_qs, u"ann:right"_qs});
        QVERIFY(server.ok());
        SmtpSettings settings = login(server.port(), "right");
        // Not trusted: nothing is sent, not even the password.
        SmtpResult result =
            sendMail(settings, "ann@example.org", "to@example.org", "Subject: x\r\n\r\nbody\r\n");
        // Without caFile, the self-made certificate fails the check after STARTTLS and before
        // AUTH, so the server logs no login.
        QVERIFY(!result.sent);
        QVERIFY(server.authLog().isEmpty());
        // Trusted: encrypted, logged in, sent.
        settings.caFile = pair[0].toStdString();
        result = sendMail(settings, "ann@example.org", "to@example.org", "Subject: x\r\n\r\nbody\r\n");
        QVERIFY2(result.sent, result.error.c_str());
        QCOMPARE(server.authLog(), QByteArray("LOGIN accepted\n"));
        QCOMPARE(server.messages().size(), 1);
    }

    void aSilentServerTimesOut() {
        test::SmtpTestServer server({u"--silent"_qs});
        QVERIFY(server.ok());
        SmtpSettings settings;
        settings.host = "127.0.0.1";
        settings.port = server.port();
        // The connect timeout of 500 ms and the reply timeout of 1500 ms keep the whole attempt
        // well under the 5-second limit checked below.
        settings.connectTimeoutMs = 500;
        settings.timeoutMs = 1500;
        int pumped = 0;
        QElapsedTimer clock;
        clock.start();
        const SmtpResult result = sendMail(settings, "ann@example.org", "to@example.org",
                                           "Subject: x\r\n\r\nbody\r\n", [&] { ++pumped; });
        QVERIFY(!result.sent);
        QVERIFY(clock.elapsed() < 5000);
        QVERIFY(pumped > 5); // the window kept painting meanwhile
        QCOMPARE(result.error, std::string("The server 127.0.0.1 did not answer in time."));
    }

    void loopbackHosts_data() {
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("loopback");
        QTest::addRow("localhost") << "localhost" << true;
        QTest::addRow("a .localhost name") << "mail.localhost" << true;
        QTest::addRow("127.0.0.1") << "127.0.0.1" << true;
        QTest::addRow("127.8.9.10") << "127.8.9.10" << true;
        QTest::addRow("::1") << "::1" << true;
        QTest::addRow("[::1]") << "[::1]" << true;
        QTest::addRow("a name") << "smtp.example.org" << false;
        QTest::addRow("an address") << "192.168.1.20" << false;
        QTest::addRow("localhost lookalike") << "localhost.example.org" << false;
    }
    void loopbackHosts() {
        QFETCH(QString, host);
        QFETCH(bool, loopback);
        QCOMPARE(isLoopbackHost(host.toStdString()), loopback);
    }
};

// A full QApplication is needed, because the report window and the send-failure dialog are real
// widgets.
QTEST_MAIN(TestSmtpDelivery)
#include "tst_smtp_delivery.moc"
