// The Yes/No box as a user meets it: the answer and the "Do not ask me this again" box come back to
// the caller, the notice form has one centred OK button, and a suppressed notice never shows.

#include "editor/yes_no_box.h"
#include "platform/win_types.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace vx;

namespace {

// Runs `act` on the box once it is shown modally.
void whenShown(std::function<void(TfrmYesNo&)> act) {
    // A zero-delay timer fires only once the modal box's own event loop is running, so `act` sees
    // the shown box; a failed QVERIFY returns only from this lambda.
    QTimer::singleShot(0, [act = std::move(act)] {
        auto* box = qobject_cast<TfrmYesNo*>(QApplication::activeModalWidget());
        QVERIFY(box);
        act(*box);
    });
}

QPushButton* button(TfrmYesNo& box, const char* name) {
    return box.findChild<QPushButton*>(QString::fromLatin1(name));
}

} // namespace

class TestYesNoBox : public QObject {
    Q_OBJECT

private slots:
    void answerAndCheckBoxComeBack_data() {
        QTest::addColumn<bool>("flagBefore");
        QTest::addColumn<bool>("clickCheckBox");
        QTest::addColumn<QString>("buttonName");
        QTest::addColumn<int>("result");
        QTest::addColumn<bool>("flagAfter");
        // The flag after is the flag before, toggled once if the check box is clicked, whichever
        // button answers.
        QTest::addRow("yes, ticked") << false << true << "btnYes" << IDYES << true;
        QTest::addRow("no, left clear") << false << false << "btnNo" << IDNO << false;
        QTest::addRow("starts ticked, unticked") << true << true << "btnYes" << IDYES << false;
        QTest::addRow("starts ticked, kept") << true << false << "btnNo" << IDNO << true;
    }
    void answerAndCheckBoxComeBack() {
        QFETCH(bool, flagBefore);
        QFETCH(bool, clickCheckBox);
        QFETCH(QString, buttonName);
        QFETCH(int, result);
        QFETCH(bool, flagAfter);
        bool flag = flagBefore;
        QString shownText;
        // Starts opposite to the expected value, so the comparison fails if the lambda never ran;
        // onTop starts false for the same reason.
        bool startedTicked = !flagBefore;
        bool onTop = false;
        whenShown([&](TfrmYesNo& box) {
            shownText = box.findChild<QLabel*>(QStringLiteral("lblMessage"))->text();
            auto* check = box.findChild<QCheckBox*>(QStringLiteral("cbxNoAsk"));
            // cbxNoAsk is expected to open ticked exactly when the caller's flag is already true.
            startedTicked = check->isChecked();
            // The box must stay on top and have no parent widget.
            onTop = box.windowFlags().testFlag(Qt::WindowStaysOnTopHint) && box.parentWidget() == nullptr;
            if (clickCheckBox)
                check->click();
            box.findChild<QPushButton*>(buttonName)->click();
        });
        QCOMPARE(AskYesNo("Save the macro?\r\nIt has changed.", "Vexaro", flag), result);
        QCOMPARE(flag, flagAfter);
        QCOMPARE(startedTicked, flagBefore);
        // The CRLF passed to AskYesNo is expected to reach the label as a single "\n".
        QCOMPARE(shownText, QStringLiteral("Save the macro?\nIt has changed."));
        QVERIFY(onTop);
    }

    void escapeAnswersNo() {
        bool flag = false;
        // Escape is expected to close the box and answer IDNO.
        whenShown([](TfrmYesNo& box) { QTest::keyClick(&box, Qt::Key_Escape); });
        QCOMPARE(AskYesNo("Go on?", "Question", flag), IDNO);
    }

