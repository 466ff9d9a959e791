#include <QTest>
class TestVexaroCommands : public QObject {
    Q_OBJECT
};
QTEST_GUILESS_MAIN(TestVexaroCommands)
#include "tst_vexaro_commands.moc"
