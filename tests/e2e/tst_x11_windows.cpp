// The window calls on a real X server: two text windows of another program, and windows made by a
// separate connection, are listed, found, read, activated, moved, sized, minimised and restored, and
// every effect is read back from the X server by that separate connection. Built twice: under openbox,
// and (VX_WITHOUT_WINDOW_MANAGER) on a bare server, where the window calls fall back to plain Xlib.

// Qt first: Xlib's macros (Bool, Status) break Qt headers included after it.
#include <QGuiApplication>
#include <QProcess>
#include <QTest>
#include <QWindow>

#include "platform/window_system.h"
#include "tests/e2e/support/x_session.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <memory>
#include <thread>

using namespace vx;

#ifdef VX_WITHOUT_WINDOW_MANAGER
constexpr bool kWithWindowManager = false;
#else
constexpr bool kWithWindowManager = true;
#endif

namespace {

// Reads what the X server holds, on a connection of the test's own.
struct Probe {
    Display* display = XOpenDisplay(nullptr);
    ~Probe() {
        if (display)
            XCloseDisplay(display);
    }

    Window rootChild(Window w) const {
        for (;;) {
            Window root = None, parent = None, *children = nullptr;
            unsigned count = 0;
            if (!XQueryTree(display, w, &root, &parent, &children, &count))
                return None;
            if (children)
                XFree(children);
            if (parent == root)
                return w;
            w = parent;
        }
    }
    // The outer rectangle of the window's frame (the window itself without a window manager).
    Rect frameRect(Window w) const {
        Window root = None;
        int x = 0, y = 0;
        unsigned width = 0, height = 0, border = 0, depth = 0;
        const Window outer = rootChild(w);
        if (outer == None || !XGetGeometry(display, outer, &root, &x, &y, &width, &height, &border, &depth))
            return {};
        return {x, y, x + int(width + 2 * border), y + int(height + 2 * border)};
    }
    // The frame's place and size, for failure messages.
    QString frameText(Window w) const {
        const Rect r = frameRect(w);
        return QStringLiteral("frame at %1,%2 %3x%4").arg(r.left).arg(r.top).arg(r.width()).arg(r.height());
    }
    Rect clientRect(Window w) const {
        Window root = None, child = None;
        int x = 0, y = 0, rx = 0, ry = 0;
        unsigned width = 0, height = 0, border = 0, depth = 0;
        if (!XGetGeometry(display, w, &root, &x, &y, &width, &height, &border, &depth) ||
            !XTranslateCoordinates(display, w, root, 0, 0, &rx, &ry, &child))
            return {};
        return {rx, ry, rx + int(width), ry + int(height)};
    }
    Window focus() const {
        Window f = None;
        int revert = 0;
        XGetInputFocus(display, &f, &revert);
        return f;
    }
    Window activeWindow() const {
        const Atom active = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
        Atom type;
        int format;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        Window w = None;
        if (XGetWindowProperty(display, DefaultRootWindow(display), active, 0, 1, False, XA_WINDOW, &type,
                               &format, &count, &after, &data) == Success &&
            count == 1)
            w = *reinterpret_cast<Window*>(data);
        if (data)
            XFree(data);
        return w;
    }
    int mapState(Window w) const {
        XWindowAttributes attributes;
        return XGetWindowAttributes(display, w, &attributes) ? attributes.map_state : -1;
    }
    // The focus is in the window when it sits on the window, a child of it, or its frame.
    bool holdsFocus(Window w) const {
        const Window f = focus();
        return f != None && f != PointerRoot && rootChild(f) == rootChild(w) &&
               (!kWithWindowManager || activeWindow() == w);
    }
};

} // namespace

class TestX11Windows : public QObject {
    Q_OBJECT
    std::vector<std::unique_ptr<QProcess>> targets;
    QString folder;
    Probe probe;
    WindowHandle alpha = 0, beta = 0;

    WindowHandle startTarget(const QString& title, const QString& name) {
        auto process = std::make_unique<QProcess>();
        process->setProcessChannelMode(QProcess::ForwardedChannels);
        const QString out = folder + QLatin1Char('/') + name;
        process->start(QStringLiteral(VX_TEXT_TARGET),
                       {QStringLiteral("--title"), title, QStringLiteral("--out"), out});
        targets.push_back(std::move(process));
        QFile wid(out + QStringLiteral(".wid"));
        if (!test::waitFor([&] { return wid.exists() && wid.size() > 0; }, 10000))
            return 0;
        wid.open(QIODevice::ReadOnly);
        const auto handle = static_cast<WindowHandle>(wid.readAll().toULongLong());
        auto& windows = platform::windowSystem();
        // Ready once the window is listed (managed, under a window manager) and shown.
        const bool listed = test::waitFor(
            [&] {
                const auto all = windows.topLevelWindows();
                return std::ranges::find(all, handle) != all.end() && probe.mapState(handle) == IsViewable;
            },
            10000);
        // A window just taken on may still be placed and sized by its program and the window manager:
        // wait until its frame has stayed the same for a while before the tests move it.
        Rect last = probe.frameRect(handle);
        int same = 0;
        const bool settled = listed && test::waitFor(
                                           [&] {
                                               const Rect now = probe.frameRect(handle);
                                               same = now == last ? same + 1 : 0;
                                               last = now;
                                               return same >= 20;
                                           },
                                           10000, 10);
        return settled ? handle : 0;
    }

