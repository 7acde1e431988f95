// Authentication with the master, refusals, pairing payloads and disconnect.
#include "ZelvoSatelliteClient.h"

#include "ClientLog.h"
#include "OrderedJson.h"
#include "requests/MasterRequest.h"
#include "requests/MasterUrl.h"

#include "utils/MapReader.h"

#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

QString endpoint(const QString &host, int port) { return host + u':' + QString::number(port); }

QString invalidAddressMessage() {
    return QStringLiteral("Veuillez saisir une adresse IP valide pour la caisse principale.");
}

// Shared by three cases that look the same to the user: a port refused before sending, a request
// that failed, and an accepted answer whose processing threw.
QString unreachableMessage(const QString &host, int port) {
    return QStringLiteral(
               "Impossible de joindre la caisse principale (%1). Vérifiez le réseau local Wi-Fi / Ethernet.")
        .arg(endpoint(host, port));
}

// The trimmed text of a present key; empty when absent.
QString trimmedTextOf(const QJsonObject &map, const char *key) {
    return mapread::textForm(mapread::get(map, QString::fromLatin1(key))).trimmed();
}

} // namespace

std::optional<PairingPayload> ZelvoSatelliteClient::parsePairingPayload(const QString &text) {
    return PairingPayload::parse(text);
}

// A text that cannot be parsed changes only the two error fields. The connection state and the
// attempt number stay as they are, so a link or an attempt already under way goes on.
QCoro::Task<bool> ZelvoSatelliteClient::connectFromPairingPayload(QString text) {
    if (_disposed) co_return false;
    const auto payload = parsePairingPayload(text);
    if (!payload) {
        _lastErrorCode = QStringLiteral("INVALID_PAIRING_PAYLOAD");
        _lastErrorMessage = QStringLiteral("Code de jumelage invalide. Collez le code JSON Zelvo, un lien "
                                           "zelvo://pair ou une adresse IP:Port.");
        _safeNotifyListeners();
        co_return false;
    }
    co_return co_await connectToMaster(payload->host, payload->port, payload->pairingCode);
}

// The three fields are set before the single notification, so a listener never sees a new state
// with an old error. The master's address and the lease are left alone, and no retry is planned
// here: a caller that wants one asks for it itself.
void ZelvoSatelliteClient::_failConnection(SatelliteConnectionState state, const QString &code,
                                           const QString &message) {
    _connectionState = state;
    _lastErrorCode = code;
    _lastErrorMessage = message;
    _safeNotifyListeners();
}

// deleteLater keeps this usable from the timer's own timeout handler, where a direct delete would
// destroy the sender during its signal. The pointer is cleared at once, so a second call finds
// nothing to do.
void ZelvoSatelliteClient::_cancelReconnectTimer() {
    if (!_reconnectTimer) return;
    _reconnectTimer->stop();
    _reconnectTimer->deleteLater();
    _reconnectTimer = nullptr;
}

