// The words a user reads are this desktop's, not those of the platform the program was first written
// for: no "Win+" key, no "Windows", no "MS Sans Serif" or "Wave File", in any form, help page, key name,
// menu or listing. Stored names (registry values, the settings file's keys, tags) are not read here:
// they stay as peers and older files know them. Words that name one thing are the same everywhere.

#include "editor/do_output.h"
#include "editor/hot_key_choice.h"
#include "editor/mod_hot_keys.h"
#include "shell/docked_views.h"
#include "shell/main_win.h"
#include "shell/tray_icon.h"
#include "store/hot_keys.h"
#include "store/macro_file.h"
#include "tests/editor/dialog_driver.h"
#include "tests/shell/main_window_session.h"

#include <QDirIterator>
#include <QFile>
#include <QItemSelectionModel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTreeView>
#include <QXmlStreamReader>

using namespace vx;

namespace {

const QString kSource = QStringLiteral(VX_SOURCE_DIR);

// A word of the other platform, and what the desktop says instead.
struct ForeignWord {
    const char* pattern;
    const char* desktopWord;
};
const ForeignWord kForeignWords[] = {
    {"\\bWin\\+", "Super+"},
    {"\\bWin Key\\b", "Super Key"},
    {"\\bWindows\\b(?!-1252)", "the desktop (Windows-1252, a character set, stays)"},
    {"\\bMS Sans Serif\\b", "the desktop's default sans-serif font"},
    {"\\b[Ww]ave [Ff]iles?\\b", "sound file"},
    {"\\bPrinter Setup\\b", "Page Setup"},
    {"\\bHigh Speed Timer\\b", "Time Delays to the Microsecond"},
    {"\\bInternet Explorer\\b", "the web browser"},
    {"\\.VX[M2]\\b", ".vxm, .vx2 (the desktop's file names are lower case)"},
};

// A text as the user reads it: without the marks of the accelerator keys ("P&rinter", "&&").
QString asRead(QString text) {
    static const QRegularExpression mark(QStringLiteral("&(?!&)"));
    return text.remove(mark).replace(u"&&"_qs, u"&"_qs);
}

// Every text a Qt Designer form shows: its strings, less those marked as no words (style sheets).
QStringList formTexts(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {u"(unreadable)"_qs};
    QStringList texts;
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"string" &&
            xml.attributes().value(QStringLiteral("notr")) != u"true")
            texts << xml.readElementText();
    }
    return texts;
}

// The words of a help page, its tags and entities left out.
QString pageWords(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return u"(unreadable)"_qs;
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    return QString::fromUtf8(file.readAll())
        .remove(tag)
        .replace(u"&lt;"_qs, u"<"_qs)
        .replace(u"&gt;"_qs, u">"_qs)
        .replace(u"&amp;"_qs, u"&"_qs);
}

QStringList filesUnder(const QStringList& folders, const QString& pattern) {
    QStringList files;
    for (const QString& folder : folders) {
        QDirIterator it(kSource + u'/' + folder, {pattern}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
    }
    files.sort();
    return files;
}

QStringList menuTexts(const QMenu& menu) {
    QStringList texts{menu.title()};
    for (const QAction* action : menu.actions()) {
        texts << action->text() << action->toolTip();
        if (action->menu())
            texts << menuTexts(*action->menu());
    }
    return texts;
}

MacroRecord macroOn(std::uint16_t code) {
    MacroRecord r{};
    r.Nickname = "n";
    r.HotKey = code;
    r.Scope = ScopeGlobal;
    r.Enabled = 1;
    r.setText("x");
    return r;
}

} // namespace

class TestDesktopWords : public test::MainWindowSession {
    Q_OBJECT

