/*
 * Runs the link to the master: it loads the stored identity and lease, authenticates over HTTP,
 * opens the event stream with the lease, and reacts to loss, refusal, revocation, disconnecting
 * and demo mode. connectToMaster leads through _acceptAuthentication to _openEventStream; later
 * losses are handed to the recovery part. The methods share the connection state, the master's
 * address and the lease, and many of them suspend. Two counters therefore tell whether work that
 * wakes up still matters: _linkGeneration ends superseded attempts, and _masterEpoch marks a
 * change of master. After a wait, a coroutine must check self before it touches a member.
 */
#include "link/LinkSession.h"

#include "ClientPreferences.h"
#include "DiscoveryHook.h"
#include "LinkRecovery.h"
#include "MasterRequest.h"
#include "OutboxHook.h"
#include "PairingPayload.h"
#include "link/EventStream.h"
#include "link/LinkLog.h"
#include "requests/MasterUrl.h"
#include "storage/PreferenceKeys.h"

#include "utils/MapReader.h"
#include "utils/OrderedJson.h"
#include "utils/ZelvoClock.h"

#include <QUuid>

using namespace Qt::StringLiterals;

namespace {

void logLine(const QString &text) {
    qCDebug(lcLink).noquote() << QStringLiteral("[ZelvoSatelliteClient] ") + text;
}

// An id starting with "3f9a" gives "Serveur-3F9A".
QString deviceNameFor(const QString &deviceId) {
    return QStringLiteral("Serveur-") + deviceId.left(4).toUpper();
}

QString endpoint(const QString &host, int port) { return host + u':' + QString::number(port); }

QString invalidAddressMessage() {
    return QStringLiteral("Veuillez saisir une adresse IP valide pour la caisse principale.");
}

QString unreachableMessage(const QString &host, int port) {
    return QStringLiteral(
               "Impossible de joindre la caisse principale (%1). Vérifiez le réseau local Wi-Fi / Ethernet.")
        .arg(endpoint(host, port));
}

// Turns an empty text into an absent value, so that the fallbacks and the null fields of the
// request have one case to test.
std::optional<QString> nonEmpty(const QString &text) {
    if (text.isEmpty()) return std::nullopt;
    return text;
}

// The lease of an answer or a renewal: its "lease" object, else the token decoded.
std::optional<LanLeaseToken> leaseOf(const FieldMap &map, const QString &token) {
    const FieldValue leaseObject = map.value("lease"_L1);
    if (leaseObject.isObject()) return LanLeaseToken::fromJson(leaseObject.toObject().toJsonObject());
    if (!token.isEmpty()) return LanLeaseToken::decodeToken(token); // may give none
    return std::nullopt;
}

} // namespace

// The id drawn here is provisional: loadPreferences replaces it with the stored one, or stores it
// when there is none. Loading has to come before connecting, or the master would meet an unknown
// device and persistConnectionState would overwrite the stored id.
LinkSession::LinkSession(Parts parts, Callbacks callbacks, QObject *parent)
    : QObject(parent)
    , _parts(std::move(parts))
    , _callbacks(std::move(callbacks)) {
    // QUuid draws version 4 ids from the system's secure random source.
    _deviceId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    _deviceName = deviceNameFor(_deviceId);
}

// Advancing both counters makes waiting coroutines and late answers count as outdated, and
// _stopReconnect makes handleStreamLost ignore a closing that follows. The parts are not told
// anything here, and a second call does nothing.
void LinkSession::dispose() {
    if (!markDisposed()) return;
    _stopReconnect = true;
    ++_linkGeneration;
    ++_masterEpoch;
}

// ---- Preferences ------------------------------------------------------------------

