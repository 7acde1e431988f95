#pragma once

#include "ZelvoIcons.h"

#include <QAbstractButton>
#include <QColor>

#include <optional>

class QTimer;

// The kit's painted button: a rounded filled (or outlined) shape with an
// optional icon and text, at least 44 high. Its colours are given by the
// screen from its theme roles. The icon-only form is 44 x 44.
class ZelvoButton : public QAbstractButton {
    Q_OBJECT
public:
    struct Colors {
        QColor background;
        QColor foreground;
        std::optional<QColor> border;
        QColor disabledBackground;
        QColor disabledForeground;
    };

    explicit ZelvoButton(const QString &text = {}, QWidget *parent = nullptr);

    void setColors(const Colors &colors);
    const Colors &colors() const { return _colors; }
    void setZelvoIcon(std::optional<ZelvoIcon> icon, int iconSize = 20);
    void setCornerRadius(int radius);
    void setTextPixelSize(qreal size, QFont::Weight weight = QFont::DemiBold);
    // Square 44 x 44 with only the icon (the text, if any, is the tooltip's business).
    void setIconOnly(bool iconOnly);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void paintContent(QPainter &painter, const QRect &area, const QColor &ink);
    bool hitButton(const QPoint &pos) const override;

    Colors _colors;
    std::optional<ZelvoIcon> _icon;
    int _iconSize = 20;
    int _radius = 12;
    bool _iconOnly = false;
};

// The confirm button of sheets and screens: full width, 52 high, showing a
// small progress ring in place of its content while busy. Busy does not
// disable it by itself: the screen sets enabled from its own busy flag, and a
// busy button never emits clicked.
class ZelvoBusyButton : public ZelvoButton {
    Q_OBJECT
public:
    explicit ZelvoBusyButton(const QString &text = {}, QWidget *parent = nullptr);

    void setBusy(bool busy);
    bool isBusy() const { return _busy; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool _busy = false;
    int _angle = 0;
    QTimer *_spin = nullptr;
};
