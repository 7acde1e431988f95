#pragma once

#include "models/link/MediaAssetRef.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <optional>

// The local copies of the master's images and videos, kept in step with the
// media manifest of the snapshot and of the brand updates. It downloads with
// its own HTTP client; the client notifies once files arrived.
class MediaCache {
public:
    virtual ~MediaCache() = default;

    // Creates the local media folder and indexes what it holds (at start-up).
    virtual QCoro::Task<> ensureDirectory() = 0;
    // Makes the assets available locally; gives how many are.
    virtual QCoro::Task<int> syncManifest(QList<MediaAssetRef> assets) = 0;
    // Where a view finds a picture (a local copy, else a URL or the path); none for a blank path.
    virtual std::optional<QString> resolveMediaPath(const QString &path) = 0;
    // Stops every download; called once, when the client is disposed.
    virtual void dispose() = 0;
};
