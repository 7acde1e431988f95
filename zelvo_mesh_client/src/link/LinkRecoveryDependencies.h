#pragma once

#include "SatelliteConnectionState.h"

#include "utils/FieldValue.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>

class QNetworkAccessManager;

// Waits of the reconnect loop, the failover probes and the snapshot refresh;
// the defaults are the production values.
struct LinkRecoveryTimings {
    std::chrono::milliseconds reconnectStep{4000};   // retry delay per attempt (1 to 3 steps)
    std::chrono::milliseconds probeDeadline{4000};   // each failover probe, whole request
    std::chrono::milliseconds refreshDeadline{8000}; // the snapshot refresh, whole request
};

// What the reconnect loop, the failover and the refresh know of the link
// client: its state, read afresh at every use (it changes at every wait), and
// the operations they hand work to. Every callback must be set; they are only
// called while the part that holds them exists, so they may capture their
// owner.
struct LinkRecoveryDependencies {
    using Headers = QList<QPair<QByteArray, QByteArray>>;

    // The owner's manager, set up by configureMasterNetworkAccess.
    QNetworkAccessManager *http = nullptr;
    LinkRecoveryTimings timings;

    // ---- State ----
    std::function<bool()> isDisposed;
    std::function<bool()> stopReconnect;
    std::function<SatelliteConnectionState()> connectionState;
    std::function<bool()> isDemoMode;
    std::function<std::optional<QString>()> masterIp;
    std::function<int()> masterPort;
    // "http://<ip>:<port>" of the current master, or none.
    std::function<std::optional<QString>()> masterBaseUrl;
    std::function<std::optional<QString>()> lastErrorCode;
    // Base URLs of standby masters, in order.
    std::function<QStringList()> failoverCandidates;
    std::function<QString()> deviceId;
    // A number the owner advances whenever the link is taken over (a connect,
    // a disconnect, demo mode): an answer that comes back under another number
    // than the one noted before its request is dropped.
    std::function<quint64()> linkEpoch;
    // The headers of every request but authentication (device, app type, lease).
    std::function<Headers()> requestHeaders;

    // ---- Operations ----
    // The authentication and event-stream connect, without a pairing code;
    // it advances the link epoch before its first wait.
    std::function<QCoro::Task<bool>(QString ip, int port)> connectToMaster;
    // Writes a snapshot into the state without notifying; may throw on a value
    // it cannot read (what it applied before the failure stays).
    std::function<void(const FieldMap &snapshot)> applySnapshot;
    std::function<QCoro::Task<>()> persistConnectionState;
    std::function<void(std::optional<QString> ip, int port)> setMaster;
    std::function<void()> notify;
    // The authentication rules for a 401 or 403 (answer, status).
    std::function<QCoro::Task<>(QJsonObject answer, int status)> handleAuthRejection;
    // Sends one text frame on the event stream; false when it is not open.
    std::function<bool(const QByteArray &json)> sendOnStream;
};
