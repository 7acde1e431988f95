/*
 * Builds the client's parts and wires them to one another through callbacks, so the parts meet
 * here rather than calling the client's slots directly. Frames from the event stream go through
 * the dispatcher into the shared state, and snapshots and replayed writes enter by the same door,
 * _applyToState, which turns the reported change into queued signals, a refresh or a media sync.
 * Writes go out through _postRpc, which keeps a table's new write behind those already queued for
 * it. Coroutines and callbacks that can outlive the client hold a lifetime guard and check it
 * after a wait, because any wait or listener may dispose or delete the client. Parts are created
 * in the constructor in dependency order and shut down in dispose(), whose first step is the
 * disposed flag.
 */
#include "ZelvoSatelliteClient.h"

#include "ClientPreferences.h"
#include "DiscoveryHook.h"
#include "LinkRecovery.h"
#include "MasterRequest.h"
#include "MediaCache.h"
#include "OutboxHook.h"
#include "StartDetached.h"
#include "demo/DemoMode.h"
#include "link/DiscoveredMasters.h"
#include "link/EventDispatcher.h"
#include "link/EventStream.h"
#include "link/LinkRecoveryDependencies.h"
#include "link/LinkSession.h"
#include "link/ListeningDiscovery.h"
#include "link/MasterDiscovery.h"
#include "link/MasterEvents.h"
#include "link/ReconnectingRecovery.h"
#include "link/SubnetPrefixes.h"
#include "link/SubnetScanner.h"
#include "media/ServiceMediaCache.h"
#include "requests/MasterUrl.h"
#include "requests/OfflineOutbox.h"
#include "requests/OutboxEntry.h"
#include "requests/OutboxReplayTimer.h"
#include "requests/RequestPath.h"
#include "requests/StoredOutbox.h"
#include "state/MasterState.h"
#include "state/ReplayedWrites.h"
#include "state/SnapshotApplier.h"
#include "state/StateChange.h"
#include "storage/KeychainSecureStore.h"
#include "storage/PreferenceKeys.h"

#include "utils/ZelvoCurrency.h"

#include <QNetworkAccessManager>
#include <QScopeGuard>

#include <utility>

ZelvoSatelliteClient::ZelvoSatelliteClient(QObject *parent)
    : ZelvoSatelliteClient(Options{}, parent) {}