    // A window made by the probe connection: a title in WM_NAME only (Latin-1), and a child window.
    std::pair<Window, Window> makeLegacyWindow(const char* latin1Title) {
        Display* d = probe.display;
        const Window top = XCreateSimpleWindow(d, DefaultRootWindow(d), 50, 50, 200, 150, 0, 0, 0);
        XStoreName(d, top, latin1Title);
        const Window child = XCreateSimpleWindow(d, top, 10, 10, 50, 40, 0, 0, 0);
        XMapWindow(d, child);
        XMapWindow(d, top);
        XSync(d, False);
        return {top, child};
    }

private slots:
    void initTestCase() {
        QVERIFY(probe.display);
        folder = QString::fromLocal8Bit(qgetenv("VX_TEST_FOLDER"));
        alpha = startTarget(QStringLiteral("Vexaro Alpha Notes"), QStringLiteral("alpha.txt"));
        beta = startTarget(QStringLiteral("Café Beta Notes"), QStringLiteral("beta.txt"));
        QVERIFY(alpha && beta && alpha != beta);
    }

    void cleanupTestCase() {
        for (auto& p : targets) {
            p->kill();
            p->waitForFinished(5000);
        }
    }

    void screenSizeIsTheServers() {
        const ScreenSize size = platform::windowSystem().screenSize();
        QCOMPARE(size.width, 1024);
        QCOMPARE(size.height, 768);
    }

    void activationMovesTheFocusAndTheStackingOrder() {
        auto& windows = platform::windowSystem();
        for (WindowHandle w : {alpha, beta, alpha}) {
            QVERIFY2(windows.activate(w), qPrintable(QStringLiteral("wanted %1, active %2, focus %3")
                                                         .arg(w)
                                                         .arg(probe.activeWindow())
                                                         .arg(probe.focus())));
            QVERIFY(probe.holdsFocus(w)); // confirmed before activate returned
            QCOMPARE(windows.foregroundWindow(), w);
            QCOMPARE(probe.rootChild(windows.focusWindow()), probe.rootChild(w));
            QVERIFY(test::waitFor([&] { return windows.topLevelWindows().front() == w; }, 5000));
            const auto all = windows.topLevelWindows();
            QVERIFY(std::ranges::find(all, w == alpha ? beta : alpha) != all.end());
        }
    }

    void activatingOurOwnWindowWithoutServingEvents() {
        // A message box's owner is a window of the program itself; the activation must not depend on
        // the program answering the window manager while it waits.
        QWindow own;
        own.setTitle(QStringLiteral("Vexaro Own Window"));
        own.resize(200, 100);
        own.show();
        QVERIFY(QTest::qWaitForWindowExposed(&own));
        const auto handle = static_cast<WindowHandle>(own.winId());
        QVERIFY(platform::windowSystem().activate(beta));
        QVERIFY(platform::windowSystem().activate(handle));
        QVERIFY(probe.holdsFocus(handle));
    }

