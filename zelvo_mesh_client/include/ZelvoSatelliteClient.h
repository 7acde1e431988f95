#pragma once

// The client's public face: a screen compiles against this header and the
// client's other public headers (this folder) alone; the parts stay inside.
#include "DemoModeOptions.h"
#include "MediaPictureAccess.h"
#include "PairingPayload.h"
#include "SatelliteClientOptions.h"
#include "SatelliteConnectionState.h"
#include "WaiterPaymentResult.h"
#include "WriteInputs.h"
#include "WriteResult.h"

#include "models/branding/RestaurantVisualIdentity.h"
#include "models/catalogue/ComboMenu.h"
#include "models/catalogue/ModifierGroup.h"
#include "models/catalogue/Product.h"
#include "models/floor/BilliardSession.h"
#include "models/floor/Floor.h"
#include "models/floor/RestaurantTable.h"
#include "models/kitchen/KitchenOrder.h"
#include "models/link/DiscoveredMasterPos.h"
#include "models/link/MediaAssetRef.h"
#include "models/link/SatelliteAppType.h"
#include "models/orders/CartItem.h"
#include "models/settings/TableAccessConfig.h"
#include "models/settings/WaiterPayConfig.h"
#include "utils/Lifetime.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class ClientPreferences;
class DemoMode;
class DiscoveredMasters;
class EventDispatcher;
class EventStream;
class LinkSession;
class MasterDiscovery;
class MasterState;
class OfflineOutbox;
class OutboxReplayTimer;
class QNetworkAccessManager;
class RequestPath;
class SubnetScanner;
struct LinkRecoveryDependencies;
struct RpcOptions;
struct RpcOutcome;
struct StateChange;
template <typename Answer> struct WriteSteps;

// The terminal's one connection to the master till and its one store of the
// master's state: the facade the screens call. It owns the parts (the link
// session and its event stream, the master's state, the stores, discovery,
// recovery, the request path and outbox, the media cache), wires them
// together and is the only one that notifies.
//
// Notification: changed() is emitted directly, once at the end of every change
// of state that a screen can see, never after dispose. The broadcast streams
// (onNewKitchenOrder, onOrderReady, onSessionRevoked) are delivered queued, so
// that they reach their listeners after the notification of their change.
//
// Getters hand out copies. Everything runs on the thread that created the
// client. A task may be dropped without waiting for it: the coroutine still
// runs to its end safely, also when the client is disposed or destroyed.
class ZelvoSatelliteClient : public QObject, public Disposable {
    Q_OBJECT
public:
    using Timings = LinkTimings;

    using Options = SatelliteClientOptions;

    explicit ZelvoSatelliteClient(QObject *parent = nullptr);
    explicit ZelvoSatelliteClient(Options options, QObject *parent = nullptr);
    ~ZelvoSatelliteClient() override;

    // ---- Life ----
    // Restores the identity, the master and the lease, then connects to the
    // stored master (valid lease) or starts discovery. Called once.
    QCoro::Task<> init();
    // Ends the client: timers, sockets, requests and streams. A second call
    // does nothing; isDisposed() tells it happened.
    void dispose();

    // ---- Link ----
    // True only when the link is up; never throws.
    QCoro::Task<bool> connectToMaster(QString address, int port,
                                      std::optional<QString> pairingCode = std::nullopt);
    QCoro::Task<bool> connectFromPairingPayload(QString text);
    // Forgets the master and the lease, in memory and in the stores. (It hides
    // QObject::disconnect inside this class: member code writes QObject::disconnect.)
    QCoro::Task<> disconnect();
    static std::optional<PairingPayload> parsePairingPayload(const QString &text);
    QCoro::Task<> startDiscovery();
    QCoro::Task<> stopDiscovery();
    // Asks the master for a fresh snapshot (HTTP, else the event stream).
    QCoro::Task<> refreshSnapshot();

    // ---- Discovery ----
    // The masters heard or found, by store name (case-insensitive), then ip.
    QList<DiscoveredMasterPos> discoveredMasters() const;
    // Asks every host of the local /24 subnets for the master's health answer;
    // gives the masters this scan found (the discovered ones at once while a
    // scan already runs). isScanningSubnet is true while it runs.
    QCoro::Task<QList<DiscoveredMasterPos>> scanLocalSubnet();
    // The port the announcement listener is bound to (Options::udpPort 0 lets
    // the system choose: a test sends its announcements there); 0 while off.
    quint16 discoveryListenPort() const;

