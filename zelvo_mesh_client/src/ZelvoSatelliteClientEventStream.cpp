// The event stream: opening the WebSocket, heartbeat, dispatcher, the link's
// own events and the closing of the socket.
#include "ZelvoSatelliteClient.h"

#include "ClientLog.h"
#include "OrderedJson.h"
#include "requests/MasterUrl.h"
#include "requests/OneShotResult.h"

#include "utils/MapReader.h"
#include "utils/ZelvoClock.h"

#include <QJsonDocument>
#include <QNetworkProxy>
#include <QTimer>
#include <QUrl>
#include <QWebSocket>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

// Drops a task without waiting for it: the coroutine runs on to its end.
template <typename T> void startDetached(QCoro::Task<T> &&task) {
    // QCoro tasks start when they are called and keep their own frame, so destroying this handle
    // at the end of the function cancels nothing.
    [[maybe_unused]] auto dropped = std::move(task);
}

// A text for a debug line with every trace of the secret (as typed and as
// percent-encoded in a URL) masked.
QString redacted(QString text, const std::optional<QString> &secret) {
    // An empty search text matches at every position, and replacing it would scatter the mask
    // between all the characters.
    if (!secret || secret->isEmpty()) return text;
    text.replace(*secret, QStringLiteral("***"));
    // A secret "a+b=" stands in a URL as "a%2Bb%3D", which the plain replacement above does not
    // match.
    text.replace(QString::fromLatin1(QUrl::toPercentEncoding(*secret)), QStringLiteral("***"));
    return text;
}

QByteArray pongMessage() { return orderedJsonObject({{QStringLiteral("event"), QStringLiteral("PONG")}}); }

} // namespace

// ---- Opening -------------------------------------------------------------------

