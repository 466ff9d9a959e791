#pragma once
// The small value types of the side bar: its enumerations and the colours its properties hold.

#include <QColor>
#include <QPalette>

namespace vx {

enum TsbPaintStyle { sbpsStandard, sbpsFlat, sbpsXP, sbpsW2K };
enum TSideGroupIconType { sgLargeIcon, sgSmallIcon };
enum TSideBarFillStyle { bfsNone, bfsHorz, bfsVert };
enum TDragMode { dmManual, dmAutomatic };

// A colour as a property holds it: either fixed, or a role of the widget's palette that is looked up when
// painting, so that the bar follows the desktop's colour scheme the way system colours do.
class SideColor {
public:
    constexpr SideColor() = default;
    constexpr SideColor(QPalette::ColorRole role, QPalette::ColorGroup group = QPalette::Active)
        : m_role(role), m_group(group), m_isRole(true) {}
    SideColor(const QColor& color) : m_rgb(color.rgb()) {}
    static SideColor rgb(int r, int g, int b) { return SideColor(QColor(r, g, b)); }

    bool isRole() const { return m_isRole; }
    QColor resolve(const QPalette& palette) const {
        return m_isRole ? palette.color(m_group, m_role) : QColor::fromRgb(m_rgb);
    }
    friend bool operator==(const SideColor& a, const SideColor& b) {
        return a.m_isRole == b.m_isRole &&
               (a.m_isRole ? a.m_role == b.m_role && a.m_group == b.m_group : a.m_rgb == b.m_rgb);
    }

private:
    QRgb m_rgb = 0xff000000;
    QPalette::ColorRole m_role = QPalette::Window;
    QPalette::ColorGroup m_group = QPalette::Active;
    bool m_isRole = false;
};

// The desktop colours the bar is drawn in, by the palette roles that stand for them.
inline constexpr SideColor clBtnFace{QPalette::Button};
inline constexpr SideColor clBtnText{QPalette::ButtonText};
inline constexpr SideColor clBtnHighlight{QPalette::Light};
inline constexpr SideColor clBtnShadow{QPalette::Dark};
inline constexpr SideColor cl3DLight{QPalette::Midlight};
inline constexpr SideColor cl3DDkShadow{QPalette::Shadow};
inline constexpr SideColor clWindow{QPalette::Base};
inline constexpr SideColor clWindowText{QPalette::WindowText};
inline constexpr SideColor clGrayText{QPalette::WindowText, QPalette::Disabled};
inline constexpr SideColor clHighlight{QPalette::Highlight};
inline constexpr SideColor clActiveCaption{QPalette::Highlight};
inline constexpr SideColor clInfoBk{QPalette::ToolTipBase};
inline constexpr SideColor clInfoText{QPalette::ToolTipText};

} // namespace vx
