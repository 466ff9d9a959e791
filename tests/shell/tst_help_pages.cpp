// Every help topic the programs name has its page in data/help, with the place on it that a topic names,
// and every link between the pages leads to a page that exists. The topics are read from the sources:
// the literals handed to ShowHelpTopic, to a command dialog or its setHelpTopic, and the tables of
// topics.

#include "store/help_topic.h"
#include "store/hot_keys.h"
#include "store/macro_file_format.h"
#include "store/macro_record.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <cstring>

namespace {

const QString kSource = QStringLiteral(VX_SOURCE_DIR);
const QString kHelp = kSource + QStringLiteral("/data/help/");

QString readText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The source without its comments, string literals kept.
QString withoutComments(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'"' || text[i] == u'\'') {
            const QChar quote = text[i];
            out += text[i];
            for (++i; i < text.size() && text[i] != quote; ++i) {
                out += text[i];
                if (text[i] == u'\\' && i + 1 < text.size())
                    out += text[++i];
            }
            if (i < text.size())
                out += text[i];
        } else if (text.mid(i, 2) == u"//"_qs) {
            i = text.indexOf(u'\n', i);
            if (i < 0)
                break;
            out += u'\n';
        } else if (text.mid(i, 2) == u"/*"_qs) {
            i = text.indexOf(u"*/"_qs, i);
            if (i < 0)
                break;
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

// The text from an opening bracket at `open` to its partner.
QString balanced(const QString& text, qsizetype open) {
    const QChar opening = text[open];
    const QChar closing = opening == u'(' ? u')' : u'}';
    int depth = 0;
    for (qsizetype i = open; i < text.size(); ++i) {
        if (text[i] == opening)
            ++depth;
        else if (text[i] == closing && --depth == 0)
            return text.mid(open, i - open + 1);
    }
    return text.mid(open);
}

QStringList literals(const QString& text) {
    static const QRegularExpression literal(QStringLiteral("\"((?:[^\"\\\\]|\\\\.)*)\""));
    QStringList out;
    for (const QRegularExpressionMatch& m : literal.globalMatch(text))
        out << m.captured(1);
    return out;
}

// The page has the anchor (any page has the empty one).
bool hasPlace(const QString& page, const QString& place) {
    return place.isEmpty() || page.contains(u"name=\"%1\""_qs.arg(place)) ||
           page.contains(u"id=\"%1\""_qs.arg(place));
}

// Topic -> where it is named.
QMap<QString, QString> namedTopics() {
    static const QRegularExpression call(
        QStringLiteral("\\b(ShowHelpTopic|CommandDialog|setHelpTopic)\\s*\\("));
    static const QRegularExpression table(QStringLiteral("\\b\\w*Topics\\w*\\s*(\\[\\s*\\])?\\s*=\\s*\\{"));
    QMap<QString, QString> topics;
    for (const char* folder : {"store", "playback", "scheduler", "sidebar", "editor", "shell", "reporter"}) {
        QDirIterator it(kSource + u'/' + QLatin1String(folder),
                        {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString text = withoutComments(readText(path));
            const QString where = QDir(kSource).relativeFilePath(path);
            QStringList found;
            for (const QRegularExpressionMatch& m : call.globalMatch(text))
                found << literals(balanced(text, m.capturedEnd() - 1));
            for (const QRegularExpressionMatch& m : table.globalMatch(text))
                found << literals(balanced(text, m.capturedEnd() - 1));
            for (const QString& topic : found)
                if (!topic.isEmpty())
                    topics.insert(topic, where);
        }
    }
    return topics;
}

// The hot keys of the sample macro file a newcomer starts with.
QStringList sampleHotKeys() {
    QFile file(QStringLiteral(VX_SAMPLE));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    vx::MacroFileHeader header{};
    if (bytes.size() < static_cast<qsizetype>(sizeof header))
        return {};
    std::memcpy(&header, bytes.constData(), sizeof header);
    QStringList keys;
    for (std::uint32_t slot = 1; slot <= header.MacroCount; ++slot) {
        const std::uint64_t at = vx::recordOffset(header.CategoryCount, slot);
        vx::MacroRecord record{};
        if (at + sizeof record > static_cast<std::uint64_t>(bytes.size()))
            return {};
        std::memcpy(&record, bytes.constData() + at, sizeof record);
        keys << QString::fromLatin1(vx::hotKeyName(record.HotKey));
    }
    return keys;
}

} // namespace

class TestHelpPages : public QObject {
    Q_OBJECT

private slots:
    void everyNamedTopicHasItsPage() {
        const QMap<QString, QString> topics = namedTopics();
        // The reading of the sources finds the topics of every kind of naming.
        for (const char* known : {"tutorial_introduction", "add_hotkey", "symbols", "at_startup",
                                  "file_menu.htm#output_hotkey", "faultpost_Delays"})
            QVERIFY2(topics.contains(QLatin1String(known)), known);

        QStringList missing;
        for (auto it = topics.cbegin(); it != topics.cend(); ++it) {
            const QString path =
                QString::fromStdString(vx::helpTopicPath(kHelp.toStdString(), it.key().toStdString()));
            const QString file = path.section(u'#', 0, 0);
            const QString place = path.section(u'#', 1);
            const QString text = readText(file);
            if (text.isEmpty())
                missing << u"%1 (%2)"_qs.arg(it.key(), it.value());
            else if (!hasPlace(text, place))
                missing << u"%1 (%2): no place \"%3\""_qs.arg(it.key(), it.value(), place);
        }
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(u"\n"_qs)));
        QVERIFY(QFile::exists(kHelp + u"Contents.htm"_qs)); // the topic of no topic
    }

