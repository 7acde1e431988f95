#include "OutboxReplayTimer.h"

#include "StartDetached.h"

#include <QPointer>
#include <QTimer>

#include <algorithm>

OutboxReplayTimer::OutboxReplayTimer(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , _deps(std::move(dependencies))
    , _timer(new QTimer(this))
    , _delay(_deps.firstDelay) {
    _timer->setSingleShot(true);
    QObject::connect(_timer, &QTimer::timeout, this, [this] { startDetached(_fire()); });
}

bool OutboxReplayTimer::isArmed() const { return _timer->isActive(); }

void OutboxReplayTimer::arm() {
    if (_disposed || _timer->isActive()) return;
    if (!_deps.linkUp() || !_deps.hasQueuedWrites()) {
        _delay = _deps.firstDelay;
        return;
    }
    _timer->start(_delay);
}

void OutboxReplayTimer::dispose() {
    _disposed = true;
    _timer->stop();
}

QCoro::Task<> OutboxReplayTimer::_fire() {
    QPointer<OutboxReplayTimer> self(this);
    if (_disposed) co_return;
    if (!_deps.linkUp() || !_deps.hasQueuedWrites()) {
        _delay = _deps.firstDelay;
        co_return;
    }
    QCoro::Task<int> replaying = _deps.replay();
    co_await std::move(replaying);
    if (!self || _disposed) co_return;
    // The replay's end may have armed the timer at the old delay: this run
    // decides the next one.
    _timer->stop();
    if (!_deps.linkUp() || !_deps.hasQueuedWrites()) {
        _delay = _deps.firstDelay;
        co_return;
    }
    _delay = std::min(_delay * 2, _deps.longestDelay);
    arm();
}
