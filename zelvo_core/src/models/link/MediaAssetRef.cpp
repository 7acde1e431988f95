/*
 * Reads and writes one media entry as a JSON map, with defaults for keys that cannot be used, and
 * makes altered copies of it.
 */
#include "models/link/MediaAssetRef.h"

#include "utils/MapReader.h"

using namespace Qt::StringLiterals;

MediaAssetRef MediaAssetRef::fromJson(const QJsonObject &map) {
    using namespace mapread;
    MediaAssetRef r;
    r._filename = textOr(get(map, "filename"_L1), r._filename);
    r._sha256 = textOr(get(map, "sha256"_L1), r._sha256);
    // Accepts a JSON integer or the text of one, such as "2048". Anything else gives 0, which
    // cannot be told apart from a stated size of zero.
    r._sizeBytes = integerOrIntegerText(get(map, "size_bytes"_L1)).value_or(0);
    r._relativeUrl = textOr(get(map, "relative_url"_L1), r._relativeUrl);
    r._originalPath = textOr(get(map, "original_path"_L1), r._originalPath);
    return r;
}

QJsonObject MediaAssetRef::toJson() const {
    return QJsonObject{
        {"filename"_L1, _filename},          {"sha256"_L1, _sha256},
        {"size_bytes"_L1, _sizeBytes},       {"relative_url"_L1, _relativeUrl},
        {"original_path"_L1, _originalPath},
    };
}

// An unset member keeps the old value; a set but empty text replaces it.
MediaAssetRef MediaAssetRef::copyWith(const Changes &c) const {
    MediaAssetRef r = *this;
    if (c.filename) r._filename = *c.filename;
    if (c.sha256) r._sha256 = *c.sha256;
    if (c.sizeBytes) r._sizeBytes = *c.sizeBytes;
    if (c.relativeUrl) r._relativeUrl = *c.relativeUrl;
    if (c.originalPath) r._originalPath = *c.originalPath;
    return r;
}
