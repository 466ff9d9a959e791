#pragma once
// Stands in for the desktop's notification area while it lives: records what a user would see there (how
// many icons, which picture, the tip, the menu handed to the host) and clicks on the icon as a user does.

#include "shell/tray_area.h"

#include <QMenu>

#include <memory>

namespace vx::test {

class RecordingTray {
public:
    bool available = true;      // the desktop has a notification area
    bool hostShowsMenu = false; // a StatusNotifierItem host that opens the menu itself
    int icons = 0;              // icons in the area now
    int adds = 0;
    QIcon icon;
    QString tip;
    int id = 0;
    QMenu* menu = nullptr;

    RecordingTray() {
        installTrayAreaFactory([this] { return std::make_unique<Area>(*this); });
    }
    ~RecordingTray() {
        installTrayAreaFactory({});
        if (m_area)
            m_area->m_tray = nullptr;
    }
    RecordingTray(const RecordingTray&) = delete;
    RecordingTray& operator=(const RecordingTray&) = delete;

    // True when exactly one icon is in the area and it shows that picture.
    bool shows(const QIcon& picture) const {
        return available && icons == 1 && icon.cacheKey() == picture.cacheKey();
    }
    // A click on the icon: kTrayLeftUp, kTrayLeftDouble or kTrayRightUp, for the icon's own id or another.
    void click(LParam mouseMessage) { clickAs(static_cast<WParam>(id), mouseMessage); }
    void clickAs(WParam iconId, LParam mouseMessage) {
        if (m_area && m_area->onMessage)
            m_area->onMessage(iconId, mouseMessage);
    }

private:
    class Area final : public TrayArea {
    public:
        explicit Area(RecordingTray& tray) : m_tray(&tray) { tray.m_area = this; }
        ~Area() override {
            if (m_tray)
                m_tray->m_area = nullptr;
        }
        bool available() const override { return m_tray && m_tray->available; }
        bool hostShowsMenu() const override { return m_tray && m_tray->hostShowsMenu; }
        void setMenu(QMenu* menu) override {
            if (m_tray)
                m_tray->menu = menu;
        }
        void add(int id, const QIcon& icon, const QString& tip) override {
            if (!m_tray)
                return;
            ++m_tray->icons;
            ++m_tray->adds;
            modify(id, icon, tip);
        }
        void modify(int id, const QIcon& icon, const QString& tip) override {
            if (!m_tray)
                return;
            m_tray->id = id;
            m_tray->icon = icon;
            m_tray->tip = tip;
        }
        void remove() override {
            if (m_tray)
                --m_tray->icons;
        }
        RecordingTray* m_tray;
    };
    Area* m_area = nullptr;
};

} // namespace vx::test