QCoro::Task<> LinkSession::loadPreferences() {
    const LifetimeGuard self(this);
    // Held in the coroutine's own frame, so that the code after a wait need not reach it through
    // this object.
    auto prefs = _parts.prefs;
    try {
        const QString storedId = prefs->text(prefkeys::deviceId()).value_or(QString()).trimmed();
        if (!storedId.isEmpty()) {
            _deviceId = storedId;
        } else {
            prefs->setText(prefkeys::deviceId(), _deviceId);
        }

        const QString storedName = prefs->text(prefkeys::deviceName()).value_or(QString()).trimmed();
        if (!storedName.isEmpty()) {
            _deviceName = storedName;
        } else {
            // Derived again from the id settled above, which may no longer be the random one the
            // constructor used. The id therefore has to be read before the name.
            _deviceName = deviceNameFor(_deviceId);
            prefs->setText(prefkeys::deviceName(), _deviceName);
        }

        const QString filter = prefs->text(prefkeys::stationFilter()).value_or(QString()).trimmed();
        if (!filter.isEmpty()) _stationFilter = filter;

        const QString ip = prefs->text(prefkeys::masterIp()).value_or(QString()).trimmed();
        if (!ip.isEmpty()) _masterIp = ip;

        // A stored 70000 falls back to 8089, while 0 is kept and refused only when it is used.
        const qint64 port = prefs->integer(prefkeys::masterPort()).value_or(8089);
        // A value outside the port range never forms an address (masterBaseUrl
        // and connectToMaster refuse it); it only has to fit.
        _masterPort = (port >= 0 && port <= 65535) ? static_cast<int>(port) : 8089;

        const auto stored = co_await ClientPreferences::readSecret(prefs, prefkeys::leaseToken());
        if (self.gone()) co_return;
        const QString token = stored.value_or(QString()).trimmed();
        if (!token.isEmpty()) {
            // A stored token is adopted only when it decodes. Otherwise memory holds no lease, and
            // the next authentication sends none.
            if (const auto lease = LanLeaseToken::decodeToken(token)) {
                self->_lease = lease;
                self->_leaseToken = token;
                self->_callbacks.storeIdentity(nonEmpty(lease->clientName().trimmed()),
                                               nonEmpty(lease->currencySymbol().trimmed()));
            }
        }
    } catch (const std::exception &e) {
        if (self.gone()) co_return;
        logLine(QStringLiteral("Failed loading preferences: ") + QString::fromUtf8(e.what()));
    }
}

// Writes what is known and removes nothing: an absent lease, filter or master leaves the stored
// value as it was, and erasing is left to the _clearPersisted methods. A failed write skips the
// rest and is only logged, so callers carry on with the state in memory.
QCoro::Task<> LinkSession::persistConnectionState() {
    const LifetimeGuard self(this);
    auto prefs = _parts.prefs;
    try {
        prefs->setText(prefkeys::deviceId(), _deviceId);
        prefs->setText(prefkeys::deviceName(), _deviceName);
        // The demo's placeholder master is never remembered.
        if (_masterIp && !_masterIp->isEmpty() && !_isDemoMode) {
            prefs->setText(prefkeys::masterIp(), *_masterIp);
            prefs->setInteger(prefkeys::masterPort(), _masterPort);
        }
        if (_leaseToken && !_leaseToken->isEmpty()) {
            co_await ClientPreferences::writeSecret(prefs, prefkeys::leaseToken(), *_leaseToken);
            if (self.gone()) co_return;
        }
        if (self->_stationFilter && !self->_stationFilter->isEmpty())
            prefs->setText(prefkeys::stationFilter(), *self->_stationFilter);
    } catch (const std::exception &e) {
        if (self.gone()) co_return;
        logLine(QStringLiteral("Failed persisting lease: ") + QString::fromUtf8(e.what()));
    }
}

// Touches storage only; the copy in memory is the caller's decision. disconnect and
// applySessionRevoked reset it beforehand, whereas a DEVICE_REVOKED answer keeps it for the next
// pairing.
QCoro::Task<> LinkSession::_clearPersistedLease() {
    auto prefs = _parts.prefs;
    co_await ClientPreferences::removeSecret(prefs, prefkeys::leaseToken());
    // A copy an older version left in the plain store would come back at the
    // next start.
    try {
        if (prefs->contains(prefkeys::leaseToken())) prefs->remove(prefkeys::leaseToken());
    } catch (const std::exception &) {
        // Removals are silent.
    }
}

