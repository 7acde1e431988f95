#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

// Small line glyphs the home screen paints itself (table cards, chips, the
// bottom tabs): drawn with the painter at any size and in any colour, so that
// a paint-only card needs no pixmap per state.
enum class WaiterGlyph {
    people,
    person,
    clock,
    lock,
    bell,
    bellRinging,
    serviceBell,
    grid,
    block,
    pause,
    timer,
    poolBall,
    target,
    controller,
    diningTable,
    plus,
    minus,
    close,
    menu,
};

namespace WaiterGlyphs {

// Draws the glyph centred in `box` (its smaller side sets the size).
void paint(QPainter &painter, WaiterGlyph glyph, const QRectF &box, const QColor &color);

} // namespace WaiterGlyphs