// The order of the blocks matters: each part takes the finished parts and filled options before it
// by value, so an option must have its default before the part that copies it is built. Callbacks
// that read _session, _requestPath or _replayTimer are made earlier than those members are set,
// which holds only as long as none of them runs during construction.
ZelvoSatelliteClient::ZelvoSatelliteClient(Options options, QObject *parent)
    : QObject(parent)
    , _options(std::move(options))
    , _discoveredMasters(std::make_unique<DiscoveredMasters>())
    , _state(std::make_unique<MasterState>())
    , _events(std::make_unique<EventDispatcher>())
    , _demo(std::make_unique<DemoMode>(
          *_state, DemoMode::SessionSetters{.enter = [this](const QString &host, int port) {
              // _session is still unset when this callback is stored; it is looked up at the call,
              // so demo mode can be entered only after the constructor has built the session.
              _session->enterDemoMode(host, port);
          }})) {
    // Must come before the preferences, which take the store as an argument and would otherwise be
    // given a null pointer.
    if (!_options.secureStore) _options.secureStore = std::make_shared<KeychainSecureStore>();
    _prefs = std::make_shared<ClientPreferences>(_options.settingsFile, _options.secureStore);

    _http = new QNetworkAccessManager(this);
    configureMasterNetworkAccess(_http);
    // The state starts from the app-wide symbol, so amounts have one before any snapshot or store
    // identity supplies another.
    _state->setCurrencySymbol(ZelvoCurrency::defaultSymbol());

    // ---- Discovery ----
    _masterDiscovery = new MasterDiscovery(
        *_discoveredMasters,
        {
            .port = _options.udpPort,
            .bindAddress = _options.udpBindAddress,
            .prunePeriod = _options.timings.discoveryPrunePeriod,
            .silenceLimit = _options.timings.discoverySilenceLimit,
        },
        [this] { _safeNotifyListeners(); }, this);
    // A prefix function from the options wins; otherwise one is derived from the local addresses,
    // read anew at each call. With neither option set the scanner receives an empty function and
    // has to settle the prefixes itself.
    std::function<QStringList()> prefixes = _options.subnetPrefixes;
    if (!prefixes && _options.localAddresses) {
        prefixes = [addresses = _options.localAddresses] {
            return subnetprefixes::fromAddresses(addresses());
        };
    }
    _subnetScanner = new SubnetScanner(
        *_discoveredMasters, _http,
        {
            .prefixes = std::move(prefixes),
            .healthPort = _options.healthProbePort,
            .probeDeadline = _options.timings.healthProbeDeadline,
        },
        [this] { _safeNotifyListeners(); }, this);
    // The default wraps _masterDiscovery and so needs it built. With a supplied discovery
    // _masterDiscovery still exists, since dispose() and discoveryListenPort() use it
    // unconditionally.
    if (!_options.discovery) _options.discovery = std::make_shared<ListeningDiscovery>(_masterDiscovery);

    // ---- Recovery ----
    if (!_options.recovery) {
        // Built ahead of the session it reports on: the timings and the network manager are copied
        // now, everything about the link is read through callbacks later.
        _options.recovery = std::make_shared<ReconnectingRecovery>(_recoveryDependencies(), this);
    }

    // ---- Media cache ----
    if (!_options.mediaCache) {
        _options.mediaCache =
            std::make_shared<ServiceMediaCache>(ZelvoMediaCacheService::Options{
                                                    .cacheFolder = _options.mediaCacheFolder,
                                                    .masterBaseUrl = [this] { return masterBaseUrl(); },
                                                    .requestHeaders = [this] { return _authHeaders(false); },
                                                },
                                                this);
    }

    // ---- Offline outbox ----
    _offlineOutbox = new OfflineOutbox(_prefs, this);
    // Both the stored outbox and the replay timer below end in _replayOfflineOutbox(), so a replay
    // takes the same path whoever asks for it.
    if (!_options.outbox) {
        _options.outbox =
            std::make_shared<StoredOutbox>(_offlineOutbox, [this] { return _replayOfflineOutbox(); });
    }

    // Stream and session need each other. The stream comes first and reaches the session through
    // callbacks, while the session gets the stream as a plain pointer.
    _stream = new EventStream(_options.timings,
                              {
                                  .frame = [this](const QString &frame) { _handleFrame(frame); },
                                  .linkUp = [this] { return _session->isConnected(); },
                                  .ping = [this] { return _session->pingFrame(); },
                                  .lost = [this] { _session->handleStreamLost(); },
                                  .heartbeatTimedOut = [this] { _session->handleHeartbeatTimeout(); },
                              },
                              this);
    // Takes its own copies of the discovery, recovery and outbox pointers, so all three defaults
    // must be in place by now; replacing an option later would not reach the session.
    _session = new LinkSession(
        {
            .http = _http,
            .prefs = _prefs,
            .stream = _stream,
            .discovery = _options.discovery,
            .recovery = _options.recovery,
            .outbox = _options.outbox,
            .timings = _options.timings,
        },
        {
            .notify = [this] { _safeNotifyListeners(); },
            .sessionRevoked =
                [this](const QString &message) {
                    // Queued rather than emitted on the spot, so listeners run after the session
                    // has finished its own step. The message is captured by value because the
                    // reference is gone by then.
                    _queueEmit([this, message] { emit onSessionRevoked(message); });
                },
            .applySnapshot =
                [this](const FieldMap &snapshot) {
                    // Capturing the snapshot by reference is sound because _applyToState runs the
                    // applier before it returns and does not keep it.
                    _applyToState([&snapshot](MasterState &s) {
                        return masterstate::applySnapshotFields(s, snapshot);
                    });
                },
            .storeIdentity =
                [this](const std::optional<QString> &name, const std::optional<QString> &symbol) {
                    // An absent value leaves the present one alone. A symbol given here bypasses
                    // _applyToState, so the app-wide default has to be set by hand next to the
                    // state's.
                    if (name) _state->setStoreName(*name);
                    if (symbol) {
                        _state->setCurrencySymbol(*symbol);
                        ZelvoCurrency::setDefaultSymbol(*symbol);
                    }
                },
            .masterForgotten =
                [this] {
                    _state->clearOpenTableVersions();
                    _state->clearUnreadableTabLines();
                },
            .demoLeft = [this] { _leaveDemo(); },
        },
        this);

    // The context is a function, not a set of values, so that a change of master, lease or demo
    // mode is seen by whichever request asks for it next.
    _requestPath =
        new RequestPath({
                            .http = _http,
                            .context =
                                [this] {
                                    return RequestContext{
                                        .baseUrl = masterBaseUrl(),
                                        .deviceId = _session->deviceId(),
                                        .appType = _session->appType(),
                                        .leaseToken = _session->leaseToken(),
                                        .demoMode = _session->isDemoMode(),
                                    };
                                },
                            .onAuthRejected =
                                [this](QJsonObject answer, int status) {
                                    return _session->handleAuthRejection(std::move(answer), status);
                                },
                            .outbox = _offlineOutbox,
                            .deadline = _options.timings.requestDeadline,
                        },
                        this);

    // Demo mode counts as link down here even though the session may report itself connected,
    // which keeps real queued writes from being replayed during a demo.
    _replayTimer = new OutboxReplayTimer(
        {
            .linkUp = [this] { return _session->isConnected() && !_session->isDemoMode(); },
            .hasQueuedWrites = [this] { return !_offlineOutbox->isEmpty(); },
            .replay = [this] { return _replayOfflineOutbox(); },
            .firstDelay = _options.timings.outboxReplayRetry,
            .longestDelay = _options.timings.outboxReplayRetryLimit,
        },
        this);

    // Only link matters get handlers of their own; table, stock and other state events arrive
    // through the applier below, which makes them share the follow-up work of _applyToState.
    masterevents::addAll(
        *_events,
        {
            .pong = [this] { _stream->notePong(); },
            .ping =
                [this] {
                    if (_stream->isOpen()) _stream->send(LinkSession::pongFrame());
                },
            .leaseRefreshed =
                [this](const QJsonObject &p) { startDetached(_session->applyLeaseRefreshed(p)); },
            .sessionRevoked =
                [this](const QJsonObject &p) { startDetached(_session->applySessionRevoked(p)); },
        },
        [this](masterevents::StateApplier apply, const FieldValue &payload) {
            // The payload is only borrowed: the applier finishes inside this call, so the
            // reference does not outlive the dispatch.
            _applyToState([apply, &payload](MasterState &s) { return apply(s, payload); });
        });
}

