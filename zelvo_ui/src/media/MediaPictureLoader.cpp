#include "MediaPictureLoader.h"

#include "MediaPictureAccess.h"
#include "utils/Lifetime.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLoggingCategory>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include <memory>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

Q_LOGGING_CATEGORY(lcMediaPictures, "zelvo.ui.media")

namespace {

// Bounds of what stays in memory, in KiB.
constexpr int kPictureCacheKiB = 96 * 1024;
constexpr int kBodyCacheKiB = 32 * 1024;
constexpr int kRememberedFailures = 512;
// A picture that could not stay in the cache would be decoded again on every
// paint; views that large show their fallback instead (about 3500 x 3500).
constexpr qint64 kMaxPictureBytes = qint64(kPictureCacheKiB) * 1024 / 2;

int costKiB(qint64 bytes) { return int(std::max<qint64>(1, bytes / 1024)); }

QString pictureKey(const QString &path, QSize size) {
    return path + QChar(0x1F) + QString::number(size.width()) + QLatin1Char('x') +
           QString::number(size.height());
}

// A path or address for a debug line: no user or password.
QString shownPath(const QString &path) {
    const QUrl url(path);
    return url.isValid() && !url.scheme().isEmpty() && url.scheme().size() > 1
               ? url.toDisplayString(QUrl::RemoveUserInfo)
               : path;
}

std::optional<QByteArray> readAll(QFile &file) {
    // One byte past the cap tells a source that grew since it was looked at.
    QByteArray bytes = file.read(MediaPictureLoader::maxSourceBytes + 1);
    if (file.error() != QFileDevice::NoError || bytes.size() > MediaPictureLoader::maxSourceBytes)
        return std::nullopt;
    return bytes;
}

// The bytes of a local file, read only if it is still a regular file within
// the cap: it may have been swapped for a FIFO or a device since the lookup,
// and opening one of those for reading would block the UI thread.
std::optional<QByteArray> readLocalFile(const QString &path) {
#ifdef Q_OS_UNIX
    // Opened without blocking, then checked on the descriptor itself: no
    // window between the check and the read.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) ||
        status.st_size > MediaPictureLoader::maxSourceBytes) {
        ::close(fd);
        return std::nullopt;
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return std::nullopt;
    }
    return readAll(file);
#else
    if (!mediafiles::isServableFile(QFileInfo(path), MediaPictureLoader::maxSourceBytes)) return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    return readAll(file);
#endif
}

std::optional<QByteArray> readResource(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    return readAll(file);
}

} // namespace

MediaPictureLoader *MediaPictureLoader::shared() {
    static QPointer<MediaPictureLoader> instance;
    if (!instance) instance = new MediaPictureLoader(QCoreApplication::instance());
    return instance;
}

MediaPictureLoader::MediaPictureLoader(QObject *parent)
    : QObject(parent)
    , _access(new MediaPictureAccess(this))
    , _turn(new QTimer(this))
    , _pictures(kPictureCacheKiB)
    , _bodies(kBodyCacheKiB)
    , _failures(kRememberedFailures) {
    _turn->setSingleShot(true);
    _turn->setInterval(0);
    connect(_turn, &QTimer::timeout, this, &MediaPictureLoader::_processNext);
}

// The downloads under way end as failures with the access, a child that goes
// after this object has cleared its guards: they find the loader gone.
MediaPictureLoader::~MediaPictureLoader() = default;

MediaPicture MediaPictureLoader::lookup(const QString &effectivePath, QSize deviceSize, QWidget *requester) {
    if (effectivePath.isEmpty() || deviceSize.isEmpty()) return {};
    if (qint64(deviceSize.width()) * deviceSize.height() * 4 > kMaxPictureBytes) return {};
    const MediaSource source = KioskMediaSurface::classify(effectivePath);
    if (source.kind == MediaSource::Kind::none) return {};

    FileStamp stamp;
    if (source.kind == MediaSource::Kind::localFile) {
        // Every lookup: a file removed or replaced by a FIFO, a folder or a
        // huge file shows the fallback from the next paint on.
        const QFileInfo info(source.location);
        if (!mediafiles::isServableFile(info, maxSourceBytes)) return {};
        stamp = {info.size(), info.lastModified().toMSecsSinceEpoch()};
    }

    if (const Failure *failure = _failures.object(effectivePath)) {
        if (!_mayRetry(*failure, stamp)) return {};
        _failures.remove(effectivePath);
    }

    const QString key = pictureKey(effectivePath, deviceSize);
    std::optional<QPixmap> stale;
    if (const CachedPicture *cached = _pictures.object(key)) {
        if (cached->stamp == stamp) return {MediaPicture::State::ready, cached->pixmap};
        // The file changed: its old picture stays up until the new one is decoded.
        stale = cached->pixmap;
    }

    const bool underWay = _waiting.contains(key);
    QList<QPointer<QWidget>> &requesters = _waiting[key];
    if (requester && !requesters.contains(requester)) requesters.append(QPointer<QWidget>(requester));
    if (!underWay) _start(Job{key, effectivePath, source, deviceSize, stamp, {}});
    if (stale) return {MediaPicture::State::ready, *stale};
    return {MediaPicture::State::loading, {}};
}

