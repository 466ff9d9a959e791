// Window messages through the X server: a message window receives what another connection posts to it,
// in order, and posting to a window that has gone reports failure instead of ending the process.

#include "platform/message_queue.h"
#include "tests/e2e/support/x_session.h"

#include <QEventLoop>
#include <QTest>
#include <QTimer>

using namespace vx;

class TestX11Messages : public QObject {
    Q_OBJECT
    std::unique_ptr<test::XSession> session;

private slots:
    void initTestCase() {
        session = std::make_unique<test::XSession>(false);
        QVERIFY2(session->ok(), qPrintable(session->error()));
    }

    void postedMessagesArriveInOrder() {
        std::vector<std::tuple<std::uint32_t, WParam, LParam>> received;
        auto window = platform::messageQueue().createMessageWindow(
            [&](std::uint32_t m, WParam w, LParam l) { received.emplace_back(m, w, l); });
        QVERIFY(window && window->handle() != 0);
        for (std::uint32_t i = 0; i < 50; ++i)
            QVERIFY(platform::messageQueue().postMessage(window->handle(), WM_USER + 2, 0x8000 + i, -int(i)));
        QVERIFY(test::waitFor(
            [&] {
                platform::messageQueue().processMessages();
                return received.size() == 50;
            },
            5000));
        for (std::uint32_t i = 0; i < 50; ++i)
            QCOMPARE(received[i], std::make_tuple(WM_USER + 2, WParam(0x8000 + i), LParam(-int(i))));
    }

    // A handler that runs an event loop of its own (a modal box, the pause box) still gets the messages
    // that come meanwhile, for any window: the pause box resumes on a message to its own window. The
    // message may have been read with the one being handled, or come later.
    void messagesArriveInAHandlersEventLoop_data() {
        QTest::addColumn<bool>("postedBefore");
        QTest::addRow("posted with the first") << true;
        QTest::addRow("posted during the loop") << false;
    }
    void messagesArriveInAHandlersEventLoop() {
        QFETCH(bool, postedBefore);
        bool second = false, nestedSawSecond = false, firstDone = false;
        auto secondWindow = platform::messageQueue().createMessageWindow(
            [&](std::uint32_t, WParam, LParam) { second = true; });
        const WindowHandle secondHandle = secondWindow->handle();
        auto firstWindow = platform::messageQueue().createMessageWindow([&](std::uint32_t, WParam, LParam) {
            QEventLoop loop;
            QTimer::singleShot(5000, &loop, &QEventLoop::quit);
            if (!postedBefore)
                QTimer::singleShot(50, &loop, [&] {
                    platform::messageQueue().postMessage(secondHandle, WM_USER + 1, 255, 0);
                });
            QTimer poll;
            connect(&poll, &QTimer::timeout, &loop, [&] {
                if (second)
                    loop.quit();
            });
            poll.start(5);
            loop.exec();
            nestedSawSecond = second;
            firstDone = true;
        });
        QVERIFY(platform::messageQueue().postMessage(firstWindow->handle(), WM_USER + 7, 0, 0));
        if (postedBefore)
            QVERIFY(platform::messageQueue().postMessage(secondHandle, WM_USER + 1, 255, 0));
        QVERIFY(QTest::qWaitFor([&] { return firstDone; }, 10000));
        QVERIFY(nestedSawSecond);
    }

    void postingToAWindowThatHasGoneFails() {
        WindowHandle gone = 0;
        {
            auto window = platform::messageQueue().createMessageWindow([](std::uint32_t, WParam, LParam) {});
            gone = window->handle();
        }
        QVERIFY(!platform::messageQueue().postMessage(gone, WM_USER + 5, 0, 0));
        QVERIFY(!platform::messageQueue().postMessage(0, WM_USER + 5, 0, 0));
    }
};

QTEST_GUILESS_MAIN(TestX11Messages)
#include "tst_x11_messages.moc"