    // A window asked to the front before the window manager has taken it over (the program's main
    // window just shown, its map request still on its way): the request made then is dropped, and the
    // activation must still succeed once the window is managed. The window stays off the task bar, so
    // the window manager does not focus it on its own.
    void activatingAWindowAsItIsShown() {
        if (!kWithWindowManager)
            QSKIP("the window manager's take-over is the point");
        Display* own = XOpenDisplay(nullptr);
        QVERIFY(own);
        const Window window = XCreateSimpleWindow(own, DefaultRootWindow(own), 60, 60, 200, 120, 0, 0, 0);
        XStoreName(own, window, "Shown Late");
        const Atom skip = XInternAtom(own, "_NET_WM_STATE_SKIP_TASKBAR", False);
        XChangeProperty(own, window, XInternAtom(own, "_NET_WM_STATE", False), XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&skip), 1);
        XSync(own, False);
        std::thread mapper([own, window] {
            std::this_thread::sleep_for(std::chrono::milliseconds(30)); // after the first request
            XMapWindow(own, window);
            XFlush(own);
        });
        const bool active = platform::windowSystem().activate(static_cast<WindowHandle>(window));
        mapper.join();
        QVERIFY2(active, qPrintable(QStringLiteral("active %1").arg(probe.activeWindow())));
        QVERIFY(probe.holdsFocus(window));
        XDestroyWindow(own, window);
        XCloseDisplay(own);
        // Gone from the window manager's list too before the next case looks at the windows.
        QVERIFY(test::waitFor(
            [&] {
                const auto all = platform::windowSystem().topLevelWindows();
                return std::ranges::find(all, static_cast<WindowHandle>(window)) == all.end();
            },
            5000));
    }

    void findsATitleIgnoringCase_data() {
        QTest::addColumn<QByteArray>("title");
        QTest::addColumn<int>("which"); // 1 alpha, 2 beta, 0 none
        QTest::addRow("exact") << QByteArray("Vexaro Alpha Notes") << 1;
        QTest::addRow("lower case") << QByteArray("vexaro alpha notes") << 1;
        QTest::addRow("upper case, accented letter too") << QByteArray("CAF\xC9 BETA NOTES") << 2;
        QTest::addRow("mixed case, accented letter in lower case") << QByteArray("caf\xe9 beta NOTES") << 2;
        QTest::addRow("a part is not the whole title") << QByteArray("Alpha Notes") << 0;
        QTest::addRow("empty") << QByteArray("") << 0;
    }
    void findsATitleIgnoringCase() {
        QFETCH(QByteArray, title);
        QFETCH(int, which);
        const WindowHandle expected = which == 1 ? alpha : which == 2 ? beta : 0;
        // Every real desktop has untitled top-level windows (a session bus's, a panel's): an empty text
        // must not name one of them.
        Display* d = probe.display;
        const Window untitled = XCreateSimpleWindow(d, DefaultRootWindow(d), 20, 20, 80, 60, 0, 0, 0);
        XMapWindow(d, untitled);
        XSync(d, False);
        auto& windows = platform::windowSystem();
        QVERIFY(test::waitFor(
            [&] {
                const auto all = windows.topLevelWindows();
                return std::ranges::find(all, WindowHandle(untitled)) != all.end();
            },
            5000));
        const WindowHandle found = windows.findWindowByTitle(title.toStdString());
        XDestroyWindow(d, untitled);
        XSync(d, False);
        QCOMPARE(found, expected);
    }

    void readsTitlesAsWindows1252() {
        auto& windows = platform::windowSystem();
        QCOMPARE(windows.windowText(beta, 500), std::string("Caf\xe9 Beta Notes")); // from UTF-8
        QCOMPARE(windows.windowText(beta, 5), std::string("Caf\xe9"));
        QCOMPARE(windows.windowText(beta, 0), std::string());
        const auto [legacy, child] = makeLegacyWindow("Ol\xe9 Legacy"); // WM_NAME in Latin-1 only
        QVERIFY(test::waitFor([&] { return windows.findWindowByTitle("OL\xc9 LEGACY") == legacy; }, 5000));
        QCOMPARE(windows.windowText(legacy, 500), std::string("Ol\xe9 Legacy"));
        QCOMPARE(windows.parentWindow(child), WindowHandle(legacy));
        QCOMPARE(windows.parentWindow(legacy), WindowHandle(0));
        QCOMPARE(windows.parentWindow(alpha), WindowHandle(0));
        QCOMPARE(windows.windowText(child, 500), std::string());
        XDestroyWindow(probe.display, legacy);
        XSync(probe.display, False);
    }

    void setWindowPosPlacesTheWholeWindow() {
        auto& windows = platform::windowSystem();
        QVERIFY(windows.setWindowPos(alpha, 100, 120, 500, 350, SWP_NOZORDER));
        const Rect placed{100, 120, 600, 470};
        QVERIFY2(test::waitFor([&] { return probe.frameRect(alpha) == placed; }, 5000),
                 qPrintable(probe.frameText(alpha)));
        QCOMPARE(windows.windowRect(alpha), placed);
        // The client sits inside the frame: without a window manager it is the whole rectangle.
        const Rect client = probe.clientRect(alpha);
        QVERIFY(client.left >= placed.left && client.right <= placed.right);
        QVERIFY(client.top >= placed.top && client.bottom <= placed.bottom);
        if (!kWithWindowManager)
            QCOMPARE(client, placed);

        QVERIFY(windows.setWindowPos(alpha, 30, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER));
        QVERIFY2(test::waitFor(
                     [&] {
                         return probe.frameRect(alpha) == Rect{30, 40, 530, 390};
                     },
                     5000),
                 qPrintable(probe.frameText(alpha)));
        QVERIFY(windows.setWindowPos(alpha, 0, 0, 420, 300, SWP_NOMOVE | SWP_NOZORDER));
        QVERIFY(test::waitFor([&] { return probe.frameRect(alpha) == Rect{30, 40, 450, 340}; }, 5000));
        QCOMPARE(windows.windowRect(alpha), (Rect{30, 40, 450, 340}));
    }

    // A macro places a window and sizes it in the next breath: the size must not put back the place
    // the window had before the window manager moved it.
    void placeThenSizeAtOnce() {
        auto& windows = platform::windowSystem();
        QVERIFY(windows.setWindowPos(alpha, 200, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER));
        QVERIFY(windows.setWindowPos(alpha, 0, 0, 430, 310, SWP_NOMOVE | SWP_NOZORDER));
        const Rect placed{200, 20, 630, 330};
        QVERIFY2(test::waitFor([&] { return probe.frameRect(alpha) == placed; }, 5000),
                 qPrintable(probe.frameText(alpha)));
        QVERIFY(windows.setWindowPos(alpha, 0, 0, 300, 200, SWP_NOMOVE | SWP_NOZORDER));
        QVERIFY(windows.setWindowPos(alpha, 10, 15, 0, 0, SWP_NOSIZE | SWP_NOZORDER));
        QVERIFY2(test::waitFor(
                     [&] {
                         return probe.frameRect(alpha) == Rect{10, 15, 310, 215};
                     },
                     5000),
                 qPrintable(probe.frameText(alpha)));
    }

    void setWindowPosWithoutNoZOrderRaises() {
        auto& windows = platform::windowSystem();
        QVERIFY(windows.activate(beta));
        QVERIFY(test::waitFor([&] { return windows.topLevelWindows().front() == beta; }, 5000));
        QVERIFY(windows.setWindowPos(alpha, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE));
        QVERIFY(test::waitFor([&] { return windows.topLevelWindows().front() == alpha; }, 5000));
    }

    void minimiseAndRestore() {
        if (!kWithWindowManager)
            QSKIP("minimising needs a window manager");
        auto& windows = platform::windowSystem();
        windows.showWindow(beta, ShowCommand::Minimize);
        QVERIFY(test::waitFor([&] { return windows.isMinimized(beta) && probe.mapState(beta) == IsUnmapped; },
                              5000));
        QVERIFY(windows.isVisible(beta)); // a minimised window still counts as shown
        windows.showWindow(beta, ShowCommand::Restore);
        QVERIFY(test::waitFor(
            [&] { return !windows.isMinimized(beta) && probe.mapState(beta) == IsViewable; }, 5000));
        QVERIFY(windows.activate(beta));
    }

    void hideAndShow() {
        auto& windows = platform::windowSystem();
        windows.showWindow(alpha, ShowCommand::Hide);
        QVERIFY(test::waitFor([&] { return !windows.isVisible(alpha); }, 5000));
        QCOMPARE(probe.mapState(alpha), IsUnmapped);
        windows.showWindow(alpha, ShowCommand::Show);
        QVERIFY(test::waitFor([&] { return windows.isVisible(alpha) && probe.mapState(alpha) == IsViewable; },
                              5000));
    }

    void aWindowThatHasClosedFailsWithoutHarm() {
        auto& windows = platform::windowSystem();
        const auto [gone, child] = makeLegacyWindow("Closing Soon");
        QVERIFY(test::waitFor([&] { return windows.findWindowByTitle("closing soon") == gone; }, 5000));
        XDestroyWindow(probe.display, gone);
        XSync(probe.display, False);
        QVERIFY(windows.activate(beta));
        const WindowHandle before = windows.foregroundWindow();
        QVERIFY(!windows.activate(gone));
        QVERIFY(!windows.activate(child));
        QVERIFY(!windows.isWindow(gone));
        QCOMPARE(windows.windowText(gone, 500), std::string());
        QVERIFY(!windows.setWindowPos(gone, 1, 2, 3, 4, 0));
        QCOMPARE(windows.windowRect(gone), Rect{});
        QVERIFY(!windows.isMinimized(gone) && !windows.isVisible(gone));
        QCOMPARE(windows.parentWindow(gone), WindowHandle(0));
        windows.showWindow(gone, ShowCommand::Restore);
        windows.showWindow(gone, ShowCommand::Minimize);
        QCOMPARE(windows.foregroundWindow(), before);
        QVERIFY(!windows.activate(0));
    }
};

int main(int argc, char** argv) {
    vx::test::XSession session(kWithWindowManager);
    if (!session.ok()) {
        qCritical("%s", qPrintable(session.error()));
        return 1;
    }
    qputenv("VX_TEST_FOLDER", session.tempPath().toLocal8Bit());
    qputenv("QT_QPA_PLATFORM", "xcb");
    QGuiApplication app(argc, argv);
    TestX11Windows test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_x11_windows.moc"
