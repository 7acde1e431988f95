#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QUrl>

#include <chrono>
#include <functional>
#include <optional>

class QNetworkAccessManager;

// One archive streamed from the network to a file, hashed (SHA-256) as its
// bytes arrive, so that nothing reads the file a second time.
//
// The answer must be a 200 that is not an HTML page; the file is created only
// once the headers passed. The body is taken in slices of at most 256 KiB,
// and the coroutine hands the event loop back after a few milliseconds of
// work, so the screen keeps drawing whatever the speed of the network. A body
// that brings no byte for `stallTimeout` fails the download. On any failure
// the file is removed.
struct UpdateDownloadRequest {
    QUrl url;
    // Created new: the caller gives a path inside a folder of its own.
    QString filePath;
    std::chrono::milliseconds stallTimeout{60000};
    // After each slice written: the bytes so far and the announced size.
    std::function<void(qint64 received, std::optional<qint64> total)> onBytes;
};

struct UpdateDownloadResult {
    bool ok = false;
    // Why it failed, in the user's words (shown after "Échec du téléchargement : ").
    QString error;
    // The SHA-256 of the bytes written, lower-case hexadecimal.
    QString sha256;
    qint64 bytes = 0;
};

QCoro::Task<UpdateDownloadResult> downloadUpdateArchive(QNetworkAccessManager *manager,
                                                       UpdateDownloadRequest request);
