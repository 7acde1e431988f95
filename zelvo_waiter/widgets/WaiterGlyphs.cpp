/*
 * Draws line glyphs from hard-coded shapes. paint moves and scales the painter so that a 24-unit
 * grid fills the largest centred square of the box, and drawOn24 then works purely in grid units.
 * The pen is scaled along with the shapes, so line weight stays in proportion to size. A new glyph
 * needs an enum entry and a case in the switch; a value without a case draws nothing.
 */
#include "WaiterGlyphs.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// Every glyph is drawn on a 24 x 24 design grid, scaled into the box.
void drawOn24(QPainter &p, WaiterGlyph glyph, const QColor &color) {
    // The width is in grid units: a glyph painted at 12 px gets a 1 px line, at 24 px a 2 px line.
    // Each case starts with this pen and an empty brush, and changes them only for its filled
    // parts.
    QPen pen(color, 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    switch (glyph) {
    case WaiterGlyph::people:
        p.drawEllipse(QPointF(9, 8), 3.2, 3.2);
        // QPainter counts angles in sixteenths of a degree, counter-clockwise from three o'clock,
        // so 0 and 180 * 16 give the upper half of the ellipse. These shoulders run from y 13 down
        // to 18, half of the 10-unit box.
        p.drawArc(QRectF(3, 13, 12, 10), 0, 180 * 16);
        p.drawEllipse(QPointF(16.5, 8.5), 2.6, 2.6);
        p.drawArc(QRectF(13.5, 13.5, 8, 8), 0, 180 * 16);
        break;
    case WaiterGlyph::person:
        p.drawEllipse(QPointF(12, 8), 3.6, 3.6);
        // The box reaches y 26, beyond the grid, but only its upper half is drawn and that ends at
        // y 20.
        p.drawArc(QRectF(5, 14, 14, 12), 0, 180 * 16);
        break;
    case WaiterGlyph::clock:
        p.drawEllipse(QPointF(12, 12), 8.5, 8.5);
        p.drawLine(QPointF(12, 7.5), QPointF(12, 12));
        p.drawLine(QPointF(12, 12), QPointF(15, 14));
        break;
    case WaiterGlyph::lock:
        p.drawRoundedRect(QRectF(5.5, 10.5, 13, 10), 2, 2);
        // The shackle's half ellipse ends at y 9, the middle of its box. The two short lines carry
        // it down to 10.5, the top of the body.
        p.drawArc(QRectF(8, 4, 8, 10), 0, 180 * 16);
        p.drawLine(QPointF(8, 9), QPointF(8, 10.5));
        p.drawLine(QPointF(16, 9), QPointF(16, 10.5));
        break;
    case WaiterGlyph::bell:
    // Both bells share the body, the rim and the clapper; the ringing one adds only the two side
    // arcs.
    case WaiterGlyph::bellRinging: {
        QPainterPath bell;
        bell.moveTo(6, 17);
        bell.lineTo(6, 11);
        bell.cubicTo(6, 6.5, 9, 4.5, 12, 4.5);
        bell.cubicTo(15, 4.5, 18, 6.5, 18, 11);
        bell.lineTo(18, 17);
        bell.closeSubpath();
        p.drawPath(bell);
        p.drawLine(QPointF(4.5, 17), QPointF(19.5, 17));
        p.drawLine(QPointF(10.5, 20), QPointF(13.5, 20));
        if (glyph == WaiterGlyph::bellRinging) {
            // The left wave runs from 100 to 220 degrees and the right one from -40 to 80, which
            // are mirror images of each other. Change both together to keep the bell symmetrical.
            p.drawArc(QRectF(1, 5, 5, 8), 100 * 16, 120 * 16);
            p.drawArc(QRectF(18, 5, 5, 8), -40 * 16, 120 * 16);
        }
        break;
    }
    case WaiterGlyph::serviceBell:
        // The dome is the upper half of a 15-unit circle and ends at y 15.5, just above the plate
        // line at 16. The stem meets its top at y 8.
        p.drawArc(QRectF(4.5, 8, 15, 15), 0, 180 * 16);
        p.drawLine(QPointF(3, 16), QPointF(21, 16));
        p.drawLine(QPointF(3, 19), QPointF(21, 19));
        p.drawLine(QPointF(12, 5), QPointF(12, 8));
        p.drawLine(QPointF(10, 5), QPointF(14, 5));
        break;
    case WaiterGlyph::grid:
        // Squares of 7 start at 4 and 13, which leaves a gap of 2 and ends at 20, so the margin is
        // 4 on both sides.
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 2; ++c) p.drawRoundedRect(QRectF(4 + c * 9, 4 + r * 9, 7, 7), 1.5, 1.5);
        break;
    case WaiterGlyph::block:
        p.drawEllipse(QPointF(12, 12), 8.5, 8.5);
        p.drawLine(QPointF(6, 6), QPointF(18, 18));
        break;
    case WaiterGlyph::pause:
        // Filled without a pen, so the bars keep their exact 4 by 14 size; a stroke would widen
        // each by 2 and narrow the gap between them.
        p.setBrush(color);
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(QRectF(6.5, 5, 4, 14), 1, 1);
        p.drawRoundedRect(QRectF(13.5, 5, 4, 14), 1, 1);
        break;
    case WaiterGlyph::timer:
        p.drawEllipse(QPointF(12, 13.5), 7.5, 7.5);
        p.drawLine(QPointF(10, 3), QPointF(14, 3));
        p.drawLine(QPointF(12, 13.5), QPointF(12, 9));
        break;
    case WaiterGlyph::poolBall:
        p.drawEllipse(QPointF(12, 12), 8.5, 8.5);
        p.drawEllipse(QPointF(12, 11), 3.2, 3.2);
        break;
    case WaiterGlyph::target:
        p.drawEllipse(QPointF(12, 12), 8.5, 8.5);
        p.drawEllipse(QPointF(12, 12), 4.5, 4.5);
        // The brush is set only after the two rings are drawn, otherwise they would be filled as
        // well.
        p.setBrush(color);
        p.drawEllipse(QPointF(12, 12), 1.2, 1.2);
        break;
    case WaiterGlyph::controller: {
        QPainterPath pad;
        pad.addRoundedRect(QRectF(3, 7.5, 18, 10), 5, 5);
        p.drawPath(pad);
        p.drawLine(QPointF(7, 12.5), QPointF(10, 12.5));
        p.drawLine(QPointF(8.5, 11), QPointF(8.5, 14));
        // Set after the pad's outline for the same reason: only the two buttons are filled.
        p.setBrush(color);
        p.drawEllipse(QPointF(15.5, 11.5), 0.9, 0.9);
        p.drawEllipse(QPointF(17.5, 13.5), 0.9, 0.9);
        break;
    }
    case WaiterGlyph::diningTable:
        p.drawLine(QPointF(3, 10), QPointF(21, 10));
        p.drawLine(QPointF(6, 10), QPointF(6, 20));
        p.drawLine(QPointF(18, 10), QPointF(18, 20));
        p.drawLine(QPointF(9, 4), QPointF(9, 7));
        p.drawLine(QPointF(15, 4), QPointF(15, 7));
        break;
    case WaiterGlyph::plus:
        p.drawLine(QPointF(12, 5), QPointF(12, 19));
        p.drawLine(QPointF(5, 12), QPointF(19, 12));
        break;
    case WaiterGlyph::minus:
        p.drawLine(QPointF(5, 12), QPointF(19, 12));
        break;
    case WaiterGlyph::close:
        p.drawLine(QPointF(6, 6), QPointF(18, 18));
        p.drawLine(QPointF(18, 6), QPointF(6, 18));
        break;
    case WaiterGlyph::menu:
        p.drawLine(QPointF(8, 3.5), QPointF(8, 20.5));
        p.drawLine(QPointF(5.5, 3.5), QPointF(5.5, 8.5));
        p.drawLine(QPointF(10.5, 3.5), QPointF(10.5, 8.5));
        // Starting at 180 degrees and sweeping 180 more draws the lower half, the curve that joins
        // the fork's outer tines. Its ends lie at y 8, just inside the tines that stop at 8.5.
        p.drawArc(QRectF(5.5, 5, 5, 6), 180 * 16, 180 * 16);
        p.drawLine(QPointF(17, 20.5), QPointF(17, 3.5));
        // From 90 to 270 degrees is the left half of the ellipse. Its centre is at x 17, so the
        // blade bulges left from the knife's straight line.
        p.drawArc(QRectF(13.5, 3.5, 7, 10), 90 * 16, 180 * 16);
        break;
    }
}

} // namespace

namespace WaiterGlyphs {

void paint(QPainter &painter, WaiterGlyph glyph, const QRectF &box, const QColor &color) {
    const qreal side = qMin(box.width(), box.height());
    // An empty box draws nothing, which also keeps a zero or negative scale out of the painter.
    if (side <= 0) return;
    // Transform, pen, brush and render hint are all changed below; save and restore give the
    // caller its painter back unchanged.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Translating before scaling keeps the offset in the caller's units. A 40 by 20 box at the
    // origin has side 20, so the grid starts at (10, 0) and is scaled by 20 / 24.
    painter.translate(box.center().x() - side / 2, box.center().y() - side / 2);
    painter.scale(side / 24.0, side / 24.0);
    drawOn24(painter, glyph, color);
    painter.restore();
}

} // namespace WaiterGlyphs
