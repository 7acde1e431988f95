// The replay of the offline outbox after a connection, and what a replayed
// answer changes in the client's state.
#include "MasterRequest.h"
#include "OfflineOutbox.h"
#include "OutboxReplayApplication.h"
#include "RequestPath.h"
#include "RequestPathLog.h"
#include "RpcAnswer.h"

#include "utils/MapReader.h"

#include <QJsonDocument>

#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

// Works on its arguments alone: the path's ending picks the kind, and the fields are copied from
// what was sent and what came back. The endings are tried in order, and a path that matches none
// of them, such as one ending in "/fire", leaves kind at none and the other fields empty.
OutboxReplayApplication OutboxReplayApplication::forAnswer(const QString &path, const QJsonObject &payload,
                                                           const QJsonObject &answer) {
    OutboxReplayApplication application;
    const auto copy = [](QJsonObject &to, const QJsonObject &from, const char *key) {
        const QString name = QString::fromLatin1(key);
        if (from.contains(name)) to.insert(name, from.value(name));
    };
    if (path.endsWith(QStringLiteral("/bump"))) {
        application.kind = Kind::kitchenOrderBumped;
        copy(application.kitchenPayload, payload, "order_id");
        copy(application.kitchenPayload, payload, "status");
        // Stricter than copy() alone: a value that mapread counts as absent is not handed on, even
        // if its key is there.
        if (!mapread::isAbsent(mapread::get(payload, "station"_L1)))
            copy(application.kitchenPayload, payload, "station");
        if (!mapread::isAbsent(mapread::get(answer, "order_status"_L1)))
            copy(application.kitchenPayload, answer, "order_status");
        if (answer.value(QStringLiteral("order")).isObject())
            copy(application.kitchenPayload, answer, "order");
    } else if (path.endsWith(QStringLiteral("/toggle"))) {
        application.kind = Kind::kitchenItemToggled;
        copy(application.kitchenPayload, payload, "order_id");
        copy(application.kitchenPayload, payload, "item_id");
        copy(application.kitchenPayload, payload, "status");
        if (!mapread::isAbsent(mapread::get(answer, "order_status"_L1)))
            copy(application.kitchenPayload, answer, "order_status");
    } else if (path.endsWith(QStringLiteral("/recall"))) {
        application.kind = Kind::kitchenOrderRecalled;
        copy(application.kitchenPayload, payload, "order_id");
        if (answer.value(QStringLiteral("order")).isObject())
            copy(application.kitchenPayload, answer, "order");
    } else if (path.endsWith(QStringLiteral("/items")) || path.endsWith(QStringLiteral("/items/merge"))) {
        const QString tableId = mapread::textForm(mapread::get(payload, "table_id"_L1)).trimmed();
        // The table comes from the payload and not from the path; without an id there is no table
        // to change, so the kind stays none.
        if (tableId.isEmpty()) return application;
        application.kind = Kind::tableItems;
        application.tableId = tableId;
        const auto version =
            mapread::optInteger(mapread::get(answer, "tab_version"_L1), QStringLiteral("tab_version"));
        // A version of 0 or less counts as no version: 7 is handed on, 0 leaves tabVersion unset.
        if (version && *version > 0) application.tabVersion = version;
        const QJsonValue items = answer.value(QStringLiteral("items"));
        if (items.isArray()) application.items = items.toArray();
    }
    return application;
}