QCoro::Task<> LinkSession::_clearPersistedMasterAndLease() {
    auto prefs = _parts.prefs;
    try {
        prefs->remove(prefkeys::masterIp());
        prefs->remove(prefkeys::masterPort());
    } catch (const std::exception &) {
        co_return; // silent; the removals not yet done are skipped
    }
    co_await _clearPersistedLease();
}

// ---- Connecting -------------------------------------------------------------------

QCoro::Task<bool> LinkSession::connectFromPairingPayload(QString text) {
    if (isDisposed()) co_return false;
    const auto payload = PairingPayload::parse(text);
    if (!payload) {
        // An unreadable payload changes only the error texts. The connection state and an attempt
        // under way stay as they are, since connectToMaster, which supersedes attempts, is not
        // reached.
        _lastErrorCode = QStringLiteral("INVALID_PAIRING_PAYLOAD");
        _lastErrorMessage = QStringLiteral("Code de jumelage invalide. Collez le code JSON Zelvo, un lien "
                                           "zelvo://pair ou une adresse IP:Port.");
        _callbacks.notify();
        co_return false;
    }
    co_return co_await connectToMaster(payload->host, payload->port, payload->pairingCode);
}

// Records and announces a failure but neither schedules a retry nor advances the generation. Code
// that has waited must check _superseded before calling it, or an old attempt would overwrite the
// state of a newer one.
void LinkSession::_failConnection(SatelliteConnectionState state, const QString &code,
                                  const QString &message) {
    _connectionState = state;
    _lastErrorCode = code;
    _lastErrorMessage = message;
    _callbacks.notify();
}

