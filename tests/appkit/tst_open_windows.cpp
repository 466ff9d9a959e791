// Secondary windows are known while open, and the reload closes them.

#include "appkit/open_windows.h"

#include <QDialog>
#include <QTest>
#include <QTimer>

using namespace vx;

namespace {
bool gTestDialogOpen = false;

class FlaggedDialog : public QDialog {
public:
    OpenWindowFlag open{this, &gTestDialogOpen};
};
} // namespace

class TestOpenWindows : public QObject {
    Q_OBJECT

private slots:
    void flagFollowsTheWindow() {
        QVERIFY(!anySecondaryWindowOpen());
        {
            FlaggedDialog dialog;
            QVERIFY(gTestDialogOpen);
            QVERIFY(anySecondaryWindowOpen());
        }
        QVERIFY(!gTestDialogOpen);
        QVERIFY(!anySecondaryWindowOpen());
    }

    void closeEndsModalDialogs() {
        FlaggedDialog outer;
        int result = -1;
        QTimer::singleShot(0, &outer, [&] {
            FlaggedDialog inner;
            QTimer::singleShot(0, &inner, [] { closeSecondaryWindows(); });
            result = inner.exec();
        });
        QTimer::singleShot(50, &outer, [&] { QVERIFY(!outer.isVisible()); });
        const int outerResult = outer.exec();
        QCOMPARE(result, int(QDialog::Rejected));
        QCOMPARE(outerResult, int(QDialog::Rejected));
    }
};

QTEST_MAIN(TestOpenWindows)
#include "tst_open_windows.moc"
