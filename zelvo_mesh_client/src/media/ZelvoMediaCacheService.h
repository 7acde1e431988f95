#pragma once

#include "MediaPictureAccess.h"
#include "models/link/MediaAssetRef.h"
#include "utils/Lifetime.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

class QNetworkAccessManager;
class QUrl;

// A local mirror of the master's media files (dish pictures, brand images), so
// that views show them from disk instead of fetching them on every build.
//
// Files lie flat in one folder under their base names; an in-memory index maps
// every name the master uses for a file (file name, original path, relative
// URL) to its local copy. The service asks its owner for the master's base URL
// and the request headers through the callbacks of `Options`; it knows nothing
// else of the client. It emits nothing: `syncManifest` tells its caller how many
// files are available, and the caller notifies the views once.
class ZelvoMediaCacheService : public QObject, public Disposable {
    Q_OBJECT
public:
    struct Options {
        // The cache folder; empty: "zelvo_media_cache" in the application data folder.
        QString cacheFolder{};
        // The current master's base URL ("http://<ip>:<port>"), none when there is none.
        std::function<std::optional<QString>()> masterBaseUrl{};
        // Device headers and the bearer lease, without a content type. Sent only to
        // the master's own origin.
        std::function<MediaRequestHeaders()> requestHeaders{};
        std::chrono::milliseconds downloadDeadline{15000};
        // Larger files are neither stored, read nor handed to the views.
        qint64 maxFileBytes = 64LL * 1024 * 1024;
    };

    explicit ZelvoMediaCacheService(Options options, QObject *parent = nullptr);
    ~ZelvoMediaCacheService() override;

    // The folder, created when missing; the files already there are indexed the
    // first time. None after dispose or when the folder cannot be made.
    QCoro::Task<std::optional<QString>> ensureCacheDirectory();
    // Makes the assets available locally, four downloads at a time, against the
    // master's base URL at the start of the run. Gives how many are available
    // (valid copies already on disk count).
    QCoro::Task<int> syncManifest(QList<MediaAssetRef> assets);
    // The local path of one asset (a valid copy on disk, or downloaded now), or none.
    QCoro::Task<std::optional<QString>> downloadAsset(MediaAssetRef asset);

    // Where a view finds a picture: a local file, an app asset path, a remote URL,
    // the master's media URL, or the path itself; none for a blank path. Runs while
    // views build: index hits cost nothing, a miss at most two file checks.
    std::optional<QString> resolveMediaPath(const QString &path);

    static bool verifySha256(const QByteArray &bytes, const QString &expectedHex);
    static QString extractBasename(const QString &path);

    // Stops every download and every later run; resolveMediaPath keeps answering
    // from the index and the disk. The callbacks are never called again.
    void dispose();
    // The folder once prepared.
    std::optional<QString> cacheDirectory() const { return _cacheDir; }

private:
    QCoro::Task<std::optional<QString>> _downloadAsset(MediaAssetRef asset, QString baseUrl);
    // A valid copy of the asset at `localPath`: its digest, or its size when the
    // manifest gives no digest.
    bool _hasValidLocalCopy(const MediaAssetRef &asset, const QString &localPath) const;
    void _registerIndexKeys(const MediaAssetRef &asset, const QString &localPath);
    void _indexExistingFiles();
    QString _currentBaseUrl() const;

    Options _options;
    QNetworkAccessManager *_httpClient = nullptr;
    std::optional<QString> _cacheDir;
    std::optional<QString> _baseUrl;
    QHash<QString, QString> _index;
};
