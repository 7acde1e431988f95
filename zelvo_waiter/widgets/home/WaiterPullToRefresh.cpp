/*
 * Turns a downward drag at the top of a scroll area into a refresh request and shows its progress
 * as a ring. An event filter follows press, move and release: the press arms tracking, the move
 * turns it into a pull, and the release emits triggered if the pull was long enough. The owner
 * then reports the running refresh through setBusy, which switches the ring from progress to
 * spinning and blocks new pulls until it ends.
 */
#include "WaiterPullToRefresh.h"

#include "theme/WaiterPalette.h"
#include "widgets/home/WaiterTableCard.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

WaiterRefreshIndicator::WaiterRefreshIndicator(QWidget *parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("waiter_home_refresh_indicator"));
    setFixedSize(40, 40);
    // The ring floats over the grid, so mouse events have to pass through it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    _spin = new QTimer(this);
    _spin->setInterval(16);
    connect(_spin, &QTimer::timeout, this, [this] {
        // 10 degrees every 16 ms makes a full turn in 36 ticks, a little under 0.6 seconds.
        _angle = (_angle + 10) % 360;
        update();
    });
    hide();
}

void WaiterRefreshIndicator::setProgress(qreal progress) {
    // The clamp matters at both ends: a pull may pass the trigger distance, or be dragged back
    // above its start and turn negative.
    _progress = qBound<qreal>(0, progress, 1);
    update();
}

void WaiterRefreshIndicator::setSpinning(bool spinning) {
    _spinning = spinning;
    if (spinning) {
        _spin->start();
    } else {
        _spin->stop();
    }
    update();
}

void WaiterRefreshIndicator::paintEvent(QPaintEvent *) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(WaiterPalette::border(this), 1));
    p.setBrush(WaiterPalette::surface(this));
    p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    p.setPen(QPen(WaiterPalette::accent(this), 2.5, Qt::SolidLine, Qt::RoundCap));
    const QRectF ring = QRectF(rect()).adjusted(11, 11, -11, -11);
    if (_spinning) {
        p.drawArc(ring, -_angle * 16, 270 * 16);
    } else {
        // Qt counts arcs in sixteenths of a degree, counter-clockwise. This starts at twelve
        // o'clock and runs clockwise, up to 330 degrees; progress 0.5 gives 165.
        p.drawArc(ring, 90 * 16, -int(_progress * 330) * 16);
    }
}

WaiterPullToRefresh::WaiterPullToRefresh(QScrollArea *area, WaiterRefreshIndicator *indicator,
                                         QObject *parent)
    : QObject(parent)
    , _area(area)
    , _indicator(indicator) {
    if (_area) watch(_area->viewport());
}

void WaiterPullToRefresh::watch(QWidget *widget) {
    if (widget) widget->installEventFilter(this);
}

void WaiterPullToRefresh::setBusy(bool busy) {
    _busy = busy;
    if (!_indicator) return;
    _indicator->setSpinning(busy);
    if (busy) {
        _placeIndicator();
        _indicator->show();
        _indicator->raise();
    } else if (!_pulling) {
        _indicator->hide();
    }
}

void WaiterPullToRefresh::_placeIndicator() {
    if (!_indicator || !_area) return;
    const QPoint top = _area->mapTo(_indicator->parentWidget(), QPoint(_area->width() / 2, 0));
    // The ring follows at half the finger's speed: 40 pulled gives 20, and from 72 on it stays at
    // 36. While busy it rests at 12.
    const int drop = _busy ? 12 : int(qMin<qreal>(_distance, triggerDistance) / 2);
    _indicator->move(top.x() - _indicator->width() / 2, top.y() + drop);
}

void WaiterPullToRefresh::_reset() {
    _tracking = false;
    _pulling = false;
    _distance = 0;
    if (_indicator && !_busy) _indicator->hide();
}

bool WaiterPullToRefresh::eventFilter(QObject *watched, QEvent *event) {
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // Clears what a previous press may have left behind if its release did not arrive here.
        _reset();
        if (_enabled && !_busy && mouse->button() == Qt::LeftButton && _area &&
            _area->verticalScrollBar()->value() == 0) {
            _tracking = true;
            _startY = mouse->globalPosition().y();
        }
        return false;
    }
    case QEvent::MouseMove: {
        if (!_tracking) return false;
        auto *mouse = static_cast<QMouseEvent *>(event);
        _distance = mouse->globalPosition().y() - _startY;
        // Up to 12 pixels still count as a tap. Beyond that the card's press is cancelled, so
        // neither its tap nor its long press fires during the pull.
        if (!_pulling && _distance > 12) {
            _pulling = true;
            if (auto *card = qobject_cast<WaiterTableCard *>(watched)) card->cancelPress();
        }
        if (!_pulling) return false;
        if (_indicator) {
            _indicator->setProgress(_distance / triggerDistance);
            _placeIndicator();
            _indicator->show();
            _indicator->raise();
        }
        return true;
    }
    case QEvent::MouseButtonRelease: {
        if (!_tracking) return false;
        // Both results are read before _reset clears them. A pull of 50 ends without a signal, one
        // of 80 fires; either way the release is swallowed, so the watched widget does not see it.
        const bool pulled = _pulling;
        const bool fire = _pulling && _distance >= triggerDistance;
        _reset();
        if (fire) emit triggered();
        return pulled;
    }
    default:
        return false;
    }
}
