// A broken connection to the X server ends nothing by itself in the X backend: the server closing a
// connection (going away, or cutting one client off) while Xlib is still making it gives no connection,
// and one it closes later makes the connection's calls fail; either way the process goes on and the
// program's record of lost connections knows. Between Xlib and the test's server stands a relay the
// test cuts when it likes. Each case runs in a child, as the record is the process's.

// Qt first: Xlib's macros (Bool, Status) break Qt headers included after it.
#include <QTest>

#include "platform/x11/connection_loss.h"
#include "platform/x11/x11_display.h"
#include "tests/e2e/support/x_session.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <functional>
#include <thread>

using namespace vx;

namespace {

bool writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// The next connection the process makes, relayed from a loopback port to the test's server until the
// test cuts it: the process then finds its connection closed, as when the server goes away. With
// `setupOnly` the cut comes as soon as the server has answered the connection's setup, while Xlib is
// still making the connection.
class Relay {
public:
    Relay(const QString& serverDisplay, bool setupOnly) : m_setupOnly(setupOnly) {
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        for (m_number = 100 + getpid() % 700; m_number < 1000; ++m_number) {
            address.sin_port = htons(static_cast<std::uint16_t>(6000 + m_number));
            if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
                break;
        }
        ::listen(m_listener, 1);
        m_server = "/tmp/.X11-unix/X" + serverDisplay.mid(1).toStdString();
        if (::pipe(m_cut) == 0)
            m_thread = std::thread([this] { run(); });
        // The process's connections from now on go through the relay.
        setenv("DISPLAY", ("127.0.0.1:" + std::to_string(m_number)).c_str(), 1);
    }
    ~Relay() {
        cut();
        if (m_thread.joinable())
            m_thread.join();
        for (const int fd : {m_listener, m_cut[0], m_cut[1]})
            ::close(fd);
    }
    void cut() { [[maybe_unused]] const auto n = ::write(m_cut[1], "x", 1); }

private:
    void run() {
        pollfd waiting[2] = {{m_listener, POLLIN, 0}, {m_cut[0], POLLIN, 0}};
        if (::poll(waiting, 2, -1) <= 0 || waiting[1].revents)
            return;
        const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        const int server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, m_server.c_str(), sizeof address.sun_path - 1);
        if (client >= 0 && ::connect(server, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
            relay(client, server);
        ::close(client);
        ::close(server);
    }

    void relay(int client, int server) {
        // The server's answer to the setup: 8 bytes, then as many 4-byte words as its bytes 6 and 7 say
        // (little-endian, as Xlib here asks).
        std::array<unsigned char, 8> head{};
        std::size_t answered = 0;
        char buffer[65536];
        for (;;) {
            pollfd fds[3] = {{client, POLLIN, 0}, {server, POLLIN, 0}, {m_cut[0], POLLIN, 0}};
            if (::poll(fds, 3, -1) <= 0 || fds[2].revents)
                return;
            for (int from = 0; from < 2; ++from) {
                if (!fds[from].revents)
                    continue;
                const ssize_t n = ::read(fds[from].fd, buffer, sizeof buffer);
                if (n <= 0 || !writeAll(fds[1 - from].fd, buffer, static_cast<std::size_t>(n)))
                    return;
                if (from == 1 && m_setupOnly) {
                    for (std::size_t i = 0; i < static_cast<std::size_t>(n) && answered + i < head.size();
                         ++i)
                        head[answered + i] = static_cast<unsigned char>(buffer[i]);
                    answered += static_cast<std::size_t>(n);
                    if (answered >= head.size() && answered >= 8 + 4 * std::size_t(head[6] | head[7] << 8))
                        return;
                }
            }
        }
    }

    bool m_setupOnly;
    int m_listener = -1;
    int m_number = 0;
    int m_cut[2] = {-1, -1};
    std::string m_server;
    std::thread m_thread;
};

// Runs the case in a child, which says on standard error what failed; true when nothing did.
bool inChild(const std::function<bool()>& run) {
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0)
        _exit(run() ? 0 : 1);
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFSIGNALED(status))
        qWarning("the child ended by signal %d", WTERMSIG(status));
    else if (WEXITSTATUS(status) != 0)
        qWarning("the child ended with status %d", WEXITSTATUS(status));
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool check(bool condition, const char* what) {
    if (!condition)
        std::fprintf(stderr, "not so: %s\n", what);
    return condition;
}

} // namespace

