#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

class QScrollArea;
class QTimer;

// The ring shown while the grid is pulled and while the refresh it started
// runs (key `waiter_home_refresh_indicator`).
class WaiterRefreshIndicator : public QWidget {
    Q_OBJECT
public:
    explicit WaiterRefreshIndicator(QWidget *parent = nullptr);
    // 0 .. 1 of the pull, drawn as a growing arc.
    void setProgress(qreal progress);
    void setSpinning(bool spinning);
    bool isSpinning() const { return _spinning; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    qreal _progress = 0;
    bool _spinning = false;
    int _angle = 0;
    QTimer *_spin = nullptr;
};

// Pull-to-refresh over a scroll area: a press while the area is scrolled to
// the top, dragged down far enough and released, asks for a refresh. It
// watches the viewport and every widget handed to watch() (the cards), and
// takes the press from a card once the drag starts.
class WaiterPullToRefresh : public QObject {
    Q_OBJECT
public:
    static constexpr int triggerDistance = 72;

    WaiterPullToRefresh(QScrollArea *area, WaiterRefreshIndicator *indicator, QObject *parent = nullptr);

    void watch(QWidget *widget);
    // A refresh is running: the ring spins until it ends.
    void setBusy(bool busy);
    void setEnabled(bool enabled) { _enabled = enabled; }

signals:
    void triggered();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _placeIndicator();
    void _reset();

    QPointer<QScrollArea> _area;
    QPointer<WaiterRefreshIndicator> _indicator;
    bool _enabled = true;
    bool _busy = false;
    bool _tracking = false;
    bool _pulling = false;
    qreal _startY = 0;
    qreal _distance = 0;
};
