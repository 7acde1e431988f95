/*
 * Sends one write to the master and turns what happens into an RpcOutcome: an answer, a refusal, a
 * failure or an entry in the outbox. postRpc reads the context, settles the idempotency key, posts
 * and then sorts the reply, while holdBehindQueuedWrites goes straight to the outbox. Both are
 * coroutines, so after a wait they ask a LifetimeGuard whether the object is still there before
 * touching it. The _flushing flag and the waiter list, shared with the outbox replay, let
 * replayEnded() sleep until that replay is over.
 */
#include "RequestPath.h"

#include "MasterRequest.h"
#include "OfflineOutbox.h"
#include "RequestPathLog.h"
#include "RpcAnswer.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QUuid>

#include <utility>

Q_LOGGING_CATEGORY(lcRequestPath, "zelvo.requests.path")

namespace {

QString noMasterText() { return QStringLiteral("Aucune caisse principale connectée."); }
QString queuedOfflineText() {
    return QStringLiteral("Hors ligne — opération enregistrée dans la file d'attente locale.");
}
QString queuedServerErrorText(int status) {
    return QStringLiteral("Caisse principale momentanément indisponible (HTTP %1) — opération mise en file "
                          "d'attente.")
        .arg(status);
}
QString networkErrorText() {
    return QStringLiteral("Erreur réseau lors de la communication avec la caisse principale.");
}
QString queuedBehindText() {
    return QStringLiteral("Des envois précédents de cette table attendent la caisse principale — opération "
                          "mise en file d'attente.");
}
QString heldBehindText() {
    return QStringLiteral(
        "Des envois de cette table attendent encore la caisse principale. Réessayez dans un instant.");
}
QString queuedNetworkErrorText() {
    return QStringLiteral("Erreur réseau — opération enregistrée en file d'attente pour envoi automatique.");
}

QJsonObject failure(const QString &error) {
    return QJsonObject{{QStringLiteral("success"), false}, {QStringLiteral("error"), error}};
}

// Carries "success" false although the write is kept, so a caller must look at "queued" to tell it
// from a plain failure().
QJsonObject queued(const QString &key, const QString &error) {
    return QJsonObject{{QStringLiteral("success"), false},
                       {QStringLiteral("queued"), true},
                       {QStringLiteral("idempotency_key"), key},
                       {QStringLiteral("error"), error}};
}

} // namespace

// The two pointers are read from _deps because the parameter has been moved from, which needs
// _deps to be declared before them. As QPointers they turn null when their object is destroyed,
// and the checks of _outbox rely on that.
RequestPath::RequestPath(Dependencies dependencies, QObject *parent)
    : QObject(parent)
    , _deps(std::move(dependencies))
    , _http(_deps.http)
    , _outbox(_deps.outbox) {}

RequestPath::~RequestPath() { dispose(); }

void RequestPath::dispose() {
    markDisposed();
    // A waiter never settled would never resume.
    _wakeReplayWaiters();
}

// Nothing of the object is used after the wait, so a waiter may resume even when dispose(), called
// from the destructor, is what woke it.
QCoro::Task<> RequestPath::replayEnded() {
    if (isDisposed() || !_flushing) co_return;
    OneShotResult<bool> ended;
    _replayWaiters.append(ended);
    co_await ended;
}

void RequestPath::_wakeReplayWaiters() {
    // The list is emptied before anyone is woken, so a waiter added meanwhile lands in a fresh
    // list and does not disturb this loop.
    const QList<OneShotResult<bool>> waiters = std::exchange(_replayWaiters, {});
    for (const OneShotResult<bool> &waiter : waiters) waiter.settle(true);
}

// Decides for postRpc whether the handler is asked, and for the replay whether the entry stays
// queued. A 401 without a code and a 403 with "DEVICE_REVOKED" count; a 403 whose code is not
// listed is an ordinary refusal.
bool RequestPath::isAuthRefusal(int status, const QString &code) {
    if (status != 401 && status != 403) return false;
    static const QStringList codes{
        QStringLiteral("MISSING_TOKEN"),    QStringLiteral("INVALID_LEASE"),
        QStringLiteral("LEASE_REQUIRED"),   QStringLiteral("DEVICE_REVOKED"),
        QStringLiteral("PAIRING_REQUIRED"), QStringLiteral("INVALID_PAIRING_CODE"),
    };
    return code.isEmpty() || codes.contains(code);
}

RequestPath::Headers RequestPath::authHeaders(bool includeJsonContentType) const {
    const RequestContext context = _deps.context ? _deps.context() : RequestContext{};
    Headers headers;
    if (includeJsonContentType) headers.append({QByteArray("Content-Type"), QByteArray("application/json")});
    headers.append({QByteArray("X-Zelvo-Device-Id"), QByteArray(context.deviceId.toUtf8())});
    headers.append(
        {QByteArray("X-Zelvo-App-Type"), QByteArray(SatelliteAppTypes::code(context.appType).toUtf8())});
    if (context.leaseToken && !context.leaseToken->isEmpty())
        headers.append({QByteArray("Authorization"), QByteArray("Bearer " + context.leaseToken->toUtf8())});
    return headers;
}

