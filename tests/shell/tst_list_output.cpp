// The main window's macro list printed (to PDF files, read back with pdftotext and pdfinfo) and written
// as a listing to a text file, in the list's order, on the simulated desktop with offscreen Qt.

#include "editor/do_output.h"
#include "editor/font_dialog.h"
#include "editor/print_dialog.h"
#include "platform/sim/sim_desktop.h"
#include "shell/list_output.h"
#include "shell/list_print.h"
#include "shell/main_win.h"
#include "store/hot_keys.h"
#include "store/macro_file.h"
#include "store/settings.h"
#include "tests/editor/dialog_driver.h"
#include "tests/shell/main_window_session.h"
#include "tests/support/files.h"
#include "tests/support/pdf_printer.h"

#include <QAction>
#include <QCheckBox>
#include <QFontDialog>
#include <QFontInfo>
#include <QLabel>
#include <QMenu>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>
#include <functional>

using namespace vx;
using namespace vx::test;

namespace {

MacroRecord macro(std::string_view nickname, std::string_view key, std::string_view text = {},
                  MacroScope scope = ScopeGlobal, std::string_view title = {}, bool topMost = false) {
    MacroRecord r{};
    r.Nickname = nickname;
    r.HotKey = key.empty() ? kTimedMacroCode : *hotKeyCodeOf(key);
    r.Scope = scope;
    r.WindowTitle = title;
    r.TopMostOnly = topMost ? 1 : 0;
    r.Enabled = 1;
    r.setText(text);
    return r;
}

// A timed macro that plays 15 minutes after every second hour.
MacroRecord hourly(std::string_view nickname) {
    MacroRecord r = macro(nickname, {}, "<ENTER>");
    r.ScheduleKind = 2;
    const std::int32_t minute = 15, hours = 2;
    std::memcpy(r.KindData.data(), &minute, 4);
    std::memcpy(r.KindData.data() + 4, &hours, 4);
    r.Indefinite = 1;
    return r;
}

QString run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(20000))
        return {};
    return QString::fromUtf8(process.readAllStandardOutput());
}

int pdfPages(const QString& pdf) {
    for (const QString& line : run(u"pdfinfo"_qs, {pdf}).split(u'\n'))
        if (line.startsWith(u"Pages:"_qs))
            return line.mid(6).trimmed().toInt();
    return -1;
}

// The text of each page, its lines trimmed of blanks and empty ones dropped. The font draws "fi" and
// the like as one ligature glyph, which the text reads back as one character: it is spelt out again.
std::vector<QStringList> pdfText(const QString& pdf) {
    std::vector<QStringList> pages;
    const QString text =
        run(u"pdftotext"_qs, {u"-layout"_qs, pdf, u"-"_qs}).normalized(QString::NormalizationForm_KC);
    for (const QString& page : text.split(u'\f')) {
        QStringList lines;
        for (const QString& line : page.split(u'\n'))
            if (!line.trimmed().isEmpty())
                lines << line.simplified();
        pages.push_back(lines);
    }
    if (!pages.empty() && pages.back().isEmpty())
        pages.pop_back(); // what follows the last form feed
    return pages;
}

// The font dialog answered with `answer` (nothing: cancelled); the request it got is kept.
class ScriptedFontDialog final : public FontDialogPresenter {
public:
    explicit ScriptedFontDialog(std::optional<QFont> answer) : m_answer(std::move(answer)) {
        installFontDialogPresenter(this);
    }
    ~ScriptedFontDialog() override { installFontDialogPresenter(nullptr); }
    std::optional<FontDialogRequest> asked;
    std::optional<QFont> choose(const FontDialogRequest& request, QWidget*) override {
        asked = request;
        return m_answer;
    }

private:
    std::optional<QFont> m_answer;
};

// The fonts a PDF file embeds, as pdffonts names them, without the subset prefix ("ABCDEF+").
QStringList pdfFonts(const QString& pdf) {
    QStringList fonts;
    const QStringList lines = run(u"pdffonts"_qs, {pdf}).split(u'\n', Qt::SkipEmptyParts);
    for (qsizetype i = 2; i < lines.size(); ++i) { // below the heading and its rule
        const QString name = lines[i].section(u' ', 0, 0);
        fonts << name.mid(name.indexOf(u'+') + 1);
    }
    return fonts;
}

} // namespace

class TestListOutput : public test::MainWindowSession {
    Q_OBJECT

