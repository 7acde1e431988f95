/*
 * Drives the outbox replay from a single-shot timer, so one wait leads to one replay. arm() starts
 * the wait, the timeout runs _fire() as a detached task, and _fire() calls arm() again while
 * writes are left. Both share _delay, which _fire() lengthens and either resets when there is
 * nothing to replay.
 */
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
    // A timer already waiting is not restarted, so frequent calls cannot push the replay back.
    if (isDisposed() || _timer->isActive()) return;
    if (!_deps.linkUp() || !_deps.hasQueuedWrites()) {
        _delay = _deps.firstDelay;
        return;
    }
    _timer->start(_delay);
}

void OutboxReplayTimer::dispose() {
    markDisposed();
    _timer->stop();
}

QCoro::Task<> OutboxReplayTimer::_fire() {
    const LifetimeGuard self(this);
    if (self.gone()) co_return;
    if (!_deps.linkUp() || !_deps.hasQueuedWrites()) {
        _delay = _deps.firstDelay;
        co_return;
    }
    QCoro::Task<int> replaying = _deps.replay();
    co_await std::move(replaying);
    if (self.gone()) co_return;
    // The replay's end may have armed the timer at the old delay: this run
    // decides the next one.
    self->_timer->stop();
    if (!self->_deps.linkUp() || !self->_deps.hasQueuedWrites()) {
        self->_delay = self->_deps.firstDelay;
        co_return;
    }
    // With the default limits the waits run 5, 10, 20 and then 30 seconds, as 40 is cut to the
    // limit.
    self->_delay = std::min(self->_delay * 2, self->_deps.longestDelay);
    self->arm();
}