    void okBoxHasOneCentredButton() {
        bool suppressed = false;
        bool noHidden = false;
        QString okText;
        // -1 and -2 differ, so the centring check fails if the lambda never ran.
        int okCentre = -1, boxCentre = -2;
        whenShown([&](TfrmYesNo& box) {
            // The notice form reuses btnYes as its OK button and hides btnNo.
            QPushButton* yes = button(box, "btnYes");
            noHidden = button(box, "btnNo")->isHidden();
            okText = yes->text();
            okCentre = yes->geometry().center().x();
            boxCentre = box.width() / 2;
            box.findChild<QCheckBox*>(QStringLiteral("cbxNoAsk"))->click();
            yes->click();
        });
        ShowOkBox("The macro ran.", "Vexaro", suppressed);
        QVERIFY(noHidden);
        QCOMPARE(okText, QStringLiteral("OK"));
        // The OK button may sit up to one pixel away from the box's centre, since width / 2 is
        // rounded down.
        QVERIFY(std::abs(okCentre - boxCentre) <= 1);
        QVERIFY(suppressed);
    }

    void suppressedOkBoxShowsNothing() {
        bool suppressed = true;
        bool shown = false;
        // Records whether any modal widget appears, and closes it if one does so the test cannot
        // hang.
        QTimer::singleShot(0, [&] {
            if (QApplication::activeModalWidget()) {
                shown = true;
                QApplication::activeModalWidget()->close();
            }
        });
        ShowOkBox("The macro ran.", "Vexaro", suppressed);
        // Lets the zero-delay timer run, because a suppressed ShowOkBox returns without starting
        // an event loop.
        QTest::qWait(10);
        QVERIFY(!shown);
        QVERIFY(suppressed);
    }

    void boxGrowsWithItsMessage() {
        const std::string longText(600, 'x');
        int shortHeight = 0, longHeight = 0, labelBottom = 0, frameBottom = 0, checkTop = 0;
        // The long message is two runs of 600 "x" joined by a space, 1201 characters in all,
        // against a six-character short one.
        for (const std::string& text : {std::string("Short."), longText + " " + longText}) {
            bool flag = false;
            whenShown([&](TfrmYesNo& box) {
                (text.size() < 10 ? shortHeight : longHeight) = box.height();
                const auto* frame = box.findChild<QWidget*>(QStringLiteral("pnlMessage"));
                // The label's geometry is taken relative to pnlMessage and offset by the frame's
                // y, so that all three values compare in the box's coordinates.
                labelBottom =
                    frame->y() + box.findChild<QWidget*>(QStringLiteral("lblMessage"))->geometry().bottom();
                frameBottom = frame->geometry().bottom();
                checkTop = box.findChild<QWidget*>(QStringLiteral("cbxNoAsk"))->y();
                button(box, "btnNo")->click();
            });
            AskYesNo(text, "Vexaro", flag);
            // For both messages, the label must fit inside its frame and the frame must end above
            // the check box.
            QVERIFY(labelBottom <= frameBottom);
            QVERIFY(frameBottom < checkTop);
        }
        QVERIFY(longHeight > shortHeight);
    }

    void heightsFollowTheUnit_data() {
        QTest::addColumn<int>("label");
        QTest::addColumn<int>("design");
        QTest::addColumn<int>("frame");
        QTest::addColumn<int>("form");
        // The rows fit frame = label + 8 × unit, where unit = design / 153; the form shrinks by
        // however much the frame falls short of its 93 × unit design height. For example, "one
        // line" gives 16 + 8 = 24 and 153 − (93 − 24) = 84, and "doubled" gives 16 + 16 = 32 and
        // 306 − (186 − 32) = 152.
        QTest::addRow("design size") << 85 << 153 << 93 << 153;
        QTest::addRow("one line") << 16 << 153 << 24 << 84;
        QTest::addRow("doubled") << 16 << 306 << 32 << 152;
    }
    void heightsFollowTheUnit() {
        QFETCH(int, label);
        QFETCH(int, design);
        const YesNoHeights h = yesNoHeights(label, design);
        QTEST(h.frame, "frame");
        QTEST(h.form, "form");
    }
};

QTEST_MAIN(TestYesNoBox)
#include "tst_yes_no_box.moc"
