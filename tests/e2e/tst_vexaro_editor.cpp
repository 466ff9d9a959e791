// The macro editor in the real program under a private Xvfb with openbox, driven from the keyboard as a
// user drives it: Space and Enter in the macro list open the editor, which takes the keyboard hook away (the
// macro's hot key no longer plays); the focus keys reach the text box and the command search, typed keys
// and a command's dialog insert their text, Ctrl+S writes
// the macro file; back in the list the hook is installed again and the hot key plays the new text. No key
// is left down.

// Qt first: Xlib's macros (Bool, Status) break Qt headers included after it.
#include <QFile>
#include <QProcess>
#include <QTest>

#include "tests/e2e/support/test_macros.h"
#include "tests/e2e/support/vexaro_desktop.h"

#include <X11/keysym.h>

#include <functional>
#include <memory>
#include <utility>

using namespace vx;
using namespace vx::test;

class TestVexaroEditor : public QObject {
    Q_OBJECT
    std::unique_ptr<VexaroDesktop> desktop;
    XProbe* probe = nullptr;

    // Vexaro on the file, its main window in front.
    std::optional<ClientWindow> startInFront(VexaroProcess& vexaro) {
        if (!vexaro.waitUntilReady()) {
            qWarning("%s", qPrintable(vexaro.output()));
            return std::nullopt;
        }
        return vexaro.activeMainWindow();
    }
    // The editor on the first macro, from the list.
    bool openEditor(VexaroProcess& vexaro, const ClientWindow& main) {
        probe->press({XK_space});
        probe->press({XK_Return});
        return waitFor([&] { return vexaro.share().KeyboardHook == 0; }, 10000) &&
               waitFor([&] { return commandsWidth(main.id) > 0; }, 5000);
    }
    // How wide the command list is on screen: its black heading, from the window's left edge.
    int commandsWidth(unsigned long window) const {
        const int width = probe->width(window);
        const std::vector<std::uint32_t> pixels = probe->screenPixels(window);
        int widest = 0;
        for (int row = 0; width > 0 && row < static_cast<int>(pixels.size()) / width; ++row) {
            int run = 0;
            while (run < width && pixels[static_cast<std::size_t>(row * width + run)] == 0)
                ++run;
            widest = std::max(widest, run);
        }
        return widest;
    }
    // The same width once it has stopped changing (the window manager may still be placing the window).
    int settledCommandsWidth(unsigned long window) const {
        int last = -1, now = commandsWidth(window);
        for (int i = 0; i < 100 && now != last; ++i) {
            QTest::qSleep(50); // a look at the screen a moment later, not a wait for a condition
            last = std::exchange(now, commandsWidth(window));
        }
        return now;
    }