QCoro::Task<bool> ZelvoSatelliteClient::_openWebSocket(QString host, int port) {
    // Taken before the first suspension, so that after each co_await the coroutine can ask
    // _gone(self) before it touches a member.
    Self self(this);
    if (_disposed) co_return false;
    // The member can move on while the coroutine waits. Comparing it with this copy afterwards
    // tells whether the attempt is still the current one.
    const quint64 generation = _linkGeneration;
    // A copy, because a refresh or a revocation can change _leaseToken while this socket lives,
    // and its error texts may still carry the token it was opened with.
    const std::optional<QString> secret = _leaseToken;

    masterurl::QueryItems query{
        {QStringLiteral("token"), _leaseToken.value_or(QString())},
        {QStringLiteral("app_type"), SatelliteAppTypes::code(SatelliteAppType::waiter)},
        {QStringLiteral("device_id"), _deviceId},
        {QStringLiteral("device_name"), _deviceName},
    };
    if (_stationFilter && !_stationFilter->isEmpty())
        query.append({QStringLiteral("station_filter"), *_stationFilter});
    const auto url = masterurl::ws(host, port, QStringLiteral("/ws"), query);
    // Checked before the socket exists, so this exit has nothing to release.
    if (!url) {
        clientDebug(QStringLiteral("WebSocket connect failed: invalid address"));
        co_return false;
    }

    auto *socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    // The lease travels in the query: never through a proxy.
    socket->setProxy(QNetworkProxy::NoProxy);
    // The socket is a child of the client and can be deleted with it during the wait; the guard
    // then turns null.
    QPointer<QWebSocket> guard(socket);

    // Until the coroutine takes the socket over, its signals go to a watcher:
    // the outcome of the opening, and the frames the master may send at once.
    OneShotResult<QString> outcome; // empty text: opened
    // Shared between the watcher's lambda and this coroutine. Frames are kept in order of arrival
    // and replayed once the socket has become the client's stream.
    auto early = std::make_shared<QStringList>();
    // The context of the temporary connections and of the time limit: deleting this one object
    // ends them together.
    auto *watcher = new QObject(socket);
    QObject::connect(socket, &QWebSocket::connected, watcher, [outcome] { outcome.settle(QString()); });
    QObject::connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), watcher,
                     [outcome, socket](QAbstractSocket::SocketError) {
                         // The text must not be empty, since an empty outcome is read as a
                         // successful opening.
                         const QString error = socket->errorString();
                         outcome.settle(error.isEmpty() ? QStringLiteral("socket error") : error);
                     });
    QObject::connect(socket, &QWebSocket::disconnected, watcher,
                     [outcome] { outcome.settle(QStringLiteral("closed during the handshake")); });
    QObject::connect(socket, &QWebSocket::textMessageReceived, watcher,
                     [early](const QString &message) { early->append(message); });
    // Wakes the coroutine when the socket is deleted during the wait; it then finds the guard null
    // and returns false.
    QObject::connect(socket, &QObject::destroyed,
                     [outcome] { outcome.settle(QStringLiteral("socket released")); });
    QTimer::singleShot(_options.timings.wsConnectLimit, watcher,
                       [outcome] { outcome.settle(QStringLiteral("no answer within the time limit")); });
    // Opened only after the signals are connected, so that no outcome or early frame is missed.
    socket->open(*url);

    QString failure = co_await outcome;
    // Comes before the watcher's deletion: the watcher is the socket's child and is gone when the
    // socket is.
    if (!guard) co_return false; // released with the client
    delete watcher;
    // The connection can be lost between the connected signal and the moment this coroutine
    // resumes, so success is checked against the actual state.
    if (failure.isEmpty() && socket->state() != QAbstractSocket::ConnectedState) {
        failure = QStringLiteral("closed right after opening");
    }
    if (!failure.isEmpty()) {
        if (!_gone(self))
            clientDebug(QStringLiteral("WebSocket connect failed: ") + redacted(failure, secret));
        socket->abort();
        socket->deleteLater();
        co_return false;
    }
    // _gone comes first, because self may be dereferenced only once the client is known to be
    // there.
    if (_gone(self) || self->_linkGeneration != generation) {
        // Opened for an attempt that is over: it is not this client's stream.
        socket->close();
        socket->deleteLater();
        co_return false;
    }

    // From here on this pointer identifies the current stream: the message, error and close
    // handlers ignore a socket that differs from it.
    _webSocket = socket;
    _lastPongAt = ZelvoClock::now();
    _startHeartbeat();
    // No co_await lies between the watcher's deletion and these connections, so the event loop
    // cannot deliver a frame that nobody receives.
    QObject::connect(socket, &QWebSocket::textMessageReceived, this,
                     [this, socket](const QString &message) { _handleWsMessage(socket, message); });
    QObject::connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
                     [this, socket, secret](QAbstractSocket::SocketError) {
                         if (_disposed || socket != _webSocket) return;
                         clientDebug(QStringLiteral("WebSocket error: ") +
                                     redacted(socket->errorString(), secret));
                         _handleWsClosed(socket);
                     });
    QObject::connect(socket, &QWebSocket::disconnected, this, [this, socket] { _handleWsClosed(socket); });
    // A replayed message can end the stream, hence the check before each one. If the second of
    // three frames is a SESSION_REVOKED for this device, _webSocket is null at once and the third
    // is not handled.
    for (const QString &message : std::as_const(*early)) {
        if (_gone(self) || _webSocket != socket) break;
        _handleWsMessage(socket, message);
    }
    // True only if the stream also survived the replay.
    co_return !_gone(self) && _webSocket == socket;
}

// ---- Heartbeat -------------------------------------------------------------------

void ZelvoSatelliteClient::_startHeartbeat() {
    // Ends an earlier timer first, so that no more than one heartbeat runs.
    _stopHeartbeat();
    // A new stream gets the full time-out before its first PONG is due.
    _lastPongAt = ZelvoClock::now();
    _heartbeatTimer = new QTimer(this);
    _heartbeatTimer->setInterval(_options.timings.heartbeatInterval);
    QObject::connect(_heartbeatTimer, &QTimer::timeout, this, [this] { _heartbeatTick(); });
    _heartbeatTimer->start();
}