// Harmless after an explicit dispose(), since the second call finds the flag already set and
// returns at once.
ZelvoSatelliteClient::~ZelvoSatelliteClient() { dispose(); }

// ---- Life --------------------------------------------------------------------

QCoro::Task<> ZelvoSatelliteClient::init() {
    // The guard tells two cases apart: gone() holds once the client is disposed or deleted,
    // destroyed() only once the object itself no longer exists. After a wait, members may be
    // touched only when the matching check has passed.
    const LifetimeGuard self(this);
    if (self.gone()) co_return;
    // The parts are held here too: the client may go away while they work.
    const auto outbox = _options.outbox;
    const auto mediaCache = _options.mediaCache;

    // Loaded first because the master address and lease read further down come out of the
    // preferences.
    co_await _session->loadPreferences();
    if (self.gone()) co_return;
    co_await outbox->load();
    if (self.gone()) co_return;
    co_await mediaCache->ensureDirectory();
    if (self.gone()) co_return;
    self->_safeNotifyListeners();

    const std::optional<QString> ip = self->_session->masterIp();
    const std::optional<LanLeaseToken> lease = self->_session->lease();
    // A direct connection is tried only with both a known address and a lease that is valid now. A
    // blank address or an expired lease goes straight to discovery without costing a connection
    // attempt.
    if (ip && !ip->trimmed().isEmpty() && lease && lease->isValidNow()) {
        const bool connected = co_await self->connectToMaster(*ip, self->_session->masterPort());
        if (self.gone()) co_return;
        // A refusal that asks for a pairing code or revokes the device leaves
        // its own state: the pairing screen takes over, no discovery.
        if (connected || self->connectionState() != SatelliteConnectionState::disconnected) co_return;
    }
    // Reached when there was nothing to try or when the attempt failed and left the link plainly
    // disconnected.
    co_await self->startDiscovery();
}

