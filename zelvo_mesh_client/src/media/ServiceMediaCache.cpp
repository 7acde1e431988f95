/*
 * Forwards each cache call to the service, which is a child of the owner and may be deleted first,
 * so the QPointer is checked before each use.
 */
#include "ServiceMediaCache.h"

ServiceMediaCache::ServiceMediaCache(ZelvoMediaCacheService::Options options, QObject *owner)
    : _service(new ZelvoMediaCacheService(std::move(options), owner)) {}

QCoro::Task<> ServiceMediaCache::ensureDirectory() {
    QPointer<ZelvoMediaCacheService> service = _service;
    if (service) co_await service->ensureCacheDirectory();
}

QCoro::Task<int> ServiceMediaCache::syncManifest(QList<MediaAssetRef> assets) {
    // A copy in the coroutine frame, so the check and the call do not depend on this wrapper's
    // member.
    QPointer<ZelvoMediaCacheService> service = _service;
    if (!service) co_return 0;
    co_return co_await service->syncManifest(std::move(assets));
}

std::optional<QString> ServiceMediaCache::resolveMediaPath(const QString &path) {
    if (!_service) return std::nullopt;
    return _service->resolveMediaPath(path);
}

void ServiceMediaCache::dispose() {
    if (_service) _service->dispose();
}
