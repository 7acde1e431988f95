#include "models/link/MediaAssetRef.h"

#include "utils/MapReader.h"

MediaAssetRef MediaAssetRef::fromJson(const QJsonObject &map) {
    using namespace mapread;
    MediaAssetRef r;
    r._filename = textOr(get(map, "filename"), r._filename);
    r._sha256 = textOr(get(map, "sha256"), r._sha256);
    r._sizeBytes = integerOrIntegerText(get(map, "size_bytes")).value_or(0);
    r._relativeUrl = textOr(get(map, "relative_url"), r._relativeUrl);
    r._originalPath = textOr(get(map, "original_path"), r._originalPath);
    return r;
}

QJsonObject MediaAssetRef::toJson() const {
    return QJsonObject{
        {"filename", _filename},          {"sha256", _sha256},
        {"size_bytes", _sizeBytes},       {"relative_url", _relativeUrl},
        {"original_path", _originalPath},
    };
}

MediaAssetRef MediaAssetRef::copyWith(const Changes &c) const {
    MediaAssetRef r = *this;
    if (c.filename) r._filename = *c.filename;
    if (c.sha256) r._sha256 = *c.sha256;
    if (c.sizeBytes) r._sizeBytes = *c.sizeBytes;
    if (c.relativeUrl) r._relativeUrl = *c.relativeUrl;
    if (c.originalPath) r._originalPath = *c.originalPath;
    return r;
}
