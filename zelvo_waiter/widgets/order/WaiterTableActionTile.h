#pragma once

#include "ZelvoIcons.h"

#include <QAbstractButton>
#include <QColor>
#include <QPoint>
#include <QString>

class QVariantAnimation;

// A full-width tappable tile of the table sheets (fire a course, the table
// actions): a 38-point square tinted with its colour holding its icon, the
// title in bold over the subtitle, a chevron; at least 54 high, rounded 12,
// with a ripple from the tap. A dangerous tile is tinted with its colour
// (10 % fill, 45 % border) and writes its title and chevron in it.
class WaiterTableActionTile : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int minimumTileHeight = 54;

    WaiterTableActionTile(const QString &key, ZelvoIcon icon, const QColor &color, const QString &title,
                          const QString &subtitle, bool danger = false, QWidget *parent = nullptr);

    void setSubtitle(const QString &subtitle);
    const QString &title() const { return _title; }
    const QString &subtitle() const { return _subtitle; }
    bool isDanger() const { return _danger; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    bool event(QEvent *event) override;

private:
    ZelvoIcon _icon;
    QColor _color;
    QString _title;
    QString _subtitle;
    bool _danger = false;
    QPoint _rippleOrigin;
    qreal _ripple = 0; // 0 .. 1 while the ripple spreads
    QVariantAnimation *_rippleAnimation = nullptr;
};
