/*
 * Paints a kit button entirely by itself, so that it can show a WaiterGlyph in place of a kit
 * icon. Colours and corner radius come from the base class, while the glyph, its size and the
 * square side are kept here. sizeHint and paintEvent use the same gap and the same text width, so
 * a change to the spacing in one has to be made in the other.
 */
#include "WaiterGlyphButton.h"

#include "ZelvoMetrics.h"

#include <QPainter>
#include <QPainterPath>

WaiterGlyphButton::WaiterGlyphButton(WaiterGlyph glyph, const QString &text, QWidget *parent)
    : ZelvoButton(text, parent)
    , _glyph(glyph) {}

void WaiterGlyphButton::setGlyph(WaiterGlyph glyph, int size) {
    _glyph = glyph;
    _glyphSize = size;
    updateGeometry();
    update();
}

// A side of 0 or less returns the button to its normal, text-sized shape.
void WaiterGlyphButton::setSquare(int side) {
    _square = side;
    if (side > 0) {
        setFixedSize(side, side);
    } else {
        // setFixedSize pinned both the minimum and the maximum, so both must be released or the
        // button would stay locked at the old side.
        setMinimumSize(0, ZelvoMetrics::minControlHeight);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
    updateGeometry();
}

QSize WaiterGlyphButton::sizeHint() const {
    if (_square > 0) return {_square, _square};
    const QFontMetrics fm(font());
    const int textWidth = text().isEmpty() ? 0 : fm.horizontalAdvance(text()) + 8;
    // 32 is the side padding, 16 on each side, and the 8 in textWidth is the gap after the glyph.
    // A 20 px glyph with 60 px of text asks for 32 + 20 + 68 = 120.
    return {qMax(ZelvoMetrics::minControlHeight, 32 + _glyphSize + textWidth),
            ZelvoMetrics::minControlHeight};
}

void WaiterGlyphButton::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool enabled = isEnabled();
    QColor background = enabled ? _colors.background : _colors.disabledBackground;
    if (enabled && isDown()) background = background.darker(112);
    const QColor ink = enabled ? _colors.foreground : _colors.disabledForeground;
    QPainterPath path;
    // The half-pixel inset puts the centre of the 1 px border on pixel centres, which keeps it
    // sharp and inside the widget.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), _radius, _radius);
    p.fillPath(path, background);
    if (_colors.border) {
        p.setPen(QPen(*_colors.border, 1));
        p.drawPath(path);
    }
    // The focus ring is the ink at 45 % opacity, drawn inside the border. Its radius shrinks by
    // the same 2 px as its rectangle, so the corners stay parallel.
    if (hasFocus() && enabled) {
        QColor ring = ink;
        ring.setAlphaF(0.45);
        p.setPen(QPen(ring, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(2, 2, -2, -2), qMax(0, _radius - 2), qMax(0, _radius - 2));
    }
    const bool glyphOnly = _square > 0 || text().isEmpty();
    // (a square shows the glyph alone; its text is the tooltip's)
    const QFontMetricsF fm(font());
    const qreal textWidth = glyphOnly ? 0 : fm.horizontalAdvance(text());
    const qreal total = _glyphSize + (glyphOnly ? 0 : 8 + textWidth);
    // Centres glyph and text as one group. At 120 px wide with a 20 px glyph and 60 px of text,
    // total is 88 and x is 60 - 44 = 16.
    const qreal x = width() / 2.0 - total / 2;
    WaiterGlyphs::paint(p, _glyph, QRectF(x, height() / 2.0 - _glyphSize / 2.0, _glyphSize, _glyphSize), ink);
    if (!glyphOnly) {
        p.setFont(font());
        p.setPen(ink);
        // The 2 extra pixels leave room for rounding, so the last letter is not clipped at the
        // measured width.
        p.drawText(QRectF(x + _glyphSize + 8, 0, textWidth + 2, height()), Qt::AlignLeft | Qt::AlignVCenter,
                   text());
    }
}