    // The middle of the editor's Capture button in its tool bar, read from the screen: the button after
    // the editor's own, which is disabled (its icon and text grey), as the first dark ink after that grey
    // stretch. A disabled Capture button is grey too, and the ink found then is the next button's.
    std::optional<QPoint> captureButton(unsigned long window) const {
        const int width = probe->width(window);
        const std::vector<std::uint32_t> pixels = probe->screenPixels(window);
        if (width <= 0 || pixels.empty())
            return std::nullopt;
        const int rows = static_cast<int>(pixels.size()) / width;
        const auto lightness = [&](int x, int y) {
            const std::uint32_t p = pixels[static_cast<std::size_t>(y * width + x)];
            return std::min({int(p >> 16 & 0xFF), int(p >> 8 & 0xFF), int(p & 0xFF)});
        };
        // The tool bar: the first rows with ink above the command list's black heading.
        int heading = 0;
        while (heading < rows && pixels[static_cast<std::size_t>(heading * width + 1)] != 0)
            ++heading;
        const auto inkIn = [&](int y) {
            for (int x = 0; x < width / 2; ++x)
                if (lightness(x, y) < 160)
                    return true;
            return false;
        };
        int bottom = heading - 1;
        while (bottom > 0 && !inkIn(bottom))
            --bottom;
        int top = bottom;
        while (top > 0 && inkIn(top - 1))
            --top;
        if (heading >= rows || bottom <= 0)
            return std::nullopt;
        // Each column: dark ink (enabled), grey ink only (disabled) or none.
        enum Ink { None, Grey, Dark };
        std::vector<Ink> columns(static_cast<std::size_t>(width), None);
        for (int x = 0; x < width; ++x) {
            int darkest = 255;
            for (int y = top; y <= bottom; ++y)
                darkest = std::min(darkest, lightness(x, y));
            columns[static_cast<std::size_t>(x)] = darkest < 110 ? Dark : darkest < 225 ? Grey : None;
        }
        // The first stretch of grey ink as wide as a button, gaps between its words included.
        constexpr int kGap = 8, kButton = 40;
        int greyStart = -1, greyEnd = -1;
        for (int x = 0; x < width; ++x) {
            const Ink ink = columns[static_cast<std::size_t>(x)];
            if (ink == Dark) {
                if (greyStart >= 0 && greyEnd - greyStart >= kButton)
                    break;
                greyStart = -1;
            } else if (ink == Grey) {
                if (greyStart < 0 || x - greyEnd > kGap)
                    greyStart = x;
                greyEnd = x;
            }
        }
        if (greyStart < 0 || greyEnd - greyStart < kButton)
            return std::nullopt;
        int x = greyEnd + 1;
        while (x < width && columns[static_cast<std::size_t>(x)] != Dark)
            ++x;
        if (x >= width)
            return std::nullopt;
        return QPoint(x + 4, (top + bottom) / 2);
    }

private slots:
    void initTestCase() {
        desktop = std::make_unique<VexaroDesktop>();
        QVERIFY2(desktop->ok(), qPrintable(desktop->error()));
        probe = &desktop->probe();
    }
    void cleanupTestCase() { desktop.reset(); }

    void editorTakesTheHookAndSavesWhatIsTyped() {
        const auto user = desktop->newUser();
        const QString file = user->path(QStringLiteral("macros.vxm"));
        QVERIFY(writeMacroFile(file, {{"Greeting", "Ctrl+Alt+Shift+S", "Hello"}}));
        VexaroProcess vexaro(*user, {QStringLiteral("/F"), file});
        QVERIFY2(vexaro.waitUntilReady(), qPrintable(vexaro.output()));
        // The main window shows and takes the focus; only then may the target take it without a race.
        const auto main = vexaro.activeMainWindow();
        QVERIFY2(main, qPrintable(probe->describeWindows()));
        const auto target = desktop->activeTarget(QStringLiteral("Letter"));
        QVERIFY(target);

        // Space selects the row the list starts on, Enter opens the editor in the main window.
        QVERIFY(probe->activate(main->id));
        probe->press({XK_space});
        probe->press({XK_Return});
        QVERIFY2(waitFor([&] { return vexaro.share().KeyboardHook == 0; }, 10000), "the hook stayed");
        QVERIFY(waitFor(
            [&] {
                return probe->findWindow(QStringLiteral("Vexaro - HotKey Editor - Greeting")).has_value();
            },
            10000));

        // While the editor is open the hot key plays nothing.
        QVERIFY(target->activate());
        desktop->pressCtrlAltShift(XK_s);
        probe->press({XK_x});
        QCOMPARE(target->waitForText(QStringLiteral("x"), 1500), QStringLiteral("x"));
        QCOMPARE(vexaro.share().PlaybackRunning, std::uint8_t(0));

        // Alt+Right puts the caret in the text box; what is typed there is saved by Ctrl+S.
        QVERIFY(probe->activate(main->id));
        probe->press({XK_Alt_L, XK_Right});
        probe->press({XK_Control_L, XK_End});
        for (unsigned long key : {XK_space, XK_w, XK_o, XK_r, XK_l, XK_d})
            probe->press({key});
        probe->press({XK_Tab});
        // A command through its dialog; when the dialog closes, typing goes on in the text box.
        probe->press({XK_Alt_L, XK_Down});
        for (unsigned long key : {XK_d, XK_e, XK_l})
            probe->press({key});
        probe->press({XK_Return});
        // The dialog takes the focus itself, as it does for a user.
        const auto dialog = probe->waitForWindow(QStringLiteral("Set Delay"), vexaro.pid(), true, 15000);
        QVERIFY(dialog);
        QVERIFY(waitFor([&] { return probe->holdsKeyboard(dialog->id); }, 10000));
        probe->press({XK_1});
        probe->press({XK_Return});
        QVERIFY(desktop->dialogGone(QStringLiteral("Set Delay"), vexaro.pid()));
        QVERIFY2(waitFor([&] { return probe->holdsKeyboard(main->id); }, 10000),
                 "the focus did not come back");
        probe->press({XK_Shift_L, XK_exclam});
        probe->press({XK_Control_L, XK_s});
        QVERIFY2(
            waitFor([&] { return storedText(file) == "Hello world<TAB><DELAY:01.00>!"; }, 10000),
            qPrintable(QString::fromLatin1(storedText(file)) + probe->describeWindows() + vexaro.output()));

        // Back to the list (View, HotKey Explorer): the hook is back and the hot key plays the new text.
        probe->press({XK_Alt_L, XK_v});
        probe->press({XK_e});
        QVERIFY2(waitFor([&] { return vexaro.share().KeyboardHook != 0; }, 10000),
                 "the hook did not come back");
        QVERIFY(waitFor([&] { return probe->findWindow(QStringLiteral("Vexaro - Explorer")).has_value(); },
                        10000));
        QVERIFY(target->activate());
        desktop->pressCtrlAltShift(XK_s);
        QCOMPARE(target->waitForText(QStringLiteral("xHello world\t!")), QStringLiteral("xHello world\t!"));
        QVERIFY(waitFor([&] { return vexaro.share().PlaybackRunning == 0; }, 5000));
        QVERIFY(waitFor([&] { return !anyKeyDown(probe->display()); }, 5000));
    }

