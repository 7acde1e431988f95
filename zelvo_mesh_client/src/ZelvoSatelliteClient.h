#pragma once

#include "link/PairingPayload.h"
#include "link/SatelliteConnectionState.h"
#include "state/OrderedIdSet.h"
#include "storage/SecureStore.h"

#include "models/branding/RestaurantVisualIdentity.h"
#include "models/catalogue/ComboMenu.h"
#include "models/catalogue/ModifierGroup.h"
#include "models/catalogue/PosCategory.h"
#include "models/catalogue/PricingRule.h"
#include "models/catalogue/Product.h"
#include "models/floor/BilliardSession.h"
#include "models/floor/Floor.h"
#include "models/floor/RestaurantTable.h"
#include "models/kitchen/KitchenOrder.h"
#include "models/link/DiscoveredMasterPos.h"
#include "models/link/LanLeaseToken.h"
#include "models/link/SatelliteAppType.h"
#include "models/orders/CartItem.h"
#include "models/settings/TableAccessConfig.h"
#include "models/settings/WaiterPayConfig.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class ClientPreferences;
class QNetworkAccessManager;
class QTimer;
class QUdpSocket;
class QWebSocket;

// Gives tests and benchmarks access to the private state; defined only there.
class ZelvoSatelliteClientTestAccess;

// The terminal's one connection to the master till and its one store of the
// master's state. Created once by the app root, started with init() and ended
// with dispose().
//
// Notification: changed() is emitted directly, once at the end of every change
// of state that a screen can see, always through _safeNotifyListeners (never
// after dispose). The broadcast streams (onNewKitchenOrder, onOrderReady,
// onSessionRevoked) are delivered queued, so that they reach their listeners
// after the notification of the change that produced them.
//
// Getters hand out copies: QList and QHash are implicitly shared values, so a
// caller never sees a later change of the client and changing its copy changes
// nothing here.
//
// Everything runs on the thread of the event loop that created the client.
// Asynchronous operations are QCoro coroutines; each checks, after every wait,
// that the client still exists and is not disposed before touching state. A
// task may be dropped without waiting for it: the coroutine still runs to its
// end safely, also when the client is disposed or destroyed meanwhile.
class ZelvoSatelliteClient : public QObject {
    Q_OBJECT
public:
    // Waits and periods; the defaults are the production values.
    struct Timings {
        std::chrono::milliseconds authDeadline{8000};       // whole authentication request
        std::chrono::milliseconds requestDeadline{8000};    // snapshot refresh, every write
        std::chrono::milliseconds wsConnectLimit{8000};     // opening the event stream
        std::chrono::milliseconds heartbeatInterval{30000}; // PING period
        std::chrono::milliseconds pongTimeout{75000};       // link dropped when longer without PONG
        std::chrono::milliseconds wsCloseGrace{1000};       // wait for the close handshake
        std::chrono::milliseconds reconnectStep{4000};      // retry delay per attempt (1 to 3 steps)
        std::chrono::milliseconds failoverProbeDeadline{4000};
        std::chrono::milliseconds healthProbeDeadline{450};
        std::chrono::milliseconds discoveryPrunePeriod{5000};
        std::chrono::milliseconds discoverySilenceLimit{25000};
    };

    // Seams for tests and the app; all defaulted.
    struct Options {
        // Preference file (INI); empty: the application's default settings.
        QString settingsFile;
        // Secure credential store; none: the platform keychain (service "zelvo_waiter").
        std::shared_ptr<SecureStore> secureStore;
        // Master announcements: UDP port and bind address.
        quint16 udpPort = 8090;
        QHostAddress udpBindAddress = QHostAddress(QHostAddress::AnyIPv4);
        // The machine's addresses, interface by interface (subnet scan); none:
        // the addresses of QNetworkInterface::allInterfaces().
        std::function<QStringList()> localAddresses;
        // Port of the health probe of the subnet scan.
        quint16 healthProbePort = 8089;
        Timings timings;
    };

