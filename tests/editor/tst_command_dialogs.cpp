// The command dialogs driven through their controls: what OK writes, the refusals that keep a dialog
// open, bad input typed or pasted into the boxes, the Help topics, and the editor's dispatch by number.

#include "editor/command_dialogs.h"
#include "editor/date_or_time.h"
#include "editor/do_active.h"
#include "editor/do_delay.h"
#include "editor/do_key_up_down.h"
#include "editor/do_pause_pos.h"
#include "editor/do_remark.h"
#include "editor/do_repeat.h"
#include "editor/do_size_it.h"
#include "editor/do_sound.h"
#include "editor/do_spec_wind.h"
#include "editor/do_special.h"
#include "editor/do_speed.h"
#include "editor/do_swap.h"
#include "editor/do_text_insert.h"
#include "editor/frm_date_time.h"
#include "editor/frm_mac_run.h"
#include "editor/frm_wait.h"
#include "editor/frm_web_site.h"
#include "platform/sim/sim_desktop.h"
#include "store/config_rec.h"
#include "store/help_topic.h"
#include "store/hook_share.h"
#include "tests/editor/dialog_driver.h"
#include "tests/support/recording_help.h"
#include "tests/support/scripted_file_dialogs.h"
#include "tests/support/scripted_message_boxes.h"

#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>

#include <memory>

using namespace vx;
using namespace vx::test;

namespace {

using test::RecordingHelp;

void clickOK(QWidget& dialog) {
    child<QPushButton>(dialog, "btnOK")->click();
}

// One of each dialog, for tests that go over all of them.
std::unique_ptr<CommandDialog> makeDialog(const QString& name) {
    static ConfigRec config;
    static const auto share = std::make_unique<HookShare>();
    if (name == u"TDateOrTime")
        return std::make_unique<TDateOrTime>(TDateOrTime::DateMode, config);
    if (name == u"TDateOrTime time")
        return std::make_unique<TDateOrTime>(TDateOrTime::TimeMode, config);
    if (name == u"TfrmDateTime")
        return std::make_unique<TfrmDateTime>();
    if (name == u"TfrmWait")
        return std::make_unique<TfrmWait>();
    if (name == u"TfrmWebSite")
        return std::make_unique<TfrmWebSite>();
    if (name == u"TfrmMacRun")
        return std::make_unique<TfrmMacRun>(config, *share);
    if (name == u"TDoDelay")
        return std::make_unique<TDoDelay>(TDoDelay::DelayMode);
    if (name == u"TDoPausePos")
        return std::make_unique<TDoPausePos>();
    if (name == u"TDoRepeat")
        return std::make_unique<TDoRepeat>();
    if (name == u"TDoRemark")
        return std::make_unique<TDoRemark>();
    if (name == u"TDoSpeed")
        return std::make_unique<TDoSpeed>();
    if (name == u"TDoKeyUpDown")
        return std::make_unique<TDoKeyUpDown>();
    if (name == u"TDoSpecial")
        return std::make_unique<TDoSpecial>();
    if (name == u"TDoSpecWind")
        return std::make_unique<TDoSpecWind>(SpecificWindow{});
    if (name == u"TDoActive")
        return std::make_unique<TDoActive>();
    if (name == u"TDoSizeIt")
        return std::make_unique<TDoSizeIt>();
    if (name == u"TDoSwap")
        return std::make_unique<TDoSwap>();
    if (name == u"TDoTextInsert")
        return std::make_unique<TDoTextInsert>();
    if (name == u"TDoSound")
        return std::make_unique<TDoSound>();
    qFatal("unknown dialog");
}

} // namespace

class TestCommandDialogs : public QObject {
    Q_OBJECT

private slots:
    void init() { boxes = std::make_unique<ScriptedMessageBoxes>(); }
    void cleanup() { boxes.reset(); }

