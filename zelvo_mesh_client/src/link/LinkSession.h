#pragma once

#include "LinkTimings.h"
#include "SatelliteConnectionState.h"

#include "models/link/LanLeaseToken.h"
#include "models/link/SatelliteAppType.h"
#include "utils/FieldValue.h"
#include "utils/Lifetime.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class ClientPreferences;
class EventStream;
class LinkRecovery;
class DiscoveryHook;
class OutboxHook;
class QNetworkAccessManager;

// The session with the master: the device's identity, the master's address,
// the lease, the state of the link and its last error. It authenticates, opens
// the event stream, takes the lease renewals and the revocation, and keeps all
// of it in the preference and secure stores.
//
// Each connectToMaster, disconnect and dispose takes the next generation; an
// attempt whose generation is no longer current ends without touching state.
// The master epoch moves only when the master itself changes (another address
// or port, demo mode, a disconnect, dispose): an answer to a write speaks for
// the current link while the epoch it was sent under is still the current one,
// however often the link to that same master was made again meanwhile.
// No signals: it reports through the callbacks of its owner, which notifies.
class LinkSession : public QObject, public Disposable {
public:
    // What the session works with; owned by its owner.
    struct Parts {
        QNetworkAccessManager *http = nullptr;
        std::shared_ptr<ClientPreferences> prefs;
        EventStream *stream = nullptr;
        std::shared_ptr<DiscoveryHook> discovery;
        std::shared_ptr<LinkRecovery> recovery;
        std::shared_ptr<OutboxHook> outbox;
        LinkTimings timings;
    };
    struct Callbacks {
        // The screens are to be notified (once per change).
        std::function<void()> notify;
        // The master revoked this device; the message to show.
        std::function<void(const QString &message)> sessionRevoked;
        // The snapshot of an authentication answer, applied without notifying.
        std::function<void(const FieldMap &snapshot)> applySnapshot;
        // The store name and currency symbol the master or the lease gave.
        std::function<void(const std::optional<QString> &storeName,
                           const std::optional<QString> &currencySymbol)>
            storeIdentity;
        // The master was forgotten: its open-tab versions mean nothing any more.
        std::function<void()> masterForgotten;
        // Demo mode ended (a connection or a disconnect): the demo's data is to go.
        std::function<void()> demoLeft;
    };

    LinkSession(Parts parts, Callbacks callbacks, QObject *parent = nullptr);

    // Restores the device identity, the master and the lease.
    QCoro::Task<> loadPreferences();
    // Authenticates with the master and opens the event stream. True only when
    // the link is up; never throws.
    QCoro::Task<bool> connectToMaster(QString address, int port, std::optional<QString> pairingCode);
    // Parses a pairing payload and connects to the master it names.
    QCoro::Task<bool> connectFromPairingPayload(QString text);
    // Forgets the master and the lease, in memory and in the stores.
    QCoro::Task<> disconnect();
    // Writes the identity, the master, the station filter and the lease.
    QCoro::Task<> persistConnectionState();
    // Ends every attempt under way; nothing after it touches state.
    void dispose();

    // ---- Link events of the event stream ----
    QCoro::Task<> applyLeaseRefreshed(QJsonObject payload);
    QCoro::Task<> applySessionRevoked(QJsonObject payload);
    // A 401 or 403 from the master (authentication, a write, a refresh): the
    // refusal rules of the lease.
    QCoro::Task<> handleAuthRejection(QJsonObject answer, int status) {
        return _handleAuthRejection(std::move(answer), status);
    }
    // The PING frame of the heartbeat, and the answer to a PING of the master.
    QByteArray pingFrame() const;
    static QByteArray pongFrame();
    // The open stream was lost, or stopped answering the heartbeat.
    void handleStreamLost();
    void handleHeartbeatTimeout();

    // ---- Discovery and recovery ----
    // Discovery starts: disconnected (or discovering) becomes discovering; true
    // when the state is now discovering (the owner notifies), false in any other
    // state, which is left as it is.
    bool enterDiscovering();
    // The failover's switch of master, in memory only (the failover stores it).
    void setMaster(std::optional<QString> ip, int port);
    // Automatic reconnection is switched off (disconnect, dispose).
    bool isReconnectStopped() const { return _stopReconnect; }

    // ---- State ----
    SatelliteAppType appType() const { return _appType; }
    const QString &deviceId() const { return _deviceId; }
    const QString &deviceName() const { return _deviceName; }
    const std::optional<QString> &stationFilter() const { return _stationFilter; }
    const std::optional<QString> &masterIp() const { return _masterIp; }
    int masterPort() const { return _masterPort; }
    const std::optional<LanLeaseToken> &lease() const { return _lease; }
    const std::optional<QString> &leaseToken() const { return _leaseToken; }
    SatelliteConnectionState connectionState() const { return _connectionState; }
    const std::optional<QString> &lastErrorCode() const { return _lastErrorCode; }
    const std::optional<QString> &lastErrorMessage() const { return _lastErrorMessage; }
    bool isDemoMode() const { return _isDemoMode; }
    bool isConnected() const { return _connectionState == SatelliteConnectionState::connected; }
    quint64 linkGeneration() const { return _linkGeneration; }
    quint64 masterEpoch() const { return _masterEpoch; }

    // ---- Demo mode ----
    // The link side of entering demo mode: no reconnect, the next generation
    // (answers of the live master still in flight are then dropped), the
    // placeholder master, connected and without error. The lease and the
    // stores stay as they are; closing the stream and stopping discovery are
    // the owner's.
    void enterDemoMode(const QString &placeholderHost, int port);

private:
    friend class LinkTestAccess;
    // True when a coroutine must stop after a wait: the session is gone or
    // disposed, or a later attempt took over.
    static bool _superseded(const LifetimeGuard<LinkSession> &self, quint64 generation) {
        return self.gone() || self->_linkGeneration != generation;
    }

    // Steps after an answer 200 or 201: lease, store, snapshot, event stream.
    // The answer parsed once; its snapshot is read straight from that parse.
    QCoro::Task<bool> _acceptAuthentication(ParsedJson answer, QString host, int port, quint64 generation);
    QCoro::Task<> _handleAuthRejection(QJsonObject answer, int status);
    QCoro::Task<bool> _openEventStream(QString host, int port);
    // Sets the failure state of a connection attempt and notifies.
    void _failConnection(SatelliteConnectionState state, const QString &code, const QString &message);
    QCoro::Task<> _clearPersistedLease();
    QCoro::Task<> _clearPersistedMasterAndLease();
    // Clears isDemoMode, telling the owner when it was set.
    void _leaveDemoMode();
    // The master becomes host:port; the epoch moves when that is another
    // master than the current one (or the current one is the demo's).
    void _takeMaster(const QString &host, int port);

    Parts _parts;
    Callbacks _callbacks;

    SatelliteAppType _appType = SatelliteAppType::waiter;
    QString _deviceId;
    QString _deviceName;
    std::optional<QString> _stationFilter;
    std::optional<QString> _masterIp;
    int _masterPort = 8089;
    std::optional<LanLeaseToken> _lease;
    std::optional<QString> _leaseToken;
    SatelliteConnectionState _connectionState = SatelliteConnectionState::disconnected;
    std::optional<QString> _lastErrorCode;
    std::optional<QString> _lastErrorMessage;
    bool _isDemoMode = false;
    // Set by disconnect and dispose: a lost stream is then not retried.
    bool _stopReconnect = false;
    quint64 _linkGeneration = 0;
    quint64 _masterEpoch = 0;
};
