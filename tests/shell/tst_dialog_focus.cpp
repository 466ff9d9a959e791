// The keyboard after the program's dialogs, offscreen: a closed dialog gives it back to the window it came
// from, not to whichever window had it last (the help window); a box shown while a macro plays gives it
// to the macro's window. The window manager's side of it is shown end to end
// (tests/e2e/tst_vexaro_dialog_focus).

#include "editor/do_remark.h"
#include "platform/sim/sim_desktop.h"
#include "shell/dialog_focus.h"
#include "tests/editor/dialog_driver.h"

#include <QDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

using namespace vx;
using namespace vx::test;

class TestDialogFocus : public QObject {
    Q_OBJECT

private slots:
    // A closed dialog gives the keyboard back to its owner, not to whichever window had it last (the
    // help window its Help button opens).
    void theOwnerGetsTheKeyboardBack() {
        QWidget owner;
        DialogFocus focus(owner, [] { return WindowHandle{0}; });
        owner.show();
        QWidget help;
        help.show();
        help.activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), &help);
        whenModal([](QDialog& dialog) {
            QTRY_COMPARE(QApplication::activeWindow(), &dialog);
            child<QPushButton>(dialog, "btnCancel")->click();
        });
        TDoRemark d(&owner);
        d.exec();
        QTRY_COMPARE(QApplication::activeWindow(), &owner);
    }

    // A window of the program that is no dialog (the help window) gives the keyboard back too: to the
    // dialog it came from while that is open, else to the window that dialog came from.
    void theHelpWindowGivesItBack_data() {
        QTest::addColumn<bool>("dialogClosesFirst");
        QTest::addRow("to the dialog it came from") << false;
        QTest::addRow("the dialog closed first: to the dialog's owner") << true;
    }
    void theHelpWindowGivesItBack() {
        QFETCH(bool, dialogClosesFirst);
        QWidget owner;
        DialogFocus focus(owner, [] { return WindowHandle{0}; });
        owner.show();
        owner.activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), &owner);
        QDialog dialog(&owner);
        dialog.show();
        dialog.activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), &dialog);
        QWidget help; // a window of its own, as the help window is
        help.show();
        help.activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), &help);
        if (dialogClosesFirst) {
            dialog.activateWindow();
            QTRY_COMPARE(QApplication::activeWindow(), &dialog);
            dialog.hide();
            QTRY_COMPARE(QApplication::activeWindow(), &owner);
            help.activateWindow();
            QTRY_COMPARE(QApplication::activeWindow(), &help);
        }
        help.close();
        QTRY_COMPARE(QApplication::activeWindow(),
                     dialogClosesFirst ? &owner : static_cast<QWidget*>(&dialog));
    }

    // While a macro plays, a box gives the keyboard to the window the macro types into.
    void aBoxDuringPlaybackGivesItToTheMacrosWindow() {
        sim::Desktop& desk = sim::desktop();
        desk.reset();
        const WindowHandle pad = desk.createWindow("Notepad");
        QWidget owner;
        DialogFocus focus(owner, [pad] { return pad; });
        owner.show();
        owner.activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), &owner);
        whenModal([](QDialog& box) {
            QTRY_COMPARE(QApplication::activeWindow(), &box);
            box.reject();
        });
        QMessageBox box(QMessageBox::Information, u"Vexaro"_qs, u"The window did not appear."_qs, {}, &owner);
        box.exec();
        QTRY_COMPARE(desk.foregroundWindow(), pad);
    }
};

QTEST_MAIN(TestDialogFocus)
#include "tst_dialog_focus.moc"
