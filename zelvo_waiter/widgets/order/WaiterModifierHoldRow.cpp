/*
 * Paints the hold row and its switch, both by hand from colours handed in by the owner. The row is
 * one button and the switch is a second one lying on top of it, so a tap reaches either the row's
 * clicked or, through the switch, the row's switched signal. The row does not change its own flag
 * on a tap: the owner answers either signal by calling setHeld, which brings icon and switch into
 * line.
 */
#include "WaiterModifierHoldRow.h"

#include "ZelvoIcons.h"
#include "widgets/WaiterFonts.h"

#include <QPainter>

namespace {

constexpr int kRowHeight = 64;
constexpr int kIconSize = 24;

const QFont &titleFont() { return WaiterFonts::font(15, QFont::DemiBold); }
const QFont &subtitleFont() { return WaiterFonts::font(12.5); }

const QString &title() {
    static const QString text = QStringLiteral("En attente (Hold)");
    return text;
}
const QString &subtitle() {
    static const QString text = QStringLiteral("À réclamer plus tard en cuisine");
    return text;
}

} // namespace

WaiterModifierSwitch::WaiterModifierSwitch(QWidget *parent)
    : QAbstractButton(parent) {
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setFixedSize(sizeHint());
    setAccessibleName(title());
}

void WaiterModifierSwitch::setColors(const QColor &onTrack, const QColor &offTrack, const QColor &knob) {
    _onTrack = onTrack;
    _offTrack = offTrack;
    _knob = knob;
    update();
}

void WaiterModifierSwitch::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // At 52 by 44 the track runs from x 4 to 48 and y 9 to 35. The knob, 20 wide with 3 of
    // clearance, starts at x 7 when off and at 48 - 3 - 20 = 25 when on.
    const QRectF track(QPointF(4, height() / 2.0 - 13), QSizeF(width() - 8, 26));
    p.setPen(Qt::NoPen);
    p.setBrush(isChecked() ? _onTrack : _offTrack);
    p.drawRoundedRect(track, 13, 13);
    const qreal d = 20;
    const qreal x = isChecked() ? track.right() - 3 - d : track.left() + 3;
    p.setBrush(_knob);
    p.drawEllipse(QRectF(x, track.center().y() - d / 2, d, d));
    if (hasFocus()) {
        QColor ring = _onTrack;
        ring.setAlphaF(0.5);
        p.setPen(QPen(ring, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(track.adjusted(-2, -2, 2, 2), 15, 15);
    }
}

WaiterModifierHoldRow::WaiterModifierHoldRow(QWidget *parent)
    : QAbstractButton(parent) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setAccessibleName(title());
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(kRowHeight);
    _switch = new WaiterModifierSwitch(this);
    _switch->setObjectName(QStringLiteral("modifier_hold_switch"));
    // The switch is checkable, so it has already flipped when clicked fires, and the signal
    // carries the new value on.
    connect(_switch, &QAbstractButton::clicked, this, &WaiterModifierHoldRow::switched);
}

// Safe to call from a handler of switched: setChecked does not emit clicked, so no second signal
// follows.
void WaiterModifierHoldRow::setHeld(bool held) {
    _held = held;
    _switch->setChecked(held);
    update();
}

void WaiterModifierHoldRow::setLook(const Look &look) {
    _look = look;
    _switch->setColors(look.switchOn, look.switchOff, look.knob);
    update();
}

QSize WaiterModifierHoldRow::sizeHint() const {
    const int text = qMax(QFontMetrics(titleFont()).horizontalAdvance(title()),
                          QFontMetrics(subtitleFont()).horizontalAdvance(subtitle()));
    // These are the same gaps paintEvent and resizeEvent use, so at this width neither text is
    // elided; change them together.
    return {16 + kIconSize + 12 + text + 12 + _switch->width() + 8, kRowHeight};
}

QSize WaiterModifierHoldRow::minimumSizeHint() const { return {160, kRowHeight}; }

void WaiterModifierHoldRow::resizeEvent(QResizeEvent *event) {
    QAbstractButton::resizeEvent(event);
    // The switch is in no layout, so each resize has to pin it 8 from the right edge and centre
    // it.
    _switch->move(width() - _switch->width() - 8, (height() - _switch->height()) / 2);
}

void WaiterModifierHoldRow::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(_look.border, 1));
    p.setBrush(_look.fill);
    p.drawRoundedRect(box, 14, 14);
    const qreal iconX = 16;
    p.drawPixmap(QPointF(iconX, height() / 2.0 - kIconSize / 2.0),
                 ZelvoIcons::pixmap(_held ? ZelvoIcon::pauseCircleFilled : ZelvoIcon::pauseCircle, _look.icon,
                                    kIconSize, devicePixelRatioF()));
    const qreal textX = iconX + kIconSize + 12;
    // The text ends 12 before the switch. In a row 360 wide the switch sits at 300 and the text
    // starts at 52, which leaves 236; a very narrow row gives 0 rather than a negative width.
    const qreal textW = qMax<qreal>(0, _switch->x() - 12 - textX);
    const QFontMetricsF tm(titleFont());
    const QFontMetricsF sm(subtitleFont());
    const qreal block = tm.height() + 2 + sm.height();
    const qreal top = height() / 2.0 - block / 2;
    p.setFont(titleFont());
    p.setPen(_look.title);
    p.drawText(QRectF(textX, top, textW, tm.height()), Qt::AlignLeft | Qt::AlignVCenter,
               tm.elidedText(title(), Qt::ElideRight, textW));
    p.setFont(subtitleFont());
    p.setPen(_look.subtitle);
    p.drawText(QRectF(textX, top + tm.height() + 2, textW, sm.height()), Qt::AlignLeft | Qt::AlignVCenter,
               sm.elidedText(subtitle(), Qt::ElideRight, textW));
    if (hasFocus()) {
        QColor ring = _look.title;
        ring.setAlphaF(0.5);
        p.setPen(QPen(ring, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(box.adjusted(2, 2, -2, -2), 12, 12);
    }
}
