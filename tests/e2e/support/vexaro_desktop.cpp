#include "tests/e2e/support/vexaro_desktop.h"

#include "tests/e2e/support/test_macros.h"

#include <QProcess>

#include <algorithm>
#include <cstdio>

#include <X11/keysym.h>

namespace vx::test {

VexaroDesktop::VexaroDesktop(bool withWindowManager, QSize screen) : m_session(withWindowManager, screen) {}

VexaroDesktop::~VexaroDesktop() {
    removeLeftSessionObjects();
}

std::unique_ptr<VexaroUser> VexaroDesktop::newUser() {
    return std::make_unique<VexaroUser>(m_session.tempPath() + QStringLiteral("/user-%1").arg(++m_users));
}

std::unique_ptr<TextTarget> VexaroDesktop::newTarget(const QString& title) {
    auto target = std::make_unique<TextTarget>(m_session.tempPath(), title);
    if (!target->ok())
        qWarning("target \"%s\": %s", qPrintable(title), qPrintable(target->error()));
    return target;
}

std::unique_ptr<TextTarget> VexaroDesktop::activeTarget(const QString& title) {
    auto target = newTarget(title);
    if (!target->ok() || !target->activate())
        return nullptr;
    return target;
}

std::unique_ptr<TextTarget> VexaroDesktop::newTerminal(const QString& title) {
    static int serial = 0;
    const QString out = m_session.tempPath() + QStringLiteral("/terminal-%1.txt").arg(++serial);
    // xterm tells its shell the id of its text area's window.
    const QString script =
        QStringLiteral("stty raw -echo; printf %s \"$WINDOWID\" > \"$0.wid.new\" && mv \"$0.wid.new\" "
                       "\"$0.wid\"; exec cat > \"$0\"");
    auto terminal = std::make_unique<TextTarget>(QStringLiteral("xterm"),
                                                 QStringList{QStringLiteral("-T"), title,
                                                             QStringLiteral("-e"), QStringLiteral("/bin/sh"),
                                                             QStringLiteral("-c"), script, out},
                                                 out);
    if (!terminal->ok())
        qWarning("terminal \"%s\": %s", qPrintable(title), qPrintable(terminal->error()));
    return terminal;
}

std::unique_ptr<TextTarget> VexaroDesktop::newGtkEditor() {
    static int serial = 0;
    const QString out = m_session.tempPath() + QStringLiteral("/gtk-editor-%1.txt").arg(++serial);
    auto editor = std::make_unique<TextTarget>(
        QStringLiteral("/usr/bin/python3"),
        QStringList{QStringLiteral(VX_GTK_TARGET), QStringLiteral("--out"), out}, out);
    if (!editor->ok())
        qWarning("GTK editor: %s", qPrintable(editor->error()));
    return editor;
}

void VexaroDesktop::pressCtrlAltShift(unsigned long letterKeysym) {
    m_probe.press({XK_Control_L, XK_Alt_L, XK_Shift_L, letterKeysym});
}

std::optional<ClientWindow> VexaroDesktop::activeDialog(const QString& title, qint64 pid) {
    const auto box = m_probe.waitForWindow(title, pid, true, 15000);
    if (box && !m_probe.activate(box->id))
        return std::nullopt;
    return box;
}

bool VexaroDesktop::dialogGone(const QString& title, qint64 pid) {
    return waitFor([&] { return !m_probe.findWindow(title, pid, true); }, 5000);
}

bool VexaroDesktop::messageSays(const QString& title, qint64 pid, const QString& text) {
    if (!activeDialog(title, pid))
        return false;
    m_probe.press({XK_Control_L, XK_c});
    QString copied;
    const bool said = waitFor(
        [&] {
            QProcess xclip;
            xclip.start(QStringLiteral("xclip"),
                        {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard")});
            if (!xclip.waitForFinished(2000)) {
                xclip.kill();
                xclip.waitForFinished();
                return false;
            }
            copied = QString::fromUtf8(xclip.readAllStandardOutput());
            return copied.contains(title) && copied.contains(text);
        },
        5000, 50);
    if (!said)
        qWarning("the box \"%s\" says: %s", qPrintable(title), qPrintable(copied));
    return said;
}

VexaroOnOwnDisplay::VexaroOnOwnDisplay(const QString& name, const std::vector<MacroRecord>& records,
                                       const QStringList& arguments) {
    if (!m_session.ok()) {
        std::fprintf(stderr, "no X session: %s\n", qPrintable(m_session.error()));
        return;
    }
    m_user = std::make_unique<VexaroUser>(m_session.tempPath() + QStringLiteral("/user"));
    const QString file = m_user->path(name + QStringLiteral(".vxm"));
    if (!writeMacroFile(file, records)) {
        std::fprintf(stderr, "cannot write the macro file\n");
        return;
    }
    m_vexaro = std::make_unique<VexaroProcess>(*m_user, QStringList{QStringLiteral("/F"), file} + arguments);
    if (!m_vexaro->waitUntilReady()) {
        std::fprintf(stderr, "vexaro did not come up: %s\n", qPrintable(m_vexaro->output()));
        return;
    }
    // openbox keeps Alt+F4 for itself: vexaro says once that a macro there cannot play, and its user
    // answers that first.
    const std::uint16_t windowManagers = hotKeyCode("Alt+F4");
    if (std::any_of(records.begin(), records.end(),
                    [&](const MacroRecord& r) { return r.HotKey == windowManagers && r.Enabled == 1; })) {
        const XProbe probe;
        const auto notice = probe.waitForWindow(QStringLiteral("Vexaro"), m_vexaro->pid(), true, 15000);
        if (!notice || !probe.activate(notice->id)) {
            std::fprintf(stderr, "vexaro did not say that Alt+F4 is held\n");
            return;
        }
        probe.press({XK_Return});
        if (!waitFor([&] { return !probe.findWindow(QStringLiteral("Vexaro"), m_vexaro->pid(), true); },
                     5000))
            return;
    }
    m_ok = true;
}

} // namespace vx::test
