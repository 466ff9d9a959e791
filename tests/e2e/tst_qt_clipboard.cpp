// The clipboard on a real X server: text set by the program reaches another program (xclip) as
// Unicode, and text another program owns comes back as Windows-1252. Without a GUI application there
// is no clipboard: nothing is set and nothing read (VX_WITHOUT_GUI, built as a second test).

#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include "platform/clipboard.h"
#include "tests/e2e/support/x_session.h"

using namespace vx;

class TestQtClipboard : public QObject {
    Q_OBJECT
    std::vector<std::unique_ptr<QProcess>> owners;

    // Runs xclip, serving our own selection from the event loop while it waits.
    QByteArray xclip(const QStringList& arguments, const QByteArray& input = {}) {
        auto process = std::make_unique<QProcess>();
        process->start(QStringLiteral("xclip"),
                       QStringList{QStringLiteral("-selection"), QStringLiteral("clipboard")} + arguments);
        if (!process->waitForStarted(5000))
            return "xclip did not start";
        process->write(input);
        process->closeWriteChannel();
        test::waitFor(
            [&] {
                QCoreApplication::processEvents();
                return process->state() == QProcess::NotRunning;
            },
            10000);
        const QByteArray out = process->readAllStandardOutput();
        owners.push_back(std::move(process));
        return out;
    }

private slots:
    void initTestCase() {
#ifndef VX_WITHOUT_GUI
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("xclip")).isEmpty(),
                 "xclip is missing: run scripts/install-deps");
#endif
    }

#ifdef VX_WITHOUT_GUI
    void withoutAGuiApplicationThereIsNoClipboard() {
        platform::clipboard().setText("caf\xe9");
        QCOMPARE(platform::clipboard().text(), std::string());
    }
#else
    void anotherProgramReadsWhatWeSet_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("unicode");
        QTest::addRow("accented letters") << QByteArray("Caf\xe9 cr\xe8me") << QStringLiteral("Café crème");
        QTest::addRow("euro sign and quotes")
            << QByteArray("\x80 5 \x93ok\x94") << QStringLiteral("€ 5 “ok”");
        QTest::addRow("tags stay text") << QByteArray("<ENTER>\r\nline") << QStringLiteral("<ENTER>\r\nline");
    }
    void anotherProgramReadsWhatWeSet() {
        QFETCH(QByteArray, text);
        QFETCH(QString, unicode);
        platform::clipboard().setText(text.toStdString());
        QCOMPARE(platform::clipboard().text(), text.toStdString());
        QCOMPARE(QString::fromUtf8(
                     xclip({QStringLiteral("-o"), QStringLiteral("-target"), QStringLiteral("UTF8_STRING")})),
                 unicode);
    }

    void weReadWhatAnotherProgramSet_data() {
        QTest::addColumn<QString>("unicode");
        QTest::addColumn<QByteArray>("text");
        QTest::addRow("accented letters") << QStringLiteral("naïve é") << QByteArray("na\xefve \xe9");
        QTest::addRow("no Windows-1252 byte") << QStringLiteral("Ω≠") << QByteArray("??");
    }
    void weReadWhatAnotherProgramSet() {
        QFETCH(QString, unicode);
        QFETCH(QByteArray, text);
        xclip({QStringLiteral("-i")}, unicode.toUtf8()); // xclip keeps serving from a child of its own
        QVERIFY(test::waitFor(
            [&] {
                QCoreApplication::processEvents();
                return platform::clipboard().text() == text.toStdString();
            },
            10000));
    }
#endif
};

int main(int argc, char** argv) {
    vx::test::XSession session(false);
    if (!session.ok()) {
        qCritical("%s", qPrintable(session.error()));
        return 1;
    }
#ifdef VX_WITHOUT_GUI
    QCoreApplication app(argc, argv);
#else
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
#endif
    TestQtClipboard test;
    return QTest::qExec(&test, argc, argv); // a serving xclip ends with the X server
}

#include "tst_qt_clipboard.moc"