// Runs its body once, however often it is called; the destructor relies on that.
void ZelvoSatelliteClient::dispose() {
    // The flag first: everything below may resume coroutines, which must see it.
    if (!markDisposed()) return;
    // The session goes before the stream, so a loss the stream might report while closing meets a
    // session that is already disposed.
    _session->dispose();
    _stream->dispose();
    _requestPath->dispose();
    _replayTimer->dispose();
    _offlineOutbox->dispose();
    // ---- Recovery ----
    _options.recovery->cancelReconnect();
    // ---- Discovery ----
    _masterDiscovery->dispose();
    _subnetScanner->dispose();

    // After the parts, so that anything resumed by an aborted reply finds both the client and its
    // part disposed and starts no new work.
    abortPendingRequests(_http);
    _options.mediaCache->dispose();

    // Streams closed and listeners released.
    QObject::disconnect(this, &ZelvoSatelliteClient::changed, nullptr, nullptr);
    // Signals still waiting from _queueEmit are stopped by their own check of the flag, so nothing
    // is emitted to listeners that connect after this point.
    QObject::disconnect(this, &ZelvoSatelliteClient::onNewKitchenOrder, nullptr, nullptr);
    QObject::disconnect(this, &ZelvoSatelliteClient::onOrderReady, nullptr, nullptr);
    QObject::disconnect(this, &ZelvoSatelliteClient::onSessionRevoked, nullptr, nullptr);
}

// ---- Link -----------------------------------------------------------------------

QCoro::Task<bool> ZelvoSatelliteClient::connectToMaster(QString address, int port,
                                                        std::optional<QString> pairingCode) {
    return _session->connectToMaster(std::move(address), port, std::move(pairingCode));
}

QCoro::Task<bool> ZelvoSatelliteClient::connectFromPairingPayload(QString text) {
    return _session->connectFromPairingPayload(std::move(text));
}

QCoro::Task<> ZelvoSatelliteClient::disconnect() {
    // The error of the last request belongs to the link being given up. It is cleared right at the
    // call, before the session's task has done anything.
    if (!isDisposed()) _lastRpcError.reset();
    return _session->disconnect();
}

std::optional<PairingPayload> ZelvoSatelliteClient::parsePairingPayload(const QString &text) {
    return PairingPayload::parse(text);
}

// Stops and then starts, with the state change between the two. If the client goes away during the
// stop, the start is skipped, so no discovery is left running for a client that has ended.
QCoro::Task<> ZelvoSatelliteClient::startDiscovery() {
    const LifetimeGuard self(this);
    if (self.gone()) co_return;
    // The part is held here too: the client may go away while it works.
    const auto discovery = _options.discovery;
    // A running discovery is replaced.
    co_await discovery->stop();
    if (self.gone()) co_return;
    // Listeners are told only when the session reports that it really entered the discovering
    // state, and before the start is awaited, so the screen need not wait for it.
    if (self->_session->enterDiscovering()) self->_safeNotifyListeners();
    co_await discovery->start();
}

QCoro::Task<> ZelvoSatelliteClient::stopDiscovery() {
    if (isDisposed()) co_return;
    const auto discovery = _options.discovery;
    co_await discovery->stop();
}

// The local copy of the pointer keeps the recovery alive for the whole wait, even if the client
// and its options are deleted meanwhile.
QCoro::Task<> ZelvoSatelliteClient::refreshSnapshot() {
    const auto recovery = _options.recovery;
    co_await recovery->refreshSnapshot();
}

// ---- Discovery ------------------------------------------------------------------------