    // OK with good values closes the dialog with the tag; a refusal shows "Error", keeps the dialog
    // open with an empty result and puts the focus on the box concerned.
    void okWritesOrRefuses_data() {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        QTest::addRow("delay") << "TDoDelay"
                               << "edtValue"
                               << "5"
                               << "<DELAY:05.00>";
        QTest::addRow("delay 0") << "TDoDelay"
                                 << "edtValue"
                                 << "0"
                                 << "!Value must be greater than zero and no larger than 60.";
        QTest::addRow("pause top empty") << "TDoPausePos"
                                         << "edtTop"
                                         << ""
                                         << "!Invalid Top Window Coordinate entered.  Please correct.";
        QTest::addRow("pause") << "TDoPausePos"
                               << "edtMessage"
                               << "Check"
                               << "<PAUSE2:000,000Check\x02"
                                  "F\x01>";
        QTest::addRow("repeat") << "TDoRepeat"
                                << "edtValue"
                                << "3"
                                << "<REPEAT:0003>";
        QTest::addRow("repeat empty") << "TDoRepeat"
                                      << "edtValue"
                                      << ""
                                      << "!Value must be greater than zero.";
        QTest::addRow("remark") << "TDoRemark"
                                << "edtComment"
                                << " hi "
                                << "<REM:hi>";
        QTest::addRow("remark >") << "TDoRemark"
                                  << "edtComment"
                                  << "a>b"
                                  << "!The comment cannot hold the character \">\".  Please correct.";
        QTest::addRow("speed") << "TDoSpeed"
                               << "edtSpeed"
                               << "50"
                               << "<SPKEY:0050>";
        QTest::addRow("speed empty") << "TDoSpeed"
                                     << "edtSpeed"
                                     << ""
                                     << "!Value must be zero or greater.";
    }
    void okWritesOrRefuses() {
        QFETCH(QString, dialog);
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        auto d = makeDialog(dialog);
        d->show();
        auto* edit = child<QLineEdit>(*d, box.toLatin1().constData());
        edit->setText(typed);
        clickOK(*d);
        if (expected.startsWith(u'!')) {
            QCOMPARE(boxes->shown().size(), std::size_t(1));
            QCOMPARE(QString::fromStdString(boxes->shown()[0].text), expected.mid(1));
            QCOMPARE(boxes->shown()[0].caption, std::string("Error"));
            QVERIFY(d->isVisible());
            QVERIFY(d->Result().empty());
            QCOMPARE(QApplication::focusWidget() ? QApplication::focusWidget() : d->focusWidget(), edit);
        } else {
            QVERIFY(boxes->shown().empty());
            QVERIFY(!d->isVisible());
            QCOMPARE(d->result(), int(QDialog::Accepted));
            QCOMPARE(QString::fromLatin1(d->Result()), expected);
        }
    }

    void cancelLeavesNoResult() {
        TDoRemark d;
        d.show();
        child<QLineEdit>(d, "edtComment")->setText(QStringLiteral("kept out"));
        child<QPushButton>(d, "btnCancel")->click();
        QVERIFY(!d.isVisible());
        QVERIFY(d.Result().empty());
    }

    // Letters typed or pasted into a number box never reach it; a paste that holds a letter is refused
    // whole, so no half number is left behind.
    void numberBoxesTakeOnlyNumbers_data() {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::addRow("delay") << "TDoDelay"
                               << "edtValue"
                               << "1a.5b"
                               << "1.5";
        QTest::addRow("pause top") << "TDoPausePos"
                                   << "edtTop"
                                   << "-1x2"
                                   << "12";
        QTest::addRow("pause left, 3 digits") << "TDoPausePos"
                                              << "edtLeft"
                                              << "12345"
                                              << "123";
        QTest::addRow("repeat") << "TDoRepeat"
                                << "edtValue"
                                << "a9z"
                                << "9";
        QTest::addRow("speed") << "TDoSpeed"
                               << "edtSpeed"
                               << "5 0"
                               << "50";
    }
    void numberBoxesTakeOnlyNumbers() {
        QFETCH(QString, dialog);
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        auto d = makeDialog(dialog);
        d->show();
        auto* edit = child<QLineEdit>(*d, box.toLatin1().constData());
        edit->clear();
        QTest::keyClicks(edit, typed);
        QCOMPARE(edit->text(), kept);

        edit->clear();
        QGuiApplication::clipboard()->setText(QStringLiteral("12ab"));
        edit->paste();
        QCOMPARE(edit->text(), QString());
        QGuiApplication::clipboard()->setText(QStringLiteral("7"));
        edit->paste();
        QCOMPARE(edit->text(), QStringLiteral("7"));
    }