    explicit ZelvoSatelliteClient(QObject *parent = nullptr);
    explicit ZelvoSatelliteClient(Options options, QObject *parent = nullptr);
    ~ZelvoSatelliteClient() override;

    // ---- Life ----

    // Restores the device identity, the master and the lease, then connects to
    // the stored master (valid lease) or starts discovery. Called once.
    QCoro::Task<> init();
    // Ends the client: timers, sockets, requests and streams. A second call does nothing.
    void dispose();
    bool isDisposed() const { return _disposed; }

    // ---- Link ----

    // Authenticates with the master and opens the event stream. True only when
    // the link is up; never throws.
    QCoro::Task<bool> connectToMaster(QString address, int port,
                                      std::optional<QString> pairingCode = std::nullopt);
    // Parses a pairing payload and connects to the master it names.
    QCoro::Task<bool> connectFromPairingPayload(QString text);
    // Forgets the master and the lease, in memory and in the stores. (It hides
    // QObject::disconnect inside this class: member code writes QObject::disconnect.)
    QCoro::Task<> disconnect();
    static std::optional<PairingPayload> parsePairingPayload(const QString &text);

    // Discovery of masters on the local network.
    QCoro::Task<> startDiscovery();
    QCoro::Task<> stopDiscovery();

    // ---- Getters ----

    SatelliteAppType appType() const { return _appType; }
    bool isDemoMode() const { return _isDemoMode; }
    bool isScanningSubnet() const { return _isScanningSubnet; }
    QString deviceId() const { return _deviceId; }
    QString deviceName() const { return _deviceName; }
    std::optional<QString> masterIp() const { return _masterIp; }
    int masterPort() const { return _masterPort; }
    QString currencySymbol() const { return _currencySymbol; }
    SatelliteConnectionState connectionState() const { return _connectionState; }
    std::optional<QString> lastErrorCode() const { return _lastErrorCode; }
    std::optional<QString> lastErrorMessage() const { return _lastErrorMessage; }
    std::optional<QString> lastRpcError() const { return _lastRpcError; }
    int kdsWarningMinutes() const { return _kdsWarningMinutes; }
    TableAccessConfig tableAccessConfig() const { return _tableAccessConfig; }
    WaiterPayConfig waiterPayConfig() const { return _waiterPayConfig; }
    RestaurantVisualIdentity visualIdentity() const { return _visualIdentity; }

    QList<Floor> floors() const { return _floors; }
    QList<RestaurantTable> tables() const { return _tables; }
    QList<Product> products() const { return _products; }
    QStringList categories() const { return _categories; }
    QList<ModifierGroup> modifierGroups() const { return _modifierGroups; }
    QList<KitchenOrder> kitchenOrders() const { return _kitchenOrders; }
    QList<BilliardSession> billiardSessions() const { return _billiardSessions; }
    QList<ComboMenu> comboMenus() const { return _comboMenus; }
    QStringList lastSkippedNoneStationIds() const { return _lastSkippedNoneStationIds; }
    std::optional<QStringList> lastDispatchedLineIds() const { return _lastDispatchedLineIds; }
    QHash<QString, qint64> openTableVersions() const { return _openTableVersions; }
    QHash<QString, QList<CartItem>> openTableItems() const { return _openTableItems; }
    // The version stored for exactly this table id, or none.
    std::optional<qint64> openTableVersionFor(const QString &tableId) const;

    // "http://<ip>:<port>" of the current master; none when no master is set
    // or its address is not a usable host.
    std::optional<QString> masterBaseUrl() const;
    // The master's store name, else the brand name, else the lease's client
    // name (when a lease is held), else "Zelvo POS".
    QString storeName() const;

    // Decodes an answer body: a JSON object gives its entries, anything else
    // (blank, not JSON, not an object) an empty map. Never fails.
    static QJsonObject _tryDecodeMap(const QString &text);
    static QJsonObject _tryDecodeMap(const QByteArray &body);