void ZelvoSatelliteClient::_stopHeartbeat() {
    if (!_heartbeatTimer) return;
    // Stopped at once, since the deletion waits for the event loop and the timer could fire again
    // before then.
    _heartbeatTimer->stop();
    // Later: the tick that ends the link runs inside this timer's timeout.
    _heartbeatTimer->deleteLater();
    _heartbeatTimer = nullptr;
}

void ZelvoSatelliteClient::_heartbeatTick() {
    // An open socket is not enough: until the state is connected, a tick neither sends a PING nor
    // judges the time-out.
    if (_disposed || !_webSocket || _connectionState != SatelliteConnectionState::connected) return;
    const QDateTime now = ZelvoClock::now();
    // Exactly the time-out since the last PONG still counts as answered.
    if (!_lastPongAt || _lastPongAt->msecsTo(now) <= _options.timings.pongTimeout.count()) {
        // The time-out is judged only at a tick, so a silent master is noticed up to one interval
        // late. With a time-out of 45000 ms, 45000 still sends a PING and 45001 ends the link.
        const QByteArray ping = orderedJsonObject({
            {QStringLiteral("event"), QStringLiteral("PING")},
            {QStringLiteral("device_id"), _deviceId},
            {QStringLiteral("app_type"), SatelliteAppTypes::code(SatelliteAppType::waiter)},
            {QStringLiteral("timestamp"), mapread::isoDateTime(now)},
        });
        // A PING that cannot be sent is treated as a lost stream and takes the same path to
        // reconnection.
        if (!_sendOnWebSocket(ping)) _handleWsClosed(_webSocket);
        return;
    }
    clientDebug(QStringLiteral("Heartbeat timeout — scheduling reconnect"));
    // Runs up to its first suspension before returning: the heartbeat is stopped, _webSocket is
    // null and the signals are cut. _handleWsClosed therefore does not run for this close, and the
    // state, the notification and the reconnection are settled here.
    startDetached(_closeWebSocketOnly());
    _connectionState = SatelliteConnectionState::disconnected;
    _safeNotifyListeners();
    _scheduleReconnect();
}

bool ZelvoSatelliteClient::_sendOnWebSocket(const QByteArray &json) {
    if (!_webSocket || _webSocket->state() != QAbstractSocket::ConnectedState) return false;
    // The count is what the socket accepted for sending. True does not mean that the master
    // received it.
    return _webSocket->sendTextMessage(QString::fromUtf8(json)) > 0;
}

// ---- Dispatcher -------------------------------------------------------------------

void ZelvoSatelliteClient::_registerEventHandler(const QString &event, EventPayload payload,
                                                 std::function<void(const QJsonValue &)> apply,
                                                 bool notifyAfter) {
    // Registering an event again replaces its earlier handler.
    _eventHandlers.insert(event, EventHandler{payload, std::move(apply), notifyAfter});
}

void ZelvoSatelliteClient::_registerLinkEventHandlers() {
    _registerEventHandler(
        QStringLiteral("PONG"), EventPayload::any,
        [this](const QJsonValue &) { _lastPongAt = ZelvoClock::now(); }, false);
    // A PING from the master is answered; it does not count as a PONG.
    _registerEventHandler(
        QStringLiteral("PING"), EventPayload::any,
        [this](const QJsonValue &) {
            if (_webSocket) _sendOnWebSocket(pongMessage());
        },
        false);
    _registerEventHandler(QStringLiteral("SNAPSHOT_SYNC"), EventPayload::object,
                          [this](const QJsonValue &payload) { _applySnapshot(payload.toObject()); });
    _registerEventHandler(
        QStringLiteral("VISUAL_IDENTITY_UPDATED"), EventPayload::object,
        [this](const QJsonValue &payload) { _applyVisualIdentityUpdated(payload.toObject()); });
    // No notification from the dispatcher here or for SESSION_REVOKED: their coroutines notify by
    // themselves, after their waits.
    _registerEventHandler(
        QStringLiteral("LEASE_REFRESHED"), EventPayload::object,
        [this](const QJsonValue &payload) { startDetached(_applyLeaseRefreshed(payload.toObject())); },
        false);
    _registerEventHandler(
        QStringLiteral("SESSION_REVOKED"), EventPayload::any,
        [this](const QJsonValue &payload) {
            // A payload that is not an object becomes an empty one. It names no device, so the
            // revocation applies to this client.
            startDetached(_applySessionRevoked(payload.isObject() ? payload.toObject() : QJsonObject{}));
        },
        false);
}