class TestX11ConnectionLoss : public QObject {
    Q_OBJECT
    std::unique_ptr<test::XSession> session;

private slots:
    void initTestCase() {
        session = std::make_unique<test::XSession>(false);
        QVERIFY2(session->ok(), qPrintable(session->error()));
    }

    void brokenWhileItIsMade() {
        const QString server = session->display();
        QVERIFY(inChild([&server] {
            Relay relay(server, true);
            return check(platform::x11::openDisplay() == nullptr, "no connection") &&
                   check(vexaroConnectionLoss()->lost(), "the loss is known");
        }));
    }

    // With the program's end set (vexaro's GUI thread sets it): the thread that set it runs the end where
    // Xlib meets the break, and never goes back to Xlib; another thread waits there for that end.
    void brokenUnderTheProgramsEnd_data() {
        QTest::addColumn<bool>("onEndingThread");
        QTest::addRow("on the thread that ends the program") << true;
        QTest::addRow("on another thread") << false;
    }
    void brokenUnderTheProgramsEnd() {
        QFETCH(bool, onEndingThread);
        const QString server = session->display();
        QVERIFY(inChild([&server, onEndingThread] {
            Relay relay(server, false);
            platform::x11::ConnectionLoss& loss = *vexaroConnectionLoss();
            Display* display = platform::x11::openDisplay();
            if (!check(display != nullptr, "a connection"))
                return false;
            XSync(display, False);
            loss.setEnd([](void*) { _exit(0); }, nullptr); // the end: the child's success
            relay.cut();
            if (onEndingThread) {
                XSync(display, False);
                return check(false, "the end ran where Xlib met the break");
            }
            std::thread other([display] { XSync(display, False); });
            const pthread_t otherThread = other.native_handle();
            other.detach();
            const bool waits =
                test::waitFor([&] { return platform::x11::waitsForProgramEnd(otherThread); }, 5000);
            check(waits, "the other thread waits for the program's end");
            check(loss.lost(), "the loss is known");
            _exit(waits && loss.lost() ? 0 : 1);
        }));
    }

    // Found by a call on the connection, or, while nobody reads it, by its socket's hang-up.
    void brokenLater_data() {
        QTest::addColumn<bool>("called");
        QTest::addRow("a call meets it") << true;
        QTest::addRow("nobody reads") << false;
    }
    void brokenLater() {
        QFETCH(bool, called);
        const QString server = session->display();
        QVERIFY(inChild([&server, called] {
            Relay relay(server, false);
            platform::x11::ConnectionLoss& loss = *vexaroConnectionLoss();
            Display* display = platform::x11::openDisplay();
            if (!check(display != nullptr, "a connection") || !check(!loss.lost(), "nothing lost yet"))
                return false;
            XSync(display, False);
            relay.cut();
            if (called) {
                XSync(display, False);
                XSync(display, False); // and again, on a connection known to be broken
                if (!check(platform::x11::connectionBroken(display), "the connection is known broken"))
                    return false;
            }
            const bool known = test::waitFor([&] { return loss.lost(); }, 5000);
            if (!called && !check(!platform::x11::connectionBroken(display), "no call has met it"))
                return false;
            XCloseDisplay(display);
            return check(known, "the loss is known");
        }));
    }
};

QTEST_GUILESS_MAIN(TestX11ConnectionLoss)
#include "tst_x11_connection_loss.moc"
