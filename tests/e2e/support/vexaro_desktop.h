#pragma once
// The desktop of a Vexaro end-to-end test: a private X session with a window manager, a probe that
// reads windows and presses keys, users of its own and text windows to type into. Made once per test
// executable; whatever a killed vexaro left in shared memory goes with it.

#include "tests/e2e/support/text_target_client.h"
#include "tests/e2e/support/vexaro_process.h"
#include "tests/e2e/support/x_probe.h"
#include "tests/e2e/support/x_session.h"

#include "store/macro_record.h"

#include <memory>
#include <optional>
#include <vector>

namespace vx::test {

class VexaroDesktop {
public:
    // The desktop's window manager starts with it, unless the test starts it later itself.
    explicit VexaroDesktop(bool withWindowManager = true, QSize screen = {1024, 768});
    ~VexaroDesktop();
    VexaroDesktop(const VexaroDesktop&) = delete;
    VexaroDesktop& operator=(const VexaroDesktop&) = delete;

    bool ok() const { return m_session.ok() && m_probe.ok(); }
    QString error() const { return m_session.ok() ? QStringLiteral("no X connection") : m_session.error(); }
    XProbe& probe() { return m_probe; }
    // Starts the window manager of a desktop made without one; true once it is ready.
    bool startWindowManager() { return m_session.startWindowManager(); }
    QString tempPath() const { return m_session.tempPath(); }

    // A new user with folders of his own.
    std::unique_ptr<VexaroUser> newUser();
    // A panel with a notification area, while it lives; check ok().
    std::unique_ptr<XSession::Panel> newPanel() { return std::make_unique<XSession::Panel>(m_session); }
    // A new text window (it takes the focus as it comes up); check ok().
    std::unique_ptr<TextTarget> newTarget(const QString& title);
    // A new text window with the focus, or nothing (and a warning) when it did not get it.
    std::unique_ptr<TextTarget> activeTarget(const QString& title);
    // A real xterm with that title, its terminal raw: every key's bytes reach its output as typed (no line
    // editing, no echo), as keys reach a shell's command line. It takes the focus as it comes up; check ok().
    std::unique_ptr<TextTarget> newTerminal(const QString& title);
    // Another toolkit's text window: a GTK editor. It takes the focus as it comes up; check ok().
    std::unique_ptr<TextTarget> newGtkEditor();

    // Ctrl+Alt+Shift and the letter's key, as the macros of these tests are bound.
    void pressCtrlAltShift(unsigned long letterKeysym);
    // The dialog of the process with that title once it is on screen, activated so keys go to it.
    std::optional<ClientWindow> activeDialog(const QString& title, qint64 pid);
    // Waits until no dialog of the process has that title.
    bool dialogGone(const QString& title, qint64 pid);
    // Whether the process's message box with that title, once on screen, says `text`: the box copies
    // its caption and text to the clipboard on Ctrl+C, read back by another program (xclip).
    bool messageSays(const QString& title, qint64 pid, const QString& text);

private:
    XSession m_session;
    XProbe m_probe;
    int m_users = 0;
};

// For benchmarks that compare programs side by side under the same load: one vexaro on an X server of
// its own (Xvfb + openbox), started with a new macro file of the records (named `name`.vxm) and the
// further arguments; its notice of a macro on Alt+F4, which openbox holds, is answered. DISPLAY names its
// server from its construction until the next one's.
class VexaroOnOwnDisplay {
public:
    VexaroOnOwnDisplay(const QString& name, const std::vector<MacroRecord>& records,
                       const QStringList& arguments = {});
    // Says on standard error why when it did not come up.
    bool ok() const { return m_ok; }
    VexaroProcess& vexaro() { return *m_vexaro; }

private:
    XSession m_session{true};
    std::unique_ptr<VexaroUser> m_user;
    std::unique_ptr<VexaroProcess> m_vexaro;
    bool m_ok = false;
};

} // namespace vx::test