void ZelvoSatelliteClient::_handleWsMessage(QWebSocket *socket, const QString &message) {
    if (_disposed || socket != _webSocket) return;
    Self self(this);
    // Also covers what a handler throws, so that a std::exception does not escape into Qt's signal
    // delivery.
    try {
        // Wrapped in a list so that any JSON value parses (a bare number too).
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson("[" + message.toUtf8() + "]", &error);
        // The size check rejects what only the brackets made valid: an empty text gives [] with 0
        // values, and "1,2" gives [1,2] with 2.
        if (error.error != QJsonParseError::NoError || doc.array().size() != 1) {
            throw std::runtime_error(
                (QStringLiteral("not a JSON value (") + error.errorString() + u')').toStdString());
        }
        const QJsonValue value = doc.array().at(0);
        if (!value.isObject()) return;
        const QJsonObject object = value.toObject();
        const QString event = mapread::textForm(mapread::get(object, "event"_L1)).trimmed();
        if (event.isEmpty()) return;
        const auto row = _eventHandlers.constFind(event);
        // An event without a handler is skipped silently, not reported as an error.
        if (row == _eventHandlers.constEnd()) return;
        const EventHandler handler = *row; // a handler may change the table
        const QJsonValue payload = mapread::get(object, "payload"_L1);
        if (handler.payload == EventPayload::object && !payload.isObject()) return;
        handler.apply(payload);
        // The handler may have ended the client, so that is checked before another member is used.
        if (handler.notifyAfter && !_gone(self)) _safeNotifyListeners();
    } catch (const std::exception &e) {
        if (_gone(self)) return;
        clientDebug(QStringLiteral("Failed parsing WS message: ") + QString::fromUtf8(e.what()));
    }
}

// ---- Link events ---------------------------------------------------------------------

void ZelvoSatelliteClient::_applyVisualIdentityUpdated(const QJsonObject &payload) {
    _visualIdentity = RestaurantVisualIdentity::fromMap(payload);
    const QJsonValue manifest = payload.value(QStringLiteral("media_manifest"));
    // Without an array, the new identity is still kept and no media sync starts.
    if (manifest.isArray()) _parseAndSyncMediaManifest(manifest.toArray());
}

// The payload is taken by value: the coroutine goes on after the caller's object is gone.
QCoro::Task<> ZelvoSatelliteClient::_applyLeaseRefreshed(QJsonObject payload) {
    Self self(this);
    if (_disposed) co_return;
    const QString token = mapread::textForm(mapread::get(payload, "lease_token"_L1)).trimmed();
    std::optional<LanLeaseToken> lease;
    const QJsonValue leaseObject = payload.value(QStringLiteral("lease"));
    // A lease object takes precedence; the token is decoded only when there is no such object.
    if (leaseObject.isObject()) {
        lease = LanLeaseToken::fromJson(leaseObject.toObject());
    } else if (!token.isEmpty()) {
        lease = LanLeaseToken::decodeToken(token);
    }
    // Without a lease in the payload, the current one stays in force.
    if (!lease) co_return;

    _lease = lease;
    // The token is kept as received, apart from trimming, and built from the lease only when none
    // came. Both members change before the first wait, so other code does not see a new lease with
    // an old token.
    _leaseToken = token.isEmpty() ? lease->encodeToken() : token;
    co_await _persistConnectionState();
    if (_gone(self)) co_return;
    _safeNotifyListeners();
}