bool MediaPictureLoader::_mayRetry(const Failure &failure, const FileStamp &stamp) const {
    switch (failure.kind) {
    case MediaSource::Kind::localFile:
        return failure.stamp != stamp;
    case MediaSource::Kind::network:
        return failure.since.hasExpired(networkRetryAfter.count());
    case MediaSource::Kind::appAsset:
    case MediaSource::Kind::none:
        break;
    }
    return false;
}

void MediaPictureLoader::_start(Job job) {
    if (job.source.kind != MediaSource::Kind::network) {
        _enqueue(std::move(job));
        return;
    }
    const QString address = job.source.location;
    if (const QByteArray *body = _bodies.object(address)) {
        job.downloaded = *body;
        _enqueue(std::move(job));
        return;
    }
    auto underWay = _downloadsUnderWay.find(address);
    const bool first = underWay == _downloadsUnderWay.end();
    if (first) underWay = _downloadsUnderWay.insert(address, {});
    underWay->append(std::move(job));
    if (first) {
        // Started without waiting: it ends in _downloaded on every way out.
        [[maybe_unused]] auto download = _download(address);
    }
}

void MediaPictureLoader::_enqueue(Job job) {
    _queue.append(std::move(job));
    if (!_turn->isActive()) _turn->start();
}

void MediaPictureLoader::_processNext() {
    if (_queue.isEmpty()) return;
    const Job job = _queue.takeFirst();
    std::optional<QByteArray> bytes;
    switch (job.source.kind) {
    case MediaSource::Kind::localFile:
        bytes = readLocalFile(job.source.location);
        break;
    case MediaSource::Kind::appAsset:
        bytes = readResource(job.source.location);
        break;
    case MediaSource::Kind::network:
        bytes = job.downloaded;
        break;
    case MediaSource::Kind::none:
        break;
    }
    const QImage image = bytes ? decodeCover(*bytes, job.size) : QImage();
    if (image.isNull()) qCDebug(lcMediaPictures).noquote() << "No picture from" << shownPath(job.path);
    _finish(job, image);
    if (!_queue.isEmpty()) _turn->start();
}

QImage MediaPictureLoader::decodeCover(const QByteArray &bytes, QSize target) {
    if (bytes.isEmpty() || target.isEmpty()) return {};
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly)) return {};
    QImageReader reader(&buffer);
    reader.setAllocationLimit(decodeAllocationLimitMb);
    reader.setAutoTransform(true);
    const QSize declared = reader.size();
    // Decoded straight at display size when the picture is larger (a JPEG is
    // then never held whole). A quarter turn swaps the sides after decoding,
    // so such a picture is scaled afterwards instead.
    if (declared.isValid() && !(reader.transformation() & QImageIOHandler::TransformationRotate90)) {
        const QSize cover = KioskMediaSurface::coverSize(declared, target);
        if (cover.width() < declared.width() && cover.height() < declared.height())
            reader.setScaledSize(cover);
    }
    QImage image = reader.read();
    if (image.isNull()) return {};
    const QSize cover = KioskMediaSurface::coverSize(image.size(), target);
    if (image.size() != cover) image = image.scaled(cover, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QRect centred(QPoint((cover.width() - target.width()) / 2, (cover.height() - target.height()) / 2),
                        target);
    return image.copy(centred);
}

QCoro::Task<> MediaPictureLoader::_download(QString address) {
    const LifetimeGuard self(this);
    // A named address: GCC 12 mishandles a temporary inside a co_await expression.
    QUrl url(address, QUrl::TolerantMode);
    // Counted as it comes: a huge or endless answer is cut at the cap, never held whole.
    MediaPictureAccess::Picture picture =
        co_await _access->get(std::move(url), downloadDeadline, maxSourceBytes);
    if (self.gone()) co_return;
    if (!picture.body) {
        qCDebug(lcMediaPictures).noquote()
            << "Download failed:" << shownPath(address) << "status" << picture.status << picture.failure;
    }
    self->_downloaded(address, std::move(picture.body));
}

void MediaPictureLoader::_downloaded(const QString &address, std::optional<QByteArray> body) {
    const QList<Job> jobs = _downloadsUnderWay.take(address);
    if (body) _bodies.insert(address, new QByteArray(*body), costKiB(body->size()));
    for (Job job : jobs) {
        if (body) {
            job.downloaded = *body;
            _enqueue(std::move(job));
        } else {
            _finish(job, QImage());
        }
    }
}

void MediaPictureLoader::_finish(const Job &job, const QImage &image) {
    const QList<QPointer<QWidget>> requesters = _waiting.take(job.key);
    if (image.isNull()) {
        auto *failure = new Failure{job.source.kind, job.stamp, {}};
        failure->since.start();
        _failures.insert(job.path, failure);
        // A changed file that no longer decodes must not keep its old picture.
        _pictures.remove(job.key);
    } else {
        auto *picture = new CachedPicture{QPixmap::fromImage(image), job.stamp};
        _pictures.insert(job.key, picture, costKiB(qint64(image.sizeInBytes())));
    }
    for (const QPointer<QWidget> &requester : requesters) {
        if (requester) requester->update();
    }
}
