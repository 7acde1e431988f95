#include "ReconnectScheduler.h"

#include "LinkRecoveryLog.h"
#include "utils/Lifetime.h"

#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <exception>

namespace {

// The retry runs on its own; its task is dropped and it checks its owner
// after every wait.
template <typename T> void startWithoutWaiting(QCoro::Task<T> &&task) {
    [[maybe_unused]] auto running = std::move(task);
}

} // namespace

ReconnectScheduler::ReconnectScheduler(LinkRecoveryDependencies dependencies, Failover failover,
                                       QObject *parent)
    : QObject(parent)
    , _deps(std::move(dependencies))
    , _failover(std::move(failover))
    , _reconnectTimer(new QTimer(this)) {
    _reconnectTimer->setSingleShot(true);
    QObject::connect(_reconnectTimer, &QTimer::timeout, this,
                     [this] { startWithoutWaiting(_retry(_retryAddress)); });
}

bool ReconnectScheduler::isWaiting() const { return _reconnectTimer->isActive(); }

std::chrono::milliseconds ReconnectScheduler::lastDelay() const {
    return _reconnectAttempts == 0 ? std::chrono::milliseconds(0) : _reconnectTimer->intervalAsDuration();
}

void ReconnectScheduler::cancel() { _reconnectTimer->stop(); }

bool ReconnectScheduler::_stopped() const {
    return _deps.isDisposed() || _deps.stopReconnect() ||
           _deps.connectionState() == SatelliteConnectionState::connected;
}

void ReconnectScheduler::scheduleReconnect() {
    if (_deps.isDisposed() || _deps.stopReconnect()) return;
    const SatelliteConnectionState state = _deps.connectionState();
    if (state == SatelliteConnectionState::revoked || state == SatelliteConnectionState::pairingRequired)
        return;
    const std::optional<QString> address = _deps.masterIp();
    if (!address || address->trimmed().isEmpty()) return;

    // The retry goes to the master of this moment; its port is read when it fires.
    _retryAddress = *address;
    _reconnectTimer->stop();
    ++_reconnectAttempts;
    const int steps = std::clamp(_reconnectAttempts, 1, 3);
    _reconnectTimer->start(_deps.timings.reconnectStep * steps);
}

QCoro::Task<> ReconnectScheduler::_retry(QString address) {
    const LifetimeGuard self(this);
    if (_stopped()) co_return;

    // The connect takes the link over before its first wait: the epoch read
    // right after the call is this attempt's.
    auto connecting = _deps.connectToMaster(address, _deps.masterPort());
    const quint64 epoch = _deps.linkEpoch();
    const bool connected = co_await std::move(connecting);
    if (self.gone() || connected || self->_stopped()) co_return;
    // Another connect (the user choosing a master) took the link while this
    // attempt waited: that connect decides what comes next, and no failover
    // may take the link from it.
    if (self->_deps.linkEpoch() != epoch) {
        linkRecoveryDebug(QStringLiteral("Reconnect attempt overtaken by another connect: no failover"));
        co_return;
    }

    if (self->_reconnectAttempts > 1 && !self->_deps.failoverCandidates().isEmpty()) {
        bool switched = false;
        try {
            switched = co_await self->_failover();
        } catch (const std::exception &error) {
            if (self.gone()) co_return;
            linkRecoveryDebug(QStringLiteral("Standby failover failed: ") +
                              QString::fromLocal8Bit(error.what()));
        }
        if (self.gone() || switched || self->_stopped()) co_return;
    }

    // Pairing required, revoked, or a connect started elsewhere: that path
    // decides what comes next.
    if (self->_deps.connectionState() == SatelliteConnectionState::disconnected) self->scheduleReconnect();
}
