// Help topics: which page a topic names, the box for a missing page, and the help window showing it.

#include "appkit/help_window.h"
#include "store/help_topic.h"
#include "tests/support/recording_help.h"
#include "tests/support/scripted_message_boxes.h"

#include <QTemporaryDir>
#include <QTest>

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
};

QTEST_MAIN(TestHelpTopics)
#include "tst_help_topics.moc"