    // A text box refuses characters that have no Windows-1252 byte, typed or pasted; the euro sign has
    // one and stays.
    void textBoxesRefuseCharactersWithoutAByte() {
        TDoRemark d;
        d.show();
        auto* edit = child<QLineEdit>(d, "edtComment");
        typeText(edit, QStringLiteral("a\u4e2db\u20ac"));
        QCOMPARE(edit->text(), QStringLiteral("ab\u20ac"));
        QGuiApplication::clipboard()->setText(QStringLiteral("x\U0001F600y"));
        edit->paste();
        QCOMPARE(edit->text(), QStringLiteral("ab\u20ac"));
        clickOK(d);
        QCOMPARE(d.Result(), std::string("<REM:ab\x80>"));
    }

    void repeatChoiceShapesTheForm() {
        TDoRepeat d;
        d.show();
        auto* label = child<QLabel>(d, "lblValue");
        auto* box = child<QLineEdit>(d, "edtValue");
        auto* explain = child<QLabel>(d, "lblExplain");
        QCOMPARE(label->text(), QStringLiteral("Repeat Count"));
        QVERIFY(!explain->isVisible());
        const int shortHeight = d.height();

        child<QRadioButton>(d, "rbtnCounter")->click();
        QCOMPARE(label->text(), QStringLiteral("Counter Width"));
        QVERIFY(explain->isVisible());
        QApplication::processEvents();
        QVERIFY(d.height() > shortHeight);

        child<QRadioButton>(d, "rbtnEnd")->click();
        QVERIFY(!box->isVisible() && !box->isEnabled() && !label->isVisible());
        box->setText(QStringLiteral("junk"));
        clickOK(d);
        QCOMPARE(d.Result(), std::string("<ENDREP>"));
    }

    void keyUpDown() {
        TDoKeyUpDown none;
        none.show();
        clickOK(none);
        QVERIFY(!none.isVisible());
        QVERIFY(none.Result().empty());

        TDoKeyUpDown d;
        d.show();
        child<QRadioButton>(d, "rbtnAltUp")->click();
        clickOK(d);
        QCOMPARE(d.Result(), std::string("<ALTU>"));
    }

    // The key-down buttons stand in one column and the key-up buttons in another beside it, each
    // whole.
    void keyUpDownButtonsLineUp() {
        TDoKeyUpDown d;
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QSet<int> downs, ups;
        int downsEnd = 0, upsStart = d.width();
        for (const char* key : {"Ctrl", "Alt", "Shift", "Win"}) {
            const auto* down = child<QRadioButton>(d, ("rbtn" + std::string(key) + "Down").c_str());
            const auto* up = child<QRadioButton>(d, ("rbtn" + std::string(key) + "Up").c_str());
            QCOMPARE(down->y(), up->y());
            for (const QRadioButton* button : {down, up})
                QVERIFY2(button->width() >= button->sizeHint().width(), qPrintable(button->text()));
            downs << down->x();
            ups << up->x();
            downsEnd = std::max(downsEnd, down->x() + down->width());
            upsStart = std::min(upsStart, up->x());
        }
        QCOMPARE(downs.size(), 1);
        QCOMPARE(ups.size(), 1);
        QVERIFY(downsEnd <= upsStart);
    }

    void symbolGrid() {
        TDoSpecial d;
        d.show();
        auto* grid = child<QTableWidget>(d, "grdSymbols");
        QCOMPARE(grid->item(0, 1)->text(), QStringLiteral("\u02c6")); // 136 in Windows-1252
        grid->setCurrentCell(7, 15);
        clickOK(d);
        QCOMPARE(d.Result(), std::string("\xff"));
    }

    // The Alt keypad dialog opened from the symbol grid: its tag becomes the symbol dialog's result,
    // and the symbol dialog closes with it.
    void altKeypadFromSymbols() {
        TDoSpecial d;
        d.show();
        whenModal([](QDialog& keypad) {
            QCOMPARE(keypad.windowTitle(), QStringLiteral("Alt Keypad Sequence"));
            child<QLineEdit>(keypad, "edtValue")->setText(QStringLiteral("65"));
            clickOK(keypad);
        });
        child<QPushButton>(d, "btnAltKeypad")->click();
        QVERIFY(!d.isVisible());
        QCOMPARE(d.Result(), std::string("<ALT:065>"));
    }