// The arguments are taken by value because the coroutine outlives the call expression: after the
// first wait, references to the caller's strings could dangle.
QCoro::Task<bool> ZelvoSatelliteClient::connectToMaster(QString address, int port,
                                                        std::optional<QString> pairingCode) {
    Self self(this);
    if (_disposed) co_return false;
    // Every call supersedes the attempts still under way: they end without
    // touching state when they wake up.
    const quint64 generation = ++_linkGeneration;
    // Test this after each wait, before touching any member. _gone comes first, so the counter is
    // not read through a destroyed client. Example: attempt 5 waits for its answer, a second call
    // raises the counter to 6, and attempt 5 wakes up, sees 5 != 6 and returns false without a
    // notification.
    const auto superseded = [&self, generation] {
        return _gone(self) || self->_linkGeneration != generation;
    };

    const QString host = address.trimmed();
    // A host QUrl refuses, or one that could change the path or the target of
    // the request, is refused before anything is sent or remembered.
    if (host.isEmpty() || !masterurl::checkedHost(host)) {
        _failConnection(SatelliteConnectionState::disconnected, QStringLiteral("INVALID_IP"),
                        invalidAddressMessage());
        co_return false;
    }
    // The port is checked before the address is remembered, so a refused port leaves the current
    // master address in place.
    if (!masterurl::isValidPort(port)) {
        _failConnection(SatelliteConnectionState::disconnected, QStringLiteral("NETWORK_ERROR"),
                        unreachableMessage(host, port));
        co_return false;
    }

    // Lifts the stop that disconnect() sets, and drops a pending retry so that it cannot start a
    // rival attempt while this one runs.
    _isDemoMode = false;
    _stopReconnect = false;
    _cancelReconnectTimer();
    co_await _closeWebSocketOnly();
    if (superseded()) co_return false;

    // The address is set in memory before the master has answered and stays there when the attempt
    // fails.
    _masterIp = host;
    _masterPort = port;
    _connectionState = SatelliteConnectionState::authenticating;
    _lastErrorCode.reset();
    _lastErrorMessage.reset();
    _safeNotifyListeners();

    // A missing code and a blank one both end as an empty string, and are sent as JSON null rather
    // than as "".
    const QString code = pairingCode.value_or(QString()).trimmed();
    // A list of pairs keeps the fields in the order written here, whereas a QJsonObject would sort
    // them by key.
    QList<QPair<QString, QJsonValue>> body{
        {QStringLiteral("device_id"), _deviceId},
        {QStringLiteral("device_name"), _deviceName},
        {QStringLiteral("app_type"), SatelliteAppTypes::code(SatelliteAppType::waiter)},
        {QStringLiteral("pairing_code"), code.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(code)},
        {QStringLiteral("station_filter"),
         _stationFilter ? QJsonValue(*_stationFilter) : QJsonValue(QJsonValue::Null)},
    };
    // Unlike the pairing code, this field is left out when there is no token. After a revocation
    // the token is still in memory, so a new pairing sends it too.
    if (_leaseToken && !_leaseToken->isEmpty())
        body.append({QStringLiteral("existing_lease_token"), *_leaseToken});

    MasterRequest request;
    request.verb = "POST";
    // The host and port passed the checks above, which is why the result is dereferenced without a
    // test.
    request.url = *masterurl::http(host, port, QStringLiteral("/api/mesh/auth"));
    request.headers = {{"Content-Type", "application/json"}};
    request.body = orderedJsonObject(body);
    request.deadline = _options.timings.authDeadline;
    const MasterReply reply = co_await sendMasterRequest(_http, std::move(request));
    if (superseded()) co_return false;

    if (reply.outcome == MasterReply::Outcome::TimedOut) {
        _failConnection(
            SatelliteConnectionState::disconnected, QStringLiteral("TIMEOUT"),
            QStringLiteral("Délai dépassé en contactant la caisse principale (%1). Vérifiez que Zelvo "
                           "POS est ouvert.")
                .arg(endpoint(host, port)));
        co_return false;
    }
    if (reply.outcome == MasterReply::Outcome::Failed) {
        clientDebug(QStringLiteral("Auth connection error (%1): %2").arg(endpoint(host, port), reply.error));
        _failConnection(SatelliteConnectionState::disconnected, QStringLiteral("NETWORK_ERROR"),
                        unreachableMessage(host, port));
        co_return false;
    }

    // A body that is not a JSON object gives an empty map, so the status still decides: a 403 with
    // a blank body is handled as a refusal with the code HTTP_403.
    const QJsonObject answer = _tryDecodeMap(reply.body);
    if (reply.status == 200 || reply.status == 201) {
        // The exception may come after a wait inside the call, so the handler tests for a newer
        // attempt before it reports anything. The handler must not wait: C++ forbids co_await
        // inside a catch block.
        try {
            co_return co_await _acceptAuthentication(answer, host, port, generation);
        } catch (const std::exception &e) {
            if (superseded()) co_return false;
            clientDebug(QStringLiteral("Auth connection error (%1): %2")
                            .arg(endpoint(host, port), QString::fromUtf8(e.what())));
            _failConnection(SatelliteConnectionState::disconnected, QStringLiteral("NETWORK_ERROR"),
                            unreachableMessage(host, port));
            co_return false;
        }
    }
    if (reply.status == 401 || reply.status == 403) {
        co_await _handleAuthRejection(answer, reply.status);
        co_return false;
    }
    // The master's own text wins when it is not blank. A 503 without a message gives the code
    // HTTP_503 and the generic sentence with 503 in it.
    const QString message = trimmedTextOf(answer, "message");
    _failConnection(
        SatelliteConnectionState::disconnected, QStringLiteral("HTTP_%1").arg(reply.status),
        !message.isEmpty()
            ? message
            : QStringLiteral("Réponse inattendue de la caisse principale (HTTP %1).").arg(reply.status));
    co_return false;
}

