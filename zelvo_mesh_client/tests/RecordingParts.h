#pragma once

// Recording fakes of the parts the client is handed through its Options:
// each keeps what it was asked and with what, and otherwise does what the
// defaults do (nothing).

#include "DiscoveryHook.h"
#include "LinkRecovery.h"
#include "MediaCache.h"
#include "OutboxHook.h"

#include <QJsonArray>
#include <QList>

#include <memory>

struct RecordingDiscovery : DiscoveryHook {
    int starts = 0;
    int stops = 0;
    QCoro::Task<> start() override {
        ++starts;
        co_return;
    }
    QCoro::Task<> stop() override {
        ++stops;
        co_return;
    }
};

struct RecordingRecovery : LinkRecovery {
    int reconnectsScheduled = 0;
    int reconnectsCancelled = 0;
    int refreshes = 0;
    int attemptResets = 0;
    void scheduleReconnect() override { ++reconnectsScheduled; }
    void cancelReconnect() override { ++reconnectsCancelled; }
    void resetAttempts() override { ++attemptResets; }
    QCoro::Task<> refreshSnapshot() override {
        ++refreshes;
        co_return;
    }
};

struct RecordingOutbox : OutboxHook {
    int loads = 0;
    int flushes = 0;
    // Queued writes it claims to hold; flushing them empties it.
    int queued = 0;
    QCoro::Task<> load() override {
        ++loads;
        co_return;
    }
    bool isEmpty() const override { return queued == 0; }
    QCoro::Task<int> flush() override {
        ++flushes;
        const int sent = queued;
        queued = 0;
        co_return sent;
    }
};

struct RecordingMediaCache : MediaCache {
    int directoriesEnsured = 0;
    QList<QList<MediaAssetRef>> manifests;
    int disposals = 0;
    QCoro::Task<> ensureDirectory() override {
        ++directoriesEnsured;
        co_return;
    }
    QCoro::Task<int> syncManifest(QList<MediaAssetRef> assets) override {
        manifests << assets;
        co_return 0;
    }
    std::optional<QString> resolveMediaPath(const QString &path) override {
        if (path.trimmed().isEmpty()) return std::nullopt;
        return path;
    }
    void dispose() override { ++disposals; }
};

// One of each, handed to a client through its Options.
struct RecordingParts {
    std::shared_ptr<RecordingDiscovery> discovery = std::make_shared<RecordingDiscovery>();
    std::shared_ptr<RecordingRecovery> recovery = std::make_shared<RecordingRecovery>();
    std::shared_ptr<RecordingOutbox> outbox = std::make_shared<RecordingOutbox>();
    std::shared_ptr<RecordingMediaCache> mediaCache = std::make_shared<RecordingMediaCache>();
};