// Supersedes older attempts, checks the address, closes the old stream, announces
// "authenticating", posts to /api/mesh/auth and then acts on the status. The result is true only
// when the event stream has been opened as well. An invalid address or port still ends an attempt
// under way, because the generation advances first, but the remembered master is not replaced.
QCoro::Task<bool> LinkSession::connectToMaster(QString address, int port,
                                               std::optional<QString> pairingCode) {
    const LifetimeGuard self(this);
    if (isDisposed()) co_return false;
    // Every call supersedes the attempts still under way: they end without
    // touching state when they wake up.
    const quint64 generation = ++_linkGeneration;

    const QString host = address.trimmed();
    // A host QUrl refuses, or one that could change the path or the target of
    // the request, is refused before anything is sent or remembered.
    if (host.isEmpty() || !masterurl::checkedHost(host)) {
        _failConnection(SatelliteConnectionState::disconnected, QStringLiteral("INVALID_IP"),
                        invalidAddressMessage());
        co_return false;
    }
    if (!masterurl::isValidPort(port)) {
        _failConnection(SatelliteConnectionState::disconnected, QStringLiteral("NETWORK_ERROR"),
                        unreachableMessage(host, port));
        co_return false;
    }

    // Before the first wait: from here on, answers of a master left no longer speak for the link.
    _takeMaster(host, port);
    // Must come after _takeMaster, which reads the demo flag: leaving the demo always counts as a
    // change of master, even for the same address.
    _leaveDemoMode();
    // disconnect and demo mode set this flag; left set, it would make handleStreamLost ignore a
    // loss of the new link.
    _stopReconnect = false;
    _parts.recovery->cancelReconnect();
    // A stream closed this way is not reported as lost, so dropping the old one does not start a
    // reconnect that would compete with this attempt.
    co_await _parts.stream->close();
    if (_superseded(self, generation)) co_return false;

    self->_masterIp = host;
    self->_masterPort = port;
    self->_connectionState = SatelliteConnectionState::authenticating;
    self->_lastErrorCode.reset();
    self->_lastErrorMessage.reset();
    self->_callbacks.notify();

    const QString code = pairingCode.value_or(QString()).trimmed();
    OrderedJsonObject body;
    body.text("device_id"_L1, self->_deviceId)
        .text("device_name"_L1, self->_deviceName)
        .text("app_type"_L1, SatelliteAppTypes::code(SatelliteAppType::waiter))
        .textOrNull("pairing_code"_L1, nonEmpty(code))
        .textOrNull("station_filter"_L1, self->_stationFilter);
    // Left out altogether when there is no lease, unlike the pairing code and the station filter,
    // which are then sent as null.
    if (self->_leaseToken && !self->_leaseToken->isEmpty())
        body.text("existing_lease_token"_L1, *self->_leaseToken);

    MasterRequest request;
    request.verb = "POST";
    // The dereference rests on the host and port checks above.
    request.url = *masterurl::http(host, port, QStringLiteral("/api/mesh/auth"));
    request.headers = {{"Content-Type", "application/json"}};
    request.body = body.toUtf8();
    request.deadline = self->_parts.timings.authDeadline;
    const MasterReply reply = co_await sendMasterRequest(self->_parts.http, std::move(request));
    if (_superseded(self, generation)) co_return false;

    // A time-out and a failed request get different codes and texts, but both end disconnected
    // without scheduling a retry here.
    if (reply.outcome == MasterReply::Outcome::TimedOut) {
        self->_failConnection(
            SatelliteConnectionState::disconnected, QStringLiteral("TIMEOUT"),
            QStringLiteral("Délai dépassé en contactant la caisse principale (%1). Vérifiez que Zelvo "
                           "POS est ouvert.")
                .arg(endpoint(host, port)));
        co_return false;
    }
    if (reply.outcome == MasterReply::Outcome::Failed) {
        logLine(QStringLiteral("Auth connection error (%1): %2").arg(endpoint(host, port), reply.error));
        self->_failConnection(SatelliteConnectionState::disconnected, QStringLiteral("NETWORK_ERROR"),
                              unreachableMessage(host, port));
        co_return false;
    }

    // Parsed once: the snapshot inside is read from this parse.
    ParsedJson answerDoc = ParsedJson::parse(reply.body);
    const FieldValue answerRoot = answerDoc.root();
    // A body that is no object becomes an empty map, so the refusal and error branches below still
    // run and use their own texts.
    const FieldMap answer = answerRoot.isObject() ? answerRoot.toObject() : FieldMap();
    if (reply.status == 200 || reply.status == 201) {
        try {
            // The document moves into the callee, which reads the root again from its own copy;
            // "answer" must not be used after this point. An exception there ends as
            // NETWORK_ERROR, and a lease already taken by then is not rolled back.
            co_return co_await self->_acceptAuthentication(std::move(answerDoc), host, port, generation);
        } catch (const std::exception &e) {
            if (_superseded(self, generation)) co_return false;
            logLine(QStringLiteral("Auth connection error (%1): %2")
                        .arg(endpoint(host, port), QString::fromUtf8(e.what())));
            self->_failConnection(SatelliteConnectionState::disconnected, QStringLiteral("NETWORK_ERROR"),
                                  unreachableMessage(host, port));
            co_return false;
        }
    }
    if (reply.status == 401 || reply.status == 403) {
        // The refusal is handed on as a QJsonObject of its own, so the handler can wait without
        // depending on the parsed document.
        QJsonObject rejection = answer.toJsonObject();
        co_await self->_handleAuthRejection(std::move(rejection), reply.status);
        co_return false;
    }
    const QString message = mapread::trimmedTextOf(answer, "message"_L1);
    // The master's own message goes first. Status 500 without one gives the code HTTP_500 and the
    // general text.
    self->_failConnection(
        SatelliteConnectionState::disconnected, QStringLiteral("HTTP_%1").arg(reply.status),
        !message.isEmpty()
            ? message
            : QStringLiteral("Réponse inattendue de la caisse principale (HTTP %1).").arg(reply.status));
    co_return false;
}

