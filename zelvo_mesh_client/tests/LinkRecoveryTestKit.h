#pragma once

// A stand-in for the link client as the reconnect loop, the failover and the snapshot refresh see it: plain
// state fields the dependencies read, and a record of every operation they hand work to. Its connect either
// follows a script or authenticates for real with whatever listens at the address (a fake master), the way
// the client's connect ends: connected on 200, pairingRequired or revoked on those refusals, disconnected
// with NETWORK_ERROR or TIMEOUT when no answer came.

#include "FakeMaster.h"
#include "SatelliteClientTestKit.h"
#include "link/LinkRecoveryDependencies.h"
#include "MasterRequest.h"
#include "requests/MasterUrl.h"
#include "requests/RpcAnswer.h"

#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>

#include <deque>
#include <functional>
#include <optional>

namespace testkit {

inline QCoro::Task<> nothingToAwait() { co_return; }

class FakeLink : public QObject {
public:
    // One scripted connect: its result and the state it leaves.
    struct ScriptedConnect {
        bool connected = false;
        SatelliteConnectionState state = SatelliteConnectionState::disconnected;
        QString errorCode = QStringLiteral("NETWORK_ERROR");
    };

    FakeLink() { configureMasterNetworkAccess(&http); }
    ~FakeLink() override { abortPendingRequests(&http); }

    // ---- State read by the parts ----
    bool disposed = false;
    bool stopReconnect = false;
    bool demo = false;
    SatelliteConnectionState state = SatelliteConnectionState::disconnected;
    std::optional<QString> masterIp;
    int masterPort = 8089;
    std::optional<QString> lastErrorCode;
    QStringList candidates;
    QString deviceId = QStringLiteral("device-7");
    QString leaseToken = QStringLiteral("lease-token-abc");
    quint64 epoch = 0;
    bool streamOpen = false;
    // The master's base URL as given, instead of the one made from masterIp and masterPort.
    std::optional<QString> baseUrlText;

    // ---- Behaviour ----
    // Scripted connects, used in turn; empty: a real authentication at the address.
    std::deque<ScriptedConnect> script;
    // Runs inside every connect, before it ends (tests read the scheduler there).
    std::function<void()> onConnect;
    // Called for every applied snapshot; throw from it to make the applier fail.
    std::function<void(const QJsonObject &)> applyHook;
    // Called after a successful connect (the client resets its attempts there).
    std::function<void()> onConnected;

    // ---- Record ----
    QList<QPair<QString, int>> connects;
    QList<QJsonObject> applied;
    QList<std::optional<QString>> persistedIps; // masterIp at each persist
    int notifies = 0;
    QList<QPair<QJsonObject, int>> rejections;
    QList<QByteArray> streamFrames;
    QList<QPair<std::optional<QString>, int>> setMasters;

    QNetworkAccessManager http;

    std::optional<QString> baseUrl() const {
        if (baseUrlText) return baseUrlText;
        if (!masterIp) return std::nullopt;
        return masterurl::httpBase(*masterIp, masterPort);
    }

    LinkRecoveryDependencies dependencies(LinkRecoveryTimings timings = {}) {
        return LinkRecoveryDependencies{
            .http = &http,
            .timings = timings,
            .isDisposed = [this] { return disposed; },
            .stopReconnect = [this] { return stopReconnect; },
            .connectionState = [this] { return state; },
            .isDemoMode = [this] { return demo; },
            .masterIp = [this] { return masterIp; },
            .masterPort = [this] { return masterPort; },
            .masterBaseUrl = [this] { return baseUrl(); },
            .lastErrorCode = [this] { return lastErrorCode; },
            .failoverCandidates = [this] { return candidates; },
            .deviceId = [this] { return deviceId; },
            .linkEpoch = [this] { return epoch; },
            .requestHeaders =
                [this] {
                    return LinkRecoveryDependencies::Headers{
                        {"Content-Type", "application/json"},
                        {"X-Zelvo-Device-Id", deviceId.toUtf8()},
                        {"X-Zelvo-App-Type", "waiter"},
                        {"Authorization", "Bearer " + leaseToken.toUtf8()},
                    };
                },
            .connectToMaster = [this](QString ip, int port) { return connectTo(ip, port); },
            .applySnapshot =
                [this](const FieldMap &fields) {
                    const QJsonObject snapshot = fields.toJsonObject();
                    if (applyHook) applyHook(snapshot);
                    applied.append(snapshot);
                },
            .persistConnectionState =
                [this] {
                    persistedIps.append(masterIp);
                    return nothingToAwait();
                },
            .setMaster =
                [this](std::optional<QString> ip, int port) {
                    setMasters.append({ip, port});
                    masterIp = std::move(ip);
                    masterPort = port;
                },
            .notify = [this] { ++notifies; },
            .handleAuthRejection =
                [this](QJsonObject answer, int status) {
                    rejections.append({answer, status});
                    return nothingToAwait();
                },
            .sendOnStream =
                [this](const QByteArray &json) {
                    if (!streamOpen) return false;
                    streamFrames.append(json);
                    return true;
                },
        };
    }

private:
    void finish(bool connected, SatelliteConnectionState endState, std::optional<QString> code) {
        state = endState;
        lastErrorCode = std::move(code);
        if (connected && onConnected) onConnected();
    }

    QCoro::Task<bool> connectTo(QString ip, int port) {
        QPointer<FakeLink> self(this);
        // As the client's connect: the link is taken over before the first wait.
        const quint64 mine = ++epoch;
        connects.append({ip, port});
        masterIp = ip;
        masterPort = port;
        state = SatelliteConnectionState::authenticating;
        lastErrorCode.reset();
        if (onConnect) onConnect();

        if (!script.empty()) {
            const ScriptedConnect next = script.front();
            script.pop_front();
            finish(next.connected, next.state,
                   next.connected ? std::nullopt : std::optional<QString>(next.errorCode));
            co_return next.connected;
        }

        MasterRequest request;
        request.verb = "POST";
        request.url = masterurl::http(ip, port, QStringLiteral("/api/mesh/auth")).value_or(QUrl());
        request.headers = {{"Content-Type", "application/json"}};
        request.body = "{}";
        request.deadline = std::chrono::milliseconds(1500);
        const MasterReply reply = co_await sendMasterRequest(&http, std::move(request));
        if (!self || epoch != mine) co_return false;

        using State = SatelliteConnectionState;
        if (reply.outcome == MasterReply::Outcome::TimedOut) {
            finish(false, State::disconnected, QStringLiteral("TIMEOUT"));
        } else if (!reply.answered()) {
            finish(false, State::disconnected, QStringLiteral("NETWORK_ERROR"));
        } else if (reply.status == 200) {
            finish(true, State::connected, std::nullopt);
        } else {
            const QString code = rpcanswer::refusalCode(rpcanswer::decodeMap(reply.body));
            const State end = code == QLatin1String("PAIRING_REQUIRED") ? State::pairingRequired
                              : code == QLatin1String("DEVICE_REVOKED") ? State::revoked
                                                                        : State::disconnected;
            finish(false, end, code.isEmpty() ? QStringLiteral("HTTP_%1").arg(reply.status) : code);
        }
        co_return state == State::connected;
    }
};

using zelvotest::runToEnd;

} // namespace testkit
