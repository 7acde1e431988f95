#include "requests/MasterRequest.h"

#include "async/OneShotResult.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

#include <memory>

namespace {
// The connection failed under the answer (closed, reset, timed out at the
// socket): its status line came, but the answer did not. Errors about the
// answer's content (404, 500, ...) are not among these.
bool brokeInTransit(QNetworkReply::NetworkError error) {
    return error >= QNetworkReply::ConnectionRefusedError && error <= QNetworkReply::UnknownNetworkError;
}
} // namespace

void configureMasterNetworkAccess(QNetworkAccessManager *manager) {
    manager->setProxy(QNetworkProxy::NoProxy);
    manager->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    // The whole-request deadline below replaces Qt's inactivity timeout.
    manager->setTransferTimeout(0);
}

void abortPendingRequests(QNetworkAccessManager *manager) {
    if (!manager) return;
    const auto replies = manager->findChildren<QNetworkReply *>(Qt::FindDirectChildrenOnly);
    for (QNetworkReply *reply : replies) {
        if (reply->isRunning()) reply->abort();
    }
}

QCoro::Task<MasterReply> sendMasterRequest(QNetworkAccessManager *manager, MasterRequest request) {
    if (!manager || !request.url.isValid()) {
        co_return MasterReply{MasterReply::Outcome::Failed, 0, {}, QStringLiteral("invalid request address")};
    }

    QNetworkRequest netRequest(request.url);
    netRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    for (const auto &[name, value] : request.headers) netRequest.setRawHeader(name, value);

    QNetworkReply *reply = nullptr;
    if (request.verb == "GET") {
        reply = manager->get(netRequest);
    } else if (request.verb == "POST") {
        reply = manager->post(netRequest, request.body);
    } else {
        reply = manager->sendCustomRequest(netRequest, request.verb, request.body);
    }

    QPointer<QNetworkReply> guard(reply);
    auto timedOut = std::make_shared<bool>(false);
    OneShotResult<bool> finished;
    QObject::connect(reply, &QNetworkReply::finished, reply, [finished] { finished.settle(true); });
    // A reply deleted with its manager never emits finished.
    QObject::connect(reply, &QObject::destroyed, [finished] { finished.settle(false); });
    auto *deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    QObject::connect(deadline, &QTimer::timeout, reply, [timedOut, guard] {
        *timedOut = true;
        if (guard) guard->abort();
    });
    deadline->start(request.deadline);

    co_await finished;

    if (!guard) {
        co_return MasterReply{MasterReply::Outcome::Failed, 0, {}, QStringLiteral("request cancelled")};
    }
    deadline->stop();
    MasterReply result;
    const QVariant status = guard->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (*timedOut) {
        result.outcome = MasterReply::Outcome::TimedOut;
        result.error = QStringLiteral("deadline passed");
    } else if (status.isValid() && !brokeInTransit(guard->error())) {
        result.outcome = MasterReply::Outcome::Answered;
        result.status = status.toInt();
        result.body = guard->readAll();
    } else {
        result.outcome = MasterReply::Outcome::Failed;
        result.error = guard->errorString();
    }
    guard->deleteLater();
    co_return result;
}

QJsonObject decodeAnswerObject(const QByteArray &body) {
    if (body.trimmed().isEmpty()) return {};
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return {};
    return doc.object();
}
