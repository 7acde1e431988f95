#include "ReconnectingRecovery.h"

#include "ReconnectScheduler.h"
#include "SnapshotRefresh.h"
#include "StandbyFailover.h"

namespace {

// A plain function, not a coroutine lambda: its frame keeps its own copy of
// the pointer, whatever becomes of the callback that started it.
QCoro::Task<bool> tryFailover(QPointer<StandbyFailover> failover) {
    if (!failover) co_return false;
    co_return co_await failover->tryFailoverToStandby();
}

} // namespace

ReconnectingRecovery::ReconnectingRecovery(const LinkRecoveryDependencies &dependencies, QObject *owner)
    : _failover(new StandbyFailover(dependencies, owner))
    , _refresh(new SnapshotRefresh(dependencies, owner)) {
    QPointer<StandbyFailover> failover = _failover;
    _scheduler = new ReconnectScheduler(
        dependencies, [failover] { return tryFailover(failover); }, owner);
}

void ReconnectingRecovery::scheduleReconnect() {
    if (_scheduler) _scheduler->scheduleReconnect();
}

void ReconnectingRecovery::cancelReconnect() {
    if (_scheduler) _scheduler->cancel();
}

void ReconnectingRecovery::resetAttempts() {
    if (_scheduler) _scheduler->resetAttempts();
}

QCoro::Task<> ReconnectingRecovery::refreshSnapshot() {
    QPointer<SnapshotRefresh> refresh = _refresh;
    if (refresh) co_await refresh->refreshSnapshot();
}