QCoro::Task<> ZelvoSatelliteClient::_applySessionRevoked(QJsonObject payload) {
    Self self(this);
    if (_disposed) co_return;
    const QString target = mapread::textForm(mapread::get(payload, "device_id"_L1)).trimmed();
    // A revocation that names another device is ignored; one that names none applies to this
    // client.
    if (!target.isEmpty() && target != _deviceId) co_return;

    // A present "reason" decides, even when it is blank.
    QString message = mapread::textForm(mapread::first(payload, {"reason"_L1, "message"_L1})).trimmed();
    if (message.isEmpty()) message = QStringLiteral("Session révoquée par la caisse principale Zelvo POS.");

    // The state, the error and the lease are settled before the first wait, so whatever runs
    // meanwhile already sees a revoked client without a token.
    _cancelReconnectTimer();
    _connectionState = SatelliteConnectionState::revoked;
    _lastErrorCode = QStringLiteral("DEVICE_REVOKED");
    _lastErrorMessage = message;
    _lease.reset();
    _leaseToken.reset();

    co_await _closeWebSocketOnly();
    if (_gone(self)) co_return;
    co_await _clearPersistedLease();
    if (_gone(self)) co_return;
    // Told last, once the socket is closed and the call that clears the persisted lease has
    // finished.
    _addToSessionRevokedStream(message);
    _safeNotifyListeners();
}

// ---- Closing ------------------------------------------------------------------------------

void ZelvoSatelliteClient::_handleWsClosed(QWebSocket *socket) {
    if (_disposed || !socket || socket != _webSocket) return;
    // One close is handled once: Qt reports an error and then the end of the
    // stream for the same loss.
    QObject::disconnect(socket, nullptr, this, nullptr);
    _stopHeartbeat();
    // Cleared before the listeners are told, so that they do not find a dead stream. The socket
    // itself is deleted later, as this may run inside one of its signals.
    _webSocket = nullptr;
    socket->deleteLater();

    // With reconnection stopped, the connection state is left as it is and nobody is notified.
    if (_stopReconnect) return;
    // These two states must outlast the socket: disconnected would overwrite them and start a
    // reconnection.
    if (_connectionState == SatelliteConnectionState::revoked ||
        _connectionState == SatelliteConnectionState::pairingRequired) {
        return;
    }
    _connectionState = SatelliteConnectionState::disconnected;
    _safeNotifyListeners();
    _scheduleReconnect();
}

// Closes the stream without touching the connection state or the reconnection, which remain the
// caller's decision.
QCoro::Task<> ZelvoSatelliteClient::_closeWebSocketOnly() {
    _stopHeartbeat();
    QPointer<QWebSocket> socket = _webSocket;
    // Cleared before the wait, so that a new stream can be set meanwhile and this closing does not
    // affect it.
    _webSocket = nullptr;
    if (!socket) co_return;
    // Cancelling the subscription first keeps this closing away from _handleWsClosed.
    QObject::disconnect(socket, nullptr, this, nullptr);

    // A socket that is already unconnected would not emit disconnected, and the wait would last
    // the whole grace period.
    if (socket->state() != QAbstractSocket::UnconnectedState) {
        OneShotResult<bool> closed;
        auto *watcher = new QObject(socket);
        QObject::connect(socket, &QWebSocket::disconnected, watcher, [closed] { closed.settle(true); });
        QObject::connect(socket, &QObject::destroyed, [closed] { closed.settle(false); });
        // Limits the wait for a master that does not answer the close; the socket is then released
        // anyway.
        QTimer::singleShot(_options.timings.wsCloseGrace, watcher, [closed] { closed.settle(false); });
        socket->close();
        co_await closed;
        // Only the socket is touched from here on; it may have gone with the client.
    }
    if (socket) socket->deleteLater();
}
