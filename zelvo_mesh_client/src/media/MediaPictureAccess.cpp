#include "MediaPictureAccess.h"

#include "media/MediaPaths.h"
#include "MasterRequest.h"

#include <QNetworkAccessManager>
#include <QPointer>

#include <utility>

MediaPictureAccess::MediaPictureAccess(QObject *parent)
    : QObject(parent)
    , _http(new QNetworkAccessManager(this)) {
    configureMasterNetworkAccess(_http);
}

MediaPictureAccess::~MediaPictureAccess() {
    // The downloads end as failures and find the access gone.
    abortPendingRequests(_http);
}

void MediaPictureAccess::setMasterOrigin(MasterOrigin origin) { _origin = std::move(origin); }

QCoro::Task<MediaPictureAccess::Picture> MediaPictureAccess::get(QUrl url, std::chrono::milliseconds deadline,
                                                                 qint64 maxBytes) {
    MasterRequest request;
    request.url = url;
    const std::optional<QString> baseUrl = _origin.baseUrl ? _origin.baseUrl() : std::nullopt;
    if (baseUrl) request.headers = mediapaths::originHeaders(url, *baseUrl, _origin.headers);
    request.deadline = deadline;
    // Counted as it comes: a huge or endless answer is cut at the cap, never held whole.
    request.maxBodyBytes = maxBytes;
    // The manager is this object's: once it goes, the reply ends as a failure.
    const MasterReply reply = co_await sendMasterRequest(_http, std::move(request));
    Picture picture{.status = reply.status};
    if (reply.answered() && reply.status == 200) {
        picture.body = reply.body;
    } else {
        picture.failure = reply.tooLarge ? QStringLiteral("too large")
                          : reply.outcome == MasterReply::Outcome::TimedOut
                              ? QStringLiteral("past the deadline")
                              : reply.error;
    }
    co_return picture;
}
