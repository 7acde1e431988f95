/*
 * Paints the rounded cards and the square icon tiles that the pairing screen is built from. Their
 * setters store a look and request a repaint, and each paintEvent draws from the stored values
 * alone, with the border inside the widget's bounds.
 */
#include "PairingPanel.h"

#include "PairingStyle.h"

#include <QPainter>
#include <QPainterPath>

PairingPanel::PairingPanel(QWidget *parent)
    : QWidget(parent) {}

PairingPanel::PairingPanel(const Look &look, QWidget *parent)
    : QWidget(parent)
    , _look(look) {}

void PairingPanel::setLook(const Look &look) {
    _look = look;
    update();
}

void PairingPanel::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half the border lies on each side of the path, so a border of 1.4 moves the box in by 0.7
    // and stays whole.
    const qreal inset = _look.border ? _look.borderWidth / 2.0 : 0.0;
    const QRectF box = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    QPainterPath path;
    path.addRoundedRect(box, _look.cornerRadius, _look.cornerRadius);
    p.fillPath(path, _look.background);
    if (_look.stripe) {
        p.save();
        // The clip rounds the stripe's corners with the card; save and restore keep it from
        // cutting what is drawn next.
        p.setClipPath(path);
        p.fillRect(QRectF(0, 0, _look.stripeWidth, height()), *_look.stripe);
        p.restore();
    }
    if (_look.trailingLine) p.fillRect(QRectF(width() - 1, 0, 1, height()), *_look.trailingLine);
    // The border comes last so that it stays visible over the stripe.
    if (_look.border) {
        p.setPen(QPen(*_look.border, _look.borderWidth));
        p.drawPath(path);
    }
}

PairingIconTile::PairingIconTile(ZelvoIcon icon, int side, QWidget *parent)
    : QWidget(parent)
    , _icon(icon)
    , _color(pairingstyle::accent) {
    setFixedSize(side, side);
}

// The icon follows the new side, as paintEvent sizes it from the current width.
void PairingIconTile::setSide(int side) { setFixedSize(side, side); }

void PairingIconTile::setIcon(ZelvoIcon icon) {
    if (_icon == icon) return;
    _icon = icon;
    update();
}

void PairingIconTile::setLook(const QColor &color, std::optional<double> borderOpacity, double iconFraction) {
    _color = color;
    _borderOpacity = borderOpacity;
    _iconFraction = iconFraction;
    update();
}

void PairingIconTile::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal border = _borderOpacity ? 1.2 : 0.0;
    const QRectF box = QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2);
    p.setBrush(pairingstyle::faded(_color, 0.14));
    if (_borderOpacity) {
        p.setPen(QPen(pairingstyle::faded(_color, *_borderOpacity), border));
    } else {
        p.setPen(Qt::NoPen);
    }
    p.drawRoundedRect(box, 12, 12);
    // The result is truncated and never below 8 pixels: a side of 44 at 0.55 gives 24.
    const int iconSize = qMax(8, int(width() * _iconFraction));
    p.drawPixmap((width() - iconSize) / 2, (height() - iconSize) / 2,
                 ZelvoIcons::pixmap(_icon, _color, iconSize, devicePixelRatioF()));
}
