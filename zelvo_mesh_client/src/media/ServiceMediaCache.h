#pragma once

#include "MediaCache.h"
#include "ZelvoMediaCacheService.h"

#include <QPointer>

class QObject;

// The client's media cache: a ZelvoMediaCacheService, child of the client
// (it goes with it), asking the client for the master's base URL and the
// request headers. Once the service is gone, syncs give 0 and nothing resolves.
class ServiceMediaCache : public MediaCache {
public:
    ServiceMediaCache(ZelvoMediaCacheService::Options options, QObject *owner);

    QCoro::Task<> ensureDirectory() override;
    QCoro::Task<int> syncManifest(QList<MediaAssetRef> assets) override;
    std::optional<QString> resolveMediaPath(const QString &path) override;
    void dispose() override;

private:
    QPointer<ZelvoMediaCacheService> _service;
};
