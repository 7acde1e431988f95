#pragma once

#include "LinkRecoveryDependencies.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QObject>

// A fresh copy of the master's state on demand: the snapshot over HTTP, and
// when that gives neither a snapshot nor a refusal, a request for it over
// the event stream (the master then pushes it as an event). In demo mode the
// state is the client's own: only a notification.
//
// It never fails outward. An answer that comes back after the link was taken
// over (connect, disconnect, demo mode) is dropped without touching the
// state. Everything runs on the thread that created it.
class SnapshotRefresh : public QObject {
public:
    explicit SnapshotRefresh(LinkRecoveryDependencies dependencies, QObject *parent = nullptr);

    QCoro::Task<> refreshSnapshot();

    // The event-stream request, keys in the master's order: event, device_id,
    // timestamp (local time without zone).
    QByteArray snapshotSyncRequest() const;

private:
    // True when the HTTP answer settled the refresh (applied, refused, or dropped).
    QCoro::Task<bool> _refreshOverHttp(QString baseUrl);

    LinkRecoveryDependencies _deps;
};
