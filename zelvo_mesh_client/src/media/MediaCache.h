#pragma once

#include <QCoro/QCoroTask>
#include <QJsonArray>

// The local copies of the master's images and videos, kept in step with the
// media manifest of the snapshot and of the brand updates. It downloads in
// the background and has its own HTTP client.
class MediaCache {
public:
    virtual ~MediaCache() = default;

    // Creates the local media folder (at start-up).
    virtual QCoro::Task<> ensureDirectory() = 0;
    // Reads a manifest and starts the downloads it needs.
    virtual void syncManifest(const QJsonArray &manifest) = 0;
    // Stops every download; called once, when the client is disposed.
    virtual void dispose() = 0;
};

// Until the media cache is built: keeps nothing.
class NoMediaCache : public MediaCache {
public:
    QCoro::Task<> ensureDirectory() override { co_return; }
    void syncManifest(const QJsonArray &) override {}
    void dispose() override {}
};