// Finishes a connect after status 200 or 201. The lease is set first because both saving and the
// stream's URL read it, and "connected" is announced only once the stream is open. The document is
// taken by value so that it lives in this coroutine's frame: the snapshot is read from it after a
// wait.
QCoro::Task<bool> LinkSession::_acceptAuthentication(ParsedJson answerDoc, QString host, int port,
                                                     quint64 generation) {
    const LifetimeGuard self(this);
    const FieldValue answerRoot = answerDoc.root();
    const FieldMap answer = answerRoot.isObject() ? answerRoot.toObject() : FieldMap();
    QString token = mapread::trimmedTextOf(answer, "lease_token"_L1);
    const std::optional<LanLeaseToken> lease = leaseOf(answer, token);
    _lease = lease;
    // An answer may carry only the "lease" object. The token text is then encoded from it, since
    // the stream's query and the next authentication need text. With neither, the previous lease
    // is dropped from memory.
    if (token.isEmpty() && lease) token = lease->encodeToken();
    _leaseToken = nonEmpty(token);

    // The answer's own store name and symbol, else the lease's.
    std::optional<QString> storeName = nonEmpty(mapread::trimmedTextOf(answer, "store_name"_L1));
    if (!storeName && lease) storeName = nonEmpty(lease->clientName().trimmed());
    std::optional<QString> symbol = nonEmpty(mapread::trimmedTextOf(answer, "currency_symbol"_L1));
    if (!symbol && lease) symbol = nonEmpty(lease->currencySymbol().trimmed());
    _callbacks.storeIdentity(storeName, symbol);

    // Saved before the stream is opened, so the address and the lease outlast a failed WebSocket
    // or a restart.
    co_await persistConnectionState();
    if (_superseded(self, generation)) co_return false;

    const FieldValue snapshot = answer.value("snapshot"_L1);
    // Applied before the stream opens: EventStream::open hands on frames that arrived early before
    // it returns, and a snapshot written after them could undo what they changed.
    if (snapshot.isObject()) self->_callbacks.applySnapshot(snapshot.toObject());

    const bool opened = co_await self->_openEventStream(host, port);
    if (_superseded(self, generation)) co_return false;

    if (!opened) {
        self->_failConnection(
            SatelliteConnectionState::disconnected, QStringLiteral("WS_CONNECT_FAILED"),
            QStringLiteral("Authentification réussie mais impossible d'ouvrir la liaison temps réel "
                           "WebSocket (%1).")
                .arg(endpoint(host, port)));
        // Here authentication has already succeeded, and this is the one failure of the connect
        // path that schedules a retry itself.
        self->_parts.recovery->scheduleReconnect();
        co_return false;
    }

    self->_parts.recovery->resetAttempts();
    // Stopping discovery is another wait, so the generation is checked once more before the link
    // is announced as connected.
    co_await self->_parts.discovery->stop();
    if (_superseded(self, generation)) co_return false;
    self->_connectionState = SatelliteConnectionState::connected;
    self->_lastErrorCode.reset();
    self->_lastErrorMessage.reset();
    self->_callbacks.notify();
    // Flushed only after the screens have heard of the link; the caller gets its true once the
    // flush has finished.
    if (!self->_parts.outbox->isEmpty()) co_await self->_parts.outbox->flush();
    co_return true;
}