    // ---- Media cache ----
    // Where a view finds a picture the master names: the local copy when there
    // is one, else its URL on the master (or the path as given); none for a blank path.
    std::optional<QString> resolveMediaPath(const QString &path) const;
    // The master as the views' picture access needs it (MediaPictureLoader::
    // setMasterOrigin): its base URL and the device headers and lease, read
    // afresh for every request; nothing once the client is gone or disposed.
    MediaPictureAccess::MasterOrigin mediaOrigin();

    // ---- Getters ----
    SatelliteAppType appType() const;
    bool isDemoMode() const;
    bool isScanningSubnet() const;
    QString deviceId() const;
    QString deviceName() const;
    std::optional<QString> masterIp() const;
    int masterPort() const;
    SatelliteConnectionState connectionState() const;
    std::optional<QString> lastErrorCode() const;
    std::optional<QString> lastErrorMessage() const;
    // The text of the last write's failure (its result's message); a late
    // answer of a master this link left does not change it, a refused outbox
    // replay sets it.
    std::optional<QString> lastRpcError() const { return _lastRpcError; }
    // The last write went into the offline outbox instead of reaching the
    // master (its result's status): nothing reached the kitchen yet.
    bool lastWriteQueuedOffline() const { return _lastWriteQueuedOffline; }
    // Writes and PIN checks sent and not answered yet; closing the window
    // waits for them so that a last write is not cut off.
    int requestsInFlight() const { return _requestsInFlight; }
    QString currencySymbol() const;
    int kdsWarningMinutes() const;
    TableAccessConfig tableAccessConfig() const;
    WaiterPayConfig waiterPayConfig() const;
    RestaurantVisualIdentity visualIdentity() const;
    QList<Floor> floors() const;
    QList<RestaurantTable> tables() const;
    // The first table with exactly this id, found through the state's index.
    std::optional<RestaurantTable> tableById(const QString &id) const;
    QList<Product> products() const;
    QStringList categories() const;
    QList<ModifierGroup> modifierGroups() const;
    QList<KitchenOrder> kitchenOrders() const;
    QList<BilliardSession> billiardSessions() const;
    QList<ComboMenu> comboMenus() const;
    // The answer of the last fire (reset by every fire's result, taken or not).
    QStringList lastSkippedNoneStationIds() const { return _lastSkippedNoneStationIds; }
    std::optional<QStringList> lastDispatchedLineIds() const { return _lastDispatchedLineIds; }
    QHash<QString, qint64> openTableVersions() const;
    QHash<QString, QList<CartItem>> openTableItems() const;
    std::optional<qint64> openTableVersionFor(const QString &id) const;
    QList<QJsonObject> unreadableTabLinesFor(const QString &id) const;
    bool hasUnreadableTabLines(const QString &id) const;
    QStringList readyTableIds() const;
    // While changed() is emitted: the ids of the tables whose own record (and
    // ready mark) was all that changed, as a pushed TABLE_UPDATED of one table
    // says; none when anything may have changed. A screen may then redo only
    // what those tables show.
    const std::optional<QStringList> &changedTablesOnly() const { return _notifiedTables; }
    // "http://<ip>:<port>" of the current master; none when no master is set
    // or its address is not a usable host.
    std::optional<QString> masterBaseUrl() const;
    // The master's store name, else the brand name, else the lease's client
    // name (when a lease is held), else "Zelvo POS".
    QString storeName() const;

    // ---- Demo mode and PIN checks ----
    // Stops the link (no reconnect, stream closed, discovery stopped; the
    // lease, the stores and the outbox stay) and fills the state with the
    // built-in restaurant, rebuilt from scratch on every call; the link then
    // reads connected. Answers of the live master still in flight are dropped.
    // connectToMaster and disconnect end the demo and clear its data.
    void enterDemoMode(DemoModeOptions options = {});
    // The waiter login; its answer is the request path's result map (the
    // master's answer keys inside it), "success" false when the master's
    // "authorized" refuses.
    QCoro::Task<WriteResult<QJsonObject>> authenticateWaiterPin(QString pin);
    // The supervisor check; a blank PIN is answered without a request.
    QCoro::Task<WriteResult<PinCheckRequests::SupervisorPinResult>> verifySupervisorPin(QString pin);

