#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QFileInfo>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>

class QNetworkAccessManager;

// The device headers and the bearer lease that a request to the master's own
// origin carries (no content type).
using MediaRequestHeaders = QList<QPair<QByteArray, QByteArray>>;

// What a view may check of a media path before it loads it: the checks the
// media cache makes itself.
namespace mediapaths {
// "http://" or "https://", whatever the case.
bool isRemoteUrl(const QString &path);
} // namespace mediapaths

namespace mediafiles {
// A regular file (a link to one counts) no larger than `maxBytes`: a FIFO or a
// device opened for reading on the UI thread would block it.
bool isServableFile(const QFileInfo &info, qint64 maxBytes);
} // namespace mediafiles

// The network access of the views' pictures, set up as the client's own: one
// manager without a proxy that follows no redirect, a deadline on the whole
// request, and a body counted as it comes and cut at a cap. The master's
// origin rule holds as in the media cache: the device headers and the lease go
// with a request to the master's own origin (scheme, host, port), never
// elsewhere; without a master origin set, no request carries them.
class MediaPictureAccess : public QObject {
public:
    // The master as the client knows it at the time of each request.
    struct MasterOrigin {
        // "http://<ip>:<port>"; none while no master is set.
        std::function<std::optional<QString>()> baseUrl{};
        std::function<MediaRequestHeaders()> headers{};
    };

    struct Picture {
        // The body of a 200 answer within the cap; none otherwise (an error
        // page is an answer, not a picture; a redirect is not followed).
        std::optional<QByteArray> body{};
        int status = 0;
        // Why there is no body: "too large", "past the deadline", the
        // network's text, or the status alone. It names no header.
        QString failure{};
    };

    explicit MediaPictureAccess(QObject *parent = nullptr);
    // What is under way ends without a body.
    ~MediaPictureAccess() override;

    void setMasterOrigin(MasterOrigin origin);

    QCoro::Task<Picture> get(QUrl url, std::chrono::milliseconds deadline, qint64 maxBytes);

private:
    QNetworkAccessManager *_http = nullptr;
    MasterOrigin _origin;
};
