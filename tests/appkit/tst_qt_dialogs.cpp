// The file filters of the program's file dialogs as Qt's file dialog reads them, what a message box
// copies, the window a box or a file dialog stands on, and boxes as wide as their texts' lines.

#include "appkit/qt_dialogs.h"
#include "store/message_box.h"
#include "tests/support/when_modal.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QTest>

using namespace vx;

class TestQtDialogs : public QObject {
    Q_OBJECT

private slots:
    void fileFilter_data() {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("qt");
        QTest::addRow("one") << "Text Files (*.txt)|*.txt"
                             << "Text Files (*.txt)";
        QTest::addRow("several patterns and all files")
            << "Executable (*.exe, *.com)|*.exe;*.com|All Files (*.*)|*.*"
            << "Executable (*.exe *.com);;All Files (*)";
        QTest::addRow("description without patterns") << "Macros|*.vxm"
                                                      << "Macros (*.vxm)";
        QTest::addRow("description naming other patterns") << "Vexaro Files (.vx2)|*.vx2"
                                                           << "Vexaro Files (*.vx2)";
        QTest::addRow("odd part dropped") << "Wave Files (*.wav)|*.wav|Broken"
                                          << "Wave Files (*.wav)";
    }
    void fileFilter() {
        QFETCH(QString, filter);
        QFETCH(QString, qt);
        QCOMPARE(qtFileFilter(filter.toStdString()), qt);
    }

    void messageBoxCopiesCaptionTextAndButtons() {
        QCOMPARE(messageBoxCopy(QStringLiteral("Confirm Delete"), messageText("Delete it?\r\nSure?"),
                                {QStringLiteral("&Yes"), QStringLiteral("&No")}),
                 QStringLiteral("---------------------------\nConfirm Delete\n---------------------------\n"
                                "Delete it?\nSure?\n---------------------------\nYes   No\n"
                                "---------------------------\n"));
    }

    // A box and a file dialog stand on the window they are asked for from (the window manager keeps
    // them above it and gives them the focus); a hidden or unknown owner gives no parent.
    void dialogsStandOnTheirOwner() {
        QWidget owner;
        owner.show();
        auto* inner = new QWidget(&owner);
        const auto handle = [](QWidget& w) {
            return static_cast<WindowHandle>(w.winId());
        };
        QCOMPARE(dialogParent(handle(*inner)), &owner);
        QCOMPARE(dialogParent(0), nullptr);
        QWidget hidden;
        QCOMPARE(dialogParent(handle(hidden)), nullptr);

        QWidget* boxParent = nullptr;
        test::whenModal<QMessageBox>([&](QMessageBox* box) {
            boxParent = box->parentWidget();
            box->button(QMessageBox::Yes)->click();
        });
        QtMessageBoxPresenter boxes;
        QCOMPARE(boxes.show(handle(*inner), "Sure?", "Question", mb::YesNo | mb::IconQuestion), IDYES);
        QCOMPARE(boxParent, &owner);

        QWidget* fileParent = nullptr;
        test::whenModal<QFileDialog>([&](QFileDialog* dialog) {
            fileParent = dialog->parentWidget();
            dialog->reject();
        });
        FileDialogRequest request;
        request.kind = FileDialogRequest::Kind::Save;
        request.title = "Save Report";
        QtFileDialogPresenter files;
        QVERIFY(!files.choose(handle(owner), request));
        QCOMPARE(fileParent, &owner);
    }

