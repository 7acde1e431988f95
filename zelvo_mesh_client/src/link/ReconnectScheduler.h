#pragma once

#include "LinkRecoveryDependencies.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <chrono>
#include <functional>

class QTimer;

// The reconnect loop: after a loss of the link, one retry at a time on a
// one-shot timer whose delay grows with each attempt (one, two, then three
// steps, and three steps for ever after), with a failover to a standby
// master from the second attempt on. The loop ends when a connect succeeds
// (the owner calls resetAttempts), when reconnecting is stopped, when the
// master asks for a pairing code or revokes the device, when no master is
// set, or when another connect overtook the retry while it waited.
//
// It reads the link through the dependencies and never notifies. Everything
// runs on the thread that created it.
class ReconnectScheduler : public QObject {
public:
    // Tries the standby masters; true when the client switched to one.
    using Failover = std::function<QCoro::Task<bool>()>;

    ReconnectScheduler(LinkRecoveryDependencies dependencies, Failover failover, QObject *parent = nullptr);

    // Arms the timer for the next attempt (replacing a pending one) with the
    // current master address; nothing when disposed, stopped, revoked,
    // pairing required or without a master address.
    void scheduleReconnect();
    // A pending retry never runs (connect, disconnect, demo mode, dispose).
    void cancel();
    // After a successful connect: the next loss starts again at one step.
    void resetAttempts() { _reconnectAttempts = 0; }

    int attempts() const { return _reconnectAttempts; }
    bool isWaiting() const;
    // The delay of the latest attempt scheduled (kept after it fired).
    std::chrono::milliseconds lastDelay() const;
    // The address the pending retry will use.
    QString pendingAddress() const { return _retryAddress; }

private:
    QCoro::Task<> _retry(QString address);
    bool _stopped() const;

    LinkRecoveryDependencies _deps;
    Failover _failover;
    QTimer *_reconnectTimer = nullptr;
    QString _retryAddress;
    int _reconnectAttempts = 0;
};
