#pragma once
// Drives vx_text_target from a test or benchmark: starts it, finds its window, gives it the keyboard
// focus and reads back the text it received. One target per case: a fresh window holds no text.

#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>

// Xlib's own name for a connection; its header is left to the sources (its macros break Qt headers).
struct _XDisplay;

namespace vx::test {

class TextTarget {
public:
    // Starts the target with its output file in `folder`; check ok() before use.
    TextTarget(const QString& folder, const QString& title);
    // A target that another program started with "--out outPath": waits for its window, and closes it
    // when this object goes.
    explicit TextTarget(const QString& outPath);
    // Starts another program's text window that writes what it holds to `outPath` and the id of a window
    // of its own to outPath + ".wid" (a GTK editor, a terminal), and closes it when this object goes.
    TextTarget(const QString& program, const QStringList& arguments, const QString& outPath);
    ~TextTarget();
    TextTarget(const TextTarget&) = delete;
    TextTarget& operator=(const TextTarget&) = delete;

    bool ok() const { return m_window != 0; }
    QString error() const { return m_error; }
    unsigned long window() const { return m_window; }

    // Asks the window manager to activate the window and waits until it is the active window with the
    // input focus.
    bool activate();
    // The text the window holds now (as last written by the target).
    QString text() const;
    // Waits until the text equals `expected` or nothing has changed for `quietMs`; returns the text.
    QString waitForText(const QString& expected, int quietMs = 3000) const;

private:
    bool readWindowId();

    QString m_outPath;
    QString m_error;
    std::unique_ptr<QProcess> m_process;
    _XDisplay* m_display = nullptr;
    unsigned long m_window = 0; // the X window id
};

// The keycodes with no keysym in the server's keyboard map now.
int emptyKeycodeCount(_XDisplay* display);
// True while any key of the core keyboard is down.
bool anyKeyDown(_XDisplay* display);
// Whether another program could take the key combination (an X modifier mask) for itself now, that is
// whether no client holds a grab of it; tried and given back at once, with the server grabbed meanwhile.
bool combinationFree(_XDisplay* display, unsigned long keysym, unsigned modifiers);

} // namespace vx::test