    // Preference keys.
    static QString _prefsPrefix() { return QStringLiteral("zelvo_mesh_waiter_"); }
    static QString _kDeviceId() { return _prefsPrefix() + QStringLiteral("device_id"); }
    static QString _kDeviceName() { return _prefsPrefix() + QStringLiteral("device_name"); }
    static QString _kStationFilter() { return _prefsPrefix() + QStringLiteral("station_filter"); }
    static QString _kMasterIp() { return _prefsPrefix() + QStringLiteral("master_ip"); }
    static QString _kMasterPort() { return _prefsPrefix() + QStringLiteral("master_port"); }
    // Kept in the secure store.
    static QString _kLeaseToken() { return _prefsPrefix() + QStringLiteral("lease_token"); }

signals:
    // The client's state changed (one emission per change, never after dispose).
    void changed();
    // A new kitchen ticket arrived (queued).
    void onNewKitchenOrder(const KitchenOrder &order);
    // A ticket became ready at the pass (queued).
    void onOrderReady(const KitchenOrder &order);
    // The master revoked this device; carries the message shown (queued).
    void onSessionRevoked(const QString &message);

private:
    friend class ZelvoSatelliteClientTestAccess;
    using Self = QPointer<ZelvoSatelliteClient>;

    // True when a coroutine must stop after a wait: the client is gone or disposed.
    static bool _gone(const Self &self) { return !self || self->_disposed; }

    // ---- Notification and streams ----
    void _safeNotifyListeners();
    // Queue one event on a broadcast stream; nothing after dispose.
    void _addToNewKitchenOrderStream(const KitchenOrder &order);
    void _addToOrderReadyStream(const KitchenOrder &order);
    void _addToSessionRevokedStream(const QString &message);

    // ---- Preferences ----
    QCoro::Task<> _loadPreferences();
    QCoro::Task<> _persistConnectionState();
    QCoro::Task<> _clearPersistedLease();
    QCoro::Task<> _clearPersistedMasterAndLease();
    // currencySymbol together with ZelvoCurrency's default symbol.
    void _setCurrencySymbol(const QString &symbol);

    // ---- Authentication ----
    QCoro::Task<> _handleAuthRejection(QJsonObject answer, int status);
    // Steps after an answer 200 or 201: lease, store, snapshot, event stream.
    QCoro::Task<bool> _acceptAuthentication(QJsonObject answer, QString host, int port, quint64 generation);
    // Sets the failure state of a connection attempt and notifies.
    void _failConnection(SatelliteConnectionState state, const QString &code, const QString &message);
    void _cancelReconnectTimer();

    // ---- Event stream ----
    QCoro::Task<bool> _openWebSocket(QString host, int port);
    void _startHeartbeat();
    void _heartbeatTick();
    void _handleWsMessage(QWebSocket *socket, const QString &message);
    void _handleWsClosed(QWebSocket *socket);
    QCoro::Task<> _closeWebSocketOnly();
    QCoro::Task<> _applyLeaseRefreshed(QJsonObject payload);
    QCoro::Task<> _applySessionRevoked(QJsonObject payload);
    void _applyVisualIdentityUpdated(const QJsonObject &payload);
    // Sends one text frame on the current socket; false when it could not go.
    bool _sendOnWebSocket(const QByteArray &json);
    void _stopHeartbeat();
    void _registerLinkEventHandlers();