// Sorts a 401 or 403 by the code in its body. Two codes ask for pairing, one means the device was
// revoked, and all others end as disconnected. The master's message is shown when it has one, else
// a text for the case.
QCoro::Task<> LinkSession::_handleAuthRejection(QJsonObject answer, int status) {
    const LifetimeGuard self(this);
    if (isDisposed()) co_return;
    // No request of demo mode reaches a master: a refusal now is the late
    // answer of the live master that was left, and must not end the demo.
    if (_isDemoMode) co_return;
    // Trimmed and upper-cased, so " pairing_required " matches PAIRING_REQUIRED.
    const QString code = mapread::textForm(mapread::first(answer, {"error_code"_L1, "code"_L1, "error"_L1}))
                             .trimmed()
                             .toUpper();
    const QString message =
        mapread::textForm(mapread::first(answer, {"message"_L1, "error_message"_L1})).trimmed();
    const auto messageOr = [&message](const QString &fallback) {
        return message.isEmpty() ? fallback : message;
    };

    // An empty code with status 401 is recorded as HTTP_401.
    _lastErrorCode = code.isEmpty() ? QStringLiteral("HTTP_%1").arg(status) : code;
    if (code == "PAIRING_REQUIRED"_L1) {
        // This state also holds back reconnecting: handleStreamLost returns early for
        // pairingRequired and revoked, where a retry without a new code or authorisation would be
        // pointless.
        _connectionState = SatelliteConnectionState::pairingRequired;
        _lastErrorMessage =
            messageOr(QStringLiteral("Code d'appairage requis par la caisse principale. Saisissez "
                                     "le code à 6 chiffres affiché dans Zelvo POS."));
    } else if (code == "INVALID_PAIRING_CODE"_L1) {
        _connectionState = SatelliteConnectionState::pairingRequired;
        _lastErrorMessage = messageOr(QStringLiteral("Code d'appairage incorrect ou expiré. Vérifiez le code "
                                                     "affiché sur la caisse principale."));
    } else if (code == "DEVICE_REVOKED"_L1) {
        _connectionState = SatelliteConnectionState::revoked;
        _lastErrorMessage = messageOr(QStringLiteral("Cet appareil a été révoqué par la caisse principale. "
                                                     "Demandez une réautorisation dans Zelvo POS."));
        // The lease stays in memory: a new pairing sends it as the existing lease.
        co_await _clearPersistedLease();
        if (self.gone()) co_return;
        self->_callbacks.sessionRevoked(self->_lastErrorMessage.value_or(QString()));
    } else {
        // Any other code, for 401 and 403 alike: a refused access, never a
        // state that waits for something that will not come.
        self->_connectionState = SatelliteConnectionState::disconnected;
        self->_lastErrorMessage =
            messageOr(QStringLiteral("Accès refusé par la caisse principale (HTTP %1).").arg(status));
    }
    self->_callbacks.notify();
}

// Forgets the master for good. The flag and the counters change before the first wait, so running
// attempts end and late answers are dropped while the stream closes.
QCoro::Task<> LinkSession::disconnect() {
    const LifetimeGuard self(this);
    if (isDisposed()) co_return;
    const quint64 generation = ++_linkGeneration;
    ++_masterEpoch;

    _leaveDemoMode();
    _stopReconnect = true;
    _parts.recovery->cancelReconnect();
    co_await _parts.stream->close();
    if (_superseded(self, generation)) co_return;
    co_await self->_parts.discovery->stop();
    // If connectToMaster was called during the waits, its new address and lease must survive, so
    // nothing is erased unless this call is still the latest.
    if (_superseded(self, generation)) co_return;

    self->_masterIp.reset();
    self->_masterPort = 8089;
    self->_lease.reset();
    self->_leaseToken.reset();
    self->_callbacks.masterForgotten();
    // Memory is reset before storage, so a save running meanwhile finds no address or lease to
    // write back.
    co_await self->_clearPersistedMasterAndLease();
    if (_superseded(self, generation)) co_return;

    self->_connectionState = SatelliteConnectionState::disconnected;
    self->_lastErrorCode.reset();
    self->_lastErrorMessage.reset();
    self->_callbacks.notify();
}

// ---- The event stream ---------------------------------------------------------------