    QString path(const char* name) { return temp->filePath(QString::fromLatin1(name)); }
    void start(const std::vector<MacroRecord>& records, std::uint16_t sortMethod = 1) {
        config = ConfigRec{};
        config.CurrentFile = path("macros.vxm").toStdString();
        config.ProgramHotKey = 0;
        config.AskFileAssociation = false;
        config.SortMethod = sortMethod;
        config.PrintListFont.Name = "DejaVu Sans";
        QVERIFY(WriteNewMacroFile(config.CurrentFile, records));
        openWindow();
    }
    // Three macros, listed by nickname: Beta, Gamma (timed), Zulu.
    void startWithThree() {
        start({macro("Zulu", "Ctrl+Alt+Shift+Z", "z", ScopeWindow, "Notepad", true),
               macro("Beta", "Ctrl+Alt+Shift+B", "b", ScopeWindow, "Terminal"), hourly("Gamma")},
              6);
    }

private slots:
    void init() { beginSession(); }
    void cleanup() { endSession(); }

    void rowTexts_data() {
        QTest::addColumn<int>("scope");
        QTest::addColumn<bool>("timed");
        QTest::addColumn<bool>("topMost");
        QTest::addColumn<QString>("hotKey");
        QTest::addColumn<QString>("window");
        QTest::addRow("global") << 1 << false << false << "Ctrl+Alt+Shift+S"
                                << "GLOBAL";
        QTest::addRow("window, if active") << 2 << false << false << "Ctrl+Alt+Shift+S"
                                           << "Notepad(If Active)";
        QTest::addRow("window, top most") << 2 << false << true << "Ctrl+Alt+Shift+S"
                                          << "Notepad(Top Most Only)";
        QTest::addRow("timed, global") << 1 << true << false << "Timed Macro"
                                       << "GLOBAL";
    }
    void rowTexts() {
        QFETCH(int, scope);
        QFETCH(bool, timed);
        QFETCH(bool, topMost);
        QFETCH(QString, hotKey);
        QFETCH(QString, window);
        const MacroRecord r =
            macro("Nick", timed ? "" : "Ctrl+Alt+Shift+S", {}, ScopeWindow, "Notepad", topMost);
        const ListPrintRow row = listPrintRow(r, static_cast<std::uint16_t>(scope));
        QCOMPARE(row.hotKey, hotKey);
        QCOMPARE(row.nickname, u"Nick"_qs);
        QCOMPARE(row.window, window);
    }

    void pagePlan_data() {
        QTest::addColumn<int>("rows");
        QTest::addColumn<QList<int>>("rowsPerPage");
        QTest::addColumn<int>("firstLineOfPageTwo");
        // top 10, lowest 50, lines of 10: the first page holds lines 2 to 5 (line 5 at 60 is below 50).
        QTest::addRow("empty list: the header's page") << 0 << QList<int>{0} << -1;
        QTest::addRow("one page") << 3 << QList<int>{3} << -1;
        QTest::addRow("the last row ends the page: no empty page follows") << 4 << QList<int>{4} << -1;
        QTest::addRow("later pages from line 0") << 11 << QList<int>{4, 6, 1} << 0;
    }
    void pagePlan() {
        QFETCH(int, rows);
        QFETCH(QList<int>, rowsPerPage);
        QFETCH(int, firstLineOfPageTwo);
        const auto pages = planListPages(rows, 10, 50, 10);
        QList<int> counts;
        for (const auto& page : pages)
            counts << static_cast<int>(page.size());
        QCOMPARE(counts, rowsPerPage);
        if (pages.size() > 1)
            QCOMPARE(pages[1].front().line, firstLineOfPageTwo);
        if (rows > 0)
            QCOMPARE(pages[0].front().line, 2);
    }

    void printsTheListedRowsInTheirOrderOncePerCopy() {
        startWithThree();
        const QString pdf = path("list.pdf");
        PdfPrinter printer(pdf, 3);
        action("MenuPrint")->trigger();
        QVERIFY(boxes->shown().empty());
        QCOMPARE(pdfPages(pdf), 3);
        const std::vector<QStringList> pages = pdfText(pdf);
        QCOMPARE(pages.size(), std::size_t(3));
        const QStringList expected{u"Macro File: "_qs + QString::fromStdString(config.CurrentFile),
                                   u"Ctrl+Alt+Shift+B Beta Terminal(If Active)"_qs,
                                   u"Timed Macro Gamma GLOBAL"_qs,
                                   u"Ctrl+Alt+Shift+Z Zulu Notepad(Top Most Only)"_qs};
        for (const QStringList& page : pages)
            QCOMPARE(page, expected);
        // The printer was told to make one copy of what it got: the three are in the file.
        QCOMPARE(window->output().printer().copyCount(), 1);
    }