QCoro::Task<QList<DiscoveredMasterPos>> ZelvoSatelliteClient::scanLocalSubnet() {
    // A disposed client answers with an empty list rather than an error, the same as a scan that
    // found nothing.
    if (isDisposed()) co_return QList<DiscoveredMasterPos>{};
    // The scanner checks its own lifetime after every wait; it is held here
    // so that a client gone during the scan ends the task with what was found.
    QPointer<SubnetScanner> scanner = _subnetScanner;
    co_return co_await scanner->scanLocalSubnet();
}

quint16 ZelvoSatelliteClient::discoveryListenPort() const { return _masterDiscovery->boundPort(); }

// ---- Notification and streams ---------------------------------------------------

void ZelvoSatelliteClient::_safeNotifyListeners() {
    // The scope is taken out before emitting, which leaves none for later notifications. A nested
    // call therefore sets _notifiedTables to none, and the listeners still to run for the outer
    // one see a whole change: more work, but nothing missed.
    if (isDisposed()) return;
    // A notification from inside a listener takes no scope: whole.
    _notifiedTables = std::exchange(_scopeOfNextNotification, std::nullopt);
    const LifetimeGuard self(this);
    emit changed();
    // A listener may have deleted the client, hence the check. destroyed() is enough here: a
    // client that was merely disposed still has the member to reset.
    if (!self.destroyed()) self->_notifiedTables.reset();
}

// Emits on a later turn of the event loop. Two things can cancel it: deletion of the client drops
// the queued call, as it is the call's context object, and disposal is caught by the check inside.
void ZelvoSatelliteClient::_queueEmit(std::function<void()> emitSignal) {
    if (isDisposed()) return;
    QMetaObject::invokeMethod(
        this,
        [this, emitSignal = std::move(emitSignal)] {
            if (!isDisposed()) emitSignal();
        },
        Qt::QueuedConnection);
}

// Example: a frame that changes only table 12 leaves ["12"] in _appliedTables; that moves to
// _scopeOfNextNotification, then to _notifiedTables while changed() is emitted, and is cleared
// after it. A missing scope means that anything may have changed, whereas an empty list would name
// no table.
void ZelvoSatelliteClient::_handleFrame(const QString &frame) {
    // A handler may end the client (a revocation).
    const LifetimeGuard self(this);
    if (self.gone()) return;
    // Snapshots and replays outside a frame also set _appliedTables. A leftover from one of them
    // would wrongly narrow this frame's notification.
    _appliedTables.reset();
    const bool notify = _events->dispatch(frame);
    if (self.gone()) return;
    // Only this frame's own notification carries the narrow scope; every
    // other notification means anything may have changed.
    const std::optional<QStringList> scope = std::exchange(self->_appliedTables, std::nullopt);
    // The scope has already been taken out at this point, so a frame without a notification leaves
    // nothing behind for the next one.
    if (!notify) return;
    self->_scopeOfNextNotification = scope;
    self->_safeNotifyListeners();
}

// Applies one change and starts what follows from it, but does not notify: the caller does that,
// once for a frame or a whole replay. Signals are queued, so they reach listeners after the caller
// has finished its own step.
void ZelvoSatelliteClient::_applyToState(const std::function<StateChange(MasterState &)> &apply) {
    StateChange change;
    {
        // The app-wide symbol follows every symbol applied, also when the
        // applier stops part-way.
        const quint64 symbolRevision = _state->currencySymbolRevision();
        // Compares revisions rather than symbols, so a symbol applied again with the same text
        // still resets the app-wide default. The guard fires at the end of this block, before any
        // follow-up work below.
        const auto followSymbol = qScopeGuard([this, symbolRevision] {
            if (_state->currencySymbolRevision() != symbolRevision)
                ZelvoCurrency::setDefaultSymbol(_state->currencySymbol());
        });
        change = apply(*_state);
    }
    // Overwrites instead of merging: only the last change applied before _handleFrame reads it
    // decides the scope.
    _appliedTables = change.onlyTables;
    // Each order is copied into its queued call, because the change is a local that ends with this
    // function. New tickets are queued ahead of ready ones, so an order in both lists is announced
    // as new first.
    for (const KitchenOrder &order : std::as_const(change.newTickets))
        _queueEmit([this, order] { emit onNewKitchenOrder(order); });
    for (const KitchenOrder &order : std::as_const(change.readyTickets))
        _queueEmit([this, order] { emit onOrderReady(order); });
    // Not awaited, since this function is synchronous; the refreshed snapshot comes back through
    // this same function later.
    if (change.refreshRequested) startDetached(refreshSnapshot());
    if (change.mediaManifest) _parseAndSyncMediaManifest(*change.mediaManifest);
    // The records a snapshot replaced are freed on a later turn, after the
    // notification (queued calls of the client go if it goes first).
    if (change.retired)
        QMetaObject::invokeMethod(
            this, [retired = std::move(change.retired)] {}, Qt::QueuedConnection);
}

