#pragma once

#include <QColor>
#include <QWidget>

class QVariantAnimation;

// The live status dot: a filled circle of 9 in an 18 x 18 square. While
// active, and unless animations are disabled, a ring grows from the circle and
// fades out, over and over (1600 ms, never reversing).
class DiscoveryPulseDot : public QWidget {
    Q_OBJECT
public:
    explicit DiscoveryPulseDot(QWidget *parent = nullptr);

    // The dot's colour and whether it pulses.
    void setState(const QColor &color, bool active);
    QColor color() const { return _color; }
    bool isActive() const { return _active; }
    // True while the ring is animated.
    bool isPulsing() const;

    QSize sizeHint() const override { return {18, 18}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void _syncAnimation();

    QColor _color;
    bool _active = false;
    double _t = 0;
    QVariantAnimation *_animation = nullptr;
};