// Works under the caller's attempt number; taking a new one here would make the calling attempt
// supersede itself.
QCoro::Task<bool> ZelvoSatelliteClient::_acceptAuthentication(QJsonObject answer, QString host, int port,
                                                              quint64 generation) {
    Self self(this);
    const auto superseded = [&self, generation] {
        return _gone(self) || self->_linkGeneration != generation;
    };

    // The lease and its token complete each other. A lease object is preferred to decoding the
    // token, and when only the object came, the token is encoded from it. Both members are then
    // overwritten, even with none, so nothing of an earlier lease survives a new answer.
    QString token = trimmedTextOf(answer, "lease_token");
    std::optional<LanLeaseToken> lease;
    const QJsonValue leaseObject = answer.value(QStringLiteral("lease"));
    if (leaseObject.isObject()) {
        lease = LanLeaseToken::fromJson(leaseObject.toObject());
    } else if (!token.isEmpty()) {
        lease = LanLeaseToken::decodeToken(token); // may give none: the raw token is kept
    }
    _lease = lease;
    if (token.isEmpty() && lease) token = lease->encodeToken();
    _leaseToken = token.isEmpty() ? std::nullopt : std::optional<QString>(token);

    // The answer's name comes first, then the lease's client name; when both are blank the former
    // name stays. The currency symbol below follows the same order.
    const QString storeName = trimmedTextOf(answer, "store_name");
    if (!storeName.isEmpty()) {
        _storeName = storeName;
    } else if (lease && !lease->clientName().trimmed().isEmpty()) {
        _storeName = lease->clientName().trimmed();
    }
    const QString symbol = trimmedTextOf(answer, "currency_symbol");
    if (!symbol.isEmpty()) {
        _setCurrencySymbol(symbol);
    } else if (lease && !lease->currencySymbol().trimmed().isEmpty()) {
        _setCurrencySymbol(lease->currencySymbol().trimmed());
    }

    // Saved before the event stream is tried, so a lease just granted is kept even when the stream
    // cannot be opened.
    co_await _persistConnectionState();
    if (superseded()) co_return false;

    // Applied before the stream opens, so that events update this state instead of being
    // overwritten by an older snapshot. It does not notify; the success or failure step below
    // does.
    const QJsonValue snapshot = answer.value(QStringLiteral("snapshot"));
    if (snapshot.isObject()) _applySnapshot(snapshot.toObject());

    const bool opened = co_await _openWebSocket(host, port);
    if (superseded()) co_return false;

    // Authentication worked and only the stream failed, so the lease is kept and a retry is
    // scheduled, unlike after a refusal or a timeout.
    if (!opened) {
        _failConnection(
            SatelliteConnectionState::disconnected, QStringLiteral("WS_CONNECT_FAILED"),
            QStringLiteral("Authentification réussie mais impossible d'ouvrir la liaison temps réel "
                           "WebSocket (%1).")
                .arg(endpoint(host, port)));
        _scheduleReconnect();
        co_return false;
    }

    // The retry delay grows with the attempts, so a link lost later starts again from the shortest
    // one.
    _reconnectAttempts = 0;
    co_await stopDiscovery();
    if (superseded()) co_return false;
    _connectionState = SatelliteConnectionState::connected;
    _lastErrorCode.reset();
    _lastErrorMessage.reset();
    _safeNotifyListeners();
    // Runs after the connected state has been announced, and the number it returns does not affect
    // the result.
    if (!_offlineOutbox.isEmpty()) co_await flushOfflineOutbox();
    co_return true;
}