    // The tutorial's first macro goes on a hot key the sample file leaves free: on one of its keys the
    // new macro would only share the key with a sample macro.
    void theTutorialProposesAFreeKey() {
        const QStringList sample = sampleHotKeys();
        QVERIFY2(sample.size() >= 4, qPrintable(sample.join(u", "_qs)));
        static const QRegularExpression combination(
            QStringLiteral("\\b(?:(?:Ctrl|Alt|Shift|Super)\\+)+[A-Z0-9]\\w*"));
        QStringList proposed;
        for (const QRegularExpressionMatch& m :
             combination.globalMatch(readText(kHelp + u"tutorial_introduction.htm"_qs)))
            if (vx::hotKeyCodeOf(m.captured().toStdString()))
                proposed << m.captured();
        QVERIFY(!proposed.isEmpty());
        for (const QString& key : proposed)
            QVERIFY2(!sample.contains(key), qPrintable(key + u" is a key of the sample file"_qs));
    }

    // Faultpost's pages are a help of their own, with its About page as their contents: each is reached
    // from there, leads back, and none leads into Vexaro's pages, which faultpost's user has no use for.
    void faultpostsPagesAreLinkedAmongThemselves() {
        static const QRegularExpression link(QStringLiteral("href=\"([^\"#:]+)"));
        const QString contents = u"faultpost_About_Faultpost.htm"_qs;
        const QStringList pages = QDir(kHelp).entryList({u"faultpost_*.htm"_qs}, QDir::Files);
        QVERIFY(pages.size() >= 5 && pages.contains(contents));
        QStringList problems;
        QSet<QString> reached{contents};
        for (const QString& page : pages) {
            QSet<QString> targets;
            for (const QRegularExpressionMatch& m : link.globalMatch(readText(kHelp + page)))
                targets << m.captured(1);
            if (page == contents)
                reached.unite(targets);
            else if (!targets.contains(contents))
                problems << page + u": no way back to "_qs + contents;
            for (const QString& target : targets)
                if (!target.startsWith(u"faultpost_"_qs))
                    problems << page + u" leads out to "_qs + target;
        }
        for (const QString& page : pages)
            if (!reached.contains(page))
                problems << page + u" is not reached from "_qs + contents;
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
    }

    void linksBetweenPagesLeadSomewhere() {
        static const QRegularExpression link(QStringLiteral("href=\"([^\"#:]+)(#([^\"]*))?\""));
        QStringList broken;
        QDirIterator it(kHelp, {QStringLiteral("*.htm")}, QDir::Files);
        while (it.hasNext()) {
            const QString page = it.next();
            for (const QRegularExpressionMatch& m : link.globalMatch(readText(page))) {
                const QString target = QFileInfo(page).dir().filePath(m.captured(1));
                const QString place = m.captured(3);
                const QString text = readText(target);
                if (text.isEmpty() || !hasPlace(text, place))
                    broken << u"%1 -> %2"_qs.arg(QFileInfo(page).fileName(), m.captured(0));
            }
        }
        QVERIFY2(broken.isEmpty(), qPrintable(broken.join(u"\n"_qs)));
    }
};

QTEST_MAIN(TestHelpPages)
#include "tst_help_pages.moc"
