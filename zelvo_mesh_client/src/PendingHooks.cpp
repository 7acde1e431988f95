// Hooks that later work fills in. Each body is a no-op for now; the code that
// replaces one keeps its _noteHookCall line, which the link tests count.
#include "ZelvoSatelliteClient.h"

// Discovery: binds the UDP announcement socket, starts the prune timer and
// moves the state to discovering.
QCoro::Task<> ZelvoSatelliteClient::startDiscovery() {
    _noteHookCall("startDiscovery");
    co_return;
}

// Discovery: releases the UDP socket and the prune timer.
QCoro::Task<> ZelvoSatelliteClient::stopDiscovery() {
    _noteHookCall("stopDiscovery");
    co_return;
}

// Resilience: arms the one-shot reconnect timer with its growing delay.
void ZelvoSatelliteClient::_scheduleReconnect() { _noteHookCall("_scheduleReconnect"); }

// Outbox: reads the stored offline outbox from the secure store into _offlineOutbox.
QCoro::Task<> ZelvoSatelliteClient::loadOfflineOutbox() {
    _noteHookCall("loadOfflineOutbox");
    co_return;
}

// Outbox: replays the queued writes, oldest first; gives how many the master took.
QCoro::Task<int> ZelvoSatelliteClient::flushOfflineOutbox() {
    _noteHookCall("flushOfflineOutbox");
    co_return 0;
}

// Media cache: creates the local media folder (the cache's ensureCacheDirectory).
QCoro::Task<> ZelvoSatelliteClient::_ensureMediaCacheDirectory() {
    _noteHookCall("_ensureMediaCacheDirectory");
    co_return;
}

// Media cache: reads the manifest and starts the background downloads.
void ZelvoSatelliteClient::_parseAndSyncMediaManifest(const QJsonArray &) {
    _noteHookCall("_parseAndSyncMediaManifest");
}

// Media cache: disposes the cache service and its own HTTP client.
void ZelvoSatelliteClient::_disposeMediaCache() { _noteHookCall("_disposeMediaCache"); }
