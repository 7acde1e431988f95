#pragma once

#include "LinkRecovery.h"
#include "LinkRecoveryDependencies.h"

#include <QPointer>

class QObject;
class ReconnectScheduler;
class SnapshotRefresh;
class StandbyFailover;

// The client's recovery: the reconnect loop with its failover to a standby
// master, and the snapshot refresh, all over one set of dependencies bound to
// the client. The three parts are children of the client (they go with it);
// once they are gone, every operation does nothing.
class ReconnectingRecovery : public LinkRecovery {
public:
    ReconnectingRecovery(const LinkRecoveryDependencies &dependencies, QObject *owner);

    void scheduleReconnect() override;
    void cancelReconnect() override;
    void resetAttempts() override;
    QCoro::Task<> refreshSnapshot() override;

private:
    QPointer<StandbyFailover> _failover;
    QPointer<ReconnectScheduler> _scheduler;
    QPointer<SnapshotRefresh> _refresh;
};