// ---- Requests -----------------------------------------------------------------------

QCoro::Task<RpcOutcome> ZelvoSatelliteClient::_postRpc(QString path, QJsonObject body, RpcOptions options) {
    // The answer for a write that was never sent: success is false and the outcome keeps its
    // defaults, so it is neither marked as queued nor as an outbox change by this code.
    const auto unsent = [] {
        RpcOutcome outcome;
        outcome.result = QJsonObject{{QStringLiteral("success"), false}};
        return outcome;
    };
    const LifetimeGuard self(this);
    if (self.gone()) co_return unsent();
    // The part is held here too: the client may go away during the request.
    QPointer<RequestPath> requests = _requestPath;
    // Counted from before the wait for queued writes, so a write that is still waiting its turn
    // already holds the window open.
    ++_requestsInFlight;
    // Without a master nothing is sent, so nothing can overtake the queue.
    const QStringList tables = masterBaseUrl() ? OutboxEntry::tablesOfWrite(path, body) : QStringList();
    // Example: a write for table 5 finds an older one for table 5 in the queue. One replay is
    // tried; if the older write is still there, the new one is held behind it, and otherwise it is
    // sent directly. A write that names no table skips the check.
    bool behind = false;
    if (!tables.isEmpty()) behind = co_await _writesStillQueuedFor(tables);
    RpcOutcome outcome = unsent();
    // Nothing is sent once the client is gone.
    if (self.gone() || !requests) {
    } else if (behind) {
        // The path, body and options are moved in one branch only, and tablesOfWrite has read them
        // before that; they must not be used after this point.
        outcome =
            co_await requests->holdBehindQueuedWrites(std::move(path), std::move(body), std::move(options));
    } else {
        outcome = co_await requests->postRpc(std::move(path), std::move(body), std::move(options));
    }
    // Here only deletion stops the function, because the counter must still go down on a disposed
    // client.
    if (self.destroyed()) co_return outcome;
    // Counted down once disposed too: closing the window waits for the count.
    --self->_requestsInFlight;
    if (self.gone()) co_return outcome;
    // Queued while the link is up (a server error, or behind its table's
    // queued writes): the replay's timer sends it once the master takes writes.
    if (outcome.delivery == RpcDelivery::queued) self->_replayTimer->arm();
    // Covers both ways the queue can change, a write added or entries altered, and is independent
    // of whether the request itself succeeded.
    if (outcome.outboxChanged) self->_safeNotifyListeners();
    co_return outcome;
}

// ---- Recovery ------------------------------------------------------------------------

