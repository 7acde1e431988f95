/*
 * Paints a status dot and, while it pulses, a ring around it. setState() and the reduced-motion
 * signal both lead to _syncAnimation(), which alone starts or stops the endless animation. Each
 * tick stores its progress in _t and asks for a repaint, and paintEvent() derives the ring from
 * it.
 */
#include "DiscoveryPulseDot.h"

#include "PairingStyle.h"
#include "ReducedMotion.h"

#include <QPainter>
#include <QVariantAnimation>

DiscoveryPulseDot::DiscoveryPulseDot(QWidget *parent)
    : QWidget(parent)
    , _color(pairingstyle::muted) {
    setFixedSize(18, 18);
    _animation = new QVariantAnimation(this);
    _animation->setStartValue(0.0);
    _animation->setEndValue(1.0);
    _animation->setDuration(1600);
    _animation->setLoopCount(-1);
    connect(_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        _t = value.toDouble();
        update();
    });
    connect(&ReducedMotion::instance(), &ReducedMotion::changed, this, &DiscoveryPulseDot::_syncAnimation);
    _syncAnimation();
}

void DiscoveryPulseDot::setState(const QColor &color, bool active) {
    if (_color != color) {
        _color = color;
        update();
    }
    if (_active == active) return;
    _active = active;
    _syncAnimation();
}

bool DiscoveryPulseDot::isPulsing() const { return _animation->state() == QAbstractAnimation::Running; }

// Safe to call in any state: the running check keeps a pulse in progress, and stopping resets _t
// so the next pulse begins at the circle's edge.
void DiscoveryPulseDot::_syncAnimation() {
    if (_active && !ReducedMotion::instance().animationsDisabled()) {
        if (!isPulsing()) _animation->start();
        return;
    }
    _animation->stop();
    _t = 0;
    update();
}

void DiscoveryPulseDot::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(width() / 2.0, height() / 2.0);
    if (isPulsing()) {
        // Halfway, at _t 0.5, the ring is 13.5 wide with a fade factor of 0.275; at 1 it reaches
        // 18 and factor 0.
        const double diameter = 9 + 9 * _t;
        p.setPen(QPen(pairingstyle::faded(_color, 0.55 * (1 - _t)), 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(centre, diameter / 2, diameter / 2);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(_color);
    p.drawEllipse(centre, 4.5, 4.5);
}
