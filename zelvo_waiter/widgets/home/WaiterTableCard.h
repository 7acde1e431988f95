#pragma once

#include "widgets/home/WaiterTableCardView.h"

#include <QBasicTimer>
#include <QWidget>

// One tile of the floor grid (key `table_card_<id>`): paint-only, drawn from
// its view value. The grid keeps one card per table id and hands it a new view
// on each refresh; an equal view repaints nothing. A locked card carries an
// empty child keyed `table_locked_badge_<id>` over its lock tag, for tests and
// accessibility.
class WaiterTableCard : public QWidget {
    Q_OBJECT
public:
    // Below this width the status badge moves under the name.
    static constexpr int compactWidthLimit = 185;
    static constexpr int longPressMillis = 500;

    explicit WaiterTableCard(QWidget *parent = nullptr);

    // False (and nothing repainted) when the view is the one shown.
    bool setView(const WaiterTableCardView &view);
    const WaiterTableCardView &view() const { return _view; }
    bool isCompact() const { return width() < compactWidthLimit; }

    // The ready band's background opacity (0.86 .. 1), from the grid's one
    // pulse timer; repaints only the band.
    void setPulseOpacity(qreal opacity);
    qreal pulseOpacity() const { return _pulseOpacity; }

    // Ends a press without a tap or long press (a pull of the grid took it).
    void cancelPress();

signals:
    void tapped(const QString &tableId);
    void longPressed(const QString &tableId);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    bool event(QEvent *event) override;

private:
    QRectF _bannerRect() const;
    QRectF _ownerLineRect() const;
    void _placeLockBadge();

    WaiterTableCardView _view;
    qreal _pulseOpacity = 1.0;
    bool _pressed = false;
    QBasicTimer _longPress;
    QWidget *_lockBadge = nullptr;
};