QCoro::Task<bool> LinkSession::_openEventStream(QString host, int port) {
    const LifetimeGuard self(this);
    if (isDisposed()) co_return false;
    // Noted, not advanced: opening the stream is part of the caller's attempt, and any later
    // connect, disconnect or demo start makes it outdated.
    const quint64 generation = _linkGeneration;

    masterurl::QueryItems query{
        {QStringLiteral("token"), _leaseToken.value_or(QString())},
        {QStringLiteral("app_type"), SatelliteAppTypes::code(SatelliteAppType::waiter)},
        {QStringLiteral("device_id"), _deviceId},
        {QStringLiteral("device_name"), _deviceName},
    };
    if (_stationFilter && !_stationFilter->isEmpty())
        query.append({QStringLiteral("station_filter"), *_stationFilter});
    const auto url = masterurl::ws(host, port, QStringLiteral("/ws"), query);
    if (!url) {
        // Names no URL, since its query would carry the lease token.
        logLine(QStringLiteral("WebSocket connect failed: invalid address"));
        co_return false;
    }
    // Named, not a temporary of the await expression: GCC 12 destroys such a
    // temporary twice when it is a lambda.
    std::function<bool()> current = [self, generation] { return !_superseded(self, generation); };
    // The token is passed along a second time so that the stream can mask it in its error lines.
    // The generation is asked again after the handshake, and a socket opened for an outdated
    // attempt is closed there.
    const bool opened = co_await _parts.stream->open(*url, _leaseToken, std::move(current));
    co_return opened;
}

QByteArray LinkSession::pingFrame() const {
    return OrderedJsonObject()
        .text("event"_L1, QStringLiteral("PING"))
        .text("device_id"_L1, _deviceId)
        .text("app_type"_L1, SatelliteAppTypes::code(SatelliteAppType::waiter))
        .text("timestamp"_L1, mapread::isoDateTime(ZelvoClock::now()))
        .toUtf8();
}

QByteArray LinkSession::pongFrame() {
    return OrderedJsonObject().text("event"_L1, QStringLiteral("PONG")).toUtf8();
}

// Handles a stream that ended without being asked to. After disconnect or in demo mode the loss is
// expected and ignored; when revoked or waiting for pairing, the state and its message stay on
// screen. Otherwise the state must be disconnected before the retry is scheduled.
void LinkSession::handleStreamLost() {
    if (_stopReconnect) return;
    if (_connectionState == SatelliteConnectionState::revoked ||
        _connectionState == SatelliteConnectionState::pairingRequired) {
        return;
    }
    _connectionState = SatelliteConnectionState::disconnected;
    _callbacks.notify();
    _parts.recovery->scheduleReconnect();
}

// Needs none of the tests of handleStreamLost as long as it is called from EventStream's time-out,
// which fires only while linkUp holds. close() has detached the socket by then, so the same loss
// is not reported a second time.
void LinkSession::handleHeartbeatTimeout() {
    _connectionState = SatelliteConnectionState::disconnected;
    _callbacks.notify();
    _parts.recovery->scheduleReconnect();
}

// ---- Discovery and recovery ------------------------------------------------------------

bool LinkSession::enterDiscovering() {
    // Gives true when discovering already as well, and false while authenticating, connected,
    // revoked or waiting for pairing. It does not notify; that is left to the caller.
    if (isDisposed()) return false;
    if (_connectionState != SatelliteConnectionState::disconnected &&
        _connectionState != SatelliteConnectionState::discovering) {
        return false;
    }
    _connectionState = SatelliteConnectionState::discovering;
    return true;
}

// Changes the address in memory only: nothing is saved, announced or connected. _takeMaster has to
// run before the assignments, because it compares the new address with the old one, and clearing
// the address always advances the epoch.
void LinkSession::setMaster(std::optional<QString> ip, int port) {
    if (ip) {
        _takeMaster(*ip, port);
    } else {
        ++_masterEpoch;
    }
    _masterIp = std::move(ip);
    _masterPort = port;
}

