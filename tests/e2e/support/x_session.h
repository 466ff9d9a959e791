#pragma once
// A private X session for an end-to-end test: an Xvfb server on a free display with a window manager,
// started in the constructor and stopped in the destructor. DISPLAY is set for the test process and the
// programs it starts.

#include <QProcess>
#include <QSize>
#include <QString>
#include <QTemporaryDir>

#include <functional>

#include <memory>

namespace vx::test {

class XSession {
public:
    // Starts Xvfb (a screen of that size, 24 bits deep) on a free display it chooses, or on the display
    // number given, and, unless withoutWindowManager, openbox with a minimal configuration.
    explicit XSession(bool withWindowManager = true, QSize screen = {1024, 768}, int displayNumber = -1);

    // A panel with a task bar and a notification area (tint2 at the bottom of the screen) while it lives:
    // the desktop then has a system tray. Check ok().
    class Panel {
    public:
        explicit Panel(const XSession& session);
        ~Panel();
        Panel(const Panel&) = delete;
        Panel& operator=(const Panel&) = delete;
        bool ok() const { return m_ok; }

    private:
        std::unique_ptr<QProcess> m_process;
        bool m_ok = false;
    };
    ~XSession();
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    bool ok() const { return m_ok; }
    QString error() const { return m_error; }
    QString display() const { return m_display; }
    // Starts openbox on a session made without one, as a desktop whose window manager comes up after
    // the programs started with it; true once it is ready.
    bool startWindowManager();
    // A temporary folder that lives as long as the session.
    QString tempPath() const { return m_temp.path(); }
    // Ends the X server by the signal, as a logout ends it (every client's connection breaks), and its
    // window manager with it; true once the server has ended (or had ended already).
    bool endServer(int signal);
    qint64 serverPid() const;

private:
    bool startServer(QSize screen, int displayNumber);

    QTemporaryDir m_temp;
    std::unique_ptr<QProcess> m_server;
    std::unique_ptr<QProcess> m_windowManager;
    QString m_display;
    QString m_error;
    bool m_ok = false;
};

// Polls the condition until it holds or the deadline passes; true when it held.
bool waitFor(const std::function<bool()>& condition, int timeoutMs, int pollMs = 5);

} // namespace vx::test
