#pragma once

#include "OutboxReplayApplication.h"

#include "OneShotResult.h"

#include "models/link/SatelliteAppType.h"
#include "utils/Lifetime.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

class OfflineOutbox;

// What a request needs to know of the link, read afresh for every request (the
// lease and the master change while the client runs).
struct RequestContext {
    std::optional<QString> baseUrl; // "http://<ip>:<port>" of the master; none without one
    QString deviceId;
    SatelliteAppType appType = SatelliteAppType::waiter;
    std::optional<QString> leaseToken; // sent as the bearer token when non-empty
    bool demoMode = false;             // the outbox is not replayed in demo mode
};

// Whether a write reached the master, and how it answered.
enum class RpcDelivery {
    answered, // a 2xx answer: the result's "success" says whether the write was taken
    refused,  // an answer with any other status
    queued,   // kept in the offline outbox
    failed,   // no answer: no master, the network, the deadline, the path gone
};

// How one write or PIN check ended.
struct RpcOutcome {
    // The result map; "success" is true only when the master took the request.
    QJsonObject result;
    // The new value of the client's lastRpcError (none: cleared).
    std::optional<QString> lastRpcError;
    // The write went into the offline outbox: the owner notifies.
    bool outboxChanged = false;
    RpcDelivery delivery = RpcDelivery::failed;
};

// How one replay of the offline outbox ended.
struct FlushOutcome {
    int accepted = 0; // entries the master took (their answers applied)
    int refused = 0;  // entries the master refused for good, dropped
    // Set when an entry was refused: the text for the client's lastRpcError.
    std::optional<QString> lastRpcError;
};

struct RpcOptions {
    // The caller's own key (a payment attempt); blank or none: a fresh key when
    // the request may be queued, else no key.
    std::optional<QString> idempotencyKey{};
    // The write may wait in the offline outbox when the master cannot be
    // reached, answers 500 or more, or no master is set.
    bool queueOnNetworkFailure = false;
};

// The one path of every write and PIN check to the master: an authenticated
// JSON POST that never throws and always gives a result map, and the replay of
// the offline outbox through the same headers and the same request helper.
//
// It knows the link only through the context callback, hands refused leases
// to the authentication rules through a callback, and never notifies: its
// owner applies what the outcomes say.
class RequestPath : public QObject, public Disposable {
public:
    using Headers = QList<QPair<QByteArray, QByteArray>>;
    using ContextProvider = std::function<RequestContext()>;
    // The authentication rules for a 401 or 403 refusal (answer, status); awaited.
    using AuthRejectionHandler = std::function<QCoro::Task<>(QJsonObject answer, int status)>;
    // Applies a replayed write's answer to the client's state; may throw (a value
    // it cannot read), which pauses the replay.
    using ReplayApplier = std::function<void(const OutboxReplayApplication &)>;

    struct Dependencies {
        QNetworkAccessManager *http = nullptr; // the owner's, set up by configureMasterNetworkAccess
        ContextProvider context;
        AuthRejectionHandler onAuthRejected;
        OfflineOutbox *outbox = nullptr; // none: nothing is ever queued
        std::chrono::milliseconds deadline{8000};
    };

    explicit RequestPath(Dependencies dependencies, QObject *parent = nullptr);
    ~RequestPath() override;

    // Ends every request at its next wait; a replay under way stops.
    void dispose();

    // The headers of every request but authentication and the health probe:
    // Content-Type (when asked), the device id and app type, and the bearer
    // lease when one is held.
    Headers authHeaders(bool includeJsonContentType = true) const;

    // POSTs `body` (with "idempotency_key" added when the request has a key)
    // to the master's base URL + `path`, which starts with "/" and is already
    // percent-encoded where it holds ids.
    QCoro::Task<RpcOutcome> postRpc(QString path, QJsonObject body, RpcOptions options = {});

    // A write that must not overtake the queued writes of its table: a write
    // that may wait is queued behind them (with a key, as postRpc would queue
    // it); any other is refused. Nothing is sent.
    QCoro::Task<RpcOutcome> holdBehindQueuedWrites(QString path, QJsonObject body, RpcOptions options = {});

    // Sends the queued writes, oldest first, each with its own key in the body
    // and in X-Idempotency-Key. Stops at a server error, a network failure or
    // a refused lease (the entry stays); drops an entry the master refuses for
    // good. Nothing is sent in demo mode, without a master, or while another
    // replay runs.
    QCoro::Task<FlushOutcome> flushOfflineOutbox(ReplayApplier apply);
    bool isFlushing() const { return _flushing; }
    // Returns once no replay runs (at once when none does, or once disposed).
    QCoro::Task<> replayEnded();

    // The six refusal codes (and no code at all) that go to the
    // authentication rules on a 401 or 403.
    static bool isAuthRefusal(int status, const QString &code);

private:
    void _wakeReplayWaiters();

    Dependencies _deps;
    QPointer<QNetworkAccessManager> _http;
    QPointer<OfflineOutbox> _outbox;
    bool _flushing = false;
    QList<OneShotResult<bool>> _replayWaiters;
};