    void longListsGoOnOnNewPagesWithoutTheHeader() {
        std::vector<MacroRecord> records;
        for (int i = 0; i < 120; ++i)
            records.push_back(macro(QStringLiteral("Macro %1").arg(i, 3, 10, QLatin1Char('0')).toStdString(),
                                    "Ctrl+Alt+Shift+M"));
        start(records);
        const QString pdf = path("long.pdf");
        PdfPrinter printer(pdf, 1);
        window->output().MenuPrintClick();
        const std::vector<QStringList> pages = pdfText(pdf);
        QVERIFY2(pages.size() >= 2, qPrintable(QString::number(pages.size())));
        QCOMPARE(pdfPages(pdf), static_cast<int>(pages.size()));
        QVERIFY(pages[0].front().startsWith(u"Macro File: "_qs));
        QStringList rows;
        for (const QStringList& page : pages) {
            QVERIFY(!page.isEmpty()); // no blank page
            for (const QString& line : page)
                if (!line.startsWith(u"Macro File: "_qs))
                    rows << line;
        }
        QCOMPARE(rows.size(), 120);
        QCOMPARE(rows.front(), u"Ctrl+Alt+Shift+M Macro 000 GLOBAL"_qs);
        QCOMPARE(rows.back(), u"Ctrl+Alt+Shift+M Macro 119 GLOBAL"_qs);
        QVERIFY(!pages[1].join(u'\n').contains(u"Macro File"_qs));
    }

    // File > Printer Font... starts from the stored font as it prints; the choice is stored without
    // underline and strike-out and prints the next list.
    void printerFontChangesTheFontOfThePrintedList() {
        startWithThree();
        const QList<QAction*> file = window->findChild<QMenu*>(u"MenuFile"_qs)->actions();
        const qsizetype setup = file.indexOf(action("PrinterSetup1"));
        QCOMPARE(file.value(setup + 1), action("MenuPrinterFont"));
        QCOMPARE(action("MenuPrinterFont")->text(), u"Printer &Font..."_qs);

        QFont chosen(u"DejaVu Serif"_qs, 14);
        chosen.setBold(true);
        chosen.setUnderline(true);
        chosen.setStrikeOut(true);
        ScriptedFontDialog dialog(chosen);
        action("MenuPrinterFont")->trigger();
        QVERIFY(dialog.asked);
        QCOMPARE(dialog.asked->initial.family(), u"DejaVu Sans"_qs);
        QVERIFY(dialog.asked->note.isEmpty()); // the stored font is installed
        ConfigRec stored;
        LoadSettings(stored);
        QCOMPARE(stored.PrintListFont.Name, std::string("DejaVu Serif"));
        QCOMPARE(stored.PrintListFont.Size, 14);
        QVERIFY(stored.PrintListFont.Bold && !stored.PrintListFont.Italic);
        QVERIFY(!stored.PrintListFont.Underline && !stored.PrintListFont.Strikeout);

        const QString pdf = path("serif.pdf");
        PdfPrinter printer(pdf, 1);
        action("MenuPrint")->trigger();
        QCOMPARE(pdfFonts(pdf), QStringList{u"DejaVuSerif-Bold"_qs});
    }

