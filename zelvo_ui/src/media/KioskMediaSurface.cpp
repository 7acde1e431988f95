/*
 * Turns a media path into a source a view can load and works out the crop that covers a box.
 * effectivePath() comes first, because classify() compares prefixes on text already trimmed and
 * resolved. classify() then hands the path to one helper, and a failed check there gives a default
 * MediaSource, whose kind is none. The class holds no state, so a repeated call looks at the
 * resources and the disk again.
 */
#include "KioskMediaSurface.h"

#include "MediaPictureAccess.h"

#include <QFileInfo>
#include <QUrl>

#include <cmath>

namespace {

const QLatin1String kAssetPrefix("assets/");
const QLatin1String kFileScheme("file://");

MediaSource appAsset(const QString &path) {
    const QString resource = QStringLiteral(":/assets/") + path.mid(kAssetPrefix.size());
    // isFile() also refuses folders: "assets/" alone becomes ":/assets/", which is no picture.
    if (!QFileInfo(resource).isFile()) return {};
    return {MediaSource::Kind::appAsset, resource};
}

MediaSource networkAddress(const QString &path) {
    // Tolerant: the master's addresses may carry blanks; QUrl still refuses a bad host.
    const QUrl url(path, QUrl::TolerantMode);
    if (!url.isValid() || url.host().isEmpty()) return {};
    return {MediaSource::Kind::network, path};
}

MediaSource localFile(const QString &path) {
    QString local = path;
    if (path.startsWith(kFileScheme, Qt::CaseInsensitive)) {
        const QUrl url(path, QUrl::TolerantMode);
        if (!url.isValid() || !url.isLocalFile()) return {};
        local = url.toLocalFile();
        if (local.isEmpty()) return {};
    }
    // exists() also follows links: a dangling one is no file.
    if (!QFileInfo::exists(local)) return {};
    return {MediaSource::Kind::localFile, local};
}

} // namespace

QString KioskMediaSurface::effectivePath(const QString &path, const MediaPathResolver &resolver) {
    const QString trimmed = path.trimmed();
    if (trimmed.isEmpty()) return {};
    if (!resolver) return trimmed;
    const std::optional<QString> resolved = resolver(trimmed);
    return resolved ? resolved->trimmed() : trimmed;
}

MediaSource KioskMediaSurface::classify(const QString &effectivePath) {
    if (effectivePath.isEmpty()) return {};
    // The first matching prefix decides for good: a missing asset gives none and is not looked up
    // on disk as a relative path.
    if (effectivePath.startsWith(kAssetPrefix)) return appAsset(effectivePath);
    if (mediapaths::isRemoteUrl(effectivePath)) return networkAddress(effectivePath);
    return localFile(effectivePath);
}

QSize KioskMediaSurface::coverSize(QSize source, QSize target) {
    if (source.isEmpty() || target.isEmpty()) return target;
    // The larger ratio wins, so one side fits and the other overflows: 400 x 300 into 100 x 100
    // scales by 1/3 to 133 x 100.
    const double scale =
        std::max(double(target.width()) / source.width(), double(target.height()) / source.height());
    // Never a pixel short of the box on either side.
    return {std::max(target.width(), int(std::lround(source.width() * scale))),
            std::max(target.height(), int(std::lround(source.height() * scale)))};
}

QRectF KioskMediaSurface::coverSourceRect(QSizeF source, QSizeF box) {
    if (source.isEmpty() || box.isEmpty()) return QRectF(QPointF(0, 0), source);
    const qreal scale = std::max(box.width() / source.width(), box.height() / source.height());
    // The box measured in source pixels: 400 x 300 for a square box shows 300 x 300 from (50, 0).
    const QSizeF shown(box.width() / scale, box.height() / scale);
    return {QPointF((source.width() - shown.width()) / 2, (source.height() - shown.height()) / 2), shown};
}
