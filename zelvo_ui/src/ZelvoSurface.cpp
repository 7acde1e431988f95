/*
 * Paints two simple backgrounds, a box with an optional border and a tile with a centred icon. The
 * setters only store values and schedule a repaint; the paint handlers read those values afresh
 * each time, so several changes in a row cost little more than one.
 */
#include "ZelvoSurface.h"

#include <QPainter>
#include <QPainterPath>

ZelvoSurface::ZelvoSurface(QWidget *parent)
    : QWidget(parent) {}

void ZelvoSurface::setLook(const Look &look) {
    _look = look;
    update();
}

void ZelvoSurface::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A pen is centred on its path, so the box shrinks by half the border width to keep the whole
    // stroke inside the widget: a width of 1.0 insets by 0.5. Without a full border the fill
    // reaches the edges.
    const qreal inset = _look.border && !_look.bottomEdgeOnly ? _look.borderWidth / 2.0 : 0.0;
    const QRectF box = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    QPainterPath path;
    path.addRoundedRect(box, _look.cornerRadius, _look.cornerRadius);
    p.fillPath(path, _look.background);
    if (!_look.border) return;
    if (_look.bottomEdgeOnly) {
        // The strip ends at the bottom edge: at height 48 and width 1 it covers y 47 to 48, across
        // the full width.
        p.fillRect(QRectF(0, height() - _look.borderWidth, width(), _look.borderWidth), *_look.border);
        return;
    }
    p.setPen(QPen(*_look.border, _look.borderWidth));
    p.drawPath(path);
}

ZelvoIconTile::ZelvoIconTile(ZelvoIcon icon, int tileSize, int iconSize, QWidget *parent)
    : QWidget(parent)
    , _icon(icon)
    , _iconSize(iconSize) {
    setFixedSize(tileSize, tileSize);
}

void ZelvoIconTile::setColors(const QColor &background, const QColor &ink) {
    _background = background;
    _ink = ink;
    update();
}

void ZelvoIconTile::setCornerRadius(int radius) {
    _radius = radius;
    update();
}

void ZelvoIconTile::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(_background);
    p.drawRoundedRect(rect(), _radius, _radius);
    // Integer halves keep the icon on whole logical pixels; a 40 tile with a 20 icon starts at 10,
    // and an odd difference leaves the spare pixel at the right and bottom.
    p.drawPixmap((width() - _iconSize) / 2, (height() - _iconSize) / 2,
                 ZelvoIcons::pixmap(_icon, _ink, _iconSize, devicePixelRatioF()));
}
