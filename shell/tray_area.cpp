#include "shell/tray_area.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QGuiApplication>
#include <QMenu>
#include <QSystemTrayIcon>

namespace vx {

namespace {

// Qt shows a StatusNotifierItem exactly when a watcher with a registered host is on the session bus;
// the same test tells who opens the menu.
bool statusNotifierHostRegistered() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    const QString watcher = QStringLiteral("org.kde.StatusNotifierWatcher");
    if (!bus.isConnected() || !bus.interface() || !bus.interface()->isServiceRegistered(watcher))
        return false;
    QDBusInterface properties(watcher, QStringLiteral("/StatusNotifierWatcher"), watcher, bus);
    return properties.property("IsStatusNotifierHostRegistered").toBool();
}

class QtTrayArea final : public TrayArea {
public:
    QtTrayArea() : m_hostShowsMenu(statusNotifierHostRegistered()) {
        QObject::connect(&m_icon, &QSystemTrayIcon::activated, &m_icon,
                         [this](QSystemTrayIcon::ActivationReason reason) {
                             LParam message = 0;
                             switch (reason) {
                             case QSystemTrayIcon::Trigger:
                                 message = kTrayLeftUp;
                                 break;
                             case QSystemTrayIcon::DoubleClick:
                                 message = kTrayLeftDouble;
                                 break;
                             case QSystemTrayIcon::Context:
                                 message = kTrayRightUp;
                                 break;
                             default:
                                 return;
                             }
                             if (onMessage)
                                 onMessage(static_cast<WParam>(m_id), message);
                         });
    }

    bool available() const override { return QSystemTrayIcon::isSystemTrayAvailable(); }
    bool hostShowsMenu() const override { return m_hostShowsMenu; }
    void setMenu(QMenu* menu) override {
        // An embedded icon would open a menu it has on every right press, whatever the program's rules
        // for that click are; it gets none, and the program opens the menu itself.
        if (m_hostShowsMenu)
            m_icon.setContextMenu(menu);
    }

    void add(int id, const QIcon& icon, const QString& tip) override {
        modify(id, icon, tip);
        m_icon.show();
    }
    void modify(int id, const QIcon& icon, const QString& tip) override {
        m_id = id;
        m_icon.setIcon(icon);
        m_icon.setToolTip(tip);
    }
    void remove() override { m_icon.hide(); }

private:
    QSystemTrayIcon m_icon;
    bool m_hostShowsMenu = false;
    int m_id = 0;
};

// The offscreen platform (the unit tests' simulated desktop) draws nothing and has no tray of Qt's: its
// area takes the icon as a desktop with a notification area would, and shows it nowhere.
class OffscreenTrayArea final : public TrayArea {
public:
    bool available() const override { return true; }
    bool hostShowsMenu() const override { return false; }
    void setMenu(QMenu*) override {}
    void add(int, const QIcon&, const QString&) override {}
    void modify(int, const QIcon&, const QString&) override {}
    void remove() override {}
};

TrayAreaFactory& factory() {
    static TrayAreaFactory installed;
    return installed;
}

} // namespace

void installTrayAreaFactory(TrayAreaFactory f) {
    factory() = std::move(f);
}

std::unique_ptr<TrayArea> makeTrayArea() {
    if (factory())
        return factory()();
    if (QGuiApplication::platformName() == u"offscreen"_qs)
        return std::make_unique<OffscreenTrayArea>();
    return std::make_unique<QtTrayArea>();
}

} // namespace vx
