#pragma once

#include <QCoro/QCoroTask>

// Getting back to the master's current state: reconnecting after the link was
// lost (with the failover to a standby), and asking for a fresh snapshot.
class LinkRecovery {
public:
    virtual ~LinkRecovery() = default;

    // The link was lost: try again later (a growing delay).
    virtual void scheduleReconnect() = 0;
    // A connection or disconnection by the user replaces any pending retry.
    virtual void cancelReconnect() = 0;
    // The link is up: the next loss starts again at the shortest delay.
    virtual void resetAttempts() = 0;
    // Asks the master for a fresh snapshot (HTTP, else the event stream).
    virtual QCoro::Task<> refreshSnapshot() = 0;
};
