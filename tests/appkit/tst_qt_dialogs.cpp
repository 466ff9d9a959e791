// The file filters of the program's file dialogs as Qt's file dialog reads them, and what a message box
// copies.

#include "appkit/qt_dialogs.h"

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
};

QTEST_GUILESS_MAIN(TestQtDialogs)
#include "tst_qt_dialogs.moc"
