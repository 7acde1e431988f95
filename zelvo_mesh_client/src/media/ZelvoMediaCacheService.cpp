/*
 * Keeps local copies of the master's media files and translates the paths found in records into
 * something a view can load. syncManifest() runs the assets through _downloadAsset() in batches;
 * each one reuses a valid file or fetches, verifies and swaps in a new one, then registers its
 * path in _index under the names the master may use for it. resolveMediaPath() reads that index
 * first and falls back to the disk, then to a URL on the master. ensureCacheDirectory() has to
 * succeed before a file can be stored, and dispose() ends the work for good.
 */
#include "ZelvoMediaCacheService.h"

#include "MasterRequest.h"
#include "MediaFiles.h"
#include "MediaPaths.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QStandardPaths>
#include <QUrl>

#include <algorithm>
#include <utility>
#include <vector>

Q_LOGGING_CATEGORY(lcMediaCache, "zelvo.media")

namespace {

const QString kFolderName = QStringLiteral("zelvo_media_cache");
// Also bounds memory: the bodies of one batch are held whole until they are verified and written,
// so at most four times maxFileBytes per run.
constexpr qsizetype kBatchSize = 4;

// Developer output only. Callers pass names, statuses and addresses; never a
// header, the lease or a body.
void mediaDebug(const QString &text) {
    qCDebug(lcMediaCache).noquote() << QStringLiteral("[ZelvoMediaCache] ") + text;
}

QString defaultCacheFolder() {
    const QString appData = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // Without this check the folder name would be resolved against the working directory;
    // ensureCacheDirectory() treats the empty text as a failure.
    if (appData.isEmpty()) return {};
    return QDir(appData).filePath(kFolderName);
}

// QCoro 0.8 moves from an lvalue handed to co_return (its forwarding
// return_value), which would empty the member; a member is returned as a copy.
std::optional<QString> folderCopy(const std::optional<QString> &folder) { return folder; }

// An address for a debug line: no user or password, whatever the master wrote.
QString shownUrl(const QUrl &url) { return url.toDisplayString(QUrl::RemoveUserInfo); }

} // namespace

ZelvoMediaCacheService::ZelvoMediaCacheService(Options options, QObject *parent)
    : QObject(parent)
    , _options(std::move(options))
    , _httpClient(new QNetworkAccessManager(this)) {
    configureMasterNetworkAccess(_httpClient);
}

ZelvoMediaCacheService::~ZelvoMediaCacheService() = default;

// A blank expected digest accepts any bytes, so an entry without one is stored unchecked. The
// expected text is lowercased because toHex() gives lowercase digits.
bool ZelvoMediaCacheService::verifySha256(const QByteArray &bytes, const QString &expectedHex) {
    const QString expected = expectedHex.trimmed().toLower();
    if (expected.isEmpty()) return true;
    const QByteArray digest = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
    return QString::fromLatin1(digest) == expected;
}

QString ZelvoMediaCacheService::extractBasename(const QString &path) {
    return mediapaths::extractBasename(path);
}

void ZelvoMediaCacheService::dispose() {
    if (!markDisposed()) return;
    // The owner is going away: nothing of it may be called from here on.
    _options.masterBaseUrl = {};
    _options.requestHeaders = {};
    // Last, because aborting can resume waiting downloads, and these must find the object disposed
    // and the owner's callbacks cleared.
    abortPendingRequests(_httpClient);
}

// ---- Folder --------------------------------------------------------------------------

QCoro::Task<std::optional<QString>> ZelvoMediaCacheService::ensureCacheDirectory() {
    if (isDisposed()) co_return std::nullopt;

    // The first successful call fixes the folder and fills the index; later calls only make sure
    // that the folder still stands.
    if (!_cacheDir) {
        const QString folder = _options.cacheFolder.isEmpty() ? defaultCacheFolder() : _options.cacheFolder;
        if (folder.isEmpty()) {
            mediaDebug(QStringLiteral("Unable to initialize cache directory: no application data folder"));
            co_return std::nullopt;
        }
        // Made absolute so that the paths in the index stay valid if the working directory
        // changes.
        const QString absolute = QDir(folder).absolutePath();
        if (!QDir().mkpath(absolute)) {
            mediaDebug(QStringLiteral("Unable to initialize cache directory: cannot create ") + absolute);
            co_return std::nullopt;
        }
        // Set only once the folder exists, so a failed attempt is repeated in full by the next
        // call. The indexing below needs it set.
        _cacheDir = absolute;
        _indexExistingFiles();
        co_return folderCopy(_cacheDir);
    }

    // Removed since it was prepared (cleaned by the user or the system): made
    // again; the index keeps pointing at the names, which downloads refill.
    if (!QFileInfo(*_cacheDir).isDir() && !QDir().mkpath(*_cacheDir)) {
        mediaDebug(QStringLiteral("Unable to recreate cache directory: cannot create ") + *_cacheDir);
        co_return std::nullopt;
    }
    co_return folderCopy(_cacheDir);
}

