// Construction, start-up, shutdown, notification, preferences and getters.
#include "ZelvoSatelliteClient.h"

#include "ClientLog.h"
#include "requests/MasterRequest.h"
#include "requests/MasterUrl.h"
#include "storage/ClientPreferences.h"
#include "storage/KeychainSecureStore.h"

#include "utils/ZelvoCurrency.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QTimer>
#include <QUdpSocket>
#include <QUuid>
#include <QWebSocket>

namespace {

QString deviceNameFor(const QString &deviceId) {
    return QStringLiteral("Serveur-") + deviceId.left(4).toUpper();
}

void stopAndRelease(QTimer *&timer) {
    if (!timer) return;
    timer->stop();
    // Later: dispose may run inside this very timer's timeout.
    timer->deleteLater();
    timer = nullptr;
}

} // namespace

ZelvoSatelliteClient::ZelvoSatelliteClient(QObject *parent)
    : ZelvoSatelliteClient(Options{}, parent) {}

ZelvoSatelliteClient::ZelvoSatelliteClient(Options options, QObject *parent)
    : QObject(parent)
    , _options(std::move(options)) {
    if (!_options.secureStore) _options.secureStore = std::make_shared<KeychainSecureStore>();
    _prefs = std::make_shared<ClientPreferences>(_options.settingsFile, _options.secureStore);

    _appType = SatelliteAppType::waiter;
    _udpPort = _options.udpPort;
    _http = new QNetworkAccessManager(this);
    configureMasterNetworkAccess(_http);
    _currencySymbol = ZelvoCurrency::defaultSymbol();

    // QUuid draws version 4 ids from the system's secure random source.
    _deviceId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    _deviceName = deviceNameFor(_deviceId);

    _registerLinkEventHandlers();
    _registerLiveStateHandlers();
}

ZelvoSatelliteClient::~ZelvoSatelliteClient() { dispose(); }

// ---- Life --------------------------------------------------------------------

QCoro::Task<> ZelvoSatelliteClient::init() {
    Self self(this);
    if (_disposed) co_return;

    co_await _loadPreferences();
    if (_gone(self)) co_return;
    co_await loadOfflineOutbox();
    if (_gone(self)) co_return;
    co_await _ensureMediaCacheDirectory();
    if (_gone(self)) co_return;
    _safeNotifyListeners();

    if (_masterIp && !_masterIp->trimmed().isEmpty() && _lease && _lease->isValidNow()) {
        const bool connected = co_await connectToMaster(*_masterIp, _masterPort);
        if (_gone(self)) co_return;
        // A refusal that asks for a pairing code or revokes the device leaves
        // its own state: the pairing screen takes over, no discovery.
        if (connected || _connectionState != SatelliteConnectionState::disconnected) co_return;
    }
    _initStartedDiscovery = true;
    co_await startDiscovery();
}

void ZelvoSatelliteClient::dispose() {
    if (_disposed) return;
    // The flag first: everything below may resume coroutines, which must see it.
    _disposed = true;
    _stopReconnect = true;
    ++_linkGeneration;

    stopAndRelease(_heartbeatTimer);
    stopAndRelease(_reconnectTimer);
    stopAndRelease(_discoveryPruneTimer);
    if (_udpSocket) {
        QObject::disconnect(_udpSocket, nullptr, this, nullptr);
        _udpSocket->close();
        _udpSocket->deleteLater();
        _udpSocket = nullptr;
    }
    if (_webSocket) {
        QObject::disconnect(_webSocket, nullptr, this, nullptr);
        _webSocket = nullptr;
    }
    // The current socket and any still opening or closing: their waiting
    // coroutines are woken by the abort and see the flag.
    const auto sockets = findChildren<QWebSocket *>(Qt::FindDirectChildrenOnly);
    for (QWebSocket *socket : sockets) {
        socket->abort();
        socket->deleteLater();
    }

    abortPendingRequests(_http);
    _disposeMediaCache();

    // Streams closed and listeners released.
    QObject::disconnect(this, &ZelvoSatelliteClient::changed, nullptr, nullptr);
    QObject::disconnect(this, &ZelvoSatelliteClient::onNewKitchenOrder, nullptr, nullptr);
    QObject::disconnect(this, &ZelvoSatelliteClient::onOrderReady, nullptr, nullptr);
    QObject::disconnect(this, &ZelvoSatelliteClient::onSessionRevoked, nullptr, nullptr);
}

// ---- Notification and streams ---------------------------------------------------

void ZelvoSatelliteClient::_safeNotifyListeners() {
    if (_disposed) return;
    emit changed();
}

void ZelvoSatelliteClient::_addToNewKitchenOrderStream(const KitchenOrder &order) {
    if (_disposed) return;
    QMetaObject::invokeMethod(
        this,
        [this, order] {
            if (!_disposed) emit onNewKitchenOrder(order);
        },
        Qt::QueuedConnection);
}

void ZelvoSatelliteClient::_addToOrderReadyStream(const KitchenOrder &order) {
    if (_disposed) return;
    QMetaObject::invokeMethod(
        this,
        [this, order] {
            if (!_disposed) emit onOrderReady(order);
        },
        Qt::QueuedConnection);
}

void ZelvoSatelliteClient::_addToSessionRevokedStream(const QString &message) {
    if (_disposed) return;
    QMetaObject::invokeMethod(
        this,
        [this, message] {
            if (!_disposed) emit onSessionRevoked(message);
        },
        Qt::QueuedConnection);
}

