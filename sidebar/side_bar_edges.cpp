/*
 * Draws bevelled edges and scroll buttons out of one-pixel QPainter fills, and scales integers
 * with rounding for a colour mix. drawEdge paints the outer ring with drawRing, pulls the
 * rectangle in by one pixel on each drawn side with shrunk, paints the inner ring the same way,
 * and then fills what is left with the button face when BF_MIDDLE is set. drawScrollButton builds
 * on drawEdge, and xpHighlightColor builds on mulDiv.
 */
#include "sidebar/side_bar_edges.h"

#include "sidebar/side_bar_types.h"

#include <QPainter>

#include <algorithm>
#include <cstdlib>

namespace vx {

namespace {

struct EdgeColors {
    QColor topLeft;
    QColor bottomRight;
};

// Each line is one pixel wide. Right and bottom lines sit at right - 1 and bottom - 1, so right
// and bottom are exclusive: for r {0, 0, 10, 10} the right line is at x = 9.
void drawRing(QPainter& painter, const SideRect& r, const EdgeColors& colors, unsigned sides) {
    if (r.isEmpty())
        return;
    if (sides & BF_LEFT)
        painter.fillRect(r.left, r.top, 1, r.height(), colors.topLeft);
    if (sides & BF_TOP)
        painter.fillRect(r.left, r.top, r.width(), 1, colors.topLeft);
    if (sides & BF_RIGHT)
        painter.fillRect(r.right - 1, r.top, 1, r.height(), colors.bottomRight);
    if (sides & BF_BOTTOM)
        painter.fillRect(r.left, r.bottom - 1, r.width(), 1, colors.bottomRight);
}

// Only the sides that were drawn move in, so the next ring or the middle fill starts inside those
// lines; an undrawn side keeps its place.
SideRect shrunk(SideRect r, unsigned sides) {
    if (sides & BF_LEFT)
        ++r.left;
    if (sides & BF_TOP)
        ++r.top;
    if (sides & BF_RIGHT)
        --r.right;
    if (sides & BF_BOTTOM)
        --r.bottom;
    return r;
}

} // namespace

void drawEdge(QPainter& painter, const QPalette& palette, SideRect r, unsigned edge, unsigned sides) {
    const auto c = [&](SideColor color) {
        return color.resolve(palette);
    };
    // When both the raised and the sunken outer bits are set, the raised colours are used.
    if (edge & (BDR_RAISEDOUTER | BDR_SUNKENOUTER)) {
        const EdgeColors colors = (edge & BDR_RAISEDOUTER) ? EdgeColors{c(cl3DLight), c(cl3DDkShadow)}
                                                           : EdgeColors{c(clBtnShadow), c(clBtnHighlight)};
        drawRing(painter, r, colors, sides);
        r = shrunk(r, sides);
    }
    if (edge & (BDR_RAISEDINNER | BDR_SUNKENINNER)) {
        const EdgeColors colors = (edge & BDR_RAISEDINNER) ? EdgeColors{c(clBtnHighlight), c(clBtnShadow)}
                                                           : EdgeColors{c(cl3DDkShadow), c(cl3DLight)};
        drawRing(painter, r, colors, sides);
        r = shrunk(r, sides);
    }
    // After two rings the fill covers r pulled in by up to two pixels on each chosen side.
    if ((sides & BF_MIDDLE) && !r.isEmpty())
        painter.fillRect(r.toQRect(), c(clBtnFace));
}

void drawScrollButton(QPainter& painter, const QPalette& palette, SideRect r, bool up, bool pushed) {
    if (r.isEmpty())
        return;
    if (pushed) {
        painter.fillRect(r.toQRect(), clBtnFace.resolve(palette));
        // A pushed button gets a flat shadow-coloured frame on all four sides instead of the
        // raised bevel.
        drawRing(painter, r, {clBtnShadow.resolve(palette), clBtnShadow.resolve(palette)}, BF_RECT);
    } else {
        drawEdge(painter, palette, r, EDGE_RAISED, BF_RECT | BF_MIDDLE);
    }
    // An arrow of 7 x 4 pixels in the middle, moved by one pixel while pushed.
    const int shift = pushed ? 1 : 0;
    const int cx = r.left + r.width() / 2 + shift;
    const int cy = r.top + r.height() / 2 + shift;
    const QColor arrow = clBtnText.resolve(palette);
    // With up set, row 0 has half 0 (1 pixel) and row 3 has half 3 (7 pixels), so the tip is on
    // top; rows run from cy - 2 to cy + 1.
    for (int row = 0; row < 4; ++row) {
        const int half = up ? row : 3 - row;
        painter.fillRect(cx - half, cy - 2 + row, 2 * half + 1, 1, arrow);
    }
}

// Returns -1 when c is 0. The product is taken in 64 bits so it cannot overflow an int. Rounding
// adds half of |c| to the magnitude: mulDiv(5, 3, 2) is (15 + 1) / 2 = 8, and mulDiv(-5, 3, 2) is
// -8.
int mulDiv(int a, int b, int c) {
    if (c == 0)
        return -1;
    const long long product = static_cast<long long>(a) * b;
    const long long half = std::llabs(static_cast<long long>(c)) / 2;
    const bool negative = (product < 0) != (c < 0);
    const long long magnitude = (std::llabs(product) + half) / std::llabs(static_cast<long long>(c));
    return static_cast<int>(negative ? -magnitude : magnitude);
}

QColor xpHighlightColor(const QColor& btnFace, const QColor& highlight, const QColor& window) {
    // The alpha byte is masked off, so only the RGB value decides the pure black or white case.
    const QRgb face = btnFace.rgb() & 0xffffff;
    if (face == 0 || face == 0xffffff)
        return highlight;
    // The weights add up to 100. With face 192, highlight 0 and window 255: -4 + 0 + 184 = 180.
    // The negative weight can push a sum below 0, which the clamp catches.
    const auto mix = [](int f, int h, int w) {
        return std::clamp(mulDiv(f, -2, 100) + mulDiv(h, 30, 100) + mulDiv(w, 72, 100), 0, 255);
    };
    return QColor(mix(btnFace.red(), highlight.red(), window.red()),
                  mix(btnFace.green(), highlight.green(), window.green()),
                  mix(btnFace.blue(), highlight.blue(), window.blue()));
}

} // namespace vx