    // The command list opens at its stored width (153 by default), whole whatever the window's size, also
    // maximised; closing the editor stores only what the user set by dragging the splitter, and the next
    // start opens at that; a stored width narrower than the command names opens as wide as they need,
    // as narrow as a drag can make it.
    void commandListKeepsItsWidth() {
        const auto user = desktop->newUser();
        const QString file = user->path(QStringLiteral("macros.vxm"));
        QVERIFY(writeMacroFile(file, {{"Greeting", "Ctrl+Alt+Shift+S", "Hello"}}));
        const auto session = [&](const std::function<void(const ClientWindow&)>& inEditor) {
            VexaroProcess vexaro(*user, {QStringLiteral("/F"), file});
            const auto main = startInFront(vexaro);
            QVERIFY2(main, qPrintable(probe->describeWindows()));
            QVERIFY(openEditor(vexaro, *main));
            inEditor(*main);
            probe->press({XK_Alt_L, XK_f}); // Terminate Vexaro, from the editor's File menu
            probe->press({XK_t});
            QVERIFY2(vexaro.waitForExit(10000), qPrintable(probe->describeWindows()));
        };
        const auto maximise = [&](const ClientWindow& main) {
            QVERIFY(QProcess::execute(u"wmctrl"_qs, {u"-i"_qs, u"-r"_qs, QString::number(main.id), u"-b"_qs,
                                                     u"add,maximized_vert,maximized_horz"_qs}) == 0);
            QVERIFY(waitFor([&] { return probe->hasState(main.id, "_NET_WM_STATE_MAXIMIZED_HORZ"); }, 5000));
        };
        int atDefault = 0, narrowest = 0, dragged = 0;
        session([&](const ClientWindow& main) {
            atDefault = settledCommandsWidth(main.id);
            QVERIFY2(atDefault >= 153, qPrintable(QString::number(atDefault)));
            maximise(main);
            QCOMPARE(settledCommandsWidth(main.id), atDefault);
        });
        session([&](const ClientWindow& main) {
            QCOMPARE(settledCommandsWidth(main.id), atDefault); // nothing narrower was stored
            maximise(main);                                     // room to drag the splitter both ways
            QCOMPARE(settledCommandsWidth(main.id), atDefault);
            // The user drags the splitter to the far left: the names stop it, at the default width or
            // below.
            const int y = 300;
            probe->drag(main.id, atDefault + 2, y, 5, y);
            narrowest = settledCommandsWidth(main.id);
            QCOMPARE(atDefault, std::max(153, narrowest));
            probe->drag(main.id, narrowest + 2, y, narrowest + 82, y);
            dragged = settledCommandsWidth(main.id);
            QCOMPARE(dragged, narrowest + 80);
        });
        session([&](const ClientWindow& main) { QCOMPARE(settledCommandsWidth(main.id), dragged); });
        QVERIFY(user->setSetting("Editor", "Commands Width", 40));
        session([&](const ClientWindow& main) { QCOMPARE(settledCommandsWidth(main.id), narrowest); });
    }