    // ======================================================================
    // Live state appliers (snapshot, table/tab/catalogue and kitchen events)
    // ======================================================================
    // How the dispatcher hands an event's payload to its handler: "object" rows
    // take only a JSON object (any other payload drops the event without a
    // handler or a notification); "any" rows get the payload as it came
    // (undefined when absent).
    enum class EventPayload { object, any };
    struct EventHandler {
        EventPayload payload = EventPayload::object;
        std::function<void(const QJsonValue &payload)> apply;
        // The dispatcher notifies once after the handler returns; false for
        // rows whose handler notifies itself (or never).
        bool notifyAfter = true;
    };
    // One row of the dispatcher, by exact event name. A later row replaces an earlier one.
    void _registerEventHandler(const QString &event, EventPayload payload,
                               std::function<void(const QJsonValue &)> apply, bool notifyAfter = true);
    // Writes a snapshot (or part of one) into the state; never notifies.
    void _applySnapshot(const QJsonObject &snapshot);
    // Adds the rows of the table, open-tab, catalogue, kitchen and billiard events.
    void _registerLiveStateHandlers();
    QHash<QString, EventHandler> _eventHandlers;

public:
    // Table ids with something ready at the pass: the ready-alert tables
    // (sorted, the store being a set), then the tables of ready dine-in
    // tickets in ticket order; each id once.
    QStringList readyTableIds() const;
    // Lines of a table's open tab that this terminal could not read, as the
    // master sent them. They are not in openTableItems; a whole-list write of
    // the table must send them back unchanged, or the master would delete them.
    QList<QJsonObject> unreadableTabLinesFor(const QString &tableId) const {
        return _unreadableTabLines.value(tableId);
    }
    bool hasUnreadableTabLines(const QString &tableId) const { return _unreadableTabLines.contains(tableId); }
    // Asks the master for a fresh snapshot (HTTP, else the event stream).
    // Temporary body in LiveStateRefreshHook.cpp until the refresh work lands.
    QCoro::Task<> refreshSnapshot();

private:
    // Snapshot (SnapshotApplication.cpp).
    void _applySettingsOverlays(const QJsonObject &snapshot);
    void _applyStandbyAddress(const std::optional<QString> &raw);
    void _applyCategories(const QJsonValue &value);
    void _applySnapshotKitchenOrders(const QJsonArray &orders);
    QList<ModifierGroup> _parseModifierGroups(const QJsonArray &groups) const;
    static QJsonObject _normalizeBoolInts(const QJsonObject &map, std::initializer_list<const char *> keys);
    // Base URL "scheme://host:port" of a standby address, or none when unusable.
    static std::optional<QString> _normalizeFailoverUrl(const std::optional<QString> &raw);

    // Open tabs (OpenTabs.cpp).
    void _upsertOpenTab(const QJsonObject &tab);
    // Replaces every open tab; on a failure the tabs stay as they were.
    void _replaceOpenTabs(const QJsonArray &tabs);
    QList<CartItem> _parseCartItemsList(const QJsonArray &lines) const;
    // The same, also handing back the lines whose reader failed, unchanged.
    QList<CartItem> _parseCartItemsList(const QJsonArray &lines, QList<QJsonObject> *unreadable) const;
    static void _mergeOpenTableVersions(QHash<QString, qint64> &versions, const QJsonObject &map);

    // Table, open-tab and catalogue events (TableEvents.cpp).
    void _applyTableUpdated(const QJsonValue &payload);
    void _deleteOpenTab(const QJsonObject &payload);
    void _applyModifiersUpdated(const QJsonValue &payload);
    void _applyStockUpdated(const QJsonObject &payload);
    void _applyProduct86Updated(const QJsonObject &payload);

    // Kitchen events (KitchenEvents.cpp).
    void _applyKitchenOrderNew(const QJsonObject &payload);
    void _applyKitchenOrderBumped(const QJsonObject &payload);
    void _applyKitchenItemToggled(const QJsonObject &payload);
    void _applyKitchenOrderRecalled(const QJsonObject &payload);
    void _applyOrderCallingUpdate(const QJsonValue &payload);
    void _applyWaiterTableReadyAlert(const QJsonObject &payload);
    void _replaceOrderAndNotifyReady(const KitchenOrder &order, bool forceEmitReady = false);
    static KitchenStatus _deriveOrderStatusFromItems(const QList<KitchenOrderItem> &items,
                                                     KitchenStatus fallback);

