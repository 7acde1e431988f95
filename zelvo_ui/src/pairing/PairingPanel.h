#pragma once

#include "ZelvoIcons.h"

#include <QColor>
#include <QWidget>

#include <optional>

// A painted card of the pairing screen: a rounded box with an optional border,
// an optional stripe along its leading edge and an optional line along its
// trailing edge (the identity rail). Children are laid out on it as usual.
class PairingPanel : public QWidget {
    Q_OBJECT
public:
    struct Look {
        QColor background = Qt::transparent;
        int cornerRadius = 14;
        std::optional<QColor> border{};
        qreal borderWidth = 1.0;
        std::optional<QColor> stripe{}; // along the left edge
        int stripeWidth = 4;
        std::optional<QColor> trailingLine{}; // 1 pixel along the right edge
    };

    explicit PairingPanel(QWidget *parent = nullptr);
    PairingPanel(const Look &look, QWidget *parent);
    void setLook(const Look &look);
    const Look &look() const { return _look; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Look _look;
};

// A square of the given side, corners of radius 12, filled with `color` at
// 14 % with a border of it at `borderOpacity` (none: no border), holding one
// icon in `color` at `iconFraction` of the side.
class PairingIconTile : public QWidget {
    Q_OBJECT
public:
    PairingIconTile(ZelvoIcon icon, int side, QWidget *parent = nullptr);
    void setSide(int side);
    void setIcon(ZelvoIcon icon);
    void setLook(const QColor &color, std::optional<double> borderOpacity, double iconFraction);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ZelvoIcon _icon;
    QColor _color;
    std::optional<double> _borderOpacity;
    double _iconFraction = 0.52;
};