void ZelvoMediaCacheService::_indexExistingFiles() {
    if (!_cacheDir) return;
    const QHash<QString, QString> stored = mediafiles::listStoredFiles(*_cacheDir, _options.maxFileBytes);
    // Files from earlier runs are known by base name only; their other keys come back when
    // _registerIndexKeys() sees the manifest entry again.
    for (auto it = stored.cbegin(); it != stored.cend(); ++it) _index.insert(it.key(), it.value());
}

// ---- Runs ----------------------------------------------------------------------------

QString ZelvoMediaCacheService::_currentBaseUrl() const {
    // A missing callback and a callback without an answer both give the empty text, which the
    // callers read as no known master.
    if (!_options.masterBaseUrl) return {};
    const std::optional<QString> base = _options.masterBaseUrl();
    return base ? mediapaths::normalizeBaseUrl(*base) : QString();
}

// Gives the number of assets with a usable local file, counting those that were already there and
// needed no download. Ten assets run as batches of four, four and two.
QCoro::Task<int> ZelvoMediaCacheService::syncManifest(QList<MediaAssetRef> assets) {
    const LifetimeGuard self(this);
    if (self.gone() || assets.isEmpty()) co_return 0;
    // Read once and handed to each download, so the whole run uses one master even if the client
    // switches to another meanwhile.
    const QString baseUrl = _currentBaseUrl();
    if (baseUrl.isEmpty()) co_return 0;
    _baseUrl = baseUrl;

    // The result is not needed here: each download asks for the folder again and gives none
    // without it. Doing it first lets the index fill before the batch starts.
    co_await ensureCacheDirectory();
    if (self.gone()) co_return 0;

    int available = 0;
    for (qsizetype start = 0; start < assets.size(); start += kBatchSize) {
        if (self.gone()) co_return available;
        // The downloads of a batch run side by side; the next batch waits for all.
        std::vector<QCoro::Task<std::optional<QString>>> batch;
        const qsizetype end = std::min(start + kBatchSize, assets.size());
        for (qsizetype i = start; i < end; ++i) batch.push_back(self->_downloadAsset(assets.at(i), baseUrl));
        for (const auto &download : batch) {
            // A failed download gives no path and is simply not counted; the others of its batch
            // go on.
            const std::optional<QString> path = co_await download;
            if (path && !path->isEmpty()) ++available;
        }
    }
    co_return available;
}

QCoro::Task<std::optional<QString>> ZelvoMediaCacheService::downloadAsset(MediaAssetRef asset) {
    if (isDisposed()) co_return std::nullopt;
    co_return co_await _downloadAsset(std::move(asset), _currentBaseUrl());
}

QCoro::Task<std::optional<QString>> ZelvoMediaCacheService::_downloadAsset(MediaAssetRef asset,
                                                                           QString baseUrl) {
    const LifetimeGuard self(this);
    if (self.gone()) co_return std::nullopt;
    baseUrl = mediapaths::normalizeBaseUrl(baseUrl);
    if (baseUrl.isEmpty()) co_return std::nullopt;
    _baseUrl = baseUrl;

    const QString name =
        extractBasename(asset.filename().isEmpty() ? asset.originalPath() : asset.filename());
    if (name.isEmpty()) co_return std::nullopt;
    if (!mediapaths::isStorableName(name)) {
        mediaDebug(QStringLiteral("Refused media name ") + name);
        co_return std::nullopt;
    }

    const std::optional<QString> folder = co_await ensureCacheDirectory();
    // The object may have gone during the wait, so the guard is asked before the members are used
    // again; the same holds after the request below.
    if (self.gone() || !folder) co_return std::nullopt;
    const QString localPath = QDir(*folder).filePath(name);

    if (self->_hasValidLocalCopy(asset, localPath)) {
        // Registered even without a download, since the index may so far know the file by its base
        // name only.
        self->_registerIndexKeys(asset, localPath);
        co_return localPath;
    }

    const std::optional<QUrl> url = mediapaths::downloadUrl(name, asset.relativeUrl(), baseUrl);
    if (!url) {
        mediaDebug(QStringLiteral("Download failed for %1: unusable address").arg(name));
        co_return std::nullopt;
    }

    MasterRequest request;
    request.verb = "GET";
    request.url = *url;
    // An entry pointing elsewhere is fetched bare (its digest still decides).
    request.headers = mediapaths::originHeaders(*url, baseUrl, self->_options.requestHeaders);
    request.deadline = self->_options.downloadDeadline;
    // Never read past what the cache takes: up to four downloads run at once.
    request.maxBodyBytes = self->_options.maxFileBytes;
    const MasterReply reply = co_await sendMasterRequest(self->_httpClient, std::move(request));
    if (self.gone()) co_return std::nullopt;

    // Asked before answered(), so that an answer cut at the size cap is logged with its own
    // reason.
    if (reply.tooLarge) {
        mediaDebug(QStringLiteral("Download failed for %1: larger than the cache takes").arg(name));
        co_return std::nullopt;
    }
    if (!reply.answered()) {
        mediaDebug(QStringLiteral("Download failed for %1: %2").arg(name, reply.error));
        co_return std::nullopt;
    }
    if (reply.status != 200) {
        // Name and address go in with a single arg() call, so a "%20" inside the name is not
        // mistaken for a place marker.
        mediaDebug(
            QStringLiteral("HTTP %1 downloading %2 from %3").arg(reply.status).arg(name, shownUrl(*url)));
        co_return std::nullopt;
    }
    // Checked before anything is written: a bad body never touches the old file.
    if (!verifySha256(reply.body, asset.sha256())) {
        mediaDebug(QStringLiteral("SHA-256 verification failed for ") + name);
        co_return std::nullopt;
    }
    const QString writeError = mediafiles::writeAndSwap(localPath, reply.body);
    if (!writeError.isEmpty()) {
        mediaDebug(QStringLiteral("Download failed for %1: %2").arg(name, writeError));
        co_return std::nullopt;
    }
    // Only after the swap succeeded, so a failed write adds no keys. Nothing suspends since the
    // last guard check, so the object is still there.
    self->_registerIndexKeys(asset, localPath);
    co_return localPath;
}