    // The desktop's font dialog opens on the stored font's own face, and OK without a change stores and
    // prints the same font: a family whose upright face is not called "Regular" or "Normal" (DejaVu's
    // "Book") stays upright.
    void printerFontRoundTrip_data() {
        QTest::addColumn<QString>("family");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<bool>("italic");
        QTest::addColumn<QString>("printed");
        QTest::addRow("sans, regular") << u"DejaVu Sans"_qs << false << false << u"DejaVuSans"_qs;
        QTest::addRow("sans, bold") << u"DejaVu Sans"_qs << true << false << u"DejaVuSans-Bold"_qs;
        QTest::addRow("sans, oblique") << u"DejaVu Sans"_qs << false << true << u"DejaVuSans-Oblique"_qs;
        QTest::addRow("serif, bold italic")
            << u"DejaVu Serif"_qs << true << true << u"DejaVuSerif-BoldItalic"_qs;
        QTest::addRow("mono, regular") << u"DejaVu Sans Mono"_qs << false << false << u"DejaVuSansMono"_qs;
    }
    void printerFontRoundTrip() {
        QFETCH(QString, family);
        QFETCH(bool, bold);
        QFETCH(bool, italic);
        QFETCH(QString, printed);
        startWithThree();
        config.PrintListFont.Name = family.toStdString();
        config.PrintListFont.Size = 11;
        config.PrintListFont.Bold = bold;
        config.PrintListFont.Italic = italic;
        const PrintFont before = config.PrintListFont;
        std::optional<QFont> opened;
        whenModal([&](QDialog& dialog) {
            if (auto* fonts = qobject_cast<QFontDialog*>(&dialog))
                opened = fonts->currentFont();
            dialog.accept();
        });
        action("MenuPrinterFont")->trigger();
        QVERIFY(opened);
        QCOMPARE(opened->family(), family);
        QCOMPARE(opened->italic(), italic);
        QCOMPARE(opened->weight() >= QFont::Bold, bold);
        ConfigRec stored;
        LoadSettings(stored);
        for (const PrintFont* font : {&config.PrintListFont, &stored.PrintListFont}) {
            QCOMPARE(font->Name, before.Name);
            QCOMPARE(font->Size, before.Size);
            QCOMPARE(font->Bold, before.Bold);
            QCOMPARE(font->Italic, before.Italic);
        }

        const QString pdf = path("round-trip.pdf");
        PdfPrinter printer(pdf, 1);
        action("MenuPrint")->trigger();
        QCOMPARE(pdfFonts(pdf), QStringList{printed});
    }

