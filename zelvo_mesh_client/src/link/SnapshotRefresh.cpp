/*
 * Fetches the master's snapshot over HTTP and falls back to a request on the event stream. The
 * HTTP step reports whether it settled the matter, and only an unsettled result leads to the
 * stream request. After each wait the code first checks that the object still exists, then that
 * the client is not disposed, before it touches the dependencies.
 */
#include "SnapshotRefresh.h"

#include "LinkRecoveryLog.h"
#include "MasterRequest.h"
#include "requests/RpcAnswer.h"
#include "utils/OrderedJson.h"

#include "utils/Lifetime.h"
#include "utils/MapReader.h"
#include "utils/ZelvoClock.h"

#include <QPointer>

#include <exception>

using namespace Qt::Literals::StringLiterals;

namespace {

void refreshFailed(const QString &error) {
    linkRecoveryDebug(QStringLiteral("HTTP snapshot refresh failed: ") + error);
}

} // namespace

SnapshotRefresh::SnapshotRefresh(LinkRecoveryDependencies dependencies, QObject *parent)
    : QObject(parent)
    , _deps(std::move(dependencies)) {}

QByteArray SnapshotRefresh::snapshotSyncRequest() const {
    return OrderedJsonObject()
        .text("event"_L1, QStringLiteral("SNAPSHOT_SYNC"))
        .text("device_id"_L1, _deps.deviceId())
        .text("timestamp"_L1, mapread::isoDateTime(ZelvoClock::now().toLocalTime()))
        .toUtf8();
}

QCoro::Task<> SnapshotRefresh::refreshSnapshot() {
    const LifetimeGuard self(this);
    if (_deps.isDisposed()) co_return;
    if (_deps.isDemoMode()) {
        _deps.notify();
        co_return;
    }

    if (const std::optional<QString> baseUrl = _deps.masterBaseUrl()) {
        // False covers an unusable address, no answer, a snapshot that could not be applied and
        // any status other than 200, 401 or 403. Each of these goes on to the stream request
        // below.
        const bool settled = co_await _refreshOverHttp(*baseUrl);
        if (self.gone() || self->_deps.isDisposed() || settled) co_return;
    }
    // Failing to send is no error: the next refresh or reconnect brings the state.
    self->_deps.sendOnStream(self->snapshotSyncRequest());
}

QCoro::Task<bool> SnapshotRefresh::_refreshOverHttp(QString baseUrl) {
    const LifetimeGuard self(this);
    // Read before the request leaves, so that comparing it with the epoch after the wait shows
    // whether another connect took the link meanwhile.
    const quint64 epoch = _deps.linkEpoch();
    const std::optional<QUrl> url = rpcanswer::requestUrl(baseUrl, QStringLiteral("/api/snapshot"));
    if (!url) {
        refreshFailed(QStringLiteral("unusable master address"));
        co_return false;
    }

    MasterRequest request;
    request.url = *url;
    request.headers = _deps.requestHeaders();
    request.deadline = _deps.timings.refreshDeadline;
    const MasterReply reply = co_await sendMasterRequest(_deps.http, std::move(request));
    // True here means there is nothing left to do, not that a snapshot was applied; it keeps the
    // caller from sending on the stream.
    if (self.gone() || self->_deps.isDisposed()) co_return true;
    if (self->_deps.linkEpoch() != epoch) {
        linkRecoveryDebug(QStringLiteral("Snapshot refresh answer dropped: the link changed meanwhile"));
        co_return true;
    }

    if (!reply.answered()) {
        refreshFailed(reply.error);
        co_return false;
    }
    // Read from the bytes; a body that is not UTF-8 goes the way decodeMap
    // reads it (its text made valid first).
    const ParsedJson answerDoc = ParsedJson::parseValue(reply.body);
    const FieldValue root = answerDoc.isValid() ? answerDoc.root() : FieldValue(rpcanswer::decodeMap(reply.body));
    const FieldMap answer = root.isObject() ? root.toObject() : FieldMap();
    if (reply.status == 200) {
        // The snapshot may be wrapped or bare: {"snapshot": {...}} applies the inner object, while
        // an answer without an object under that key is applied whole.
        const FieldValue inner = answer.value("snapshot"_L1);
        try {
            self->_deps.applySnapshot(inner.isObject() ? inner.toObject() : answer);
        } catch (const std::exception &error) {
            refreshFailed(QString::fromLocal8Bit(error.what()));
            co_return false;
        }
        self->_deps.notify();
        co_return true;
    }
    // A refusal is final for this refresh: the rejection handler decides what follows, and no
    // stream request is sent.
    if (reply.status == 401 || reply.status == 403) {
        QJsonObject rejection = answer.toJsonObject();
        co_await self->_deps.handleAuthRejection(std::move(rejection), reply.status);
        co_return true;
    }
    refreshFailed(QStringLiteral("HTTP %1").arg(reply.status));
    co_return false;
}
