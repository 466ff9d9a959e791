// The About box filled from a version block, and the main window's entries that open it and the error
// reporter's information window.

#include "appkit/about_box.h"
#include "platform/sim/sim_desktop.h"
#include "shell/about_entries.h"
#include "tests/support/elf_fixture.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace vx;

namespace {

QString writeProgram(const QTemporaryDir& dir, const std::string& product, std::uint32_t flags,
                     std::uint16_t build = 210) {
    const QString path = dir.filePath(QString::fromStdString(product).left(20));
    const std::string fileVersion = "3.5.1." + std::to_string(build);
    const auto image =
        test::elfWithNotes(test::note(kVersionNoteOwner, kVersionNoteType,
                                      test::versionBlock(3, 5, 1, build, flags,
                                                         {{"FileVersion", fileVersion},
                                                          {"ProductName", product},
                                                          {"Comments", "Plays macros"},
                                                          {"LegalCopyright", "Copyright (C) Corvane"}})));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(reinterpret_cast<const char*>(image.data()), static_cast<qint64>(image.size()));
    return path;
}

QString text(const QWidget& box, const char* name) {
    return box.findChild<QLabel*>(QString::fromLatin1(name))->text();
}

} // namespace

class TestAboutBox : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

private slots:
    void showsTheVersionBlock() {
        TfrmAboutBox box(TVersionInfo(writeProgram(dir, "Vexaro", 8 | 32).toStdString()), nullptr);
        QVERIFY(!AboutBoxOpen);
        box.show();
        QVERIFY(AboutBoxOpen);
        QCOMPARE(box.windowTitle(), u"About Vexaro"_qs);
        QCOMPARE(text(box, "lblProductName"), u"Vexaro"_qs);
        QCOMPARE(text(box, "lblProductName2"), u"Vexaro"_qs);
        QCOMPARE(text(box, "lblProductComments"), u"Plays macros"_qs);
        QCOMPARE(text(box, "lblTradeMark"), u"TM"_qs);
        // The version in the numbers of the file version, not as a release letter ("3.5a").
        QCOMPARE(text(box, "lblVersion"), u"Version 3.5.1"_qs);
        QCOMPARE(text(box, "lblBldNum"), u"build 210"_qs);
        QCOMPARE(text(box, "lblCopyright"), u"Copyright (C) Corvane"_qs);
        QCOMPARE(text(box, "lblModuleAttributes"), u"[Private, Special version]"_qs);
        QCOMPARE(text(box, "lblTitleVersion"), QString());
        // A short name keeps the largest size.
        QCOMPARE(box.findChild<QLabel*>(u"lblProductName"_qs)->font().pointSize(), 35);
        box.btnOKClick();
        QVERIFY(!AboutBoxOpen);
    }

    // The box names the version once: two texts ("Version 3.5.1" and "3.5.1.0") read as two versions.
    // A build of 0 (a release) shows no "build 0" beside it.
    void showsOneVersion_data() {
        QTest::addColumn<int>("build");
        QTest::addColumn<QString>("buildText");
        QTest::addRow("a release") << 0 << QString();
        QTest::addRow("a build") << 210 << u"build 210"_qs;
    }
    void showsOneVersion() {
        QFETCH(int, build);
        QFETCH(QString, buildText);
        TfrmAboutBox box(
            TVersionInfo(writeProgram(dir, "Release", 0, static_cast<std::uint16_t>(build)).toStdString()),
            nullptr);
        box.show();
        QCOMPARE(text(box, "lblVersion"), u"Version 3.5.1"_qs);
        QCOMPARE(text(box, "lblBldNum"), buildText);
        static const QRegularExpression version(u"\\d+\\.\\d+\\.\\d+"_qs);
        QStringList versions;
        for (const QLabel* label : box.findChildren<QLabel*>())
            if (label->text().contains(version))
                versions << label->text();
        QCOMPARE(versions, QStringList{u"Version 3.5.1"_qs});
    }

    void withoutAVersionBlock() {
        TfrmAboutBox box(TVersionInfo(std::filesystem::path("/no/such/program")), nullptr);
        box.show();
        QCOMPARE(text(box, "lblVersion"), u"Version "_qs);
        QCOMPARE(text(box, "lblProductName") + text(box, "lblBldNum").mid(6) +
                     text(box, "lblModuleAttributes"),
                 QString());
        QCOMPARE(text(box, "lblBuildNum"), QString());
    }

    void aLongNameShrinksToThirteenPoints() {
        TfrmAboutBox box(TVersionInfo(writeProgram(dir, std::string(80, 'W'), 0).toStdString()), nullptr);
        box.show();
        QCOMPARE(box.findChild<QLabel*>(u"lblProductName"_qs)->font().pointSize(), 13);
    }

    void trademark_data() {
        QTest::addColumn<QString>("product");
        QTest::addColumn<QString>("sign");
        QTest::addRow("registered") << "Zentrik Editor" << QString(QChar(0xAE));
        QTest::addRow("none for Lumora") << "Lumora Guide"
                                         << "";
        QTest::addRow("none for Pavlet") << "Pavlet"
                                         << "";
        QTest::addRow("trademark") << "Vexaro"
                                   << "TM";
    }
    void trademark() {
        QFETCH(QString, product);
        QFETCH(QString, sign);
        QCOMPARE(trademarkSign(product), sign);
    }

    void mainWindowEntries() {
        sim::desktop().reset();
        qputenv("VEXARO_FAULTPOST", "/opt/corvane/faultpost");
        QMainWindow window;
        TAboutEntries entries(window);
        auto* reporter = window.findChild<QAction*>(u"mnuBugReporter"_qs);
        QVERIFY(reporter);
        QCOMPARE(reporter->text(), u"Configure &Bug Reporter..."_qs);
        QCOMPARE(window.menuBar()->findChild<QMenu*>(u"MenuOptions"_qs)->actions().contains(reporter), true);
        reporter->trigger();
        const auto& started = sim::desktop().startedPrograms();
        QCOMPARE(started.size(), std::size_t(1));
        QCOMPARE(started[0].target, std::string("/opt/corvane/faultpost"));
        QCOMPARE(started[0].arguments.size(), std::size_t(2));
        QCOMPARE(started[0].arguments.front(), std::string("Vexaro"));

        // The About entry opens one box; a second click while it is open opens none.
        auto* about = window.findChild<QAction*>(u"mnuAbout"_qs);
        QVERIFY(about);
        int boxes = 0;
        QTimer::singleShot(0, [&] {
            QTRY_VERIFY(QApplication::activeModalWidget() != nullptr);
            ++boxes;
            QVERIFY(AboutBoxOpen);
            about->trigger(); // returns at once
            const QWidgetList windows = QApplication::topLevelWidgets();
            QCOMPARE(std::count_if(windows.begin(), windows.end(),
                                   [](QWidget* w) { return qobject_cast<TfrmAboutBox*>(w) != nullptr; }),
                     1);
            QApplication::activeModalWidget()->close();
        });
        about->trigger();
        QCOMPARE(boxes, 1);
        QVERIFY(!AboutBoxOpen);
        qunsetenv("VEXARO_FAULTPOST");
    }
};

QTEST_MAIN(TestAboutBox)
#include "tst_about_box.moc"