    // The default font (none stored, as at the first start, or the older platform's "MS Sans Serif") and
    // a stored font the desktop lacks print in the desktop's default sans-serif font of their size; the
    // dialog starts from that one, and says so only for a font the user chose. Cancel keeps it.
    void aMissingFontPrintsInTheDefaultSansFont_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("noted");
        QTest::addRow("the default") << QString() << false;
        QTest::addRow("the older platform's default") << u"MS Sans Serif"_qs << false;
        QTest::addRow("a font the desktop lacks") << u"Nonesuch Grotesk"_qs << true;
    }
    void aMissingFontPrintsInTheDefaultSansFont() {
        QFETCH(QString, stored);
        QFETCH(bool, noted);
        startWithThree();
        config.PrintListFont = PrintFont{};
        config.PrintListFont.Name = stored.toStdString();
        config.PrintListFont.Size = 12;
        const QString sans = QFontInfo(QFont(u"sans-serif"_qs)).family();
        QVERIFY(!sans.isEmpty());
        ScriptedFontDialog dialog(std::nullopt);
        action("MenuPrinterFont")->trigger();
        QVERIFY(dialog.asked);
        QCOMPARE(dialog.asked->initial.family(), sans);
        QCOMPARE(dialog.asked->initial.pointSize(), 12);
        QCOMPARE(dialog.asked->note, noted ? u"The font \"%1\" is not installed: the list prints in \"%2\" "
                                             u"until another font is chosen."_qs.arg(stored, sans)
                                           : QString());
        QCOMPARE(config.PrintListFont.Name, stored.toStdString());

        const QString pdf = path("sans.pdf");
        PdfPrinter printer(pdf, 1);
        action("MenuPrint")->trigger();
        QCOMPARE(pdfFonts(pdf), QStringList{QString(sans).remove(u' ')});
    }

    // Without a presenter the desktop's font dialog shows, titled, on the starting font, with the note
    // under the choice; Cancel chooses nothing.
    void theFontDialogShowsTheNote() {
        FontDialogRequest request;
        request.title = u"Printer Font"_qs;
        request.initial = QFont(u"DejaVu Serif"_qs, 12);
        request.note = u"The font \"Nonesuch Grotesk\" is not installed."_qs;
        whenModal([&](QDialog& dialog) {
            QCOMPARE(dialog.windowTitle(), request.title);
            auto* font = qobject_cast<QFontDialog*>(&dialog);
            QVERIFY(font);
            QCOMPARE(font->currentFont().family(), u"DejaVu Serif"_qs);
            auto* note = child<QLabel>(dialog, "lblFontNote");
            QCOMPARE(note->text(), request.note);
            QVERIFY(note->isVisible());
            dialog.reject();
        });
        QVERIFY(!ShowFontDialog(request, nullptr));
    }

    void anEmptyListPrintsTheHeaderOnly() {
        start({});
        const QString pdf = path("empty.pdf");
        PdfPrinter printer(pdf, 1);
        action("btnPrint")->trigger();
        const std::vector<QStringList> pages = pdfText(pdf);
        QCOMPARE(pages.size(), std::size_t(1));
        QCOMPARE(pages[0], QStringList{u"Macro File: "_qs + QString::fromStdString(config.CurrentFile)});
    }

    void aSecondPrintWhileOnePrintsIsRefused() {
        startWithThree();
        PdfPrinter printer(path("first.pdf"), 1);
        printer.during = [this] {
            window->output().MenuPrintClick();
        };
        action("MenuPrint")->trigger();
        QCOMPARE(boxes->shown().size(), std::size_t(1));
        QCOMPARE(boxes->shown()[0].text, std::string("Other print job currently in progress."));
        QCOMPARE(boxes->shown()[0].caption, std::string("Error"));
        QCOMPARE(pdfPages(path("first.pdf")), 1);
    }

    void aPrinterThatCannotPrintIsTold() {
        startWithThree();
        PdfPrinter printer({}, 1);
        printer.printerName = u"No Such Printer"_qs;
        action("MenuPrint")->trigger();
        QCOMPARE(boxes->shown().size(), std::size_t(1));
        QCOMPARE(boxes->shown()[0].caption, std::string("Error"));
        QCOMPARE(boxes->shown()[0].text,
                 std::string("Vexaro is unable to print at this time.  The following error was reported:\r\n"
                             "The print job could not be started.\r\nPlease make sure that the printer is "
                             "connected and ready to print."));
    }

    void listingBytes() {
        const std::vector<MacroRecord> macros{
            macro("Signature", "Ctrl+Alt+Shift+S", "Best regards,\r\nAnn"),
            macro("Prompt", "Ctrl+Alt+Shift+L", "ls -la<ENTER>", ScopeWindow, "Terminal", true),
            macro("Notes", "Ctrl+Alt+Shift+N", "x", ScopeWindow, "Notepad"), hourly("Break")};
        QCOMPARE(QByteArray::fromStdString(macroListing(macros, {})),
                 QByteArray("HotKey: Ctrl+Alt+Shift+S\r\n"
                            "Name: Signature\r\n"
                            "Window: GLOBAL\r\n"
                            "Text: Best regards,\r\nAnn\r\n"
                            "\r\n"
                            "HotKey: Ctrl+Alt+Shift+L\r\n"
                            "Name: Prompt\r\n"
                            "Window: Terminal, Top Most Only\r\n"
                            "Text: ls -la<ENTER>\r\n"
                            "\r\n"
                            "HotKey: Ctrl+Alt+Shift+N\r\n"
                            "Name: Notes\r\n"
                            "Window: Notepad, If Active\r\n"
                            "Text: x\r\n"
                            "\r\n"
                            "HotKey: Timed Macro\r\n"
                            "Name: Break\r\n"
                            "Window: GLOBAL\r\n"
                            "Schedule: Run 15 minutes after every 2 hour(s)\r\n"
                            "Text: <ENTER>\r\n"
                            "\r\n"));
        ListingFields onlySchedule{false, false, false, false, true};
        QCOMPARE(QByteArray::fromStdString(macroListing(macros, onlySchedule)),
                 QByteArray("\r\n\r\n\r\nSchedule: Run 15 minutes after every 2 hour(s)\r\n\r\n"));
    }

    // The listing is in the desktop's character set, UTF-8, whatever field a character stands in; the
    // record holds it in Windows-1252.
    void listingIsUtf8_data() {
        QTest::addColumn<QByteArray>("nickname");
        QTest::addColumn<QByteArray>("title");
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("expected");
        QTest::addRow("name") << QByteArray("Gr\xFC\xDF"
                                            "e")
                              << QByteArray() << QByteArray("x")
                              << QByteArray("Name: Gr\xC3\xBC\xC3\x9F"
                                            "e\r\n");
        QTest::addRow("window") << QByteArray("n") << QByteArray("Caf\xE9 \x96 na\xEFve") << QByteArray("x")
                                << QByteArray("Window: Caf\xC3\xA9 \xE2\x80\x93 na\xC3\xAF"
                                              "ve, If Active\r\n");
        QTest::addRow("text over two lines")
            << QByteArray("n") << QByteArray()
            << QByteArray("Zo\xEB, \x9C"
                          "uvre\r\n5 \x80")
            << QByteArray("Text: Zo\xC3\xAB, \xC5\x93uvre\r\n5 \xE2\x82\xAC\r\n");
    }
    void listingIsUtf8() {
        QFETCH(QByteArray, nickname);
        QFETCH(QByteArray, title);
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, expected);
        const std::vector<MacroRecord> macros{
            macro(nickname.toStdString(), "Ctrl+Alt+Shift+G", text.toStdString(),
                  title.isEmpty() ? ScopeGlobal : ScopeWindow, title.toStdString())};
        const QByteArray listing = QByteArray::fromStdString(macroListing(macros, {}));
        QVERIFY2(listing.contains(expected), listing.constData());
        QVERIFY(listing.isValidUtf8());
    }

    void listingDialogWritesTheRowsOfTheList() {
        startWithThree();
        const QString file = path("list.txt");
        dialogs->setNextFileName(file.toStdString());
        whenModal([this](QDialog& dialog) {
            QCOMPARE(dialog.windowTitle(), u"Output Macros To File"_qs);
            QVERIFY(OutputDialogOpen);
            for (const char* box : {"MacroKeys", "MacroName", "MacroWindow", "MacroText", "MacroSched"}) {
                QVERIFY(child<QCheckBox>(dialog, box)->isChecked());
                child<QCheckBox>(dialog, box)->setChecked(false);
            }
            child<QPushButton>(dialog, "OkButton")->setFocus(); // as a user's click on it leaves it
            child<QPushButton>(dialog, "OkButton")->click();
            QCOMPARE(boxes->shown().back().text,
                     std::string("Nothing has been checked for printing.  Please Correct."));
            QVERIFY(dialog.isVisible());
            // The dialog's own focus: the application's is nobody's until the window manager (on a busy
            // machine, later) has made the dialog the active window.
            QCOMPARE(dialog.focusWidget(), child<QCheckBox>(dialog, "MacroKeys"));
            child<QCheckBox>(dialog, "MacroName")->setChecked(true);
            child<QCheckBox>(dialog, "MacroWindow")->setChecked(true);
            child<QPushButton>(dialog, "OkButton")->click();
        });
        action("OutputHotKeyList1")->trigger();
        QVERIFY(!OutputDialogOpen);
        QCOMPARE(dialogs->shown().back().title, std::string("Write Hot Key Definitions to File"));
        QCOMPARE(dialogs->shown().back().filter, std::string("Text Files (*.txt)|*.txt|All Files (*.*)|*.*"));
        QCOMPARE(readWholeFile(file), QByteArray("Name: Beta\r\nWindow: Terminal, If Active\r\n\r\n"
                                                 "Name: Gamma\r\nWindow: GLOBAL\r\n\r\n"
                                                 "Name: Zulu\r\nWindow: Notepad, Top Most Only\r\n\r\n"));
        QCOMPARE(boxes->shown().size(), std::size_t(1));
    }

    void listingRefusalsAndFailures() {
        start({});
        action("OutputHotKeyList1")->trigger();
        QCOMPARE(boxes->shown().back().text,
                 std::string("No hotkeys have been added yet.  Please add one first."));
        window.reset();

        startWithThree();
        const std::string unwritable = path("no such folder/list.txt").toStdString();
        dialogs->setNextFileName(unwritable);
        whenModal([](QDialog& dialog) { child<QPushButton>(dialog, "OkButton")->click(); });
        action("OutputHotKeyList1")->trigger();
        QCOMPARE(boxes->shown().back().caption, std::string("Vexaro"));
        QCOMPARE(boxes->shown().back().flags, mb::Ok | mb::IconError);
        QVERIFY(QString::fromStdString(boxes->shown().back().text)
                    .startsWith(u"The following error occurred while saving the file, \""_qs +
                                QString::fromStdString(unwritable) + u"\":\r\n"_qs));

        // A cancelled save dialog writes nothing and closes the listing.
        dialogs->setNextCancel();
        whenModal([](QDialog& dialog) { child<QPushButton>(dialog, "OkButton")->click(); });
        action("OutputHotKeyList1")->trigger();
        QVERIFY(!OutputDialogOpen);
        QCOMPARE(QDir(temp->path()).entryList({u"*.txt"_qs}), QStringList());
    }
};

QTEST_MAIN(TestListOutput)
#include "tst_list_output.moc"
