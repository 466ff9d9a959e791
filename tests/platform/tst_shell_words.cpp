// Parameters of a started program are split as a POSIX shell splits words, with nothing expanded.

#include "platform/shell_words.h"

#include <QTest>

using Words = std::optional<std::vector<std::string>>;
Q_DECLARE_METATYPE(Words)

class TestShellWords : public QObject {
    Q_OBJECT

private slots:
    void splits_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<Words>("words");
        using V = std::vector<std::string>;
        QTest::addRow("empty") << QByteArray("") << Words(V{});
        QTest::addRow("only blanks") << QByteArray(" \t\n ") << Words(V{});
        QTest::addRow("blanks of every kind separate")
            << QByteArray("\t a  b\nc ") << Words(V{"a", "b", "c"});
        QTest::addRow("single quotes keep blanks") << QByteArray("'a  b' c") << Words(V{"a  b", "c"});
        QTest::addRow("double quotes keep blanks") << QByteArray("\"a  b\"") << Words(V{"a  b"});
        QTest::addRow("backslash keeps a blank") << QByteArray("a\\ b") << Words(V{"a b"});
        QTest::addRow("quoted parts join one word")
            << QByteArray("pre\"mid dle\"'post'") << Words(V{"premid dlepost"});
        QTest::addRow("empty quotes are an empty word") << QByteArray("'' \"\" x") << Words(V{"", "", "x"});
        QTest::addRow("escapes inside double quotes")
            << QByteArray("\"say \\\"hi\\\" \\\\ \\$HOME\"") << Words(V{"say \"hi\" \\ $HOME"});
        QTest::addRow("other backslashes inside double quotes stay")
            << QByteArray("\"a\\b\\n\"") << Words(V{"a\\b\\n"});
        QTest::addRow("backslashes inside single quotes stay")
            << QByteArray("'a\\b\\'") << Words(V{"a\\b\\"});
        QTest::addRow("backslash outside quotes takes the next character")
            << QByteArray("C:\\dir\\file") << Words(V{"C:dirfile"});
        QTest::addRow("backslash newline joins") << QByteArray("ab\\\ncd") << Words(V{"abcd"});
        QTest::addRow("trailing backslash stands for itself") << QByteArray("end\\") << Words(V{"end\\"});
        QTest::addRow("nothing is expanded")
            << QByteArray("$(touch /tmp/x) `id` $HOME ~ *.txt a;b c|d &")
            << Words(V{"$(touch", "/tmp/x)", "`id`", "$HOME", "~", "*.txt", "a;b", "c|d", "&"});
        QTest::addRow("quoted substitution stays one literal word")
            << QByteArray("'$(touch /tmp/x)'") << Words(V{"$(touch /tmp/x)"});
        QTest::addRow("eight-bit bytes pass")
            << QByteArray("caf\xc3\xa9 \xe9t\xe9") << Words(V{"caf\xc3\xa9", "\xe9t\xe9"});
        QTest::addRow("unclosed single quote") << QByteArray("a 'b c") << Words();
        QTest::addRow("unclosed double quote") << QByteArray("a \"b c") << Words();
        QTest::addRow("escaped closing double quote leaves it open") << QByteArray("\"abc\\\"") << Words();
    }
    void splits() {
        QFETCH(QByteArray, text);
        QFETCH(Words, words);
        const Words got =
            vx::platform::splitShellWords(std::string_view(text.constData(), std::size_t(text.size())));
        QCOMPARE(got.has_value(), words.has_value());
        if (words)
            QCOMPARE(*got, *words);
    }
};

QTEST_GUILESS_MAIN(TestShellWords)
#include "tst_shell_words.moc"