// Advances the epoch when the address means another master, and assigns nothing itself. With
// "pos-1" and 8089 current, " POS-1 " and 8089 is the same master, while port 8090 is another.
// Reconnecting to the same one keeps the epoch, so answers it still owes remain valid.
void LinkSession::_takeMaster(const QString &host, int port) {
    const bool same = !_isDemoMode && _masterIp && _masterPort == port &&
                      _masterIp->trimmed().compare(host.trimmed(), Qt::CaseInsensitive) == 0;
    if (!same) ++_masterEpoch;
}

// Replaces the lease while the link keeps running. A payload that yields no lease leaves the
// current one in place. The open stream is not touched; the new token is used from the next
// authentication or stream opening on.
QCoro::Task<> LinkSession::applyLeaseRefreshed(QJsonObject payload) {
    const LifetimeGuard self(this);
    if (isDisposed()) co_return;
    const QString token = mapread::trimmedTextOf(payload, "lease_token"_L1);
    const std::optional<LanLeaseToken> lease = leaseOf(payload, token);
    if (!lease) co_return;

    _lease = lease;
    _leaseToken = token.isEmpty() ? lease->encodeToken() : token;
    co_await persistConnectionState();
    if (self.gone()) co_return;
    self->_callbacks.notify();
}

QCoro::Task<> LinkSession::applySessionRevoked(QJsonObject payload) {
    const LifetimeGuard self(this);
    if (isDisposed()) co_return;
    const QString target = mapread::trimmedTextOf(payload, "device_id"_L1);
    // A notice naming another device is ignored; one without a device id applies to this device.
    if (!target.isEmpty() && target != _deviceId) co_return;

    // A present "reason" decides, even when it is blank.
    QString message = mapread::textForm(mapread::first(payload, {"reason"_L1, "message"_L1})).trimmed();
    if (message.isEmpty()) message = QStringLiteral("Session révoquée par la caisse principale Zelvo POS.");

    // Everything up to the first wait runs in one go. A loss noticed while the stream closes then
    // meets the revoked state and schedules nothing, and a save in that time finds no token to
    // write back.
    _parts.recovery->cancelReconnect();
    _connectionState = SatelliteConnectionState::revoked;
    _lastErrorCode = QStringLiteral("DEVICE_REVOKED");
    _lastErrorMessage = message;
    // Only the lease is dropped; the master's address stays, so the device can be paired with it
    // again.
    _lease.reset();
    _leaseToken.reset();

    co_await _parts.stream->close();
    if (self.gone()) co_return;
    co_await self->_clearPersistedLease();
    if (self.gone()) co_return;
    // The message comes from the local copy, since _lastErrorMessage may have changed during the
    // waits.
    self->_callbacks.sessionRevoked(message);
    self->_callbacks.notify();
}

// ---- Demo mode ----------------------------------------------------------------------

void LinkSession::enterDemoMode(const QString &placeholderHost, int port) {
    if (isDisposed()) return;
    // Both counters advance, so a connect under way cannot replace the demo when it wakes up, and
    // answers of the real master count as outdated.
    ++_linkGeneration;
    ++_masterEpoch;
    _stopReconnect = true;
    _parts.recovery->cancelReconnect();
    _isDemoMode = true;
    // Held in memory only: persistConnectionState skips the address in demo mode, so the stored
    // one of the real master survives.
    _masterIp = placeholderHost;
    _masterPort = port;
    // Reported as connected although no stream is opened here. Neither closing an open stream nor
    // notifying is done in this method.
    _connectionState = SatelliteConnectionState::connected;
    _lastErrorCode.reset();
    _lastErrorMessage.reset();
}

// Does nothing outside demo mode. The placeholder address stays until the caller replaces or
// resets it, as connectToMaster and disconnect do after closing the stream.
void LinkSession::_leaveDemoMode() {
    if (!_isDemoMode) return;
    // Cleared before the callback, so code run by demoLeft already sees a link outside demo mode.
    // That callback may be unset, unlike the others, which are called here without a test.
    _isDemoMode = false;
    if (_callbacks.demoLeft) _callbacks.demoLeft();
}
