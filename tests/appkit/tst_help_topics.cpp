// Help topics: which page a topic names, the box for a missing page, and the help window showing it.

#include "appkit/help_window.h"
#include "store/help_topic.h"
#include "tests/support/recording_help.h"
#include "tests/support/scripted_message_boxes.h"

#include <QDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <fstream>

using namespace vx;

namespace {

using test::RecordingHelp;

} // namespace

class TestHelpTopics : public QObject {
    Q_OBJECT

private slots:
    void topicPath_data() {
        QTest::addColumn<QString>("topic");
        QTest::addColumn<QString>("path");
        QTest::addRow("contents") << ""
                                  << "/h/Contents.htm";
        QTest::addRow("plain topic") << "tutorial_introduction"
                                     << "/h/tutorial_introduction.htm";
        QTest::addRow("file name") << "delay.htm"
                                   << "/h/delay.htm";
        QTest::addRow(".htm inside") << "page.html#part"
                                     << "/h/page.html#part";
    }
    void topicPath() {
        QFETCH(QString, topic);
        QFETCH(QString, path);
        QCOMPARE(QString::fromStdString(helpTopicPath("/h/", topic.toStdString())), path);
    }

    void missingAndPresentPages() {
        QTemporaryDir dir;
        qputenv("VEXARO_HELP_DIR", dir.path().toUtf8());
        std::ofstream(dir.filePath(QStringLiteral("delay.htm")).toStdString()) << "<p>Delay</p>";
        test::ScriptedMessageBoxes boxes;
        RecordingHelp help;

        ShowHelpTopic("no_such_topic");
        QCOMPARE(boxes.shown().size(), std::size_t(1));
        QCOMPARE(boxes.shown()[0].caption, std::string("Help Error"));
        const std::string missing = dir.path().toStdString() + "/no_such_topic.htm";
        QCOMPARE(boxes.shown()[0].text,
                 "Could not locate the file, \"" + missing + ".\"\r\nHelp cannot be displayed.");
        QVERIFY(help.pages.empty());

        ShowHelpTopic("delay");
        QCOMPARE(boxes.shown().size(), std::size_t(1));
        QCOMPARE(help.pages, std::vector<std::string>{dir.path().toStdString() + "/delay.htm"});
        qunsetenv("VEXARO_HELP_DIR");
    }

    void windowShowsThePage() {
        QTemporaryDir dir;
        const QString page = dir.filePath(QStringLiteral("Contents.htm"));
        std::ofstream(page.toStdString()) << "<h1>Contents</h1><p>Hello help</p>";
        QtHelpPresenter presenter;
        presenter.showPage(page.toStdString());
        QVERIFY(presenter.window() != nullptr);
        QVERIFY(presenter.window()->isVisible());
        QCOMPARE(presenter.window()->currentPage(), page);
    }

    // Help from a dialog stands beside it: at its right or left where the whole window fits, else at the
    // screen's edge on the side with more room; its top at the dialog's top, within the screen.
    void besideTheOwner_data() {
        QTest::addColumn<QRect>("owner");
        QTest::addColumn<QSize>("window");
        QTest::addColumn<QPoint>("place");
        const QSize page(400, 300);
        QTest::addRow("room at the right") << QRect(100, 50, 300, 200) << page << QPoint(400, 50);
        QTest::addRow("room at the left only") << QRect(600, 50, 300, 200) << page << QPoint(200, 50);
        QTest::addRow("no room, more at the right") << QRect(200, 50, 500, 200) << page << QPoint(624, 50);
        QTest::addRow("no room, more at the left") << QRect(400, 50, 500, 200) << page << QPoint(0, 50);
        QTest::addRow("kept above the screen's foot")
            << QRect(100, 600, 300, 100) << page << QPoint(400, 468);
        QTest::addRow("taller than the screen")
            << QRect(100, 50, 300, 200) << QSize(400, 900) << QPoint(400, 0);
        QTest::addRow("wider than the screen")
            << QRect(100, 50, 300, 200) << QSize(1200, 300) << QPoint(0, 50);
    }
    void besideTheOwner() {
        QFETCH(QRect, owner);
        QFETCH(QSize, window);
        QFETCH(QPoint, place);
        QCOMPARE(besideOwner(owner, window, QRect(0, 0, 1024, 768)), place);
    }

    // Help asked for from a modal dialog stands on that dialog and takes clicks while it is open; once
    // the dialog has gone, it is a window of its own again.
    void helpFromAModalDialogIsUsable() {
        QTemporaryDir dir;
        const QString contents = dir.filePath(QStringLiteral("Contents.htm"));
        const QString delays = dir.filePath(QStringLiteral("Delays.htm"));
        std::ofstream(contents.toStdString()) << "<h1>Contents</h1>";
        std::ofstream(delays.toStdString()) << "<h1>Delays</h1>";
        QtHelpPresenter presenter;
        QDialog preferences;
        QString afterClick;
        QWindow* standsOn = nullptr;
        QTimer::singleShot(0, &preferences, [&] {
            presenter.showPage(delays.toStdString());
            THelpWindow* help = presenter.window();
            QVERIFY(QTest::qWaitForWindowExposed(help));
            standsOn = help->windowHandle()->transientParent();
            // A click as the window system delivers it: a window the dialog blocks would not get it.
            QTest::mouseClick(help->findChild<QPushButton*>(QStringLiteral("btnContents")), Qt::LeftButton);
            afterClick = help->currentPage();
            preferences.accept();
        });
        preferences.exec();
        QCOMPARE(standsOn, preferences.windowHandle());
        QCOMPARE(presenter.window()->windowType(), Qt::Dialog);
        QCOMPARE(afterClick, contents);

        presenter.showPage(delays.toStdString());
        QCOMPARE(presenter.window()->windowType(), Qt::Window);
        QCOMPARE(presenter.window()->windowHandle()->transientParent(), nullptr);
        QVERIFY(presenter.window()->isVisible());
    }

    // A program with pages of its own (faultpost) has a contents page of its own: the Contents button
    // and the page of no topic are that one, not Vexaro's.
    void aProgramsOwnContentsPage() {
        QTemporaryDir dir;
        const QString own = dir.filePath(QStringLiteral("faultpost_About_Faultpost.htm"));
        const QString delays = dir.filePath(QStringLiteral("faultpost_Delays.htm"));
        std::ofstream(dir.filePath(QStringLiteral("Contents.htm")).toStdString()) << "<h1>Vexaro</h1>";
        std::ofstream(own.toStdString()) << "<h1>Faultpost</h1>";
        std::ofstream(delays.toStdString()) << "<h1>Delays</h1>";
        setHelpContentsPage("faultpost_About_Faultpost.htm");
        const auto restore = qScopeGuard([] { setHelpContentsPage("Contents.htm"); });
        QCOMPARE(QString::fromStdString(helpTopicPath(dir.path().toStdString() + "/", {})), own);
        QtHelpPresenter presenter;
        presenter.showPage(delays.toStdString());
        presenter.window()->findChild<QPushButton*>(QStringLiteral("btnContents"))->click();
        QCOMPARE(presenter.window()->currentPage(), own);
    }
};

QTEST_MAIN(TestHelpTopics)
#include "tst_help_topics.moc"
