/*
 * Paints a pairing button in one of three looks, with an optional icon or progress ring beside its
 * text. The setters only store colours or flags and ask for a repaint, and paintEvent derives
 * everything else from them and from the live enabled, focus and pressed state. While spinning, a
 * timer advances an angle that the next paint reads, so the ring moves without any other state.
 */
#include "PairingButton.h"

#include "PairingStyle.h"
#include "ZelvoColorUtils.h"
#include "ZelvoMetrics.h"

#include <QPainter>
#include <QPainterPath>
#include <QTimer>

using namespace pairingstyle;

PairingButton::PairingButton(Kind kind, const QString &text, QWidget *parent)
    : ZelvoButton(text, parent)
    , _kind(kind)
    , _fill(accent)
    , _resting(panel)
    , _ink(kind == Kind::filled ? ZelvoColorUtils::contrastInkOn(accent) : ink) {
    // The initializer gives every kind but filled the normal ink, so the text kind is switched to
    // the accent here.
    if (kind == Kind::text) _ink = accent;
    setMinimumHeight(48);
    setMinimumWidth(48);
    _spin = new QTimer(this);
    _spin->setInterval(16);
    connect(_spin, &QTimer::timeout, this, [this] {
        // 12 degrees every 16 ms makes a full turn in 30 ticks, about half a second; the modulo
        // keeps the angle within 0 to 359.
        _angle = (_angle + 12) % 360;
        update();
    });
}

void PairingButton::setFill(const QColor &fill) {
    _fill = fill;
    // The ink is recomputed with the fill, so a custom setInk must come after setFill or it is
    // lost.
    _ink = ZelvoColorUtils::contrastInkOn(fill);
    update();
}

void PairingButton::setOutlinedLook(const QColor &restingBackground, double focusTint) {
    _resting = restingBackground;
    _focusTint = focusTint;
    update();
}

void PairingButton::setInk(const QColor &inkColor) {
    _ink = inkColor;
    update();
}

void PairingButton::setIconInk(const QColor &iconInk) {
    _iconInk = iconInk;
    update();
}

void PairingButton::setSpinning(bool spinning) {
    if (_spinning == spinning) return;
    _spinning = spinning;
    if (spinning) {
        _spin->start();
    } else {
        _spin->stop();
    }
    updateGeometry();
    update();
}

QSize PairingButton::sizeHint() const {
    QSize hint = ZelvoButton::sizeHint();
    // With an icon set, the ring takes its place and needs no more room. Only a button without one
    // grows, by the mark and the gap of 8 that paintEvent uses.
    if (_spinning && !_icon) hint.rwidth() += _iconSize + 8;
    return hint.expandedTo(minimumSize());
}

void PairingButton::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool enabled = isEnabled();
    const bool focused = hasFocus() && enabled;
    QColor background = Qt::transparent;
    std::optional<QColor> border;
    qreal borderWidth = 1.0;
    QColor ink = _ink;
    switch (_kind) {
    case Kind::filled:
        background = enabled ? _fill : faded(_fill, 0.35);
        if (enabled && isDown()) background = background.darker(112);
        if (focused) {
            border = ink;
            borderWidth = 2.0;
        }
        break;
    case Kind::outlined:
        background = focused ? faded(accent, _focusTint) : _resting;
        // The pressed tint replaces the focused one and is a step stronger: with the default 0.18
        // it becomes 0.26.
        if (enabled && isDown()) background = faded(accent, _focusTint + 0.08);
        border = focused ? accent : line;
        borderWidth = focused ? 2.0 : 1.0;
        break;
    case Kind::text:
        if (focused || (enabled && isDown())) background = faded(accent, 0.14);
        break;
    }
    if (!enabled) ink = faded(ink, 0.45);

    // The stroke is centred on its path, so the path moves in by half the border width; otherwise
    // the outer half would be clipped at the widget's edge.
    const qreal inset = border ? borderWidth / 2.0 : 0.0;
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), _radius, _radius);
    p.fillPath(path, background);
    if (border) {
        p.setPen(QPen(*border, borderWidth));
        p.drawPath(path);
    }

    // Content: the icon (or the ring) then the text, centred as a group.
    const QString label = _iconOnly ? QString() : text();
    const QFontMetrics fm(font());
    const bool hasMark = _icon.has_value() || _spinning;
    const int textWidth = label.isEmpty() ? 0 : fm.horizontalAdvance(label);
    const int gap = hasMark && !label.isEmpty() ? 8 : 0;
    // For a width of 200, an icon of 20 and a text of 100, the total is 20 + 8 + 100 = 128 and the
    // group starts at x = 36, with the text at 64.
    const int total = (hasMark ? _iconSize : 0) + gap + qMin(textWidth, width() - 24);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    int x = qMax(12, (width() - total) / 2);
    const int cy = height() / 2;
    const int markLeft = rtl ? x + total - _iconSize : x;
    const int textLeft = rtl ? x : x + (hasMark ? _iconSize + gap : 0);
    if (_spinning) {
        const qreal ring = _iconSize * 0.8;
        const QRectF box(markLeft + (_iconSize - ring) / 2, cy - ring / 2, ring, ring);
        p.setPen(QPen(_kind == Kind::filled ? ink : accent, 2.2, Qt::SolidLine, Qt::RoundCap));
        // Qt counts arc angles in sixteenths of a degree, counter-clockwise, so the negated start
        // turns the three-quarter ring clockwise.
        p.drawArc(box, -_angle * 16, 270 * 16);
    } else if (_icon) {
        // An icon with its own ink misses the fade applied to the text ink above, so it gets the
        // same 0.45 here when disabled.
        const QColor iconInk = _iconInk ? (enabled ? *_iconInk : faded(*_iconInk, 0.45)) : ink;
        p.drawPixmap(markLeft, cy - _iconSize / 2,
                     ZelvoIcons::pixmap(*_icon, iconInk, _iconSize, devicePixelRatioF()));
    }
    if (!label.isEmpty()) {
        p.setPen(ink);
        p.setFont(font());
        const int available = width() - textLeft - 12;
        p.drawText(QRect(textLeft, 0, qMax(0, available), height()), Qt::AlignVCenter | Qt::AlignLeft,
                   fm.elidedText(label, Qt::ElideRight, qMax(0, available)));
    }
}