    // The editor's tool-bar Capture button closes the editor and starts a capture of a new macro, as the
    // side bar's: the picker without Enter Keystrokes, a key, Capture Keystrokes, the keys typed into
    // another window and the hot key that ends it; the new macro holds what was typed.
    void captureButtonCaptures() {
        const auto user = desktop->newUser();
        const QString file = user->path(QStringLiteral("macros.vxm"));
        QVERIFY(writeMacroFile(file, {{"Greeting", "Ctrl+Alt+Shift+S", "Hello"}}));
        VexaroProcess vexaro(*user, {QStringLiteral("/F"), file});
        const auto main = startInFront(vexaro);
        QVERIFY2(main, qPrintable(probe->describeWindows()));
        QVERIFY(openEditor(vexaro, *main));
        std::optional<QPoint> button;
        QVERIFY2(waitFor([&] { return (button = captureButton(main->id)).has_value(); }, 5000),
                 "no Capture button on screen");
        probe->clickAt(main->id, button->x(), button->y());
        const auto picker = probe->waitForWindow(QStringLiteral("Add HotKey"), vexaro.pid(), true, 10000);
        QVERIFY2(picker, qPrintable(probe->describeWindows()));
        QVERIFY(waitFor([&] { return probe->holdsKeyboard(picker->id); }, 5000));
        QVERIFY(waitFor([&] { return vexaro.share().SecWndOn == 1; }, 5000));
        desktop->pressCtrlAltShift(XK_F12);
        probe->press({XK_Tab}); // out of the field, which would take Alt+C as a hot key
        QVERIFY(waitFor([&] { return vexaro.share().SecWndOn == 0; }, 5000));
        probe->press({XK_Alt_L, XK_c});
        QVERIFY2(desktop->activeDialog(QStringLiteral("Capture Keystrokes"), vexaro.pid()),
                 qPrintable(probe->describeWindows()));
        probe->press({XK_o});
        probe->press({XK_k});
        probe->press({XK_Return});
        QVERIFY(waitFor([&] { return vexaro.share().CaptureOn == 1; }, 5000));
        // The editor has closed: the list is back.
        QVERIFY(waitFor([&] { return probe->findWindow(QStringLiteral("Vexaro - Explorer")).has_value(); },
                        5000));

        const auto target = desktop->activeTarget(QStringLiteral("Letter"));
        QVERIFY(target);
        for (unsigned long key : {XK_h, XK_i})
            probe->press({key});
        QCOMPARE(target->waitForText(QStringLiteral("hi")), QStringLiteral("hi"));
        desktop->pressCtrlAltShift(XK_F12);
        QVERIFY2(desktop->messageSays(QStringLiteral("Capture"), vexaro.pid(),
                                      QStringLiteral("Vexaro capture is complete for Ctrl+Alt+Shift+F12.")),
                 qPrintable(probe->describeWindows() + vexaro.output()));
        probe->press({XK_Return});
        QVERIFY(desktop->dialogGone(QStringLiteral("Capture"), vexaro.pid()));
        QCOMPARE(storedText(file, 2), QByteArray("hi"));
        QCOMPARE(storedText(file, 1), QByteArray("Hello"));
        QVERIFY(waitFor([&] { return !anyKeyDown(probe->display()); }, 5000));
    }