    void specificWindow() {
        TDoSpecWind d(SpecificWindow{"Notepad", true, true});
        d.show();
        QVERIFY(child<QRadioButton>(d, "rbtnTopMost")->isChecked());
        QCOMPARE(child<QLineEdit>(d, "edtTitle")->text(), QStringLiteral("Notepad"));
        child<QRadioButton>(d, "rbtnActive")->click();
        child<QLineEdit>(d, "edtTitle")->setText(QStringLiteral("  Mail  "));
        clickOK(d);
        QCOMPARE(d.Result(), std::string("Mail"));
        QVERIFY(!d.TopMost());
        QVERIFY(d.pauseOnFocusChange());

        // An empty title changes nothing for the editor.
        whenModal([](QDialog& dialog) {
            child<QLineEdit>(dialog, "edtTitle")->setText(QStringLiteral("   "));
            clickOK(dialog);
        });
        QVERIFY(!chooseSpecificWindow(nullptr, SpecificWindow{"Old", false, false}));
    }

    // The choice decides which boxes take input; OK writes from the enabled ones.
    void activateChoices() {
        QTemporaryDir dir;
        QDir(dir.path()).mkpath(QStringLiteral("bin"));
        QFile program(dir.path() + QStringLiteral("/bin/editor"));
        QVERIFY(program.open(QIODevice::WriteOnly));
        TDoActive d;
        d.Search = {dir.path().toStdString() + "/bin", "/"};
        d.show();
        auto* title = child<QLineEdit>(d, "edtTitle");
        const QList<QWidget*> launchBoxes{child<QWidget>(d, "edtProgram"), child<QWidget>(d, "edtParameters"),
                                          child<QWidget>(d, "edtFolder"), child<QWidget>(d, "edtDelay"),
                                          child<QWidget>(d, "btnBrowse")};
        const auto launchEnabled = [&](bool enabled) {
            for (QWidget* w : launchBoxes)
                if (w->isEnabled() != enabled)
                    return false;
            return true;
        };
        QVERIFY(child<QRadioButton>(d, "rbtnActivateOrLaunch")->isChecked());
        QVERIFY(title->isEnabled() && launchEnabled(true));
        child<QRadioButton>(d, "rbtnActivateOnly")->click();
        QVERIFY(title->isEnabled() && launchEnabled(false));
        child<QRadioButton>(d, "rbtnLaunchOnly")->click();
        QVERIFY(!title->isEnabled() && launchEnabled(true));
        child<QRadioButton>(d, "rbtnLaunchAndActivate")->click();
        QVERIFY(title->isEnabled() && launchEnabled(true));

        title->setText(QStringLiteral("Editor"));
        child<QLineEdit>(d, "edtProgram")->setText(QStringLiteral("editor"));
        QTest::keyClicks(child<QLineEdit>(d, "edtDelay"), QStringLiteral("x3"));
        clickOK(d);
        QVERIFY(boxes->shown().empty());
        QCOMPARE(QString::fromStdString(d.Result()), QStringLiteral("<LAUNCHNO3:0:0300Editor<LAUNCH:") +
                                                         dir.path() + QStringLiteral("/bin/editor>"));
    }

    void activateBrowse() {
        ScriptedFileDialogs files;
        files.setNextFileName("/usr/bin/env");
        TDoActive d;
        d.show();
        child<QPushButton>(d, "btnBrowse")->click();
        QCOMPARE(child<QLineEdit>(d, "edtProgram")->text(), QStringLiteral("/usr/bin/env"));
        QCOMPARE(files.shown().size(), std::size_t(1));
        QCOMPARE(files.shown()[0].defaultExtension, std::string("EXE"));
        QVERIFY(files.shown()[0].mustExist);
        QVERIFY(files.shown()[0].filter.starts_with("Executable (*.exe, *.com, *.bat, *.lnk, *.pif)|"));
    }

