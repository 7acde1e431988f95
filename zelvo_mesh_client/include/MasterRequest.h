#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <chrono>
#include <optional>

class QNetworkAccessManager;

// One HTTP exchange with the master, bounded by a whole-request deadline.
//
// Qt's own transfer timeout only measures inactivity, so a master that trickles
// bytes would never time out; here a single-shot timer aborts the reply when the
// deadline passes, whatever the traffic. Redirects are not followed: a 3xx is an
// answer like any other status. A reply that carries an HTTP status is an answer
// even when Qt also reports an error for it (404, 500, ...), unless the
// connection broke before the answer was complete: a cut-off body is no answer.
// A request leaves once: when the connection closes before any byte of the
// answer, Qt would send it again on a new connection; the body is given to Qt
// in a form it cannot rewind, so the request fails instead (Failed).
struct MasterRequest {
    QByteArray verb = "GET";
    QUrl url;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    std::chrono::milliseconds deadline{8000};
    // A larger answer body is not read on: the exchange is aborted as soon as
    // the bytes received pass it, or before any byte when the announced
    // Content-Length does, and ends Failed. None: no bound (JSON answers).
    std::optional<qint64> maxBodyBytes{};
};

struct MasterReply {
    enum class Outcome {
        Answered, // the master answered with an HTTP status
        TimedOut, // the deadline passed first
        Failed,   // no answer: refused, unreachable, aborted, cancelled
    };

    Outcome outcome = Outcome::Failed;
    int status = 0;
    QByteArray body;
    // Qt's description of a failure; it names no header and no body.
    QString error;
    // Failed because the body passed the request's maxBodyBytes.
    bool tooLarge = false;

    bool answered() const { return outcome == Outcome::Answered; }
};

// The manager must be set up by its owner (no proxy, and it must outlive the
// request or abort it). Owners abort their pending replies when they shut down
// (abortPendingRequests); the coroutine then ends with a Failed reply.
QCoro::Task<MasterReply> sendMasterRequest(QNetworkAccessManager *manager, MasterRequest request);

// Prepares a manager for master requests: no proxy (the master is on the local
// network; a system proxy would see the bearer token) and no automatic redirects.
void configureMasterNetworkAccess(QNetworkAccessManager *manager);

// Aborts every reply the manager still has under way.
void abortPendingRequests(QNetworkAccessManager *manager);

// Decodes an answer body: a JSON object gives its entries, anything else
// (blank, not JSON, not an object) an empty map. Never fails.
QJsonObject decodeAnswerObject(const QByteArray &body);
