#pragma once

#include <QJsonObject>
#include <QString>
#include <QtGlobal>

#include <optional>

// One entry of the master's media manifest: a file the terminal mirrors
// locally. The names and paths come from the master; the media cache checks
// them before it turns any of them into a local path.
class MediaAssetRef {
public:
    // Empty braces on each field let callers name only what changes (GCC 12
    // warns about designated initialisers that leave members out).
    struct Changes {
        std::optional<QString> filename{};
        std::optional<QString> sha256{};
        std::optional<qint64> sizeBytes{};
        std::optional<QString> relativeUrl{};
        std::optional<QString> originalPath{};
    };

    MediaAssetRef() = default;

    // Never fails: a missing or unreadable key keeps the field's default.
    static MediaAssetRef fromJson(const QJsonObject &map);
    // The five keys.
    QJsonObject toJson() const;
    MediaAssetRef copyWith(const Changes &changes) const;

    const QString &filename() const { return _filename; }
    // The file's SHA-256 digest in hexadecimal, as the master wrote it.
    const QString &sha256() const { return _sha256; }
    qint64 sizeBytes() const { return _sizeBytes; }
    // Path on the master.
    const QString &relativeUrl() const { return _relativeUrl; }
    // The path under which the master's records name the file.
    const QString &originalPath() const { return _originalPath; }

    friend bool operator==(const MediaAssetRef &, const MediaAssetRef &) = default;

private:
    QString _filename;
    QString _sha256;
    qint64 _sizeBytes = 0;
    QString _relativeUrl;
    QString _originalPath;
};