    // ---- Writes to the master ----
    // Each posts one request (or, in demo mode, works on the client's own
    // state), never throws, changes the state only when the write was taken
    // and then notifies once. Each gives one WriteResult: done, refused (the
    // master's code and message), queued offline or failed, with what the
    // write answers; the getters lastRpcError, lastWriteQueuedOffline and the
    // last fire's line ids are fed from it. A late answer of a master left
    // since (demo mode, another master, a disconnect) is dropped (failed); a
    // payment's is still handed back (see payTable).

    // Table operations: never queued, no idempotency key. openTable and
    // updateTableCovers apply the answer's table; the others leave the table
    // to the master's events (the demo changes it at once).
    QCoro::Task<WriteResult<>> openTable(TableOperationRequests::OpenTableInput input);
    QCoro::Task<WriteResult<>> freeTable(TableOperationRequests::FreeTableInput input);
    QCoro::Task<WriteResult<>> requestTablePreBill(TableOperationRequests::PreBillInput input);
    QCoro::Task<WriteResult<>> requestSplitPreBill(TableOperationRequests::SplitPreBillInput input);
    QCoro::Task<WriteResult<>> updateTableCovers(TableOperationRequests::UpdateCoversInput input);
    QCoro::Task<WriteResult<>> mergeTables(TableOperationRequests::MergeTablesInput input);
    QCoro::Task<WriteResult<>> transferTable(TableOperationRequests::TransferTableInput input);

    // Order writes: these wait in the offline outbox when the master cannot
    // be reached (queued offline: not taken yet). The whole-list write
    // carries back the table's lines this terminal could not read.
    QCoro::Task<WriteResult<TabLinesAnswer>> syncTableItems(QString tableId, QList<CartItem> lines,
                                                            SyncTableItemsOptions options = {});
    // Answers the line ids of the master's (or the demo kitchen's) report:
    // none and empty unless the fire was taken.
    QCoro::Task<WriteResult<KitchenFireAnswer>> fireTableToKitchen(OrderWriteRequests::FireTableInput input);
    QCoro::Task<WriteResult<>> bumpKitchenOrder(QString ticketId);
    // The unit price at which the product is added now, after timed promotions.
    double effectivePriceForProduct(const Product &product) const;

    // The payment: never queued; the caller's key (the same on every retry
    // from one checkout) in the body and in X-Idempotency-Key. The master's
    // answer is always the result: when the link moved on while it was out,
    // nothing is settled here, a fresh snapshot is asked for and a debug line
    // says so.
    QCoro::Task<WriteResult<WaiterPaymentResult>> payTable(PaymentRequests::PayTableInput input);

    // Supervised corrections of sent lines: never queued, no key. Their
    // answer is the text the sheet shows.
    QCoro::Task<WriteResult<CorrectionRequests::CorrectionResult>>
    voidSentTableItem(CorrectionRequests::VoidItemInput input);
    QCoro::Task<WriteResult<CorrectionRequests::CorrectionResult>>
    compTableItem(CorrectionRequests::CompItemInput input);

    // start, pause, resume, add_game, stop (trimmed, lower-cased); never queued.
    QCoro::Task<WriteResult<>> billiardAction(QString action, QString operatorName, QString tableId);

    // Decodes an answer body: a JSON object gives its entries, anything else an empty map.
    static QJsonObject _tryDecodeMap(const QString &text);
    static QJsonObject _tryDecodeMap(const QByteArray &body);
    // Preference keys (the lease token's is used in the secure store).
    static QString _prefsPrefix();
    static QString _kDeviceId();
    static QString _kDeviceName();
    static QString _kStationFilter();
    static QString _kMasterIp();
    static QString _kMasterPort();
    static QString _kLeaseToken();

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
    friend class LinkTestAccess;

    void _safeNotifyListeners();
    // Emits on a broadcast stream on a later turn of the loop; nothing after dispose.
    void _queueEmit(std::function<void()> emitSignal);
    void _handleFrame(const QString &frame);
    // Runs a state applier and announces what it changed; never notifies.
    void _applyToState(const std::function<StateChange(MasterState &)> &apply);

