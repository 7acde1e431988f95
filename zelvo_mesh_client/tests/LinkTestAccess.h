#pragma once

// What the link's tests reach past the parts' interfaces: the session's state
// set directly (a master, a lease, a state the test cannot make the master
// produce), the heartbeat driven without waiting for its timer, frames and
// closes from a given socket, and test rows in the event table. The client,
// its session and its event stream declare this class their friend; only
// tests define it.

#include "ZelvoSatelliteClient.h"
#include "link/EventDispatcher.h"
#include "link/EventStream.h"
#include "link/LinkSession.h"
#include "requests/OfflineOutbox.h"
#include "requests/RequestPath.h"
#include "state/MasterState.h"
#include "state/SnapshotApplier.h"

#include <QByteArray>
#include <QWebSocket>

#include <functional>
#include <optional>

class LinkTestAccess {
public:
    explicit LinkTestAccess(ZelvoSatelliteClient &client)
        : c(client) {}

    // The parts, through their own interfaces.
    LinkSession &session() const { return *c._session; }
    EventStream &stream() const { return *c._stream; }
    MasterState &state() const { return *c._state; }

    // The session's state, set directly.
    void setLease(std::optional<LanLeaseToken> lease, std::optional<QString> token) {
        session()._lease = std::move(lease);
        session()._leaseToken = std::move(token);
    }
    void setStationFilter(std::optional<QString> filter) { session()._stationFilter = std::move(filter); }
    void setMaster(std::optional<QString> ip, int port) {
        session()._masterIp = std::move(ip);
        session()._masterPort = port;
    }
    void setConnectionState(SatelliteConnectionState state) { session()._connectionState = state; }

    // The heartbeat and the socket, without waiting.
    void setLastPongAt(std::optional<QDateTime> at) { stream()._lastPongAt = std::move(at); }
    void heartbeatTick() { stream()._heartbeatTick(); }
    QWebSocket *webSocket() const { return stream()._socket; }
    void handleWsMessage(QWebSocket *socket, const QString &text) { stream()._handleFrame(socket, text); }
    void handleWsClosed(QWebSocket *socket) { stream()._handleClosed(socket); }

    // Adds a row to the event table, notified after its handler as the state
    // rows are.
    void registerHandler(const QString &event, bool objectPayload,
                         std::function<void(const QJsonValue &)> apply) {
        const QByteArray name = event.toLatin1();
        c._events->add(QLatin1StringView(name), objectPayload ? EventPayload::object : EventPayload::any,
                      [apply = std::move(apply)](const FieldValue &payload) {
                          apply(payload.toJsonValue());
                          return true;
                      });
    }

    // A frame of the event stream handed to the client as if the master had
    // pushed it (benchmarks measure the client without the socket).
    void dispatchFrame(const QString &text) { c._handleFrame(text); }
    // A snapshot applied and notified as an authentication answer's is.
    void applySnapshot(const QJsonObject &snapshot) {
        c._applyToState([&snapshot](MasterState &s) { return masterstate::applySnapshot(s, snapshot); });
        c._safeNotifyListeners();
    }
    // ---- The request path and the offline outbox ----
    QCoro::Task<RpcOutcome> postRpc(QString path, QJsonObject body, RpcOptions options = {}) {
        return c._postRpc(std::move(path), std::move(body), std::move(options));
    }
    const OfflineOutbox &offlineOutbox() const { return *c._offlineOutbox; }

private:
    ZelvoSatelliteClient &c;
};