    void sizeChecksEnableTheirBoxes() {
        TDoSizeIt d;
        d.show();
        auto* width = child<QLineEdit>(d, "edtWidth");
        auto* left = child<QLineEdit>(d, "edtLeft");
        QVERIFY(!width->isEnabled() && !left->isEnabled());
        clickOK(d);
        QCOMPARE(boxes->shown().at(0).text,
                 std::string("You must select either \"Resize\", \"Position\" or both."));
        child<QCheckBox>(d, "cbxPosition")->click();
        QVERIFY(!width->isEnabled() && left->isEnabled() && child<QLineEdit>(d, "edtTop")->isEnabled());
        child<QLineEdit>(d, "edtTitle")->setText(QStringLiteral("Untitled"));
        left->setText(QStringLiteral("0"));
        child<QLineEdit>(d, "edtTop")->setText(QStringLiteral("5"));
        clickOK(d);
        QCOMPARE(d.Result(), std::string("<WPOS:0000,0005Untitled>"));
    }

    // A text file that does not exist: Yes (correct it) keeps the dialog open on the path; No takes
    // the path as it is.
    void missingTextFileQuestion() {
        TDoTextInsert d;
        d.show();
        auto* file = child<QLineEdit>(d, "edtFile");
        file->setText(QStringLiteral("/no/such/file.txt"));
        boxes->setNextAnswer(IDYES);
        clickOK(d);
        QCOMPARE(boxes->shown().size(), std::size_t(1));
        QCOMPARE(boxes->shown()[0].text,
                 std::string("Specified Path and Program does not exist.  Do you wish to correct?"));
        QCOMPARE(boxes->shown()[0].caption, std::string("Warning"));
        QCOMPARE(boxes->shown()[0].flags & mb::ButtonMask, mb::YesNo);
        QVERIFY(d.isVisible());
        QVERIFY(d.Result().empty());
        boxes->setNextAnswer(IDNO);
        clickOK(d);
        QVERIFY(!d.isVisible());
        QCOMPARE(d.Result(), std::string("<TFILE:/no/such/file.txt>"));
    }

    void soundChoicesAndTest() {
        QTemporaryDir dir;
        const QString wave = dir.path() + QStringLiteral("/ding.wav");
        QFile f(wave);
        QVERIFY(f.open(QIODevice::WriteOnly));
        ScriptedFileDialogs files;
        sim::desktop().reset();
        TDoSound d;
        d.show();
        auto* file = child<QLineEdit>(d, "edtFile");
        QVERIFY(!file->isEnabled() && !child<QWidget>(d, "btnTest")->isEnabled());

        // Choosing a file picks the wave choice.
        child<QRadioButton>(d, "rbtnWave")->click();
        files.setNextFileName(wave.toStdString());
        child<QPushButton>(d, "btnBrowse")->click();
        QCOMPARE(files.shown().at(0).title, std::string("Select Sound File"));
        child<QRadioButton>(d, "rbtnBeep")->click();
        files.setNextFileName(wave.toStdString());
        child<QPushButton>(d, "btnBrowse")->setEnabled(true);
        child<QPushButton>(d, "btnBrowse")->click();
        QVERIFY(child<QRadioButton>(d, "rbtnWave")->isChecked());
        QCOMPARE(file->text(), wave);

        child<QPushButton>(d, "btnTest")->click();
        QCOMPARE(sim::desktop().playedSounds().size(), std::size_t(1));
        QCOMPARE(QString::fromStdString(sim::desktop().playedSounds()[0].path), wave);
        QVERIFY(!sim::desktop().playedSounds()[0].wait);
        file->setText(QStringLiteral("/no/such.wav"));
        child<QPushButton>(d, "btnTest")->click();
        QCOMPARE(boxes->shown().at(0).text,
                 std::string("Specified WAV File does not exist.  Please correct."));
        QCOMPARE(sim::desktop().playedSounds().size(), std::size_t(1));

        file->setText(wave);
        child<QCheckBox>(d, "cbxWait")->setChecked(true);
        clickOK(d);
        QCOMPARE(QString::fromStdString(d.Result()), QStringLiteral("<WAV1:") + wave + QStringLiteral(">"));
    }