    // The one path of every write and PIN check: how the master answered (or
    // the failure); notifies when the write was queued offline. Never throws.
    // Writes of one table reach the master in the order they were made: while
    // the outbox holds writes of the table, the replay goes first, and when
    // they stay queued the write is queued behind them (or refused, when it
    // may not wait).
    QCoro::Task<RpcOutcome> _postRpc(QString path, QJsonObject body, RpcOptions options);
    // True when the outbox still holds writes of these tables once a replay
    // under way has ended and one more was tried.
    QCoro::Task<bool> _writesStillQueuedFor(QStringList tables);
    // The device headers and the bearer lease of every request to the master.
    QList<QPair<QByteArray, QByteArray>> _authHeaders(bool includeJsonContentType = true) const;

    // ---- Recovery ----
    // What the reconnect loop, the failover and the refresh read and call of the client.
    LinkRecoveryDependencies _recoveryDependencies();

    // ---- Media cache ----
    // A snapshot's or brand update's manifest: the entries naming a file start
    // a background sync when a master is set.
    void _parseAndSyncMediaManifest(const QJsonArray &manifest);
    // Notifies once when the sync made files available.
    QCoro::Task<> _syncMediaManifestInBackground(QList<MediaAssetRef> assets);

    // ---- Offline outbox ----
    // Replays the queued writes and applies their answers; sets lastRpcError
    // when the master refused one, notifies once, and refreshes the snapshot
    // (without waiting) when the master took some. Writes it leaves behind go
    // on the replay timer. Gives how many it took.
    QCoro::Task<int> _replayOfflineOutbox();

    // ---- Demo mode and the writes ----
    // The demo's data set went: back to the start-up state (the session left demo mode).
    void _leaveDemo();
    // Every write: the answer its input decides, the demo branch, the request
    // built or refused, posted, read and applied (ClientWriteFlow.h).
    template <typename Answer> QCoro::Task<WriteResult<Answer>> _runWrite(WriteSteps<Answer> steps);
    // Feeds the getters from a write's result; lastRpcError only from a
    // result of this link.
    template <typename Answer> void _noteWrite(const WriteResult<Answer> &result, bool ofThisLink);
    template <typename Answer> void _noteAnswer(const Answer &) {}
    void _noteAnswer(const KitchenFireAnswer &fire);
    // Applies a taken write's answer; an answer the client cannot read is
    // logged and a fresh snapshot asked for instead (the master did the write).
    void _applyAnswer(const std::function<StateChange(MasterState &)> &apply);
    // The table's lines from a write's answer, with the unreadable ones kept aside.
    static void _storeAnsweredLines(MasterState &state, const QString &tableId, const QJsonArray &items);

    Options _options;
    std::shared_ptr<ClientPreferences> _prefs;
    QNetworkAccessManager *_http = nullptr;
    // ---- Discovery ----
    // Before the listener and the scanner, which write into it.
    std::unique_ptr<DiscoveredMasters> _discoveredMasters;
    MasterDiscovery *_masterDiscovery = nullptr;
    SubnetScanner *_subnetScanner = nullptr;
    std::unique_ptr<MasterState> _state;
    EventStream *_stream = nullptr;
    LinkSession *_session = nullptr;
    std::unique_ptr<EventDispatcher> _events;
    OfflineOutbox *_offlineOutbox = nullptr;
    RequestPath *_requestPath = nullptr;
    OutboxReplayTimer *_replayTimer = nullptr;
    // Results of the writes to the master.
    std::optional<QString> _lastRpcError;
    bool _lastWriteQueuedOffline = false;
    int _requestsInFlight = 0;
    std::optional<QStringList> _lastDispatchedLineIds;
    QStringList _lastSkippedNoneStationIds;
    // What the last state applier said it touched, and what the notification
    // under way carries (see changedTablesOnly).
    std::optional<QStringList> _appliedTables;
    std::optional<QStringList> _scopeOfNextNotification;
    std::optional<QStringList> _notifiedTables;
    // The demo restaurant; its session setters enter demo mode in the link session.
    std::unique_ptr<DemoMode> _demo;
};
