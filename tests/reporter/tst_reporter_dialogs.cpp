// Faultpost's smaller windows: the preferences (checked before stored, defaults of one page, the restart
// list), the information window (the caller's links, the question on its first activation, its keys)
// and the send-failure dialog's text and layout.

#include "platform/sim/sim_desktop.h"
#include "reporter/configs.h"
#include "reporter/error_sending_report.h"
#include "reporter/info_window.h"
#include "reporter/options_form.h"
#include "tests/support/scripted_message_boxes.h"
#include "tests/support/temp_registry.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

using namespace vx;
using namespace vx::reporter;

namespace {

// Finds a descendant widget of w by its object name, searching recursively; it gives nullptr when
// none matches, and the tests below dereference the result unchecked, so a renamed widget fails by
// crashing rather than by a failed check.
template <typename T>
T* child(QWidget& w, const char* name) {
    return w.findChild<T*>(QString::fromLatin1(name));
}

} // namespace

// Drives the options, information and send-failure dialogs directly. It reads and writes the
// shared Config() record and a temporary registry, and records message boxes and started programs
// instead of showing or launching them.
class TestReporterDialogs : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TempRegistry> registry;
    std::unique_ptr<test::ScriptedMessageBoxes> boxes;

private slots:
    // Each test starts with no started programs recorded, an empty registry, no recorded or
    // scripted message boxes, and Config() back to the default-constructed record, so no test sees
    // settings another one saved.
    void init() {
        sim::desktop().reset();
        registry = std::make_unique<test::TempRegistry>();
        boxes = std::make_unique<test::ScriptedMessageBoxes>();
        Config() = ConfigRec{};
    }
    // Tears down in reverse order of creation, so the message-box recorder goes before the
    // registry it might read.
    void cleanup() {
        boxes.reset();
        registry.reset();
    }

    // A bad field stops Apply before anything is stored, in memory or in the registry.
    void applyChecksEveryFieldFirst_data() {
        // clip is the delay field's text, port the SMTP port field's text, and page the options
        // page the dialog must switch to so that the bad field is in view.
        QTest::addColumn<QString>("clip");
        QTest::addColumn<QString>("port");
        QTest::addColumn<int>("page");
        // Rows 1 and 2 break only the port, so the dialog must turn to page 2; row 3 keeps a valid
        // port "25" but empties the delay, which lives on page 0.
        QTest::addRow("bad port") << "300"
                                  << "25x" << 2;
        QTest::addRow("port out of range") << "300"
                                           << "70000" << 2;
        QTest::addRow("empty delay") << ""
                                     << "25" << 0;
    }
    // A valid new address is entered next to the bad field, so the test can tell whether Apply
    // stored anything before it rejected the form.
    void applyChecksEveryFieldFirst() {
        QFETCH(QString, clip);
        QFETCH(QString, port);
        QFETCH(int, page);
        TfrmOptions options;
        child<QLineEdit>(options, "edtAddress")->setText(u"changed@example.org"_qs);
        child<QLineEdit>(options, "edtClip")->setText(clip);
        child<QLineEdit>(options, "edtSMTPPort")->setText(port);
        // Apply reports failure through its return value and shows exactly one box captioned
        // "Error", not one per field.
        QVERIFY(!options.btnApplyClick());
        QCOMPARE(boxes->shown().size(), std::size_t(1));
        QCOMPARE(boxes->shown()[0].caption, std::string("Error"));
        // The dialog turns to the page that holds the offending field, which the data row gives as
        // 2 for the port and 0 for the delay.
        QCOMPARE(options.currentPage(), page);
        // The address stays empty in memory, so nothing was stored before the check failed.
        QCOMPARE(Config().EMailAddress, std::string());
        // Reloading from the registry also gives an empty address, so nothing was saved either.
        LoadConfig();
        QCOMPARE(Config().EMailAddress, std::string());
    }

    // Sets fields on several pages, including the password that the check box enables, and
    // confirms with OK instead of Apply.
    void applyStoresAndSaves() {
        TfrmOptions options;
        child<QLineEdit>(options, "edtClip")->setText(u"400"_qs);
        child<QLineEdit>(options, "edtSMTPHost")->setText(u"mail.example.org"_qs);
        child<QCheckBox>(options, "cbxSMTPAuthReq")->click();
        child<QLineEdit>(options, "edtSMTPPassword")->setText(u"s3cret"_qs);
        // OK must validate, store and save, then accept the dialog.
        options.btnOKClick();
        QCOMPARE(options.result(), int(QDialog::Accepted));
        // Wiping the in-memory record before LoadConfig proves that the four values came from the
        // registry and were not merely left in memory.
        Config() = ConfigRec{};
        LoadConfig();
        QCOMPARE(Config().ClipDelay, 400);
        QCOMPARE(Config().SMTPServer, std::string("mail.example.org"));
        QVERIFY(Config().SMTPAuthorizationRequired);
        QCOMPARE(Config().SMTPPassword, std::string("s3cret"));
    }

    // With the authentication box unticked by default, the login and password fields start
    // disabled and follow the box when it is clicked.
    void loginFieldsFollowTheCheckBox() {
        TfrmOptions options;
        // Choosing row 2 in the list on the left is what turns the page; the page index matches
        // the row.
        child<QListWidget>(options, "lbxOptions")->setCurrentRow(2);
        QCOMPARE(options.currentPage(), 2);
        QVERIFY(!child<QLineEdit>(options, "edtSMTPLogin")->isEnabled());
        child<QCheckBox>(options, "cbxSMTPAuthReq")->click();
        QVERIFY(child<QLineEdit>(options, "edtSMTPLogin")->isEnabled());
        QVERIFY(child<QLineEdit>(options, "edtSMTPPassword")->isEnabled());
    }

    // Saves a server and a name first, so the dialog opens with values that differ from the
    // defaults on two different pages.
    void defaultsOfOnePageThenCancel() {
        Config().SMTPServer = "mail.example.org";
        Config().Name = "Ann";
        QVERIFY(SaveConfig());
        TfrmOptions options;
        child<QListWidget>(options, "lbxOptions")->setCurrentRow(2);
        // The scripted answer is consumed by the confirmation box that the defaults button raises;
        // without it the reset would not go ahead.
        boxes->setNextAnswer(IDYES);
        options.btnDefsClick();
        QCOMPARE(boxes->shown()[0].caption, std::string("Confirm Reset"));
        QCOMPARE(boxes->shown()[0].text,
                 std::string("This will reset the settings on this page back to their defaults.\n\r"
                             "Do you want to continue?"));
        // Only the page in view, page 2, is reset: the host becomes empty and the port goes back
        // to 25.
        QCOMPARE(child<QLineEdit>(options, "edtSMTPHost")->text(), QString());
        QCOMPARE(child<QLineEdit>(options, "edtSMTPPort")->text(), u"25"_qs);
        // The name lives on another page and keeps the value loaded from the registry.
        QCOMPARE(child<QLineEdit>(options, "edtYourName")->text(), u"Ann"_qs); // another page
        // Rejecting the dialog must leave the registry as it was, so a reset page is not saved
        // until Apply or OK.
        options.reject();
        LoadConfig();
        QCOMPARE(Config().SMTPServer, std::string("mail.example.org"));
    }

    // The restart list is rebuilt whenever the report method changes: 4 entries for method 1 and 3
    // for method 0.
    void restartListWithTheReportMethod() {
        TfrmOptions options;
        auto* report = child<QComboBox>(options, "cboxReportMethod");
        auto* restart = child<QComboBox>(options, "cboxRestartMethod");
        report->setCurrentIndex(1);
        // setCurrentIndex does not emit activated, which is only sent for a choice made by the
        // user, so the test emits it by hand to reach the dialog's handler.
        emit report->activated(1);
        QCOMPARE(restart->count(), 4);
        // Selects the fourth entry, which exists only while method 1 is chosen.
        restart->setCurrentIndex(3);
        report->setCurrentIndex(0);
        emit report->activated(0);
        QCOMPARE(restart->count(), 3);
        QVERIFY(options.btnApplyClick());
        // Once the list shrinks to 3 entries, the chosen fourth one is gone, and Apply stores -1
        // as the restart method rather than an index.
        QCOMPARE(Config().RestartMethod, -1);
    }

    void informationWindowLinks() {
        Config().Name = "Ann"; // configured: no question
        QVERIFY(SaveConfig());
        // The caller gives a product name and a base address; the two link handlers append a page
        // name to that base.
        TMainWin withLinks({"Vexaro", "https://example.test/vexaro/"});
        withLinks.show();
        QVERIFY(child<QWidget>(withLinks, "pnlReportBug")->isVisibleTo(&withLinks));
        withLinks.lblReportABugClick();
        withLinks.lblRequestAFeatureClick();
        const auto& started = sim::desktop().startedPrograms();
        QCOMPARE(started.size(), std::size_t(2));
        // The bug link is the base followed by "bugreport.htm", and the feature link is the base
        // followed by "requestfeature.htm", each recorded by the simulated desktop in the order
        // clicked.
        QCOMPARE(started[0].target, std::string("https://example.test/vexaro/bugreport.htm"));
        QCOMPARE(started[1].target, std::string("https://example.test/vexaro/requestfeature.htm"));

        // With no name and no address, the link panel is hidden and the window shrinks by its
        // height instead of leaving a gap.
        TMainWin without({});
        without.show();
        QVERIFY(!child<QWidget>(without, "pnlReportBug")->isVisibleTo(&without));
        QVERIFY(without.height() < withLinks.height());
    }

    // With nothing configured the first activation asks, once.
    void configurationQuestionOnce() {
        // Config() was reset in init and nothing was saved, so the window finds the configuration
        // missing.
        TMainWin window({"Vexaro", "https://example.test/"});
        QVERIFY(window.ConfigurationNeeded());
        // The scripted No declines the offer to configure, so no options dialog follows the
        // question.
        boxes->setNextAnswer(IDNO);
        window.show();
        window.FormActivate();
        // The question may appear only after FormActivate returns, so the count is polled until
        // the box shows.
        QTRY_COMPARE(boxes->shown().size(), std::size_t(1));
        QCOMPARE(boxes->shown()[0].caption, std::string("Faultpost Warning: Configuration Needed"));
        // A second activation must not ask again; the short wait gives any late question time to
        // appear before the count is checked.
        window.FormActivate();
        QTest::qWait(20);
        QCOMPARE(boxes->shown().size(), std::size_t(1));

        // Report method 1 with a name and an email name is still not enough: the window also wants
        // an SMTP server and an address.
        Config().ReportMethod = 1;
        Config().Name = "Ann";
        Config().EMailName = "Ann";
        QVERIFY(window.ConfigurationNeeded()); // SMTP without a server or address
        Config().SMTPServer = "mail.example.org";
        Config().EMailAddress = "ann@example.org";
        QVERIFY(!window.ConfigurationNeeded());
    }

    // The information window is a dialog whose OK is the default and the cancel button: Enter and
    // Escape close it (ending faultpost), wherever the focus starts.
    void informationWindowKeys_data() {
        // Both Return keys are tried, because the main keyboard and the keypad send different key
        // codes.
        QTest::addColumn<int>("key");
        QTest::addRow("Enter") << int(Qt::Key_Return);
        QTest::addRow("keypad Enter") << int(Qt::Key_Enter);
        QTest::addRow("Escape") << int(Qt::Key_Escape);
    }
    void informationWindowKeys() {
        QFETCH(int, key);
        Config().Name = "Ann"; // configured: no question on activation
        QVERIFY(SaveConfig());
        TMainWin window({"Vexaro", "https://example.test/vexaro/"});
        // Being a Qt::Dialog is what gives the window QDialog's Enter and Escape handling.
        QCOMPARE(window.windowType(), Qt::Dialog);
        auto* ok = child<QPushButton>(window, "btnOK");
        QVERIFY(ok->isDefault());
        // finished is emitted once for each close, whether by accept or reject, so one count
        // covers all three keys.
        QSignalSpy finished(&window, &QDialog::finished);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QWidget* focus = QApplication::focusWidget();
        // The key goes to whichever widget holds the focus once the window is active, or to the
        // window itself when none does.
        QTest::keyClick(focus ? focus : &window, static_cast<Qt::Key>(key));
        QCOMPARE(finished.count(), 1);
        QVERIFY(!window.isVisible());
        QVERIFY(boxes->shown().empty());
    }

    // The memo: the lead line, the error (one line or several), a blank line; the cause and the copy;
    // then the lead-in to the links, which follow the text without a gap.
    void sendingErrorText_data() {
        // error is the raw error text, authentication selects the cause sentence, copy is the
        // saved-copy path (empty means no copy), and text is the whole expected memo.
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("authentication");
        QTest::addColumn<QString>("copy");
        QTest::addColumn<QString>("text");
        const QString lead = u"The report could not be sent due to the following error:\n"_qs;
        const QString cause =
            u"The most likely cause is a problem with the configuration. Please check the "_qs;
        const QString alternatives =
            u"If you are unable to configure the Faultpost to automatically send the error report, you may "
            "send the report via one of the following alternate methods:\n\n"_qs;
        // A single-line error is followed by the SMTP-settings sentence; a non-empty copy path
        // adds "A copy of the error report has been saved in <path>. " ahead of the alternatives.
        QTest::addRow("settings, a copy")
            << "    It failed" << false << "/r/ErrorRpt.txt"
            << lead + u"    It failed\n\n"_qs + cause +
                   u"outgoing email (SMTP) settings. A firewall on your network may also prevent the sending "
                   "of email.\n\nA copy of the error report has been saved in /r/ErrorRpt.txt. "_qs +
                   alternatives;
        // The error's CRLF between its two lines comes out as a single "\n" in the memo, the
        // authentication flag switches the cause sentence, and an empty copy drops the copy
        // sentence.
        QTest::addRow("authentication, two lines, no copy")
            << "    SMTP Authentication failed\r\n    Login denied" << true << ""
            << lead + u"    SMTP Authentication failed\n    Login denied\n\n"_qs + cause +
                   u"authentication settings for your outgoing email (SMTP) server. A firewall on your "
                   u"network "
                   "may also prevent the sending of email.\n\n"_qs +
                   alternatives;
    }
    // The fields are set before show(), because the memo text and layout are built from them when
    // the dialog is shown.
    void sendingErrorText() {
        QFETCH(QString, error);
        QFETCH(bool, authentication);
        QFETCH(QString, copy);
        QFETCH(QString, text);
        TfrmErrorSendingReport dialog;
        dialog.ErrorText = error.toStdString();
        dialog.AuthenticationFailed = authentication;
        dialog.SavedCopy = copy.toStdString();
        dialog.show();
        QCOMPARE(dialog.memoText(), text);
        // The whole text shows, and the links stand right under its last (blank) lines.
        auto* memo = child<QPlainTextEdit>(dialog, "Memo");
        // A scroll bar maximum of 0 means the whole text fits in the memo without scrolling.
        QCOMPARE(memo->verticalScrollBar()->maximum(), 0);
        QTextCursor end = memo->textCursor();
        end.movePosition(QTextCursor::End);
        // The space left below the end of the text must be less than one line, so the memo is
        // sized to its text, trailing blank lines included.
        const int below = memo->viewport()->height() - memo->cursorRect(end).bottom();
        QVERIFY2(below < memo->fontMetrics().lineSpacing(), qPrintable(QString::number(below)));
        // The links panel's top and the memo's bottom are both mapped into the dialog's
        // coordinates so that they can be compared; the gap between them must also be under one
        // line.
        const int linksTop = child<QWidget>(dialog, "pnlLinks")->mapTo(&dialog, QPoint(0, 0)).y();
        const int memoBottom = memo->mapTo(&dialog, QPoint(0, memo->height())).y();
        QVERIFY2(linksTop - memoBottom < memo->fontMetrics().lineSpacing(),
                 qPrintable(u"%1 %2"_qs.arg(linksTop).arg(memoBottom)));
        // The email link opens a mailto: target through the simulated desktop, and only the last
        // started program is checked.
        dialog.lblSendEmailLinkClick();
        QCOMPARE(sim::desktop().startedPrograms().back().target, std::string("mailto:bugs@corvane.example"));
    }
};

// QTEST_MAIN builds a full QApplication, which the dialogs, the focus and the key tests need.
QTEST_MAIN(TestReporterDialogs)
#include "tst_reporter_dialogs.moc"