    // Opens the main window on a file of one macro, and the editor on it, so that its menus are there
    // too.
    void openWithEditor() {
        const QString path = temp->filePath(u"macros.vxm"_qs);
        QVERIFY(WriteNewMacroFile(path.toStdString(), std::vector<MacroRecord>{macroOn(565)}));
        config = ConfigRec{};
        config.CurrentFile = path.toStdString();
        config.AskFileAssociation = false;
        openWindow();
        auto* list = window->findChild<QTreeView*>(u"lvwHotKeys"_qs);
        QVERIFY(list && list->model()->rowCount() == 1);
        list->selectionModel()->select(list->model()->index(0, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
        action("MenuEnterKey")->trigger();
        QVERIFY(qobject_cast<TModHotKeys*>(window->views().current()));
    }

private slots:
    void init() { beginSession(); }
    void cleanup() { endSession(); }

    void noForeignWords_data() {
        QTest::addColumn<QStringList>("texts");
        for (const QString& form : filesUnder(
                 {u"appkit"_qs, u"editor"_qs, u"reporter"_qs, u"scheduler"_qs, u"shell"_qs, u"sidebar"_qs},
                 u"*.ui"_qs))
            QTest::addRow("%s", qPrintable(QDir(kSource).relativeFilePath(form))) << formTexts(form);
        for (const QString& page : filesUnder({u"data/help"_qs}, u"*.htm"_qs))
            QTest::addRow("%s", qPrintable(QDir(kSource).relativeFilePath(page)))
                << QStringList{pageWords(page)};

        QStringList keys, rows, warnings;
        // Every code as held by the desktop, so that each one's warning is read.
        HotKeySet everyKeyHeld;
        everyKeyHeld.set();
        for (std::uint16_t code = 0; code < kHotKeyCount; ++code) {
            keys << QString::fromLatin1(hotKeyName(code));
            rows << QString::fromStdString(keyListRowText(code, 2));
            if (const auto owner = reservedBy(code, everyKeyHeld))
                warnings << QString::fromStdString(reservedKeyQuestion(code, *owner, "\r\n"));
        }
        QTest::addRow("the key names") << keys;
        QTest::addRow("the picker's rows") << rows;
        QTest::addRow("the reserved keys' warnings") << warnings;

        std::vector<MacroRecord> everyKey;
        for (std::uint16_t code = 0; code < kHotKeyCount; ++code)
            everyKey.push_back(macroOn(code));
        QTest::addRow("the listing") << QString::fromStdString(macroListing(everyKey, {})).split(u"\r\n"_qs);
    }
    void noForeignWords() {
        QFETCH(QStringList, texts);
        QVERIFY(!texts.isEmpty());
        QStringList found;
        for (const QString& text : texts) {
            for (const ForeignWord& word : kForeignWords) {
                const QRegularExpressionMatch m =
                    QRegularExpression(QString::fromLatin1(word.pattern)).match(asRead(text));
                if (m.hasMatch())
                    found << u"\"%1\" in \"%2\": the desktop says %3"_qs.arg(
                        m.captured(), asRead(text).simplified().left(200),
                        QString::fromLatin1(word.desktopWord));
            }
        }
        QVERIFY2(found.isEmpty(), qPrintable(found.join(u'\n')));
    }

    // Every menu the program shows: the main window's with the editor's, and the tray icon's.
    void noForeignWordsInTheMenus() {
        openWithEditor();
        QStringList texts;
        for (const QMenu* menu : window->findChildren<QMenu*>())
            texts << menuTexts(*menu);
        texts << menuTexts(*window->tray().MyPopUp);
        QVERIFY(texts.contains(u"Printer &Font..."_qs)); // the walk reaches the File menu's entries
        QStringList found;
        for (const QString& text : texts)
            for (const ForeignWord& word : kForeignWords)
                if (asRead(text).contains(QRegularExpression(QString::fromLatin1(word.pattern))))
                    found << u"\"%1\": the desktop says %2"_qs.arg(asRead(text),
                                                                   QString::fromLatin1(word.desktopWord));
        QVERIFY2(found.isEmpty(), qPrintable(found.join(u'\n')));
    }

    // One thing, one name: the web menu of the menu bar and of the tray icon, and the note under a
    // window title box that says a part of the title will do.
    void oneThingOneName() {
        openWithEditor();
        const auto* web = window->findChild<QMenu*>(u"mnuWeb"_qs);
        QVERIFY(web);
        const QMenu* trayWeb = nullptr;
        for (const QAction* a : window->tray().MyPopUp->actions())
            if (a->menu() && a->menu()->objectName() == u"pmnuWeb"_qs)
                trayWeb = a->menu();
        QVERIFY(trayWeb);
        QCOMPARE(asRead(trayWeb->title()), asRead(web->title()));

        static const QRegularExpression partial(QStringLiteral("\\((\\w+) be partial title\\)"),
                                                QRegularExpression::CaseInsensitiveOption);
        QSet<QString> wordings;
        for (const QString& form : filesUnder({u"editor"_qs}, u"*.ui"_qs))
            for (const QString& text : formTexts(form))
                if (const QRegularExpressionMatch m = partial.match(text); m.hasMatch())
                    wordings << m.captured(0).toLower();
        QCOMPARE(wordings, QSet<QString>{u"(may be partial title)"_qs});

        // The editor's Choose Window opens a dialog of that name.
        auto* editor = qobject_cast<TModHotKeys*>(window->views().current());
        test::child<QRadioButton>(*editor, "SpecificWindow")->click();
        auto* choose = test::child<QPushButton>(*editor, "ChooseWindow");
        QVERIFY(choose->isEnabled());
        QString caption;
        test::whenModal([&caption](QDialog& dialog) {
            caption = dialog.windowTitle();
            dialog.reject();
        });
        choose->click();
        QCOMPARE(caption, asRead(choose->text()));
    }
};

QTEST_MAIN(TestDesktopWords)
#include "tst_desktop_words.moc"
