/*
 * Two single-line labels that replace QLabel's painting so that a long text never widens its
 * layout. One shortens the text with an ellipsis, the other shrinks it. Both ignore their
 * horizontal size hint and accept a width of zero, then adapt at paint time to the width they were
 * given.
 */
#include "WaiterCheckLabels.h"

#include <QPainter>

WaiterElidingLabel::WaiterElidingLabel(QWidget *parent)
    : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

QSize WaiterElidingLabel::minimumSizeHint() const { return {0, fontMetrics().height()}; }

void WaiterElidingLabel::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setPen(palette().color(QPalette::WindowText));
    p.setFont(font());
    const QRect area = contentsRect();
    const Qt::Alignment horizontal = alignment() & Qt::AlignHorizontal_Mask;
    // Without a horizontal alignment the text goes left; vertically it is centred whatever the
    // label's alignment says.
    p.drawText(area, int(horizontal ? horizontal : Qt::AlignLeft) | Qt::AlignVCenter | Qt::TextSingleLine,
               fontMetrics().elidedText(text(), Qt::ElideRight, area.width()));
}

WaiterFitLabel::WaiterFitLabel(QWidget *parent)
    : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

QSize WaiterFitLabel::minimumSizeHint() const { return {0, fontMetrics().height()}; }

qreal WaiterFitLabel::fitScale() const {
    const qreal natural = QFontMetricsF(font()).horizontalAdvance(text());
    const int room = contentsRect().width();
    if (natural <= room || natural <= 0) return 1.0;
    // A text 200 wide in a room of 100 gives 0.5. The floor keeps the scale above zero when there
    // is no room at all.
    return std::max<qreal>(0.01, room / natural);
}

void WaiterFitLabel::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setPen(palette().color(QPalette::WindowText));
    p.setFont(font());
    const QRectF area = contentsRect();
    const qreal scale = fitScale();
    const qreal natural = QFontMetricsF(font()).horizontalAdvance(text());
    const Qt::Alignment horizontal = alignment() & Qt::AlignHorizontal_Mask;
    qreal x = area.left();
    // The offsets use the scaled width, since x is computed before the painter is scaled.
    if (horizontal & Qt::AlignRight)
        x = area.right() - natural * scale;
    else if (horizontal & Qt::AlignHCenter)
        x = area.center().x() - natural * scale / 2;
    p.translate(x, area.center().y());
    p.scale(scale, scale);
    const QFontMetricsF fm(font());
    // The origin is the area's vertical centre, so the baseline goes below it: ascent 20 and
    // descent 6 give 7, and the glyph box spans -13 to +13.
    p.drawText(QPointF(0, (fm.ascent() - fm.descent()) / 2), text());
}
