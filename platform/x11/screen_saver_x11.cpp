// The screen saver held off through the desktop's org.freedesktop.ScreenSaver service when one runs,
// else through the X server's own screen saver (MIT-SCREEN-SAVER suspend).

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>

#include "platform/screen_saver.h"
#include "platform/x11/x11_display.h"

#include <X11/extensions/scrnsaver.h>

namespace vx::platform {
namespace {

class X11ScreenSaver final : public ScreenSaver {
public:
    ~X11ScreenSaver() override { setInhibited(false); }

    void setInhibited(bool inhibited) override {
        if (inhibited == m_inhibited)
            return;
        m_inhibited = inhibited;
        if (inhibited) {
            QDBusInterface service(
                QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("/org/freedesktop/ScreenSaver"),
                QStringLiteral("org.freedesktop.ScreenSaver"), QDBusConnection::sessionBus());
            if (service.isValid()) {
                const QDBusReply<uint> cookie =
                    service.call(QStringLiteral("Inhibit"), QStringLiteral("Vexaro"),
                                 QStringLiteral("Timed macros are scheduled"));
                if (cookie.isValid()) {
                    m_cookie = cookie.value();
                    m_viaDBus = true;
                    return;
                }
            }
            suspendX(true);
            return;
        }
        if (m_viaDBus) {
            QDBusInterface service(
                QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("/org/freedesktop/ScreenSaver"),
                QStringLiteral("org.freedesktop.ScreenSaver"), QDBusConnection::sessionBus());
            if (service.isValid())
                service.call(QStringLiteral("UnInhibit"), m_cookie);
            m_viaDBus = false;
        } else {
            suspendX(false);
        }
    }

    bool inhibited() const override { return m_inhibited; }

private:
    static void suspendX(bool suspend) {
        Display* display = x11::guiDisplay();
        int event = 0, error = 0;
        if (XScreenSaverQueryExtension(display, &event, &error)) {
            XScreenSaverSuspend(display, suspend ? True : False);
            XFlush(display);
        }
    }

    bool m_inhibited = false;
    bool m_viaDBus = false;
    uint m_cookie = 0;
};

} // namespace

ScreenSaver& screenSaver() {
    static X11ScreenSaver instance;
    return instance;
}

} // namespace vx::platform
