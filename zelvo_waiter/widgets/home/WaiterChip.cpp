/*
 * Draws a pill-shaped button by hand from a look, an optional glyph, a label and an optional
 * count. The setters store state and ask for a new layout when the width may change. sizeHint()
 * and paintEvent() add up the same paddings and gaps separately, so a change to one needs the same
 * change in the other.
 */
#include "WaiterChip.h"

#include "ZelvoMetrics.h"
#include "ZelvoPalette.h"
#include "ZelvoTypography.h"
#include "widgets/WaiterFonts.h"

#include <QPainter>

namespace {

const QFont &labelFont(bool bold) { return WaiterFonts::font(14, bold ? QFont::Bold : QFont::DemiBold); }
const QFont &countFont() { return WaiterFonts::font(13, QFont::Bold); }

} // namespace

WaiterChip::WaiterChip(QWidget *parent)
    : QAbstractButton(parent) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setMinimumHeight(ZelvoMetrics::minControlHeight);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void WaiterChip::setLook(const Look &look) {
    if (look == _look) return;
    // Of the look's fields only the bold flag alters the width, so a mere colour change skips the
    // relayout.
    const bool resize = look.boldLabel != _look.boldLabel;
    _look = look;
    if (resize) updateGeometry();
    update();
}

void WaiterChip::setGlyph(std::optional<WaiterGlyph> glyph) {
    _glyph = glyph;
    updateGeometry();
    update();
}

void WaiterChip::setCount(std::optional<int> count) {
    if (count == _count) return;
    _count = count;
    updateGeometry();
    update();
}

void WaiterChip::setLabel(const QString &label) {
    if (label == text()) return;
    // setText() schedules the repaint itself.
    setText(label);
    updateGeometry();
}

QSize WaiterChip::sizeHint() const {
    // 32 is the 16 px padding on both sides. With a 50 px label, a glyph (18 plus a gap of 6) and
    // a 10 px count after a gap of 8, the width is 32 + 50 + 24 + 18 = 124.
    int w = 32 + QFontMetrics(labelFont(_look.boldLabel)).horizontalAdvance(text());
    if (_glyph) w += 18 + 6;
    if (_count) w += 8 + QFontMetrics(countFont()).horizontalAdvance(QString::number(*_count));
    return {qMax(w, ZelvoMetrics::minControlHeight), ZelvoMetrics::minControlHeight};
}

void WaiterChip::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half the border width keeps the stroke inside the widget; 2 px more are left free above and
    // below. With a border of 1, a 44 px high chip gets a 39 px high box.
    const QRectF box = QRectF(rect()).adjusted(_look.borderWidth / 2, _look.borderWidth / 2 + 2,
                                               -_look.borderWidth / 2, -_look.borderWidth / 2 - 2);
    p.setPen(QPen(_look.border, _look.borderWidth));
    p.setBrush(_look.fill);
    p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    qreal x = box.left() + 16;
    if (_glyph) {
        WaiterGlyphs::paint(p, *_glyph, QRectF(x, box.center().y() - 9, 18, 18), _look.label);
        x += 24;
    }
    const QFont &lf = labelFont(_look.boldLabel);
    p.setFont(lf);
    p.setPen(_look.label);
    const qreal lw = QFontMetricsF(lf).horizontalAdvance(text());
    // The 2 px of slack keep rounding from clipping the last letter; x then advances by the
    // measured width only.
    p.drawText(QRectF(x, box.top(), lw + 2, box.height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    x += lw + 8;
    if (_count) {
        p.setFont(countFont());
        p.setPen(_look.count);
        p.drawText(QRectF(x, box.top(), box.right() - x, box.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   QString::number(*_count));
    }
    if (hasFocus()) {
        QColor ring = _look.label;
        ring.setAlphaF(0.5);
        p.setPen(QPen(ring, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(box.adjusted(2, 2, -2, -2), box.height() / 2 - 2, box.height() / 2 - 2);
    }
}
