#include "MediaFiles.h"

#include "MediaPaths.h"

#include <QDir>
#include <QFile>

#include <filesystem>
#include <system_error>

namespace {

std::filesystem::path nativePath(const QString &path) { return std::filesystem::path(path.toStdU16String()); }

} // namespace

namespace mediafiles {

bool isServableFile(const QFileInfo &info, qint64 maxBytes) {
    // isFile() is false for FIFOs, sockets and devices, also behind a link.
    return info.isFile() && info.size() <= maxBytes;
}

bool isStoredFile(const QFileInfo &info, qint64 maxBytes) {
    return !info.isSymLink() && isServableFile(info, maxBytes);
}

std::optional<QByteArray> readStoredFile(const QString &path, qint64 maxBytes) {
    if (!isStoredFile(QFileInfo(path), maxBytes)) return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    // One byte past the cap tells a file that grew since it was looked at.
    QByteArray bytes = file.read(maxBytes + 1);
    if (file.error() != QFileDevice::NoError || bytes.size() > maxBytes) return std::nullopt;
    return bytes;
}

QString writeAndSwap(const QString &path, const QByteArray &bytes) {
    const QString part = mediapaths::partialName(path);
    const QFileInfo partInfo(part);
    if (partInfo.exists() || partInfo.isSymLink()) {
        if (partInfo.isDir() && !partInfo.isSymLink())
            return QStringLiteral("a folder stands under the temporary name");
        // Also a link: writing through it would write wherever it points.
        if (!QFile::remove(part)) return QStringLiteral("cannot remove the leftover temporary file");
    }

    QFile file(part);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return file.errorString();
    const bool written = file.write(bytes) == bytes.size() && file.flush();
    const QString writeError = file.errorString();
    file.close();
    if (!written) {
        QFile::remove(part);
        return writeError;
    }

    // rename() replaces the old file in one step; there is no moment without one.
    std::error_code error;
    std::filesystem::rename(nativePath(part), nativePath(path), error);
    if (error) {
        QFile::remove(part);
        return QString::fromStdString(error.message());
    }
    return {};
}

QHash<QString, QString> listStoredFiles(const QString &folder, qint64 maxBytes) {
    QHash<QString, QString> found;
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks | QDir::NoDotAndDotDot);
    for (const QFileInfo &info : entries) {
        const QString name = info.fileName();
        if (!mediapaths::isStorableName(name) || !isStoredFile(info, maxBytes)) continue;
        found.insert(name, info.absoluteFilePath());
    }
    return found;
}

} // namespace mediafiles
