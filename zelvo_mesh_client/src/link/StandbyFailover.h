#pragma once

#include "LinkRecoveryDependencies.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QObject>
#include <QString>

#include <optional>

// The switch to a standby master when the current one stays unreachable.
//
// Each standby base URL the master published is probed in turn (its snapshot,
// then its board), with the client's usual headers: a standby that answers,
// or that refuses only for want of a lease it would grant, becomes the
// client's master, is stored, and is connected to. A standby whose connection
// then fails for want of a network goes back to the master that was being
// retried, and the next standby is tried.
//
// One run at a time. Answers that come back after the link was taken over
// elsewhere (connect, disconnect, demo mode) are dropped without touching the
// state. It never notifies except where a switch ends in a state other than
// connected. Everything runs on the thread that created it.
class StandbyFailover : public QObject {
public:
    explicit StandbyFailover(LinkRecoveryDependencies dependencies, QObject *parent = nullptr);

    // True when the client switched to a standby. Never throws: a failure
    // (applying the standby's snapshot) ends the run with false.
    QCoro::Task<bool> tryFailoverToStandby();
    bool isFailoverInProgress() const { return _failoverInProgress; }

private:
    // What the two probes learnt of one standby.
    struct Probe {
        bool reachable = false;
        bool answered = false; // a 200 from either route
        std::optional<QJsonObject> snapshot;
    };
    struct Target {
        QString scheme;
        QString host;
        int port = 8089;
    };

    QCoro::Task<bool> _run();
    // None when the run must end: disposed, or the link was taken over.
    QCoro::Task<std::optional<Probe>> _probe(Target target, quint64 epoch);
    static std::optional<Target> _targetOf(const QString &candidate);

    LinkRecoveryDependencies _deps;
    bool _failoverInProgress = false;
};