// Each pass takes the first entry and either removes it or leaves the loop, so a later write does
// not overtake one that still waits. With three entries answered by a taken 200, a 409 and a 503,
// accepted and refused both end at 1 and the third entry stays queued.
QCoro::Task<FlushOutcome> RequestPath::flushOfflineOutbox(ReplayApplier apply) {
    const LifetimeGuard self(this);
    FlushOutcome outcome;
    if (self.gone() || self->_flushing || !self->_outbox || self->_outbox->isEmpty()) co_return outcome;
    RequestContext context = self->_deps.context ? self->_deps.context() : RequestContext{};
    if (context.demoMode || !context.baseUrl || context.baseUrl->trimmed().isEmpty()) co_return outcome;

    // Set before the first co_await, so a second call made while this one waits returns an empty
    // outcome at the check above.
    self->_flushing = true;
    // Cleared however the replay ends (the path itself may be gone by then).
    struct FlushingFlag {
        // Refers to the guard, so self must be declared before flag: locals are destroyed in
        // reverse order, and the destructor still asks the guard whether the path exists.
        const LifetimeGuard<RequestPath> &path;
        ~FlushingFlag() {
            if (path.destroyed()) return;
            path->_flushing = false;
            path->_wakeReplayWaiters();
        }
    } flag{self};

    while (!self.gone() && self->_outbox && !self->_outbox->isEmpty()) {
        // A copy: the outbox may change while the request waits.
        const OutboxEntry entry = self->_outbox->entries().first();
        const QString key = entry.idempotencyKey.trimmed();
        const QString path = entry.path.trimmed();
        context = self->_deps.context ? self->_deps.context() : RequestContext{};
        if (!context.baseUrl || context.baseUrl->trimmed().isEmpty()) break;
        const auto url = rpcanswer::requestUrl(*context.baseUrl, path);
        if (key.isEmpty() || !url) {
            requestPathDebug(
                QStringLiteral("Outbox replay dropped an entry that cannot be sent: %1").arg(path));
            // Left at the head, such an entry would block those behind it. It counts as neither
            // accepted nor refused.
            co_await self->_outbox->remove(entry.idempotencyKey);
            continue;
        }

        QJsonObject payload = entry.body;
        // Overwrites the stored key with the trimmed one, so the body and the header carry the
        // same text.
        payload.insert(QStringLiteral("idempotency_key"), key);
        MasterRequest request;
        request.verb = "POST";
        request.url = *url;
        request.headers = self->authHeaders(true);
        request.headers.append({QByteArray("X-Idempotency-Key"), QByteArray(key.toUtf8())});
        request.body = QJsonDocument(payload).toJson(QJsonDocument::Compact);
        request.deadline = self->_deps.deadline;
        const MasterReply reply = co_await sendMasterRequest(self->_http, std::move(request));
        // If the path went away during the wait, the answer is not looked at and the entry stays
        // queued; a later replay sends it with the same key.
        if (self.gone() || !self->_outbox) break;

        if (!reply.answered()) {
            requestPathDebug(QStringLiteral("Outbox replay paused on %1: %2").arg(path, reply.error));
            break;
        }
        const int status = reply.status;
        const QJsonObject answer = rpcanswer::decodeMap(reply.body);
        // A 2xx answer that says "success": false is the master refusing the
        // write, not taking it.
        const bool taken = status >= 200 && status <= 299 && rpcanswer::successOf(answer);
        if (taken) {
            // Removed before the answer is applied: should forAnswer or apply throw, the replay
            // pauses, but this write has left the outbox and counts as accepted.
            co_await self->_outbox->remove(entry.idempotencyKey);
            if (self.gone()) break;
            ++outcome.accepted;
            try {
                if (apply) apply(OutboxReplayApplication::forAnswer(path, payload, answer));
            } catch (const std::exception &e) {
                requestPathDebug(
                    QStringLiteral("Outbox replay paused on %1: %2").arg(path, QString::fromUtf8(e.what())));
                break;
            }
            continue;
        }
        if (status >= 500) {
            requestPathDebug(QStringLiteral("Outbox replay paused on %1: HTTP %2").arg(path).arg(status));
            break;
        }
        // Has to come before the refusal handling below, which drops the entry: a lease problem
        // says nothing against the write itself, so it must stay queued. The handler is awaited
        // with _flushing still set.
        if (isAuthRefusal(status, rpcanswer::refusalCode(answer))) {
            if (self->_deps.onAuthRejected) co_await self->_deps.onAuthRejected(answer, status);
            break;
        }
        // Refused for good: the write is dropped, but not without a trace.
        const QString error = status >= 200 && status <= 299 ? rpcanswer::refusalInSuccessText(answer)
                                                             : rpcanswer::refusalText(status, answer);
        requestPathDebug(QStringLiteral("Outbox replay: the master refused %1 (HTTP %2, key %3): %4")
                             .arg(path)
                             .arg(status)
                             .arg(key, error));
        co_await self->_outbox->remove(entry.idempotencyKey);
        if (self.gone()) break;
        // The loop goes on after a refusal, so with several of them lastRpcError holds the text of
        // the last.
        ++outcome.refused;
        outcome.lastRpcError = error;
    }
    co_return outcome;
}
