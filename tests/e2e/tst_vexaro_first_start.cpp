// The main window of a first start under Xvfb with openbox, on a screen wide enough for it: its tool bar
// shows whole (maximising the window shows nothing more in it), and on a small screen the window stays
// inside the screen; a size the user had before still wins.

// Qt first: Xlib's macros (Bool, Status) break Qt headers included after it.
#include <QFile>
#include <QProcess>
#include <QTest>

#include "tests/e2e/support/test_macros.h"
#include "tests/e2e/support/vexaro_desktop.h"

#include <algorithm>
#include <memory>

using namespace vx;
using namespace vx::test;

class TestVexaroFirstStart : public QObject {
    Q_OBJECT
    std::unique_ptr<VexaroDesktop> desktop;
    XProbe* probe = nullptr;
    static constexpr QSize kScreen{1600, 1000};

    // The right end of the tool bar's text: the last column of dark ink in the second band of text rows
    // from the top (the first is the menu bar's). A tool bar cut short ends in its "»" button.
    int toolBarEnd(unsigned long window) const {
        const int width = probe->width(window);
        const std::vector<std::uint32_t> pixels = probe->screenPixels(window);
        if (width <= 0 || pixels.empty())
            return -1;
        const int rows = static_cast<int>(pixels.size()) / width;
        const auto dark = [&](int x, int y) {
            const std::uint32_t p = pixels[static_cast<std::size_t>(y * width + x)];
            return std::max({int(p >> 16 & 0xFF), int(p >> 8 & 0xFF), int(p & 0xFF)}) < 80;
        };
        const auto textRow = [&](int y) {
            for (int x = 0; x < width; ++x)
                if (dark(x, y))
                    return true;
            return false;
        };
        int y = 0, band = 0, end = -1;
        while (y < rows && band < 2) {
            while (y < rows && !textRow(y))
                ++y;
            ++band;
            for (; y < rows && textRow(y); ++y)
                if (band == 2)
                    for (int x = width - 1; x > end; --x)
                        if (dark(x, y)) {
                            end = x;
                            break;
                        }
        }
        return end;
    }
    std::optional<ClientWindow> mainInFront(VexaroProcess& vexaro) {
        if (!vexaro.waitUntilReady())
            return std::nullopt;
        // The size is what counts: a window the manager left behind another still has it.
        const auto main = vexaro.activeMainWindow();
        return main ? main : vexaro.mainWindow();
    }

private slots:
    void initTestCase() {
        desktop = std::make_unique<VexaroDesktop>(true, kScreen);
        QVERIFY2(desktop->ok(), qPrintable(desktop->error()));
        probe = &desktop->probe();
    }
    void cleanupTestCase() { desktop.reset(); }

    void theToolBarShowsWhole() {
        const auto user = desktop->newUser();
        // The sample macro file, as a new user sees it first.
        const QString file = user->path(QStringLiteral("sample.vxm"));
        QVERIFY(QFile::copy(QStringLiteral(VX_SAMPLE), file));
        VexaroProcess vexaro(*user, {QStringLiteral("/F"), file});
        const auto main = mainInFront(vexaro);
        QVERIFY2(main, qPrintable(probe->describeWindows() + vexaro.output()));
        const int width = probe->width(main->id);
        QVERIFY2(width > 701, qPrintable(QString::number(width)));
        QVERIFY(probe->frameRect(main->id).right <= kScreen.width());
        int atStart = -1;
        QVERIFY(waitFor([&] { return (atStart = toolBarEnd(main->id)) > 0; }, 5000));
        if (!qEnvironmentVariableIsEmpty("VX_SCREENSHOTS"))
            probe->saveScreenshot(main->id, qEnvironmentVariable("VX_SCREENSHOTS") + u"/main-window.png"_qs);

        QCOMPARE(QProcess::execute(u"wmctrl"_qs, {u"-i"_qs, u"-r"_qs, QString::number(main->id), u"-b"_qs,
                                                  u"add,maximized_vert,maximized_horz"_qs}),
                 0);
        QVERIFY(waitFor([&] { return probe->hasState(main->id, "_NET_WM_STATE_MAXIMIZED_HORZ"); }, 5000));
        QVERIFY(waitFor([&] { return probe->width(main->id) > width; }, 5000));
        int maximised = -1;
        QVERIFY(waitFor([&] { return (maximised = toolBarEnd(main->id)) > 0; }, 5000));
        QCOMPARE(maximised, atStart); // nothing was hidden behind "»"
    }

    // A size the user had is kept, smaller or not.
    void aStoredSizeWins() {
        const auto user = desktop->newUser();
        QVERIFY(user->setSetting("Main Window", "Width", 640));
        QVERIFY(user->setSetting("Main Window", "Height", 480));
        const QString file = user->path(QStringLiteral("macros.vxm"));
        QVERIFY(writeMacroFile(file, {{"Signature", "Ctrl+Alt+Shift+S", "Best regards"}}));
        VexaroProcess vexaro(*user, {QStringLiteral("/F"), file});
        const auto main = mainInFront(vexaro);
        QVERIFY2(main, qPrintable(probe->describeWindows() + vexaro.output()));
        QCOMPARE(probe->width(main->id), 640);
    }
};

QTEST_GUILESS_MAIN(TestVexaroFirstStart)
#include "tst_vexaro_first_start.moc"