void ZelvoSatelliteClient::_noteHookCall(const char *hook) { ++_hookCalls[QString::fromLatin1(hook)]; }

// ---- Preferences ------------------------------------------------------------------

QCoro::Task<> ZelvoSatelliteClient::_loadPreferences() {
    Self self(this);
    auto prefs = _prefs;
    try {
        const QString storedId = prefs->text(_kDeviceId()).value_or(QString()).trimmed();
        if (!storedId.isEmpty()) {
            _deviceId = storedId;
        } else {
            prefs->setText(_kDeviceId(), _deviceId);
        }

        const QString storedName = prefs->text(_kDeviceName()).value_or(QString()).trimmed();
        if (!storedName.isEmpty()) {
            _deviceName = storedName;
        } else {
            _deviceName = deviceNameFor(_deviceId);
            prefs->setText(_kDeviceName(), _deviceName);
        }

        const QString filter = prefs->text(_kStationFilter()).value_or(QString()).trimmed();
        if (!filter.isEmpty()) _stationFilter = filter;

        const QString ip = prefs->text(_kMasterIp()).value_or(QString()).trimmed();
        if (!ip.isEmpty()) _masterIp = ip;

        const qint64 port = prefs->integer(_kMasterPort()).value_or(8089);
        // A value outside the port range never forms an address (masterBaseUrl
        // and connectToMaster refuse it); it only has to fit.
        _masterPort = (port >= 0 && port <= 65535) ? static_cast<int>(port) : 8089;

        const auto stored = co_await ClientPreferences::readSecret(prefs, _kLeaseToken());
        if (_gone(self)) co_return;
        const QString token = stored.value_or(QString()).trimmed();
        if (!token.isEmpty()) {
            if (const auto lease = LanLeaseToken::decodeToken(token)) {
                _lease = lease;
                _leaseToken = token;
                const QString clientName = lease->clientName().trimmed();
                if (!clientName.isEmpty()) _storeName = clientName;
                const QString symbol = lease->currencySymbol().trimmed();
                if (!symbol.isEmpty()) _setCurrencySymbol(symbol);
            }
        }
    } catch (const std::exception &e) {
        if (_gone(self)) co_return;
        clientDebug(QStringLiteral("Failed loading preferences: ") + QString::fromUtf8(e.what()));
    }
}

QCoro::Task<> ZelvoSatelliteClient::_persistConnectionState() {
    Self self(this);
    auto prefs = _prefs;
    try {
        prefs->setText(_kDeviceId(), _deviceId);
        prefs->setText(_kDeviceName(), _deviceName);
        if (_masterIp && !_masterIp->isEmpty()) {
            prefs->setText(_kMasterIp(), *_masterIp);
            prefs->setInteger(_kMasterPort(), _masterPort);
        }
        if (_leaseToken && !_leaseToken->isEmpty()) {
            co_await ClientPreferences::writeSecret(prefs, _kLeaseToken(), *_leaseToken);
            if (_gone(self)) co_return;
        }
        if (_stationFilter && !_stationFilter->isEmpty()) prefs->setText(_kStationFilter(), *_stationFilter);
    } catch (const std::exception &e) {
        if (_gone(self)) co_return;
        clientDebug(QStringLiteral("Failed persisting lease: ") + QString::fromUtf8(e.what()));
    }
}

QCoro::Task<> ZelvoSatelliteClient::_clearPersistedLease() {
    auto prefs = _prefs;
    co_await ClientPreferences::removeSecret(prefs, _kLeaseToken());
    // A copy an older version left in the plain store would come back at the
    // next start.
    try {
        if (prefs->contains(_kLeaseToken())) prefs->remove(_kLeaseToken());
    } catch (const std::exception &) {
        // Removals are silent.
    }
}

QCoro::Task<> ZelvoSatelliteClient::_clearPersistedMasterAndLease() {
    auto prefs = _prefs;
    try {
        prefs->remove(_kMasterIp());
        prefs->remove(_kMasterPort());
    } catch (const std::exception &) {
        co_return; // silent; the removals not yet done are skipped
    }
    co_await _clearPersistedLease();
}

void ZelvoSatelliteClient::_setCurrencySymbol(const QString &symbol) {
    _currencySymbol = symbol;
    ZelvoCurrency::setDefaultSymbol(symbol);
}

// ---- Getters ------------------------------------------------------------------------

std::optional<qint64> ZelvoSatelliteClient::openTableVersionFor(const QString &tableId) const {
    const auto it = _openTableVersions.constFind(tableId);
    if (it == _openTableVersions.constEnd()) return std::nullopt;
    return *it;
}

std::optional<QString> ZelvoSatelliteClient::masterBaseUrl() const {
    if (!_masterIp || _masterIp->trimmed().isEmpty()) return std::nullopt;
    return masterurl::httpBase(_masterIp->trimmed(), _masterPort);
}

QString ZelvoSatelliteClient::storeName() const {
    if (!_storeName.isEmpty()) return _storeName;
    if (!_visualIdentity.brandName().isEmpty()) return _visualIdentity.brandName();
    if (_lease) return _lease->clientName();
    return QStringLiteral("Zelvo POS");
}

QJsonObject ZelvoSatelliteClient::_tryDecodeMap(const QString &text) { return _tryDecodeMap(text.toUtf8()); }

QJsonObject ZelvoSatelliteClient::_tryDecodeMap(const QByteArray &body) {
    if (body.trimmed().isEmpty()) return {};
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return {};
    return doc.object();
}