LinkRecoveryDependencies ZelvoSatelliteClient::_recoveryDependencies() {
    // Hands the recovery callbacks instead of the client, so it sees the current address, lease
    // and link state at each call. Only the network manager and the deadlines are fixed when this
    // is built.
    return LinkRecoveryDependencies{
        .http = _http,
        .timings =
            {
                .reconnectStep = _options.timings.reconnectStep,
                .probeDeadline = _options.timings.failoverProbeDeadline,
                .refreshDeadline = _options.timings.requestDeadline,
            },
        .isDisposed = [this] { return isDisposed(); },
        .stopReconnect = [this] { return _session->isReconnectStopped(); },
        .connectionState = [this] { return _session->connectionState(); },
        .isDemoMode = [this] { return _session->isDemoMode(); },
        .masterIp = [this] { return _session->masterIp(); },
        .masterPort = [this] { return _session->masterPort(); },
        .masterBaseUrl = [this] { return masterBaseUrl(); },
        .lastErrorCode = [this] { return _session->lastErrorCode(); },
        .failoverCandidates = [this] { return _state->failoverCandidates(); },
        .deviceId = [this] { return _session->deviceId(); },
        .linkEpoch = [this] { return _session->linkGeneration(); },
        .requestHeaders = [this] { return _authHeaders(true); },
        .connectToMaster = [this](QString ip, int port) { return connectToMaster(std::move(ip), port); },
        .applySnapshot =
            [this](const FieldMap &snapshot) {
                // The snapshot of a recovery goes through the same door as one from the session,
                // so its tickets, currency symbol and media manifest are handled alike.
                _applyToState(
                    [&snapshot](MasterState &s) { return masterstate::applySnapshotFields(s, snapshot); });
            },
        .persistConnectionState = [this] { return _session->persistConnectionState(); },
        .setMaster = [this](std::optional<QString> ip,
                            int port) { _session->setMaster(std::move(ip), port); },
        .notify = [this] { _safeNotifyListeners(); },
        .handleAuthRejection =
            [this](QJsonObject answer, int status) {
                return _session->handleAuthRejection(std::move(answer), status);
            },
        .sendOnStream = [this](const QByteArray &json) { return _stream->isOpen() && _stream->send(json); },
    };
}

// ---- Media cache -----------------------------------------------------------------------

std::optional<QString> ZelvoSatelliteClient::resolveMediaPath(const QString &path) const {
    return _options.mediaCache->resolveMediaPath(path);
}

MediaPictureAccess::MasterOrigin ZelvoSatelliteClient::mediaOrigin() {
    // The views may outlive the client: each call finds out whether it is still there.
    const LifetimeGuard self(this);
    // Each function keeps its own copy of the guard. Once the client is gone they answer with no
    // address and no headers instead of reaching into it.
    return MediaPictureAccess::MasterOrigin{
        .baseUrl = [self]() -> std::optional<QString> {
            if (self.gone()) return std::nullopt;
            return self->masterBaseUrl();
        },
        .headers = [self]() -> MediaRequestHeaders {
            if (self.gone()) return {};
            return self->_authHeaders(false);
        },
    };
}

void ZelvoSatelliteClient::_parseAndSyncMediaManifest(const QJsonArray &manifest) {
    if (isDisposed()) return;
    QList<MediaAssetRef> assets;
    for (const QJsonValue &entry : manifest) {
        if (!entry.isObject()) continue;
        const MediaAssetRef asset = MediaAssetRef::fromJson(entry.toObject());
        // One usable name is enough: an entry with a blank file name but an original path is kept,
        // and only an entry with both blank is dropped.
        if (asset.filename().trimmed().isEmpty() && asset.originalPath().trimmed().isEmpty()) continue;
        assets << asset;
    }
    const std::optional<QString> baseUrl = masterBaseUrl();
    // Without a master address there is nowhere to load from, and an empty list would start a task
    // for nothing. Such a manifest is dropped, not kept for later.
    if (assets.isEmpty() || !baseUrl || baseUrl->isEmpty()) return;
    startDetached(_syncMediaManifestInBackground(std::move(assets)));
}

QCoro::Task<> ZelvoSatelliteClient::_syncMediaManifestInBackground(QList<MediaAssetRef> assets) {
    const LifetimeGuard self(this);
    // The part is held here too: the client may go away during the downloads.
    const auto mediaCache = _options.mediaCache;
    // The count decides on the notification: zero available pictures means no view has anything
    // new to show.
    const int available = co_await mediaCache->syncManifest(std::move(assets));
    if (self.gone()) co_return;
    // The views resolve their pictures again.
    if (available > 0) self->_safeNotifyListeners();
}

// ---- Offline outbox ---------------------------------------------------------------------