    // Per table id, the open-tab lines that could not be read (raw maps).
    QHash<QString, QList<QJsonObject>> _unreadableTabLines;

    // ---- Hooks whose real bodies come with later work (PendingHooks.cpp) ----
    void _scheduleReconnect();
    QCoro::Task<> loadOfflineOutbox();
    QCoro::Task<int> flushOfflineOutbox();
    QCoro::Task<> _ensureMediaCacheDirectory();
    void _parseAndSyncMediaManifest(const QJsonArray &manifest);
    void _disposeMediaCache();
    // Counts the calls of the hooks above (and startDiscovery/stopDiscovery);
    // the link tests read it. A real body keeps its _noteHookCall line.
    void _noteHookCall(const char *hook);
    QHash<QString, int> _hookCalls;

    // ---- State (in the order of the state store) ----
    Options _options;
    std::shared_ptr<ClientPreferences> _prefs;

    SatelliteAppType _appType = SatelliteAppType::waiter;
    QNetworkAccessManager *_http = nullptr;
    quint16 _udpPort = 8090;
    bool _disposed = false;
    bool _stopReconnect = false;
    int _reconnectAttempts = 0;
    bool _isDemoMode = false;
    bool _isScanningSubnet = false;
    int _demoSequence = 107;
    QString _deviceId;
    QString _deviceName;
    std::optional<QString> _stationFilter;
    std::optional<QString> _masterIp;
    int _masterPort = 8089;
    QStringList _failoverCandidates;
    std::optional<QString> _standbyFailoverUrl;
    bool _failoverInProgress = false;
    std::optional<LanLeaseToken> _lease;
    std::optional<QString> _leaseToken;
    QString _storeName;
    QString _currencySymbol;
    SatelliteConnectionState _connectionState = SatelliteConnectionState::disconnected;
    std::optional<QString> _lastErrorCode;
    std::optional<QString> _lastErrorMessage;
    std::optional<QString> _lastRpcError;
    int _kdsWarningMinutes = 8;
    TableAccessConfig _tableAccessConfig;
    WaiterPayConfig _waiterPayConfig;
    std::optional<QStringList> _lastDispatchedLineIds;
    QStringList _lastSkippedNoneStationIds;
    std::optional<QDateTime> _lastPongAt;
    QUdpSocket *_udpSocket = nullptr;
    QTimer *_discoveryPruneTimer = nullptr;
    // The socket's signals connected to this client are its subscription:
    // disconnecting them cancels it.
    QWebSocket *_webSocket = nullptr;
    QTimer *_heartbeatTimer = nullptr;
    QTimer *_reconnectTimer = nullptr;
    QHash<QString, DiscoveredMasterPos> _discoveredMasters;
    QList<Floor> _floors;
    QList<RestaurantTable> _tables;
    QList<Product> _products;
    QStringList _categories;
    QList<PosCategory> _categoryRecords;
    QList<ModifierGroup> _modifierGroups;
    QList<KitchenOrder> _kitchenOrders;
    QHash<QString, QList<CartItem>> _openTableItems;
    QHash<QString, QJsonObject> _openTabHeaders;
    QHash<QString, qint64> _openTableVersions;
    QList<QJsonObject> _offlineOutbox;
    bool _flushingOutbox = false;
    QList<BilliardSession> _billiardSessions;
    QList<ComboMenu> _comboMenus;
    QList<PricingRule> _pricingRules;
    RestaurantVisualIdentity _visualIdentity;
    OrderedIdSet _readyAlertTableIds;

    // Each connectToMaster, disconnect and dispose takes the next number; an
    // attempt whose number is no longer current ends without touching state.
    quint64 _linkGeneration = 0;
    // init reached its discovery step (read by tests).
    bool _initStartedDiscovery = false;
};
