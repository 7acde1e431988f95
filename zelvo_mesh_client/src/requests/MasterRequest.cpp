#include "MasterRequest.h"

#include "OneShotResult.h"

#include <QIODevice>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

#include <cstring>
#include <memory>

namespace {
// The connection failed under the answer (closed, reset, timed out at the
// socket): its status line came, but the answer did not. Errors about the
// answer's content (404, 500, ...) are not among these.
bool brokeInTransit(QNetworkReply::NetworkError error) {
    return error >= QNetworkReply::ConnectionRefusedError && error <= QNetworkReply::UnknownNetworkError;
}

// A request body that can be read once and never rewound.
//
// Qt's HTTP layer sends a request again, on a new connection, when the
// connection closes before the first byte of the answer. The master may have
// acted on the first copy before the connection went, so a write or an
// authentication would then be done twice, and the caller would be told of
// the second answer only. Qt can only resend a body it can rewind: with this
// device (and the upload not buffered by Qt) the resend fails instead, and the
// reply ends as a network failure the caller handles once.
class OneShotBody : public QIODevice {
public:
    OneShotBody(QByteArray data, QObject *parent)
        : QIODevice(parent)
        , _data(std::move(data)) {
        open(QIODevice::ReadOnly);
    }

    bool isSequential() const override { return true; }
    bool reset() override { return false; }
    qint64 bytesAvailable() const override { return (_data.size() - _read) + QIODevice::bytesAvailable(); }

protected:
    qint64 readData(char *out, qint64 max) override {
        const qint64 count = qMin(max, qint64(_data.size()) - _read);
        if (count <= 0) return _read >= _data.size() ? -1 : 0;
        std::memcpy(out, _data.constData() + _read, size_t(count));
        _read += count;
        return count;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray _data;
    qint64 _read = 0;
};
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
    } else {
        // Every request with a body is sent from a body that cannot be sent twice.
        netRequest.setHeader(QNetworkRequest::ContentLengthHeader, request.body.size());
        netRequest.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
        auto *body = new OneShotBody(std::move(request.body), nullptr);
        reply = request.verb == "POST" ? manager->post(netRequest, body)
                                       : manager->sendCustomRequest(netRequest, request.verb, body);
        body->setParent(reply);
    }

    QPointer<QNetworkReply> guard(reply);
    auto timedOut = std::make_shared<bool>(false);
    // With a bound, the body is taken as it comes (Qt would otherwise keep it
    // whole until the end) and counted; past the bound the reply is aborted.
    auto received = std::make_shared<QByteArray>();
    auto tooLarge = std::make_shared<bool>(false);
    if (const std::optional<qint64> limit = request.maxBodyBytes) {
        const auto refuse = [guard, tooLarge] {
            *tooLarge = true;
            if (guard) guard->abort();
        };
        QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [guard, limit, refuse] {
            if (!guard) return;
            const QVariant length = guard->header(QNetworkRequest::ContentLengthHeader);
            if (length.isValid() && length.toLongLong() > *limit) refuse();
        });
        QObject::connect(reply, &QIODevice::readyRead, reply, [guard, limit, refuse, received, tooLarge] {
            if (!guard || *tooLarge) return;
            received->append(guard->read(*limit + 1 - received->size()));
            if (received->size() > *limit) refuse();
        });
    }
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
    const auto pastTheBound = [&request] {
        return MasterReply{MasterReply::Outcome::Failed,
                           0,
                           {},
                           QStringLiteral("answer larger than %1 bytes").arg(*request.maxBodyBytes),
                           true};
    };
    if (*tooLarge) {
        result = pastTheBound();
    } else if (*timedOut) {
        result.outcome = MasterReply::Outcome::TimedOut;
        result.error = QStringLiteral("deadline passed");
    } else if (status.isValid() && !brokeInTransit(guard->error())) {
        result.outcome = MasterReply::Outcome::Answered;
        result.status = status.toInt();
        result.body = std::move(*received);
        result.body += guard->readAll();
        if (request.maxBodyBytes && result.body.size() > *request.maxBodyBytes) result = pastTheBound();
    } else {
        result.outcome = MasterReply::Outcome::Failed;
        // The resend that the one-shot body refused: Qt has no text of its own for it.
        result.error = guard->error() == QNetworkReply::ContentReSendError
                           ? QStringLiteral("connection closed before any answer")
                           : guard->errorString();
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
