#pragma once
// The three-dimensional edges, frame controls and colour mixes the side-bar painters draw with, in
// plain QPainter code and palette colours, so that a paint style looks the same under every Qt style.

#include "sidebar/side_bar_layout.h"

#include <QColor>
#include <QPalette>

class QPainter;

namespace vx {

// Which edge: one outer and/or one inner ring, each raised or sunken.
enum EdgeKind : unsigned {
    BDR_RAISEDOUTER = 0x1,
    BDR_SUNKENOUTER = 0x2,
    BDR_RAISEDINNER = 0x4,
    BDR_SUNKENINNER = 0x8,
    EDGE_RAISED = BDR_RAISEDOUTER | BDR_RAISEDINNER,
};
// Which sides, and whether the inside is filled with the button face.
enum EdgeSides : unsigned {
    BF_LEFT = 0x1,
    BF_TOP = 0x2,
    BF_RIGHT = 0x4,
    BF_BOTTOM = 0x8,
    BF_RECT = 0xF,
    BF_MIDDLE = 0x800,
};

// Draws the edge inside r: the outer ring on r, the inner one a pixel in; the top and left lines in the
// lighter colour of a raised edge (darker of a sunken one), the bottom and right lines in the other.
void drawEdge(QPainter& painter, const QPalette& palette, SideRect r, unsigned edge, unsigned sides);

// A scroll button with an arrow pointing up or down, pushed or not.
void drawScrollButton(QPainter& painter, const QPalette& palette, SideRect r, bool up, bool pushed);

// a * b / c rounded to the nearest integer, halves away from zero.
int mulDiv(int a, int b, int c);

// The highlight behind a hot or selected item of the XP style: mostly the window colour, with some of the
// highlight colour and a little less of the button face; the highlight colour itself where the button
// face is pure black or white.
QColor xpHighlightColor(const QColor& btnFace, const QColor& highlight, const QColor& window);

} // namespace vx