    // The picture of the editor for the README (with VX_SCREENSHOTS naming a folder): the sample's
    // Signature with a nested macro and a delay inserted through the command list.
    void editorPicture() {
        const QString folder = qEnvironmentVariable("VX_SCREENSHOTS");
        if (folder.isEmpty())
            QSKIP("VX_SCREENSHOTS names no folder");
        const auto user = desktop->newUser();
        const QString file = user->path(QStringLiteral("sample.vxm"));
        QVERIFY(QFile::copy(QStringLiteral(VX_SAMPLE), file));
        VexaroProcess vexaro(*user, {QStringLiteral("/F"), file});
        const auto main = startInFront(vexaro);
        QVERIFY2(main, qPrintable(probe->describeWindows()));
        QVERIFY(openEditor(vexaro, *main));
        QVERIFY(waitFor(
            [&] { return probe->findWindow(u"Vexaro - HotKey Editor - Signature"_qs).has_value(); }, 5000));
        probe->press({XK_Alt_L, XK_Right});
        probe->press({XK_Control_L, XK_Home});
        const auto command = [&](const QString& search, const QString& title, const QString& typed) {
            probe->press({XK_Alt_L, XK_Down});
            probe->type(search);
            probe->press({XK_Return});
            QVERIFY(desktop->activeDialog(title, vexaro.pid()));
            probe->type(typed);
            probe->press({XK_Return});
            QVERIFY(desktop->dialogGone(title, vexaro.pid()));
        };
        command(u"mac"_qs, u"Macro Run"_qs, u"Numbered lines"_qs);
        probe->press({XK_Control_L, XK_End});
        command(u"del"_qs, u"Set Delay"_qs, u"0.5"_qs);
        QVERIFY(waitFor([&] { return probe->holdsKeyboard(main->id); }, 5000));
        QVERIFY(probe->saveScreenshot(main->id, folder + u"/macro-editor.png"_qs));
    }

    // A paste from another program holding a character a macro cannot hold keeps the rest: "A\u0141B"
    // from the clipboard (xclip owns it) pasted with Ctrl+V into the text box saves "AB".
    void aPasteKeepsWhatAMacroCanHold() {
        const auto user = desktop->newUser();
        const QString file = user->path(QStringLiteral("macros.vxm"));
        QVERIFY(writeMacroFile(file, {{"Greeting", "Ctrl+Alt+Shift+S", "Hello"}}));
        VexaroProcess vexaro(*user, {QStringLiteral("/F"), file});
        QVERIFY2(vexaro.waitUntilReady(), qPrintable(vexaro.output()));
        const auto main = vexaro.activeMainWindow();
        QVERIFY2(main, qPrintable(probe->describeWindows()));
        QProcess xclip;
        xclip.start(QStringLiteral("xclip"),
                    {QStringLiteral("-i"), QStringLiteral("-selection"), QStringLiteral("clipboard")});
        QVERIFY(xclip.waitForStarted(5000));
        xclip.write(QStringLiteral("A\u0141B").toUtf8());
        xclip.closeWriteChannel();
        QVERIFY(xclip.waitForFinished(5000)); // it serves the clipboard from the background

        probe->press({XK_space});
        probe->press({XK_Return});
        QVERIFY(waitFor(
            [&] {
                return probe->findWindow(QStringLiteral("Vexaro - HotKey Editor - Greeting")).has_value();
            },
            10000));
        probe->press({XK_Alt_L, XK_Right});
        probe->press({XK_Control_L, XK_End});
        probe->press({XK_Control_L, XK_v});
        probe->press({XK_Control_L, XK_s});
        QVERIFY2(waitFor([&] { return storedText(file) == "HelloAB"; }, 10000), storedText(file).constData());
        QVERIFY(waitFor([&] { return !anyKeyDown(probe->display()); }, 5000));
    }
};

QTEST_GUILESS_MAIN(TestVexaroEditor)
#include "tst_vexaro_editor.moc"