    void swapBrowse() {
        ScriptedFileDialogs files;
        files.setNextCancel();
        TDoSwap d;
        d.show();
        child<QLineEdit>(d, "edtFile")->setText(QStringLiteral("kept"));
        child<QPushButton>(d, "btnBrowse")->click();
        QCOMPARE(child<QLineEdit>(d, "edtFile")->text(), QStringLiteral("kept"));
        QCOMPARE(files.shown().at(0).title, std::string("Vexaro Macro Files"));
        QCOMPARE(
            files.shown().at(0).filter,
            std::string("Vexaro Files (*.vxm)|*.vxm|Vexaro 2.x Files (*.vx2)|*.vx2|All Files (*.*)|*.*"));
        clickOK(d);
        QCOMPARE(boxes->shown().at(0).text,
                 std::string("Specified Macro File does not exist.  Please correct."));
    }

    // Each dialog's Help opens its own topic, and the page of every topic ships with the program.
    void helpTopics_data() {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("topic");
        QTest::addRow("delay") << "TDoDelay"
                               << "delay";
        QTest::addRow("pause") << "TDoPausePos"
                               << "pause";
        QTest::addRow("repeat") << "TDoRepeat"
                                << "repeat";
        QTest::addRow("remark") << "TDoRemark"
                                << "remarks";
        QTest::addRow("speed") << "TDoSpeed"
                               << "speed";
        QTest::addRow("keys") << "TDoKeyUpDown"
                              << "keys_up_or_down";
        QTest::addRow("symbols") << "TDoSpecial"
                                 << "symbols";
        QTest::addRow("window") << "TDoSpecWind"
                                << "VexaroGlobal_versus_Specific";
        QTest::addRow("activate") << "TDoActive"
                                  << "activate_launch_program";
        QTest::addRow("size") << "TDoSizeIt"
                              << "sizeposition";
        QTest::addRow("swap") << "TDoSwap"
                              << "swap_file";
        QTest::addRow("text file") << "TDoTextInsert"
                                   << "load_text";
        QTest::addRow("sound") << "TDoSound"
                               << "sound";
        QTest::addRow("date") << "TDateOrTime"
                              << "date";
        QTest::addRow("time") << "TDateOrTime time"
                              << "time";
        QTest::addRow("date/time") << "TfrmDateTime"
                                   << "date_time";
        QTest::addRow("wait") << "TfrmWait"
                              << "wait";
        QTest::addRow("web site") << "TfrmWebSite"
                                  << "web_site";
        QTest::addRow("macro run") << "TfrmMacRun"
                                   << "macro_run";
    }
    void helpTopics() {
        QFETCH(QString, dialog);
        QFETCH(QString, topic);
        const QString page = QStringLiteral(VX_HELP_SOURCE_DIR "/") + topic + QStringLiteral(".htm");
        QVERIFY2(QFileInfo::exists(page), qPrintable(page));
        qputenv("VEXARO_HELP_DIR", VX_HELP_SOURCE_DIR);
        RecordingHelp help;
        auto d = makeDialog(dialog);
        d->show();
        child<QPushButton>(*d, "btnHelp")->click();
        qunsetenv("VEXARO_HELP_DIR");
        QCOMPARE(help.pages.size(), std::size_t(1));
        QCOMPARE(QFileInfo(QString::fromStdString(help.pages[0])).fileName(), QFileInfo(page).fileName());
    }

    // While a dialog runs, its owner takes no input, but a window beside it (the help window) does.
    void dialogBlocksOnlyItsOwner() {
        QWidget owner;
        owner.show();
        QPushButton beside(QStringLiteral("Contents"));
        beside.show();
        int clicks = 0;
        connect(&beside, &QPushButton::clicked, this, [&] { ++clicks; });
        QPushButton ownersButton(QStringLiteral("List"), &owner);
        ownersButton.show();
        int ownerClicks = 0;
        connect(&ownersButton, &QPushButton::clicked, this, [&] { ++ownerClicks; });
        // Clicks go through the windows, as a user's do, so a blocked window drops them.
        const auto clickThroughWindow = [](QWidget& button) {
            QTest::mouseClick(button.window()->windowHandle(), Qt::LeftButton, {},
                              button.mapTo(button.window(), button.rect().center()));
        };
        whenModal([&](QDialog& dialog) {
            clickThroughWindow(beside);
            clickThroughWindow(ownersButton);
            child<QPushButton>(dialog, "btnCancel")->click();
        });
        TDoRemark d(&owner);
        d.exec();
        QCOMPARE(clicks, 1);
        QCOMPARE(ownerClicks, 0);
    }