QCoro::Task<int> ZelvoSatelliteClient::_replayOfflineOutbox() {
    // Sends the queued writes and returns how many the master accepted. It can be started by the
    // timer, by the stored outbox or by a write waiting in _writesStillQueuedFor.
    const LifetimeGuard self(this);
    if (self.gone()) co_return 0;
    QPointer<RequestPath> requests = _requestPath;
    // Applied without notifying: the replay notifies once at its end. The path
    // stops applying once disposed, which the client is before it goes.
    // A named applier: GCC 12 mishandles a temporary inside a co_await expression.
    RequestPath::ReplayApplier apply = [this](const OutboxReplayApplication &application) {
        _applyToState(
            [&application](MasterState &s) { return masterstate::applyReplayedWrite(s, application); });
    };
    const FlushOutcome outcome = co_await requests->flushOfflineOutbox(std::move(apply));
    // The count is still returned when the client is gone, because those writes did reach the
    // master; only the follow-up on the client is skipped.
    if (self.gone()) co_return outcome.accepted;
    // Example: with 2 accepted and 1 refused, the refusal is kept as the last error, listeners are
    // notified once and a snapshot is fetched. With 0 and 0 none of that happens, and only the
    // timer is armed.
    if (outcome.refused > 0) self->_lastRpcError = outcome.lastRpcError;
    if (outcome.accepted > 0 || outcome.refused > 0) self->_safeNotifyListeners();
    // Accepted writes have changed the master's data, so the local state is brought in line by a
    // fresh snapshot, provided the link is still up.
    if (outcome.accepted > 0 && self->_session->isConnected()) startDetached(self->refreshSnapshot());
    // Writes left behind (a server error stopped the replay) leave on the timer.
    self->_replayTimer->arm();
    co_return outcome.accepted;
}

// Tells whether a new write for these tables must be held back. Each turn checks everything again,
// since the queue and the client may both have changed during the wait before it.
QCoro::Task<bool> ZelvoSatelliteClient::_writesStillQueuedFor(QStringList tables) {
    const LifetimeGuard self(this);
    QPointer<RequestPath> requests = _requestPath;
    bool replayTried = false;
    for (;;) {
        if (self.gone() || !requests) co_return false;
        // A replay already under way is waited for, not doubled, and does not use up the one
        // attempt this call may make itself.
        if (requests->isFlushing()) {
            co_await requests->replayEnded();
            continue;
        }
        if (!self->_offlineOutbox->holdsWritesOf(tables)) co_return false;
        // With one replay tried and writes still queued, the answer is true. Without this limit a
        // master that keeps failing would hold the caller in the loop for good.
        if (replayTried) co_return true;
        replayTried = true;
        // Replays the whole queue, not just these tables. Its count is ignored, because the next
        // turn asks the outbox itself what is left.
        co_await self->_replayOfflineOutbox();
    }
}

QList<QPair<QByteArray, QByteArray>> ZelvoSatelliteClient::_authHeaders(bool includeJsonContentType) const {
    return _requestPath->authHeaders(includeJsonContentType);
}

// Text is turned into UTF-8 first, so both overloads end in the same decoder and cannot differ in
// how they treat a malformed answer.
QJsonObject ZelvoSatelliteClient::_tryDecodeMap(const QString &text) {
    return decodeAnswerObject(text.toUtf8());
}
QJsonObject ZelvoSatelliteClient::_tryDecodeMap(const QByteArray &body) { return decodeAnswerObject(body); }

QString ZelvoSatelliteClient::_prefsPrefix() { return prefkeys::prefix(); }
QString ZelvoSatelliteClient::_kDeviceId() { return prefkeys::deviceId(); }
QString ZelvoSatelliteClient::_kDeviceName() { return prefkeys::deviceName(); }
QString ZelvoSatelliteClient::_kStationFilter() { return prefkeys::stationFilter(); }
QString ZelvoSatelliteClient::_kMasterIp() { return prefkeys::masterIp(); }
QString ZelvoSatelliteClient::_kMasterPort() { return prefkeys::masterPort(); }
QString ZelvoSatelliteClient::_kLeaseToken() { return prefkeys::leaseToken(); }
