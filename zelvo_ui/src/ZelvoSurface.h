#pragma once

#include "ZelvoIcons.h"

#include <QColor>
#include <QWidget>

#include <optional>

// A painted background: a rounded box with an optional border (or only a
// bottom edge, for header bars). Its look is set by the screen from its theme
// roles; children are laid out on it as on any widget.
class ZelvoSurface : public QWidget {
    Q_OBJECT
public:
    struct Look {
        QColor background = Qt::transparent;
        int cornerRadius = 0;
        std::optional<QColor> border{};
        qreal borderWidth = 1.0;
        bool bottomEdgeOnly = false;
    };

    explicit ZelvoSurface(QWidget *parent = nullptr);
    void setLook(const Look &look);
    const Look &look() const { return _look; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Look _look;
};

// A square tile with one centred icon (header badges, sheet icons).
class ZelvoIconTile : public QWidget {
    Q_OBJECT
public:
    ZelvoIconTile(ZelvoIcon icon, int tileSize, int iconSize, QWidget *parent = nullptr);
    void setColors(const QColor &background, const QColor &ink);
    void setCornerRadius(int radius);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ZelvoIcon _icon;
    int _iconSize;
    int _radius = 12;
    QColor _background = Qt::transparent;
    QColor _ink = Qt::black;
};