    void altKeypadModeHasNoHelp() {
        RecordingHelp help;
        TDoDelay d(TDoDelay::AltKeypadMode);
        d.show();
        child<QPushButton>(d, "btnHelp")->click();
        QVERIFY(help.pages.empty());
    }

    // The editor runs a command by its number; each number opens its own dialog.
    void dispatchByNumber_data() {
        QTest::addColumn<int>("command");
        QTest::addColumn<QString>("dialog");
        QTest::addRow("delay") << int(CmdDelay) << "TDoDelay";
        QTest::addRow("pause") << int(CmdPause) << "TDoPausePos";
        QTest::addRow("repeat") << int(CmdRepeat) << "TDoRepeat";
        QTest::addRow("remark") << int(CmdRemark) << "TDoRemark";
        QTest::addRow("speed") << int(CmdSpeed) << "TDoSpeed";
        QTest::addRow("keys") << int(CmdKeyUpDown) << "TDoKeyUpDown";
        QTest::addRow("activate") << int(CmdActivateLaunch) << "TDoActive";
        QTest::addRow("sound") << int(CmdSound) << "TDoSound";
        QTest::addRow("swap") << int(CmdSwapFile) << "TDoSwap";
        QTest::addRow("text file") << int(CmdLoadText) << "TDoTextInsert";
        QTest::addRow("size") << int(CmdSizePosition) << "TDoSizeIt";
        QTest::addRow("date") << int(CmdDate) << "TDateOrTime";
        QTest::addRow("time") << int(CmdTime) << "TDateOrTime";
        QTest::addRow("date/time") << int(CmdDateTime) << "TfrmDateTime";
        QTest::addRow("wait") << int(CmdWait) << "TfrmWait";
        QTest::addRow("web site") << int(CmdWebSite) << "TfrmWebSite";
        QTest::addRow("macro run") << int(CmdMacroRun) << "TfrmMacRun";
    }
    void dispatchByNumber() {
        QFETCH(int, command);
        QFETCH(QString, dialog);
        ConfigRec config;
        auto share = std::make_unique<HookShare>();
        QWidget owner;
        QString seen;
        whenModal([&](QDialog& d) {
            seen = QString::fromLatin1(d.metaObject()->className()).section(u':', -1);
            QCOMPARE(d.parentWidget(), &owner);
            child<QPushButton>(d, "btnCancel")->click();
        });
        QCOMPARE(runCommandDialog(command, &owner, {config, *share}), std::string());
        QCOMPARE(seen, dialog);
    }

    // A window that goes away while its dialog is open takes the dialog with it; the command then
    // inserts nothing.
    void ownerClosedUnderAnOpenDialog_data() {
        QTest::addColumn<int>("command");
        QTest::addRow("remark") << int(CmdRemark);
        QTest::addRow("macro run") << int(CmdMacroRun);
        QTest::addRow("symbols") << 0;
        QTest::addRow("window") << -1;
    }
    void ownerClosedUnderAnOpenDialog() {
        QFETCH(int, command);
        ConfigRec config;
        auto share = std::make_unique<HookShare>();
        QPointer<QWidget> owner = new QWidget; // deleted by the test while the dialog is open
        owner->show();
        whenModal([&](QDialog&) { delete owner.data(); });
        if (command > 0)
            QCOMPARE(runCommandDialog(command, owner, {config, *share}), std::string());
        else if (command == 0)
            QCOMPARE(runSymbolDialog(owner), std::string());
        else
            QVERIFY(!chooseSpecificWindow(owner, SpecificWindow{"Old", false, false}));
        QVERIFY(owner.isNull());
    }

    void resetHooksNeedsNoDialog() {
        ConfigRec config;
        auto share = std::make_unique<HookShare>();
        QCOMPARE(runCommandDialog(CmdResetHooks, nullptr, {config, *share}), std::string("<DOHOOK>"));
        QCOMPARE(runCommandDialog(0, nullptr, {config, *share}), std::string());
        QCOMPARE(runCommandDialog(19, nullptr, {config, *share}), std::string());
    }

private:
    std::unique_ptr<ScriptedMessageBoxes> boxes;
};

QTEST_MAIN(TestCommandDialogs)
#include "tst_command_dialogs.moc"