// The strongest fact in the manifest decides: the digest if there is one, else the size, else that
// the file is not empty. With no digest and a size of 2048, a file of 2000 bytes is fetched again;
// with no size either, it is kept.
bool ZelvoMediaCacheService::_hasValidLocalCopy(const MediaAssetRef &asset, const QString &localPath) const {
    const QFileInfo info(localPath);
    if (!mediafiles::isStoredFile(info, _options.maxFileBytes)) return false;
    const QString expected = asset.sha256().trimmed().toLower();
    if (!expected.isEmpty()) {
        // Reads and hashes the whole file on each check, so a file changed on disk under the same
        // size is noticed.
        const std::optional<QByteArray> bytes = mediafiles::readStoredFile(localPath, _options.maxFileBytes);
        return bytes && verifySha256(*bytes, expected);
    }
    return asset.sizeBytes() > 0 ? info.size() == asset.sizeBytes() : info.size() > 0;
}

// Records may name one file in several ways, so each form becomes a key to the same path. Filename
// "logo.png", original path "/brand/logo.png" and relative URL "/api/media/logo.png?v=3" give
// three keys, as the base names coincide. A later asset with an equal key takes it over.
void ZelvoMediaCacheService::_registerIndexKeys(const MediaAssetRef &asset, const QString &localPath) {
    const auto put = [&](const QString &key) {
        if (!key.isEmpty()) _index.insert(key, localPath);
    };
    put(extractBasename(asset.filename()));
    put(asset.filename().trimmed());
    const QString originalPath = asset.originalPath().trimmed();
    put(originalPath);
    put(extractBasename(originalPath));
    put(asset.relativeUrl().trimmed());
}

// ---- Resolution ----------------------------------------------------------------------

std::optional<QString> ZelvoMediaCacheService::resolveMediaPath(const QString &rawPath) {
    const QString path = rawPath.trimmed();
    if (path.isEmpty()) return std::nullopt;

    // The full text is tried before the base name, as it is the more exact key. A hit is returned
    // without a look at the disk.
    if (const QString hit = _index.value(path); !hit.isEmpty()) return hit;
    const QString name = extractBasename(path);
    if (!name.isEmpty()) {
        // Lets a path from another folder find the cached file: "/old/place/logo.png" resolves
        // through "logo.png".
        if (const QString hit = _index.value(name); !hit.isEmpty()) return hit;
    }
    // Tested after the index, so a remote address with a cached copy resolves to the local file.
    if (mediapaths::isRemoteUrl(path) || mediapaths::isAppAssetPath(path)) return path;

    // The two file checks a miss may cost: the cache folder, then the path itself.
    if (_cacheDir && mediapaths::isStorableName(name)) {
        const QString candidate = QDir(*_cacheDir).filePath(name);
        if (mediafiles::isStoredFile(QFileInfo(candidate), _options.maxFileBytes)) {
            // Stored under both keys, so the next lookup of this path ends at the first index
            // check.
            _index.insert(name, candidate);
            _index.insert(path, candidate);
            return candidate;
        }
    }
    // A path the master names on this device is handed to a view, which reads
    // it: never a FIFO or a device that would block it, never a huge file.
    if (mediafiles::isServableFile(QFileInfo(path), _options.maxFileBytes)) return path;

    QString base = _currentBaseUrl();
    // With no current address from the client, the one used by the latest sync or download serves
    // instead.
    if (base.isEmpty() && _baseUrl) base = *_baseUrl;
    // With no master known, the text goes back unchanged.
    if (base.isEmpty()) return path;

    std::optional<QUrl> url;
    // A media route keeps its query and its encoding. Any other path is reduced to its base name:
    // "photos/my logo.png" becomes "/api/media/my%20logo.png" on the master.
    if (path.startsWith(QLatin1String("/api/media/")))
        url = mediapaths::joinToBase(base, path);
    else if (!name.isEmpty())
        url =
            mediapaths::joinToBase(base, QStringLiteral("/api/media/") + mediapaths::encodePathSegment(name));
    // Fully encoded, so that a blank stays "%20" in the text given to the view. Without a base
    // name or with an unusable base, the path itself is returned.
    return url ? url->toString(QUrl::FullyEncoded) : path;
}
