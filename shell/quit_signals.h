#pragma once
// SIGTERM (a session ending, `kill`), SIGHUP (the terminal that started the program closed) and SIGINT
// end the program through its normal quit path, not in the middle of what it does. The handler only
// writes to a pipe that the event loop watches; the loop then calls the handler set here. A second of
// these signals ends the program at once, by that signal, for when the quit path itself hangs. A signal
// that was ignored when the program started (nohup) stays ignored.

#include <QObject>

#include <functional>
#include <memory>

class QSocketNotifier;

namespace vx {

class QuitSignals : public QObject {
public:
    // Installs the handlers; one object at a time.
    explicit QuitSignals(QObject* parent = nullptr);
    // Puts the earlier handling back.
    ~QuitSignals() override;
    QuitSignals(const QuitSignals&) = delete;
    QuitSignals& operator=(const QuitSignals&) = delete;

    // Called in the event loop once a quit signal arrived; at once (from the loop) when one came before.
    void setHandler(std::function<void()> handler);
    bool received() const { return m_received; }

private:
    void readPipe();

    std::unique_ptr<QSocketNotifier> m_notifier;
    std::function<void()> m_handler;
    bool m_received = false;
};

} // namespace vx
