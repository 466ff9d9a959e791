// Window messages through the X server: a message window receives what another connection posts to it,
// in order, and posting to a window that has gone reports failure instead of ending the process.

#include "platform/message_queue.h"
#include "tests/e2e/support/x_session.h"

#include <QTest>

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
