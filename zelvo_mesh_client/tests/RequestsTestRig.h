#pragma once

// The request path and the offline outbox wired the way the client wires them, over a temporary preference
// file, an in-memory secure store and a fake master; the outcome of the authentication callback and of the
// replay applier are recorded.

#include "MasterRequest.h"
#include "SatelliteClientTestKit.h"
#include "requests/OfflineOutbox.h"
#include "requests/RequestPath.h"

#include <QNetworkAccessManager>

#include <memory>

namespace testkit {

inline QCoro::Task<> nothingToWaitFor() { co_return; }

struct RequestsRig {
    explicit RequestsRig(const Stores &stores,
                         std::chrono::milliseconds deadline = std::chrono::milliseconds(1500))
        : prefs(std::make_shared<ClientPreferences>(stores.settingsFile(), stores.secure))
        , outbox(std::make_unique<OfflineOutbox>(prefs)) {
        configureMasterNetworkAccess(&http);
        context.deviceId = QStringLiteral("device-7");
        context.leaseToken = QStringLiteral("lease-token-abc");
        path = std::make_unique<RequestPath>(RequestPath::Dependencies{
            .http = &http,
            .context = [this] { return context; },
            .onAuthRejected =
                [this](QJsonObject answer, int status) {
                    rejections.append({answer, status});
                    return nothingToWaitFor();
                },
            .outbox = outbox.get(),
            .deadline = deadline,
        });
    }
    ~RequestsRig() {
        path->dispose();
        outbox->dispose();
        abortPendingRequests(&http);
        drainEvents();
    }
    RequestsRig(const RequestsRig &) = delete;
    RequestsRig &operator=(const RequestsRig &) = delete;

    void useMaster(const FakeMaster &master) { context.baseUrl = master.baseUrl().toString(); }

    // Runs a coroutine to its end (no nested loop); none or false when it did not end.
    template <typename T> static auto run(QCoro::Task<T> &&task, int limitMs = 20000) {
        return zelvotest::runToEnd(std::move(task), limitMs);
    }

    std::optional<RpcOutcome> post(const QString &route, const QJsonObject &body, RpcOptions options = {}) {
        return run(path->postRpc(route, body, std::move(options)));
    }
    std::optional<FlushOutcome> flush() {
        return run(path->flushOfflineOutbox([this](const OutboxReplayApplication &a) { applied.append(a); }));
    }

    std::shared_ptr<ClientPreferences> prefs;
    QNetworkAccessManager http;
    std::unique_ptr<OfflineOutbox> outbox;
    std::unique_ptr<RequestPath> path;
    RequestContext context;
    QList<std::pair<QJsonObject, int>> rejections;
    QList<OutboxReplayApplication> applied;
};

} // namespace testkit