QCoro::Task<> ZelvoSatelliteClient::_handleAuthRejection(QJsonObject answer, int status) {
    Self self(this);
    if (_disposed) co_return;
    // Trimmed and put in upper case before comparing, so " pairing_required " matches
    // PAIRING_REQUIRED.
    const QString code = mapread::textForm(mapread::first(answer, {"error_code"_L1, "code"_L1, "error"_L1}))
                             .trimmed()
                             .toUpper();
    const QString message =
        mapread::textForm(mapread::first(answer, {"message"_L1, "error_message"_L1})).trimmed();
    const auto messageOr = [&message](const QString &fallback) {
        return message.isEmpty() ? fallback : message;
    };

    // An unknown code is kept as sent, in upper case, although the state falls to the last branch;
    // only an empty code becomes HTTP_401 or HTTP_403.
    _lastErrorCode = code.isEmpty() ? QStringLiteral("HTTP_%1").arg(status) : code;
    if (code == QLatin1String("PAIRING_REQUIRED")) {
        _connectionState = SatelliteConnectionState::pairingRequired;
        _lastErrorMessage =
            messageOr(QStringLiteral("Code d'appairage requis par la caisse principale. Saisissez "
                                     "le code à 6 chiffres affiché dans Zelvo POS."));
    } else if (code == QLatin1String("INVALID_PAIRING_CODE")) {
        _connectionState = SatelliteConnectionState::pairingRequired;
        _lastErrorMessage = messageOr(QStringLiteral("Code d'appairage incorrect ou expiré. Vérifiez le code "
                                                     "affiché sur la caisse principale."));
    } else if (code == QLatin1String("DEVICE_REVOKED")) {
        _connectionState = SatelliteConnectionState::revoked;
        _lastErrorMessage = messageOr(QStringLiteral("Cet appareil a été révoqué par la caisse principale. "
                                                     "Demandez une réautorisation dans Zelvo POS."));
        // The lease stays in memory: a new pairing sends it as the existing lease.
        co_await _clearPersistedLease();
        if (_gone(self)) co_return;
        // Queued here but delivered after the notification below, so listeners already find the
        // revoked state and its message.
        _addToSessionRevokedStream(_lastErrorMessage.value_or(QString()));
    } else {
        // Any other code, for 401 and 403 alike: a refused access, never a
        // state that waits for something that will not come.
        _connectionState = SatelliteConnectionState::disconnected;
        _lastErrorMessage =
            messageOr(QStringLiteral("Accès refusé par la caisse principale (HTTP %1).").arg(status));
    }
    _safeNotifyListeners();
}

QCoro::Task<> ZelvoSatelliteClient::disconnect() {
    Self self(this);
    if (_disposed) co_return;
    // Works both ways: a connection attempt under way ends, and a connectToMaster called during
    // one of the waits below stops this method before it can erase the new master.
    const quint64 generation = ++_linkGeneration;
    const auto superseded = [&self, generation] {
        return _gone(self) || self->_linkGeneration != generation;
    };

    _isDemoMode = false;
    _lastRpcError.reset();
    // Raised before the first wait, because other events can run while the socket closes; the next
    // connectToMaster lowers it.
    _stopReconnect = true;
    _cancelReconnectTimer();
    co_await _closeWebSocketOnly();
    if (superseded()) co_return;
    co_await stopDiscovery();
    if (superseded()) co_return;

    // Memory is cleared in one go with no wait in between, then the stores. The disconnected state
    // is announced only once both are done.
    _masterIp.reset();
    _masterPort = 8089;
    _lease.reset();
    _leaseToken.reset();
    _openTableVersions.clear();
    co_await _clearPersistedMasterAndLease();
    if (superseded()) co_return;

    _connectionState = SatelliteConnectionState::disconnected;
    _lastErrorCode.reset();
    _lastErrorMessage.reset();
    _safeNotifyListeners();
}