    // A box keeps the lines its text was written in: none of them wraps again (no word left hanging
    // on a line of its own); a line wider than the screen still wraps.
    void boxesAreAsWideAsTheirLines_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("wraps");
        QTest::addRow("missing contact") << "You have not entered your name. Without this information\r\n"
                                            "we will not be able to follow up with you if we have questions "
                                            "about the\r\ncause of this crash nor can we notify you when the "
                                            "problem is resolved.\r\n\r\nDo you want to send the error "
                                            "report without your name?"
                                         << false;
        QTest::addRow("missing SMTP information")
            << "You have not correctly entered the information for your Outgoing Email (SMTP)\r\n"
               "Server. This information is required to send the error report using the\r\n"
               "'Email the report using an SMTP server' reporting method.\r\n\r\n"
               "Get this information from the settings in your email client or contact your ISP\r\n"
               "or network administrator. Click the Configure button to enter these settings."
            << false;
        QTest::addRow("a line wider than the screen") << QString(u"word "_qs).repeated(400).trimmed() << true;
    }
    void boxesAreAsWideAsTheirLines() {
        QFETCH(QString, text);
        QFETCH(bool, wraps);
        QStringList lines;
        int labelWidth = 0;
        QString shown;
        test::whenModal<QMessageBox>([&](QMessageBox* box) {
            auto* label = box->findChild<QLabel*>(u"qt_msgbox_label"_qs);
            labelWidth = label->contentsRect().width();
            shown = label->text();
            const QFontMetrics metrics(label->font());
            for (const QString& line : messageText(text.toStdString()).split(u'\n'))
                lines << QString::number(metrics.horizontalAdvance(line));
            box->button(QMessageBox::Ok)->click();
        });
        QtMessageBoxPresenter boxes;
        boxes.show(0, text.toStdString(), "Warning", mb::Ok | mb::IconWarning);
        QVERIFY(labelWidth > 0);
        const int screenWidth = QGuiApplication::primaryScreen()->availableGeometry().width();
        QVERIFY(labelWidth <= screenWidth);
        bool anyWider = false;
        for (const QString& width : lines)
            anyWider = anyWider || width.toInt() > labelWidth;
        QVERIFY2(anyWider == wraps, qPrintable(lines.join(u' ') + u" in "_qs + QString::number(labelWidth)));
        // Shown with its blanks unbreakable, copied as it was written.
        QCOMPARE(shown.contains(QChar(0xA0)), !wraps);
    }

    // A box's text is UTF-8: a name in any script shows as itself, bytes that are not UTF-8 as
    // replacement marks, each line break of the program's as one.
    void boxesShowTheirUtf8Text_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("shown");
        QTest::addRow("Cyrillic")
            << u"The file, \"/home/Документы/m.vxm\", does not exist.\n\rCannot go on."_qs.toUtf8()
            << u"The file, \"/home/Документы/m.vxm\", does not exist.\nCannot go on."_qs;
        QTest::addRow("CJK and Greek")
            << u"\"/tmp/文件/Έγγραφα\"\r\nok"_qs.toUtf8() << u"\"/tmp/文件/Έγγραφα\"\nok"_qs;
        QTest::addRow("not UTF-8") << QByteArray("\"/tmp/r\xe9sum\xe9\" is gone.")
                                   << u"\"/tmp/r\uFFFDsum\uFFFD\" is gone."_qs;
    }
    void boxesShowTheirUtf8Text() {
        QFETCH(QByteArray, text);
        QFETCH(QString, shown);
        QString label, title;
        test::whenModal<QMessageBox>([&](QMessageBox* box) {
            label = box->findChild<QLabel*>(u"qt_msgbox_label"_qs)->text();
            title = box->windowTitle();
            box->button(QMessageBox::Ok)->click();
        });
        QtMessageBoxPresenter boxes;
        boxes.show(0, text.toStdString(), u"Документы"_qs.toStdString(), mb::Ok);
        QCOMPARE(label.replace(QChar(0xA0), u' '), shown);
        QCOMPARE(title, u"Документы"_qs);
    }

    // A box with a short text is still as wide as its title needs, so that the window manager shows
    // the title whole.
    void boxesAreAsWideAsTheirTitles_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("caption");
        QTest::addRow("export") << u"Export Complete"_qs << u"Export HotKeys"_qs;
        QTest::addRow("long caption") << u"Done."_qs << u"The Settings Could Not Be Restored Completely"_qs;
        QTest::addRow("text wider than its caption")
            << u"The program defaults are restored. Vexaro takes them at its next start."_qs << u"Vexaro"_qs;
    }
    void boxesAreAsWideAsTheirTitles() {
        QFETCH(QString, text);
        QFETCH(QString, caption);
        int width = 0, needed = 0;
        test::whenModal<QMessageBox>([&](QMessageBox* box) {
            width = box->width();
            needed = titleBarWidth(box->windowTitle(), box->font());
            box->button(QMessageBox::Ok)->click();
        });
        QtMessageBoxPresenter boxes;
        boxes.show(0, text.toStdString(), caption.toStdString(), mb::Ok);
        QVERIFY(needed > QFontMetrics(QFont()).horizontalAdvance(caption));
        QVERIFY2(width >= needed, qPrintable(u"%1 < %2"_qs.arg(width).arg(needed)));
    }
};

QTEST_MAIN(TestQtDialogs)
#include "tst_qt_dialogs.moc"