// The parameters are taken by value because the coroutine still needs them after its first wait,
// when a caller's temporaries may be gone.
QCoro::Task<RpcOutcome> RequestPath::postRpc(QString path, QJsonObject body, RpcOptions options) {
    const LifetimeGuard self(this);
    if (self.gone()) co_return RpcOutcome{failure(networkErrorText()), networkErrorText()};

    // When this is true, key is set below, since queueOnNetworkFailure alone is enough to make
    // one; each *key in the queueing branches depends on it.
    const bool queueable = options.queueOnNetworkFailure && _outbox;
    std::optional<QString> key;
    if (options.idempotencyKey && !options.idempotencyKey->trimmed().isEmpty()) {
        key = options.idempotencyKey->trimmed();
    } else if (options.queueOnNetworkFailure) {
        key = QUuid::createUuid().toString(QUuid::WithoutBraces);
    }
    QJsonObject payload = body;
    if (key) payload.insert(QStringLiteral("idempotency_key"), *key);

    const RequestContext context = _deps.context ? _deps.context() : RequestContext{};
    if (!context.baseUrl || context.baseUrl->trimmed().isEmpty()) {
        if (!queueable) co_return RpcOutcome{failure(noMasterText()), noMasterText()};
        // The path is stored without a base URL, so the replay sends it to whichever master is set
        // by then.
        const bool changed = co_await _outbox->enqueue(payload, *key, path);
        if (self.gone()) co_return RpcOutcome{failure(networkErrorText()), networkErrorText()};
        co_return RpcOutcome{queued(*key, queuedOfflineText()), queuedOfflineText(), changed,
                             RpcDelivery::queued};
    }

    // A path that does not make an address would never be taken, not even
    // later: it is not queued.
    const auto url = rpcanswer::requestUrl(*context.baseUrl, path);
    if (!url) {
        requestPathDebug(QStringLiteral("RPC POST %1 failed: the address does not parse").arg(path));
        co_return RpcOutcome{failure(networkErrorText()), networkErrorText()};
    }

    MasterRequest request;
    request.verb = "POST";
    request.url = *url;
    request.headers = authHeaders(true);
    if (key) request.headers.append({QByteArray("X-Idempotency-Key"), QByteArray(key->toUtf8())});
    request.body = QJsonDocument(payload).toJson(QJsonDocument::Compact);
    request.deadline = self->_deps.deadline;
    const MasterReply reply = co_await sendMasterRequest(self->_http, std::move(request));
    if (self.gone()) co_return RpcOutcome{failure(networkErrorText()), networkErrorText()};

    // No answer does not prove that the master missed the write, so the queued entry keeps the key
    // of this attempt and both carry the same one.
    if (!reply.answered()) {
        requestPathDebug(QStringLiteral("RPC POST %1 failed: %2").arg(path, reply.error));
        if (!queueable) co_return RpcOutcome{failure(networkErrorText()), networkErrorText()};
        const bool changed = co_await self->_outbox->enqueue(payload, *key, path);
        if (self.gone()) co_return RpcOutcome{failure(networkErrorText()), networkErrorText()};
        co_return RpcOutcome{queued(*key, queuedNetworkErrorText()), queuedNetworkErrorText(), changed,
                             RpcDelivery::queued};
    }

    const int status = reply.status;
    const QJsonObject answer = rpcanswer::decodeMap(reply.body);
    if (status >= 200 && status <= 299)
        co_return RpcOutcome{rpcanswer::success(answer), std::nullopt, false, RpcDelivery::answered};

    // A 5xx for a write that may not wait falls through and is reported as refused. For a queued
    // one, a 503 sets "status_code" to 503 beside "queued" before the answer is merged in.
    if (status >= 500 && queueable) {
        const bool changed = co_await self->_outbox->enqueue(payload, *key, path);
        if (self.gone()) co_return RpcOutcome{failure(networkErrorText()), networkErrorText()};
        const QString error = queuedServerErrorText(status);
        QJsonObject result = queued(*key, error);
        result.insert(QStringLiteral("status_code"), status);
        co_return RpcOutcome{rpcanswer::withAnswer(result, answer), error, changed, RpcDelivery::queued};
    }

    RpcOutcome outcome{rpcanswer::refusal(status, answer), rpcanswer::refusalText(status, answer), false,
                       RpcDelivery::refused};
    if (isAuthRefusal(status, rpcanswer::refusalCode(answer)) && self->_deps.onAuthRejected) {
        // The outcome is complete before this wait, so it can be returned even if the path is gone
        // when the handler ends.
        co_await self->_deps.onAuthRejected(answer, status);
        if (self.gone()) co_return outcome;
    }
    co_return outcome;
}

QCoro::Task<RpcOutcome> RequestPath::holdBehindQueuedWrites(QString path, QJsonObject body,
                                                            RpcOptions options) {
    const LifetimeGuard self(this);
    // Without an outbox, or for a write that may not wait, there is nowhere to hold it, so the
    // outcome says failed and trying again is left to the caller.
    if (self.gone() || !options.queueOnNetworkFailure || !_outbox)
        co_return RpcOutcome{failure(heldBehindText()), heldBehindText()};
    const QString key = options.idempotencyKey && !options.idempotencyKey->trimmed().isEmpty()
                            ? options.idempotencyKey->trimmed()
                            : QUuid::createUuid().toString(QUuid::WithoutBraces);
    // Changes only this coroutine's own copy of the body, which must carry the same key as the
    // entry.
    body.insert(QStringLiteral("idempotency_key"), key);
    requestPathDebug(QStringLiteral("RPC POST %1 queued behind the queued writes of its table").arg(path));
    const bool changed = co_await _outbox->enqueue(body, key, path);
    if (self.gone()) co_return RpcOutcome{failure(networkErrorText()), networkErrorText()};
    co_return RpcOutcome{queued(key, queuedBehindText()), queuedBehindText(), changed, RpcDelivery::queued};
}
